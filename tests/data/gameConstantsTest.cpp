// Game constants found by logical number in each game's table.
#include "data/data.h"

#include <gtest/gtest.h>

namespace {
// Selects a game's id table and gives it zeroed constants. A negative count means the game's own
// number; any other count cuts the constants short while the table stays whole.
void useGame(int game, int count = -1) {
    cvarIdTable = cvarIdTableForGame(game);
    CVars.assign(size_t(count < 0 ? cvarCountForGame(game) : count), 0);
}
} // namespace

TEST(GameConstants, LogicalNumbersByGame) {
    struct Case {
        int game;
        int32_t id;
        int32_t index;
        bool present;
    };
    // Index 0 is also the answer for an absent id: for ORVANE both id 0 and id 3 give 0, and only
    // hasCVar tells them apart. That is why each row checks both functions.
    const Case cases[] = {
        {VELD3, 27, 10, true}, {ORVANE, 27, 16, true}, {VELD2, 27, 16, true},  {PIMB, 21, 10, true},  {VELD3, 21, 0, false},
        {ORVANE, 3, 0, false}, {ORVANE, 0, 0, true},   {ORVANE, 9, 3, true},   {VELD1, 12, 12, true}, {VELD1, 15, 15, true},
        {VELD1, 16, 0, false}, {VELD3, 26, 15, true},  {ORVANE, -1, 0, false}, {VELD1, 99, 0, false},
    };
    for (const Case& c : cases) {
        useGame(c.game);
        EXPECT_EQ(findCVarIndex(c.id), c.index) << "game " << c.game << " id " << c.id;
        EXPECT_EQ(hasCVar(c.id), c.present) << "game " << c.game << " id " << c.id;
    }
}

TEST(GameConstants, TheSearchStopsAtTheEndOfTheConstants) {
    // With five constants the last valid position is 4, where id 15 sits.
    useGame(ORVANE, 5);
    EXPECT_EQ(findCVarIndex(15), 4);
    EXPECT_FALSE(hasCVar(16)); // position 5 lies past the five constants
    EXPECT_EQ(findCVarIndex(16), 0);
    // With no constants even the id at position 0 is absent.
    useGame(ORVANE, 0);
    EXPECT_FALSE(hasCVar(0));
    EXPECT_EQ(findCVarIndex(1), 0);
    // Without a table each lookup must answer absent, although ten constants exist.
    cvarIdTable = nullptr; // before detection
    CVars.assign(10, 0);
    EXPECT_FALSE(hasCVar(0));
    EXPECT_EQ(findCVarIndex(2), 0);
}

TEST(GameConstants, CountsByGame) {
    EXPECT_EQ(cvarCountForGame(VELD1), 45);
    EXPECT_EQ(cvarCountForGame(PIMB), 70);
    EXPECT_EQ(cvarCountForGame(VELD2), 70);
    EXPECT_EQ(cvarCountForGame(VELD3), 70);
    EXPECT_EQ(cvarCountForGame(ORVANE), 83);
}

TEST(GameConstants, DefinesAreBigEndianAndShortFilesEndInZeros) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<int16_t> constants;
    };
    const Case cases[] = {
        {"whole", {0x01, 0x02, 0xFF, 0xFE, 0x00, 0x07}, {0x0102, -2, 7}},
        {"a lone last byte is the high byte", {0x01, 0x02, 0x7F}, {0x0102, 0x7F00, 0}},
        {"empty", {}, {0, 0, 0}},
        {"longer than the constants", {0, 1, 0, 2, 0, 3, 0, 4}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        // The old value 99 shows that constants the bytes do not reach are set to zero, not left
        // alone. The size of three also has to survive the longer input, whose fourth value is
        // dropped.
        CVars.assign(3, 99);
        setCVarsFromDefines(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(CVars, c.constants) << c.what;
    }
}
