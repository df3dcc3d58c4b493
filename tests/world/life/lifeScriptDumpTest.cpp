// The script dump, line by line: goldens written from the dump's line formats for small scripts
// of each family of opcodes, in each game's operand layout.
#include "lifeWorld.h"
#include "support/scratchFolder.h"

#include "world/life/lifeScriptDump.h"

namespace {

// The world exists only during the call and gives the script its game's operand layout. The script
// is the only one loaded, hence number 0.
std::string dumpOf(int game, const LifeAssembler& script) {
    LifeWorld world(game);
    world.load({script});
    return captureLifeScriptDump(0);
}

// Builds the frame around a golden body, so that a test states just its lines, its size in bytes
// and its count of instructions. The count takes the singular for 1.
std::string block(int life, int bytes, const std::string& body, int instructions) {
    return "\n[LIFE] ========== LIFE SCRIPT " + std::to_string(life) + " (size: " + std::to_string(bytes) +
           " bytes) ==========\n// Decompiled from LISTLIFE entry " + std::to_string(life) + "\n// void life_" +
           std::to_string(life) + "(int lifeNum, bool callFoundLife)\n\n" + body + "[LIFE] ========== END LIFE SCRIPT " +
           std::to_string(life) + " (" + std::to_string(instructions) + (instructions == 1 ? " instruction" : " instructions") +
           ") ==========\n\n";
}

} // namespace

// The script is assembled so that each instruction begins at the offset in its margin, and the
// golden repeats those offsets. A wrong operand size in the dump therefore shows up as a shift in
// the lines after it.
TEST(LifeScriptDump, FirstGameFlowVariablesTargetsAndExpressions) {
    LifeAssembler a(0);
    // An opcode is one word, and a variable used as an expression takes two, so this instruction
    // fills 6 bytes and the next starts at 0006.
    a.op(25).var(3);                                                                  // 0000 SWITCH
    a.op(26).word(1).word(6);                                                         // 0006 CASE
    // The target object adds a word after the opcode. The type is printed through a nine-bit mask,
    // so -1 becomes 0x1FF.
    a.opOn(5, 40).word(-1);                                                           // 000C TYPE on object 5
    // The word is widened with its sign before it is printed in hexadecimal: -32768 becomes
    // 0xFFFF8000.
    a.op(49).word(-32768);                                                            // 0012 FOUND_FLAG
    a.op(11);                                                                         // 0016 RETURN
    // The first word counts the values that follow, here 2 for the values 4 and 7; the last word
    // is the jump. The line returns to the depth of the earlier CASE, and its body is one level
    // deeper again.
    a.op(29).word(2).word(4).word(7).word(3);                                         // 0018 MULTI_CASE
    // A literal takes two words, a marker of -1 and the value, so the instruction is 2 + 4 + 4 + 2
    // = 12 bytes long.
    a.op(4).testOn(9, 6).lit(12).word(20);                                            // 0022 IF_EGAL
    a.op(9).test(15, {300}).test(29, {10}).word(2);                                   // 002E IF_INF
    a.op(19).word(4).test(17).var(2);                                                 // 003A VAR = FOUND(expression)
    // GOTO is shown as the end of an if: the depth drops by one before the line is written, so it
    // lines up with the IF_INF at 002E, and the lines after it stay at that depth.
    a.op(10).word(-5);                                                                // 0044 GOTO back
    a.op(20).word(1);                                                                 // 0048 INC
    a.op(22).word(2).test(37, {3});                                                   // 004C ADD
    a.op(60).word(1).test(35, {6, 7});                                                // 0054 C_VAR
    a.opOn(2, 31).word(2);                                                            // 005E LIFE on object 2
    // The target is still read although it is left out of the text: the next instruction starts 6
    // bytes on, at 006A.
    a.opOn(3, 17).word(40);                                                           // 0064 MESSAGE: its target is not shown
    a.op(14).word(1).word(2).word(3).word(4).word(5).word(6).word(7);                 // 006A ANIM_MOVE
    a.op(16).word(1).word(2).word(3).word(4).testOn(8, 27).word(9);                   // 007A HIT
    a.op(59).word(1).word(2).word(3).word(4).word(5).word(6).word(7).word(8).word(9); // 008A PUT
    a.op(35).word(1).word(2).word(3);                                                 // 009E READ
    a.op(52).test(20).word(5);                                                        // 00A6 DROP
    // The number shown for an unnamed test is one below the one given to the assembler: 50 prints
    // as 0x31, which is 49.
    a.op(39).test(50);                                                                // 00AC SAMPLE of a test no game has
    // An opcode beyond the table has no known operands, so the dump steps over its own two bytes
    // and goes on at 00B2.
    a.rawOp(100);                                                                     // 00B0 beyond the first game's table
    a.op(41);                                                                         // 00B2 GAME_OVER
    a.op(12);                                                                         // 00B4 END
    a.word(0);                                                                        // closing zero word: no line
    const std::string body =
        "/* 0000 */ switch (vars[3]) {\n"
        "    /* 0006 */ case 1: // else jump +6\n"
        "        /* 000C */ worldObj[5].TYPE(0x1FF);\n"
        "        /* 0012 */ FOUND_FLAG(0xFFFF8000);\n"
        "        /* 0016 */ return;\n"
        "    /* 0018 */ case 4, 7: // else jump +3\n"
        "        /* 0022 */ if (worldObj[9].ANIM == 12) { // else jump +20\n"
        "            /* 002E */ if (self.DIST(300) < RANDOM(10)) { // else jump +2\n"
        "                /* 003A */ vars[4] = FOUND(vars[2]);\n"
        "            /* 0044 */ } // end-if (goto -5)\n"
        "            /* 0048 */ vars[1]++;\n"
        "            /* 004C */ vars[2] += CVars[3];\n"
        "            /* 0054 */ CVars[1] = TEST_ZV_END_ANIM(6, 7);\n"
        "            /* 005E */ worldObj[2].LIFE(2);\n"
        "            /* 0064 */ MESSAGE(40);\n"
        "            /* 006A */ ANIM_MOVE(stand=1, walk=2, run=3, stop=4, back=5, turnR=6, turnL=7);\n"
        "            /* 007A */ HIT(anim=1, frame=2, group=3, hitbox=4, force=worldObj[8].HIT_FORCE, next=9);\n"
        "            /* 008A */ PUT(1, x=2, y=3, z=4, room=5, stage=6, a=7, b=8, g=9);\n"
        "            /* 009E */ READ(type=1, index=2, voc=3);\n"
        "            /* 00A6 */ DROP(KEYBOARD, 5);\n"
        "            /* 00AC */ SAMPLE(self.UNKNOWN_FIELD_0x31);\n"
        "            /* 00B0 */ UNKNOWN(opcode=0x64); // UNHANDLED\n"
        "            /* 00B2 */ GAME_OVER();\n"
        "            /* 00B4 */ end;\n";
    // The size takes in the closing zero word, which is not counted as an instruction: END at 00B4
    // ends at 00B6, and the zero word brings the total to 00B8, or 184.
    EXPECT_EQ(dumpOf(0, a), block(0, 184, body, 24));
}

// The same opcodes are read differently from game to game, so each script is assembled and dumped
// for its own game. The byte sizes include no closing zero word, as these scripts have none.
TEST(LifeScriptDump, LaterGamesReadTheirOwnOperandLayouts) {
    struct Case {
        int game;
        LifeAssembler script;
        std::string body;
        int bytes, instructions;
    };
    std::vector<Case> cases;
    {
        LifeAssembler a(1);
        // In this game the count 2 stands for two pairs of frame and sample, four words in all. In
        // the fifth game's script below, the same count stands for two single expressions.
        a.op(105).word(2).word(1).word(2).word(3).word(4);                         // 0000
        a.op(35).word(5).word(6);                                                  // 000C READ without voc
        a.op(106).word(1).word(2).word(3).word(4).word(5).word(6).word(7).word(8); // 0012
        // Test 35 reads a constant here, while in the first game it was TEST_ZV_END_ANIM and the
        // constants were test 37.
        a.op(19).word(0).test(35, {2});                                            // 0024 CVars here
        // The dump has no name for this one and prints the game's own number, 0x66, not the 110
        // given to the assembler. Its 14 bytes of operands are still skipped, so END is found at
        // 003C.
        a.op(110).lit(1).var(2).lit(3).word(4);                                    // 002C IF_IN
        a.op(12);                                                                  // 003C
        cases.push_back({1, a,
                         "/* 0000 */ DEF_SEQUENCE_SAMPLE({frame=1, sample=2}, {frame=3, sample=4});\n"
                         "/* 000C */ READ(type=5, index=6, voc=-1);\n"
                         "/* 0012 */ READ_ON_PICTURE(1, 2, 3, 4, 5, 6, 7, 8, voc=-1);\n"
                         "/* 0024 */ vars[0] = CVars[2];\n"
                         "/* 002C */ UNKNOWN(opcode=0x66); // UNHANDLED\n"
                         "/* 003C */ end;\n",
                         62, 6});
    }
    {
        LifeAssembler a(2);
        a.op(39).word(7);                                               // 0000 SAMPLE takes a word
        a.op(53).var(1).word(2).word(3).word(4).word(5).word(6).lit(9); // 0004 FIRE
        a.op(11);                                                       // 0018
        cases.push_back({2, a,
                         "/* 0000 */ SAMPLE(7);\n"
                         "/* 0004 */ FIRE(vars[1], 2, 3, 4, 5, 6, 9);\n"
                         "/* 0018 */ return;\n",
                         26, 3});
    }
    {
        LifeAssembler a(4);
        a.op(19).word(0).test(19).var(5);            // 0000 POSREL of an expression
        a.op(105).word(2).lit(1).var(2);             // 000A a list of expressions
        // The two words after the test belong to the test itself. If they were not read with it,
        // END would not be found at 0024.
        a.opOn(4, 19).word(1).testOn(6, 38, {1, 2}); // 0016 VAR with a two-word test
        a.op(12);                                    // 0024
        cases.push_back({4, a,
                         "/* 0000 */ vars[0] = self.POSREL(vars[5]);\n"
                         "/* 000A */ DEF_SEQUENCE_SAMPLE({1, vars[2]});\n"
                         "/* 0016 */ vars[1] = worldObj[6].UNKNOWN_FIELD_0x25(1, 2);\n"
                         "/* 0024 */ end;\n",
                         38, 4});
    }
    for (const Case& c : cases)
        EXPECT_EQ(dumpOf(c.game, c.script), block(0, c.bytes, c.body, c.instructions)) << "game " << c.game;
}

TEST(LifeScriptDump, DepthNeverGoesBelowZeroAndAZeroWordInsideIsAnInstruction) {
    LifeAssembler a(0);
    // A GOTO with nothing open would take the depth to -1. It stays at 0, so the lines that follow
    // have no indentation.
    a.op(10).word(-3); // 0000
    a.op(12);          // 0004 END at depth 0
    // Only a zero word at the very end is dropped as padding. This one has an instruction after
    // it, so it is read as opcode 0, DO_MOVE.
    a.op(0);           // 0006 a zero word that is not the last
    a.op(11);          // 0008
    const std::string body = "/* 0000 */ } // end-if (goto -3)\n"
                             "/* 0004 */ end;\n"
                             "/* 0006 */ DO_MOVE();\n"
                             "/* 0008 */ return;\n";
    EXPECT_EQ(dumpOf(0, a), block(0, 10, body, 4));
}

// The two lengths stand on either side of the limit. The count is compared after a line is
// written, so the instruction that passes 10000 is still printed and counted: 10001 lines, then
// the notice, then the end of the block.
TEST(LifeScriptDump, TheInstructionLimitEndsALongScript) {
    for (int instructions : {10000, 10001}) {
        LifeAssembler a(0);
        for (int i = 0; i < instructions; ++i)
            a.op(28);
        const std::string text = dumpOf(0, a);
        const bool limited = instructions > 10000;
        EXPECT_EQ(countOf(text, "START_CHRONO();\n"), instructions);
        EXPECT_EQ(contains(text, "[LIFE] Decompiler safety limit reached for Life 0\n[LIFE] ========== END LIFE SCRIPT 0 (" +
                                     std::to_string(instructions) + " instructions)"),
                  limited);
        EXPECT_TRUE(contains(text, "(" + std::to_string(instructions) + " instructions)"));
    }
}

// The marker -1 promises a value, but the script ends there, at 6 bytes. The dump shows 0 for the
// value, counts the instruction and still closes the block properly.
TEST(LifeScriptDump, ACutShortInstructionEndsTheBlock) {
    LifeAssembler a(0);
    a.op(19).word(1).word(-1); // VAR whose literal lacks its value
    const std::string text = dumpOf(0, a);
    EXPECT_EQ(text, block(0, 6, "/* 0000 */ vars[1] = 0;\n", 1));
}

TEST(LifeScriptDump, CaptureMatchesTheFileAndTheLog) {
    // The dump file is written in the working folder: each test has its own, as tests run in parallel.
    ScratchFolder scratch;
    CurrentDirectory inScratch(scratch.path());
    LifeWorld world(0);
    // Two scripts are needed to check their order and the total. The second has no END and stops
    // where its bytes run out.
    world.load({LifeAssembler(0).setVar(1, 2).end(), LifeAssembler(0).op(20).word(3)});
    // A dump left by an earlier run would hide a failure to write, so the file must not exist
    // beforehand.
    std::remove("LISTLIFE_dump.txt");
    const std::string log = captureLog([] { dumpAllLifeScripts(); });
    FILE* file = std::fopen("LISTLIFE_dump.txt", "r");
    ASSERT_NE(file, nullptr);
    std::string written;
    char buffer[512];
    // With an element size of 1, n is a number of bytes. Only those are appended, since the buffer
    // has no terminating zero and the last read is usually shorter.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        written.append(buffer, n);
    std::fclose(file);
    const std::string first = captureLifeScriptDump(0);
    const std::string second = captureLifeScriptDump(1);
    // The file must hold the same text as the single captures, so nothing, such as the depth of
    // one script, may carry over into the next.
    EXPECT_EQ(written, "// LISTLIFE Bytecode Dump - Decompiled to pseudo-C\n"
                       "// Auto-generated by VELD Gloamrest native life script system\n\n" +
                           first + second + "\n// Total: 2 life scripts dumped\n");
    EXPECT_TRUE(contains(log, written));
    EXPECT_TRUE(contains(log, "[LIFE] Dumped 2 life scripts to LISTLIFE_dump.txt\n"));
    // Number 7 is past the two loaded scripts: the answer is one line, with no header or end
    // around it.
    EXPECT_EQ(captureLifeScriptDump(7), "[LIFE] Life script 7 not found in LISTLIFE\n");
    std::remove("LISTLIFE_dump.txt");
}

// A sequence runs up to its letter m and not to just any letter: in the last case the n of "no"
// does not end it, so everything from the escape on is dropped.
TEST(LifeScriptDump, EscapeSequencesAreDroppedFromTheText) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"\x1B[31mred\x1B[0m text", "red text"},
        {"a\x1B[1;32mb", "ab"},
        {"cut \x1B[31 no end", "cut "},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(stripAnsiCodes(in), out) << in;
    // 107 has a name and 108 does not. A negative number has to be caught as well, before it is
    // used as an index.
    EXPECT_STREQ(getNativeOpcodeName(107), "FIRE_UP_DOWN");
    EXPECT_STREQ(getNativeOpcodeName(108), "UNKNOWN");
    EXPECT_STREQ(getNativeOpcodeName(-1), "UNKNOWN");
}
