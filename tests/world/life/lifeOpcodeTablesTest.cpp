// The opcode tables against an independent expansion of the remap runs, and the operand layouts
// against each other and against the test assembler's own numbering.
#include "support/lifeAssembler.h"
#include "world/world.h"
#include "support/scratchFolder.h"
#include "world/life/lifeOpcodes.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

TEST(LifeOpcodeTables, RemapsMatchTheRunsExpandedByPython) {
    // Needs python3 on the path. The script prints one "game raw canonical" triple per entry, and
    // the loop below stops at the first text that does not parse.
    const std::string out = commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/lifeOpcodeRemap.py"));
    std::istringstream lines(out);
    int game = 0, raw = 0, canonical = 0, first = 0, later = 0;
    while (lines >> game >> raw >> canonical) {
        if (game == 0) {
            // Fatal on purpose: raw indexes the table on the next line.
            ASSERT_LT(raw, kLifeRawOpcodesFirstGame);
            EXPECT_EQ(lifeOpcodeRemapFirstGame[raw], canonical) << "raw " << raw;
            ++first;
        } else {
            ASSERT_LT(raw, kLifeRawOpcodesLaterGames);
            EXPECT_EQ(lifeOpcodeRemapLaterGames[raw], canonical) << "raw " << raw;
            ++later;
        }
    }
    // Without these counts the test would pass on empty output, for instance when python3 cannot
    // be started, because the loop would never run.
    EXPECT_EQ(first, kLifeRawOpcodesFirstGame);
    EXPECT_EQ(later, kLifeRawOpcodesLaterGames);
}

TEST(LifeOpcodeTables, RawNumbersPastTheTablesAreUnknown) {
    // The first game's numbers are already canonical, so 86 maps to itself and 87 is the first one
    // refused.
    EXPECT_EQ(remapLifeOpcode(0, 86), 86);
    EXPECT_EQ(remapLifeOpcode(0, 87), -1);
    EXPECT_EQ(remapLifeOpcode(0, 0x7FFF), -1);
    for (int game = 1; game < 5; ++game) {
        // The last entry of the later games' table; 123 is one past it.
        EXPECT_EQ(remapLifeOpcode(game, 122), 125);
        EXPECT_EQ(remapLifeOpcode(game, 123), -1);
        // Holes inside the table: in range, yet with no canonical opcode.
        for (int raw : {104, 106, 107, 119, 120})
            EXPECT_EQ(remapLifeOpcode(game, raw), -1) << raw;
    }
    EXPECT_EQ(remapLifeOpcode(2, -1), -1);
}

TEST(LifeOpcodeTables, LaterGamesNeverReachTheFirstGamesOwnOpcodes) {
    // The canonical numbers with no raw number after the first game. Dropping them shifts what
    // follows: with 18 gone, raw 18 means canonical 19.
    for (int canonical : {18, 27, 57, 60, 68, 69, 73, 84})
        for (int raw = 0; raw < kLifeRawOpcodesLaterGames; ++raw)
            EXPECT_NE(lifeOpcodeRemapLaterGames[raw], canonical);
}

TEST(LifeOpcodeTables, NamesOfCanonicalOpcodes) {
    EXPECT_STREQ(getLifeOpcodeName(0), "DO_MOVE");
    EXPECT_STREQ(getLifeOpcodeName(12), "END");
    EXPECT_STREQ(getLifeOpcodeName(29), "MULTI_CASE");
    EXPECT_STREQ(getLifeOpcodeName(69), "SPEED");
    EXPECT_STREQ(getLifeOpcodeName(101), "2D_ANIM_SAMPLE");
    EXPECT_STREQ(getLifeOpcodeName(110), "IF_IN");
    EXPECT_STREQ(getLifeOpcodeName(125), "STOP_SEQUENCE_SAMPLE");
    // One step outside either end, 0 to 125, gives a printable text and not a null pointer.
    EXPECT_STREQ(getLifeOpcodeName(-1), "UNKNOWN");
    EXPECT_STREQ(getLifeOpcodeName(126), "UNKNOWN");
}

TEST(LifeOpcodeTables, FifthGameSkipTableAgreesWithTheLayoutPerGame) {
    for (int raw = 0; raw < kLifeRawOpcodesLaterGames; ++raw) {
        // The skip table is indexed by raw number and getLifeOperandFormat by canonical number, so
        // the remap has to join them.
        const int canonical = lifeOpcodeRemapLaterGames[raw];
        if (canonical < 0) {
            // A hole holds an empty string here, while getLifeOperandFormat answers null for an
            // opcode the game lacks.
            EXPECT_STREQ(lifeOperandFormats[raw], "") << raw;
            continue;
        }
        ASSERT_NE(getLifeOperandFormat(4, canonical), nullptr) << raw;
        EXPECT_STREQ(lifeOperandFormats[raw], getLifeOperandFormat(4, canonical)) << "raw " << raw;
    }
    // Fixed expectations from here on, since the loop above would not notice both tables being
    // wrong in the same way. Raw 4 to 9 are the six comparisons: two expressions, then a jump.
    for (int raw = 4; raw <= 9; ++raw)
        EXPECT_STREQ(lifeOperandFormats[raw], "EEJ");
    EXPECT_STREQ(lifeOperandFormats[25], "WJ");
    EXPECT_STREQ(lifeOperandFormats[27], "C");
    EXPECT_STREQ(lifeOperandFormats[51], "EWWWWWE");
    EXPECT_STREQ(lifeOperandFormats[97], "L");
    // Raw 99 is canonical 107: an expression, six words, an expression, then two words that only
    // game 4 has.
    EXPECT_STREQ(lifeOperandFormats[99], "EWWWWWWEWW");
}

TEST(LifeOpcodeTables, EveryGameHasALayoutForExactlyItsOpcodes) {
    for (int game = 0; game < 5; ++game) {
        for (int canonical = 0; canonical < kLifeCanonicalOpcodes; ++canonical) {
            // Whether the game owns the opcode, worked out from the remap alone: the first game
            // has canonical 0 to 86, a later game whatever some raw number maps to.
            bool has = false;
            if (game == 0)
                has = canonical < kLifeRawOpcodesFirstGame;
            else
                for (int raw = 0; raw < kLifeRawOpcodesLaterGames; ++raw)
                    has = has || lifeOpcodeRemapLaterGames[raw] == canonical;
            EXPECT_EQ(getLifeOperandFormat(game, canonical) != nullptr, has) << game << " " << canonical;
        }
    }
    EXPECT_STREQ(getLifeOperandFormat(0, LM_SPEED), "E");
    // The same opcode changes layout between games: 32 takes a word in game 1 and an expression
    // from game 2, and 105 differs between games 3 and 4.
    EXPECT_STREQ(getLifeOperandFormat(1, 32), "W");
    EXPECT_STREQ(getLifeOperandFormat(2, 32), "E");
    EXPECT_STREQ(getLifeOperandFormat(3, 105), "P");
    EXPECT_STREQ(getLifeOperandFormat(4, 105), "L");
}

TEST(LifeOpcodeTables, TheTestAssemblerNumbersLikeTheTables) {
    for (int game : {0, 1, 4}) {
        LifeAssembler assembler(game);
        for (int canonical = 0; canonical < kLifeCanonicalOpcodes; ++canonical) {
            const int raw = assembler.rawOpcode(canonical);
            // The assembler and the layouts must agree on what a game lacks; for the rest, the raw
            // number must map back to the canonical one it came from.
            if (raw < 0) {
                EXPECT_EQ(getLifeOperandFormat(game, canonical), nullptr) << game << " " << canonical;
                continue;
            }
            EXPECT_EQ(remapLifeOpcode(game, raw), canonical) << game << " " << canonical;
        }
    }
}
