// The translator's text: a whole function with labels, jumps, locals and a target group; one
// statement per case of a table; the generated file from LISTLIFE with its registration.
#include "../lifeWorld.h"

#include "world/life/nativeLifeScripts.h"
#include "world/life/nativeLifeTranslator.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string translate(const LifeAssembler& script, int32_t lifeNumber = 0) {
    const std::vector<int16_t> words = script.words();
    return captureNativeLifeFunction({lifeNumber, words.data(), int32_t(words.size() * 2)}, 0);
}

// The statements of a translated function: what stands between its opening lines and its brace.
std::string body(const std::string& function) {
    const std::string opening = "(void)switchVal; (void)lifeNum; (void)callFoundLife;\n\n";
    const size_t start = function.find(opening);
    const size_t end = function.rfind("}\n");
    if (start == std::string::npos || end == std::string::npos)
        return "<no function>: " + function;
    return function.substr(start + opening.size(), end - start - opening.size());
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(NativeLifeTranslator, AWholeFunctionWithLabelsLocalsAndATargetGroup) {
    LifeAssembler s(0);
    s.label("top")
        .op(20)
        .word(1)
        .op(7)
        .var(1)
        .lit(3)
        .jump("top")
        .op(4)
        .test(29, {5})
        .test(29, {6})
        .jump("end")
        .op(40)
        .word(0xFFFF)
        .op(75)
        .var(2)
        .word(9)
        .op(29)
        .word(3)
        .word(1)
        .word(2)
        .word(3)
        .jump("top")
        .op(29)
        .word(1)
        .word(4)
        .jump("end")
        .opOn(5, 1)
        .word(2)
        .word(3)
        .op(41)
        .label("end")
        .end();
    EXPECT_EQ(translate(s, 3), "// Life script 3 - auto-generated from bytecode\n"
                               "static void nativeLife_3(int lifeNum, bool callFoundLife)\n"
                               "{\n"
                               "    int switchVal = 0;\n"
                               "    (void)switchVal; (void)lifeNum; (void)callFoundLife;\n"
                               "\n"
                               "L_0000: LIFE_LOOP_STEP();\n"
                               "    life_Inc(1);\n"
                               "    if (life_GetVar(1) <= 3) goto L_0000;\n"
                               "    { const int _e0 = life_GetRANDOM(5); const int _e1 = life_GetRANDOM(6); "
                               "if (_e0 != _e1) goto L_0046; }\n"
                               "    life_Type(-1);\n"
                               "    life_RepSample(life_GetVar(2), 9);\n"
                               "    if (switchVal != 1 && switchVal != 2 && switchVal != 3) goto L_0000;\n"
                               "    if (switchVal != 4) goto L_0046;\n"
                               "    LIFE_TARGET_BEGIN(5)\n"
                               "        life_AnimOnce(2, 3);\n"
                               "    LIFE_TARGET_ELSE\n"
                               "        life_WorldObj_AnimOnce(5, 2, 3);\n"
                               "    LIFE_TARGET_END\n"
                               "    life_GameOver();\n"
                               "    return;\n"
                               "L_0046: LIFE_LOOP_STEP();\n"
                               "    return;\n"
                               "}\n"
                               "\n");
}

TEST(NativeLifeTranslator, StatementsAndExpressions) {
    struct Case {
        const char* what;
        LifeAssembler script;
        const char* text;
    };
    auto a = [] { return LifeAssembler(0); };
    const Case cases[] = {
        {"variables", a().op(19).word(1).lit(-7).op(21).word(2).op(22).word(3).var(4).op(23).word(5).lit(1),
         "    life_Var(1, -7);\n    life_Dec(2);\n    life_Add(3, life_GetVar(4));\n    life_Sub(5, 1);\n"},
        {"a constant", a().op(60).word(2).lit(-5), "    life_CVar(2, -5);\n"},
        {"switch", a().op(25).test(6), "    switchVal = life_GetANIM();\n"},
        {"getters with operands", a().op(19).word(1).test(35, {4, -10}).op(19).word(2).test(37, {3}).op(19).word(3).test(39, {6}),
         "    life_Var(1, life_GetTEST_ZV_END_ANIM(4, -10));\n    life_Var(2, life_GetCVAR(3));\n"
         "    life_Var(3, life_GetTHROWN(6));\n"},
        {"nested FOUND", a().op(19).word(1).test(17).test(15, {3}), "    life_Var(1, life_GetFOUND(life_GetDIST(3)));\n"},
        {"tests on another object",
         a().op(19).word(1).testOn(5, 15, {2}).op(19).word(2).testOn(6, 31).op(19).word(3).testOn(6, 17).lit(1),
         "    life_Var(1, life_ObjGetField(5, 0x0E, 2));\n    life_Var(2, life_ObjGetField(6, 0x1E));\n"
         "    life_Var(3, life_ObjGetField(6, 0x10, 1));\n"},
        {"an unknown test", a().op(19).word(1).test(45), "    life_Var(1, /* UNKNOWN_FIELD_0x2C */ 0);\n"},
        {"an opcode the game does not have", a().rawOp(100).op(28),
         "    /* UNHANDLED: UNKNOWN (opcode=0x64) */\n    life_StartChrono();\n"},
        {"READ of the first game", a().op(35).word(1).word(2).word(3), "    life_Read(1, 2, 3);\n"},
        {"two calls in one statement", a().op(63).test(29, {3}).test(6),
         "    { const int _e0 = life_GetRANDOM(3); const int _e1 = life_GetANIM(); life_SampleThen(_e0, _e1); }\n"},
        {"one call and a literal", a().op(63).test(29, {3}).lit(2), "    life_SampleThen(life_GetRANDOM(3), 2);\n"},
        {"an opcode outside the target table on another object", a().opOn(3, 39).lit(5),
         "    LIFE_TARGET_BEGIN(3)\n        life_Sample(5);\n    LIFE_TARGET_ELSE\n"
         "        // nothing for an object without actor\n    LIFE_TARGET_END\n"},
        {"a jump to the script's end", a().op(10).jump("e").label("e"), "    return;\n"},
        {"a case with a jump back", a().label("x").op(26).word(-2).jump("x"),
         "L_0000: LIFE_LOOP_STEP();\n    if (switchVal != -2) goto L_0000;\n"},
        {"a final zero word that a jump reaches", a().op(8).var(1).lit(0).jump("z").label("z").word(0),
         "    if (life_GetVar(1) > 0) goto L_000C;\nL_000C: LIFE_LOOP_STEP();\n    life_DoMove();\n"},
        {"wait for game over", a().op(86), "    life_WaitGameOver();\n    return;\n"},
        {"a cut-short instruction", a().op(19).word(2), "    /* VAR cut short by the end of the script */\n    return;\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(body(translate(c.script)), c.text) << c.what;
}

TEST(NativeLifeTranslator, ScriptsThatCannotBeTranslatedFaithfullyAreLeftToTheInterpreter) {
    const LifeAssembler intoAnInstruction = LifeAssembler(0).op(10).word(1).setVar(1, 1).end();
    const LifeAssembler targetMinusOne = LifeAssembler(0).opOn(-1, 24).word(1).end();
    for (const LifeAssembler* script : {&intoAnInstruction, &targetMinusOne}) {
        std::string text;
        const std::string log = captureLog([&] { text = translate(*script, 7); });
        EXPECT_EQ(text, "// Life script 7 cannot be translated faithfully: left to the interpreter\n\n");
        EXPECT_TRUE(contains(log, "[LIFE] Life 7: a jump lands inside an instruction or a target word is -1")) << log;
    }
}

TEST(NativeLifeTranslator, HelperFormats) {
    EXPECT_EQ(formatHexByte(0x2A), "0x2A");
    EXPECT_EQ(formatHexByte(5), "0x05");
    EXPECT_EQ(formatHexByte(0x1FF), "0x1FF");
    const std::vector<int16_t> words = LifeAssembler(0)
                                           .label("a")
                                           .op(10)
                                           .jump("b")
                                           .op(10)
                                           .jump("a")
                                           .op(10)
                                           .jump("a")
                                           .label("b")
                                           .op(10)
                                           .jump("c")
                                           .op(12)
                                           .label("c")
                                           .words();
    EXPECT_EQ(collectLifeJumpTargets(words.data(), int32_t(words.size() * 2)), (std::set<int>{0, 12}))
        << "two jumps to one offset give one label; the end of the script gives none";
    // printNativeSource writes nowhere while no file is open.
    printNativeSource("%s", "nothing");
}

TEST(NativeLifeTranslator, TheGeneratedFileHoldsEveryScriptAndRegistersEachWithItsStamp) {
    ScratchFolder scratch;
    CurrentDirectory inScratch(scratch.path());
    LifeWorld world(0);
    world.load({LifeAssembler(0).op(12), LifeAssembler(0).setVar(1, 2).end()});
    options.generateNativeLifeScripts = true;
    options.enableNativeLifeScripts = false;
    const std::string log = captureLog([] { initNativeLifeScripts(); });
    // Numbers past the archive's two entries are tried too; what the archive gives for them depends
    // on the bytes behind its table, so only the count's line is checked.
    EXPECT_TRUE(contains(log, "[LIFE] Generated ")) << log;
    EXPECT_TRUE(contains(log, " native life scripts to nativeLifeScripts_generated.cpp\n")) << log;
    const std::string text = readText("nativeLifeScripts_generated.cpp");
    const std::string slashes(79, '/');
    EXPECT_EQ(text.substr(0, 80), slashes + "\n");
    EXPECT_TRUE(contains(text, "// DO NOT EDIT - this file is regenerated from LISTLIFE bytecode\n" + slashes +
                                   "\n\n#include \"world/world.h\"\n#include \"world/life/nativeLifeRuntime.h\"\n\n// Life script 0 - "));
    EXPECT_TRUE(contains(text, "static void nativeLife_1("));
    // The stamp of script 0, the two bytes 0C 00, as zlib computes its CRC-32.
    EXPECT_TRUE(contains(text, "void registerGeneratedNativeLifeScripts()\n{\n"
                               "    registerNativeLifeScriptIfSafe(0, nativeLife_0, {2, 0xED6C5DF3u});\n"
                               "    registerNativeLifeScriptIfSafe(1, nativeLife_1, {10, 0x"))
        << text;
    EXPECT_EQ(text.substr(text.size() - 2), "}\n");
    EXPECT_LT(text.find("static void nativeLife_1("), text.find("void registerGeneratedNativeLifeScripts()"));
    options.generateNativeLifeScripts = false;

    // A working folder where the file cannot be written: one line, nothing else.
    std::remove("nativeLifeScripts_generated.cpp");
    std::filesystem::create_directory("nativeLifeScripts_generated.cpp");
    const std::string failed = captureLog([] { generateNativeLifeScripts(); });
    EXPECT_EQ(failed, "[LIFE] Could not open nativeLifeScripts_generated.cpp\n");
}
