// The per-game corrections: difficulty levels on the hero's life and on hits, the object the third
// game hides in one view, and the visual-fix table that moves, turns and scales drawn objects.
#include "worldFixture.h"

#include <cmath>

namespace {

// Sets the three difficulty levels for one case and puts the old ones back when the scope ends, so
// a case can't leak its levels into the next.
struct DifficultyScope {
    // This initializer runs before the constructor body overwrites the global, so it still sees
    // the old settings.
    DifficultySettings saved = difficultySettings;
    DifficultyScope(int life, int heroHits, int villainHits) {
        difficultySettings = {int16_t(life), int16_t(heroHits), int16_t(villainHits)};
    }
    ~DifficultyScope() { difficultySettings = saved; }
};

// Borrows the variables; the game data's own buffer comes back at the end.
struct VariablesScope {
    // Sixteen variables, so index 15 is the last valid one and index 16 the first outside.
    std::vector<int16_t> values = std::vector<int16_t>(16, 0);
    int16_t* saved = vars;
    int32_t savedSize = varsSize;
    VariablesScope() {
        vars = values.data();
        // varsSize counts bytes, not variables: 16 words give 32.
        varsSize = int32_t(values.size() * 2);
    }
    // The destructor body runs before the vector member is destroyed, so vars is back on the old
    // buffer by the time this one is freed.
    ~VariablesScope() {
        vars = saved;
        varsSize = savedSize;
    }
};

TEST(GameCorrections, TheHerosLifePointsFollowTheDifficultyInTheThirdGameOnly) {
    struct Case {
        int game, level, index, before, after;
        bool logged;
    };
    // Level 0 halves toward zero (-7 gives -3), level 1 keeps the value and level 2 doubles it.
    // 20000 doubled is 40000, which wraps to 40000 - 65536 = -25536. Level 1 in the third game
    // still logs its line, so the log tells a correction that ran without effect from one that was
    // skipped.
    const Case cases[] = {
        {3, 2, 5, 40, 80, true},   {3, 0, 5, -7, -3, true},        {3, 0, 5, 7, 3, true},
        {3, 1, 5, 40, 40, true},   {3, 2, 5, 20000, -25536, true},                            // 16-bit, as the variables are
        {2, 2, 5, 40, 40, false},  {4, 0, 5, 40, 40, false},       {3, 2, 16, 40, 40, false}, // not a variable
        {3, 2, -1, 40, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "game " << c.game << " level " << c.level << " index " << c.index);
        WorldFolder world(c.game);
        VariablesScope variables;
        DifficultyScope difficulty(c.level, 1, 1);
        // The hero's life is found through this constant, which holds the index of the variable
        // and not the life itself.
        CVars[2] = int16_t(c.index);
        // An index outside the buffer can't be probed, so variable 5 stands in for it and must
        // keep its 40.
        const int probe = c.index >= 0 && c.index < 16 ? c.index : 5;
        vars[probe] = int16_t(c.before);
        const std::string log = captureLog([] { adjustHeroLifeForDifficulty(); });
        EXPECT_EQ(vars[probe], int16_t(c.after));
        const std::string line =
            "[LIFE] Difficulty: hero life points (vars[" + std::to_string(c.index) + "]) " + std::to_string(c.after) + "\n";
        EXPECT_EQ(log, c.logged ? line : "");
    }
}

// Two steps make the dealt force. scaleHitForce multiplies by the life level plus one in game 4,
// and adjustHitForceForDifficulty then applies the level for hits: level 2 adds 3, level 1 changes
// nothing, level 0 lowers 5 to 3. Forces of zero or less pass through unchanged, as do the forces
// in games 0 and 2.
TEST(GameCorrections, HitsDealTheForceOfTheDifficulty) {
    struct Case {
        int game, life, heroHits, villainHits;
        bool heroIsHit;
        int scriptForce, scaled, dealt;
    };
    const Case cases[] = {
        {4, 2, 2, 2, false, 5, 15, 18}, // HIT 5 at the hardest level: 5 x 3, then + 3
        {4, 0, 0, 0, false, 5, 5, 3},    {4, 1, 1, 1, true, 5, 10, 10}, {3, 1, 0, 2, false, 1, 1, 1}, // level 0 keeps at least 1
        {3, 1, 2, 0, false, 1, 1, 4},    {3, 1, 0, 2, true, 1, 1, 4}, // the hero is hit: the villains' level
        {3, 1, 2, 2, false, 0, 0, 0},                                 // no force stays none
        {3, 1, 2, 2, false, -3, -3, -3}, {2, 2, 2, 2, false, 5, 5, 5},  {0, 2, 0, 0, true, 5, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "game " << c.game << " levels " << c.life << c.heroHits << c.villainHits << " force "
                                        << c.scriptForce);
        WorldFolder world(c.game);
        DifficultyScope difficulty(c.life, c.heroHits, c.villainHits);
        cameraTargetObject = 4;
        Actor target;
        // The target counts as the hero when its world object is cameraTargetObject, here 4. That
        // choice picks the villains' level for the hero and the hero's level for anybody else.
        target.worldObjectIndex = int16_t(c.heroIsHit ? 4 : 9);
        // The second step takes the result of the first, so the order matters: 5 becomes 15 and
        // then 18, while adding first would give 8 x 3 = 24.
        const int scaled = scaleHitForce(c.scriptForce);
        EXPECT_EQ(scaled, c.scaled);
        EXPECT_EQ(adjustHitForceForDifficulty(target, scaled), c.dealt);
    }
}

// Game, floor, floor camera, object and angle must all match. Beta is compared within a turn of
// 1024 units, so 1280 counts as 256 while 257 does not match.
TEST(GameCorrections, TheThirdGameHidesOneObjectInOneView) {
    struct Case {
        int game, floor, cameraIndex, object, beta;
        bool hidden;
    };
    // The room's second camera is floor camera 8.
    const Case cases[] = {
        {3, 13, 1, 235, 256, true},   {3, 13, 1, 235, 1280, true},
        {3, 13, 1, 235, 257, false},  {3, 13, 0, 235, 256, false}, // floor camera 5
        {3, 12, 1, 235, 256, false},  {3, 13, 1, 236, 256, false},
        {2, 13, 1, 235, 256, false},  {3, 13, 2, 235, 256, false}, // no such camera in the room
        {3, 13, -1, 235, 256, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "game " << c.game << " floor " << c.floor << " camera " << c.cameraIndex << " object "
                                        << c.object << " beta " << c.beta);
        WorldFolder world(c.game);
        addRoom(0, 0, 0).cameras = {5, 8};
        currentFloor = int16_t(c.floor);
        currentRoom = 0;
        // This is an index into the room's camera list, not a floor camera number: 1 leads to
        // camera 8 and 0 to camera 5. The indices 2 and -1 lie outside the list and must leave the
        // object visible.
        currentCamera = int16_t(c.cameraIndex);
        Actor actor;
        actor.worldObjectIndex = int16_t(c.object);
        actor.beta = int16_t(c.beta);
        EXPECT_EQ(isActorHiddenInView(actor), c.hidden);
    }
}

// Flattens the table into one line per row, so a single string comparison covers the row count,
// the row order and all sixteen fields. A space follows each number, the last one too, which is
// why the expected rows end in a space before the line end.
std::string describe(const std::vector<ObjectVisualFix>& rows) {
    std::string text;
    for (const ObjectVisualFix& f : rows) {
        for (int32_t v : {f.floor, f.world, f.room, f.body, f.dx, f.dy, f.dz, f.dalpha, f.dbeta, f.dgamma, f.sizeX, f.sizeY,
                          f.sizeZ, f.growX, f.growY, f.growZ})
            text += std::to_string(v) + " ";
        text += "\n";
    }
    return text;
}

TEST(ObjectVisualFixes, TheTableIsReadFromTextAndDamagedLinesAreDropped) {
    struct Case {
        const char* name;
        std::string text;
        std::string rows;
    };
    // A row needs its first ten numbers; sizes then default to 100 and grows to 0. Reading stops
    // at the first word that isn't a whole 32-bit number, and what was read before it decides:
    // five numbers before the x drop the row, while ten before 1.5 keep it with the default sizes.
    // The binary case passes its length of 9 because the text starts with a zero byte, which would
    // otherwise end the string at once.
    const Case cases[] = {
        {"the first game's row", "# title\r\n# legend\r\n0 7 0 5  79 62 0  0 0 0  86 91 100  1 1 0\r\n",
         "0 7 0 5 79 62 0 0 0 0 86 91 100 1 1 0 \n"},
        {"ten numbers take sizes 100 and grows 0", "1 2 3 4 5 6 7 8 9 10\n", "1 2 3 4 5 6 7 8 9 10 100 100 100 0 0 0 \n"},
        {"nine numbers are too few", "1 2 3 4 5 6 7 8 9\n", ""},
        {"thirteen numbers keep the grows at 0", "1 -1 3 4 5 6 7 8 9 10 50 60 70\r\n", "1 -1 3 4 5 6 7 8 9 10 50 60 70 0 0 0 \n"},
        {"numbers past sixteen are not read", "1 2 3 4 5 6 7 8 9 10 11 12 13 -1 1 -1 99 98\n",
         "1 2 3 4 5 6 7 8 9 10 11 12 13 -1 1 -1 \n"},
        {"comments, empty lines and tabs", "\n# 1 2 3 4 5 6 7 8 9 10\r\n\r\n\t1\t2 3 4 5 6 7 8 9 10\n",
         "1 2 3 4 5 6 7 8 9 10 100 100 100 0 0 0 \n"},
        {"a word that is no number ends the row", "1 2 3 4 5 x 7 8 9 10 11\n1 2 3 4 5 6 7 8 9 10 1.5\n",
         "1 2 3 4 5 6 7 8 9 10 100 100 100 0 0 0 \n"},
        {"a number too large for 32 bits ends the row", "1 2 3 4 5 6 7 8 9 99999999999\n", ""},
        {"a last line without a line end", "0 7 0 5 1 2 3 4 5 6", "0 7 0 5 1 2 3 4 5 6 100 100 100 0 0 0 \n"},
        {"nothing at all", "", ""},
        {"binary bytes", std::string("\0\xff\x80 12\r\r\n", 9), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(parseObjectVisualFixes(c.text)), c.rows);
    }
}

TEST(ObjectVisualFixes, EachGameReadsItsOwnTableAndInstallsTheHook) {
    // Rows expected for games 0 to 4. A game without rows still gets the hook.
    const int expected[] = {1, 1, 0, 0, 0};
    for (int game = 0; game < 5; ++game) {
        SCOPED_TRACE(game);
        WorldFolder world(game);
        // Cleared first, so the check below proves that this load installed the hook and not the
        // one before.
        objectDrawHook = nullptr;
        const std::string log = captureLog([] { loadObjectVisualFixes(); });
        EXPECT_EQ(log, "[MAIN] Object fixes: " + std::to_string(expected[game]) + " for this game\n");
        EXPECT_EQ(objectVisualFixes.size(), size_t(expected[game]));
        EXPECT_EQ(objectDrawHook, &applyObjectVisualFix);
    }
    // Hook and table are globals that outlive the test, so both are emptied for the tests that
    // follow.
    objectDrawHook = nullptr;
    objectVisualFixes.clear();
}

TEST(ObjectVisualFixes, TheHookMovesTurnsAndScalesTheMatchingObjectOnly) {
    WorldFolder world(VELD1);
    // The first matching row wins, so the third, with the same keys as the first, must not add its
    // 500. A row with a world object matches by that object, whatever the body: the actor below
    // has body 0 and the row says 5. A row with world -1 matches by room and body instead, for
    // actors without a world object.
    objectVisualFixes = parseObjectVisualFixes("0 7 0 5  79 62 0  0 1000 -30  86 91 100  1 1 0\n"
                                               "0 -1 2 9  1 1 1  0 0 0  50 50 50  -1 -1 -1\n"
                                               "0 7 0 5  500 500 500  0 0 0  10 10 10  0 0 0\n"); // never reached
    struct Case {
        const char* name;
        int slot, floor, object, room, body;
        std::array<int, 6> drawn;   // x y z alpha beta gamma after the hook
        std::array<float, 6> scale; // sizes, then grow sides
    };
    // No row yields a 7, so a 7 left in the scale shows that the hook didn't write there.
    const std::array<float, 6> unchanged = {7, 7, 7, 7, 7, 7};
    // In the first case x is 100 + 79 = 179, beta 20 + 1000 = 1020, gamma 30 - 30 = 0, and size 86
    // becomes 0.86.
    const Case cases[] = {
        {"the first row",
         3,
         0,
         7,
         0,
         0,
         {179, 262, 300, 10, (20 + 1000) % 1024, (30 - 30 + 1024) % 1024},
         {0.86f, 0.91f, 1.0f, 1, 1, 0}},
        {"another floor", 3, 1, 7, 0, 0, {100, 200, 300, 10, 20, 30}, unchanged},
        {"another object", 3, 0, 8, 0, 0, {100, 200, 300, 10, 20, 30}, unchanged},
        {"no world object: room and body", 3, 0, -2, 2, 9, {101, 201, 301, 10, 20, 30}, {0.5f, 0.5f, 0.5f, -1, -1, -1}},
        {"no world object, other body", 3, 0, -2, 2, 8, {100, 200, 300, 10, 20, 30}, unchanged},
        {"a world object never takes the row of none", 3, 0, 2, 2, 9, {100, 200, 300, 10, 20, 30}, unchanged},
        {"a slot outside the table", 50, 0, 7, 0, 0, {100, 200, 300, 10, 20, 30}, unchanged},
        {"a negative slot", -1, 0, 7, 0, 0, {100, 200, 300, 10, 20, 30}, unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        currentFloor = int16_t(c.floor);
        // The actor sits in slot 3 in all cases. For slots 50 and -1 it would match the first row,
        // so an unchanged result shows that the slot itself was turned down.
        Actor& a = actors[3];
        a = Actor{};
        a.worldObjectIndex = int16_t(c.object);
        a.room = int16_t(c.room);
        a.body = int16_t(c.body);
        int x = 100, y = 200, z = 300, alpha = 10, beta = 20, gamma = 30;
        ObjectScale scale{{7, 7, 7}, {7, 7, 7}};
        // The hook returns true whether or not a row matched.
        EXPECT_TRUE(applyObjectVisualFix(c.slot, &x, &y, &z, &alpha, &beta, &gamma, &scale));
        EXPECT_EQ((std::array<int, 6>{x, y, z, alpha, beta, gamma}), c.drawn);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(scale.scale[i], c.scale[size_t(i)]) << i;
            EXPECT_FLOAT_EQ(scale.anchor[i], c.scale[size_t(i + 3)]) << i;
        }
    }
    objectVisualFixes.clear();
}

} // namespace
