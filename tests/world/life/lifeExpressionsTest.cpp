// Every expression test of both numberings against a small world, with the words each consumes.
#include "lifeWorld.h"

#include "audio/audio.h"
#include "support/pakWriter.h"
#include "world/floor.h"
#include "world/gameState.h"
#include "world/inventory.h"
#include "world/world.h"
#include "world/collisionBoxes.h"
#include "world/gameData.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"

#include <algorithm>

namespace {

// Life expressions are evaluated here one at a time, and the value, the number of words read and
// the logged text are compared with what each game should give. The fixture fills global state
// with three objects: kSelf in actor slot 0, kTarget in slot 6, and kLoose, which has a world
// object record but no actor. A LifeAssembler writes the words in a game's numbering, eval points
// the script cursor and the expression's actor at them, and evalVar computes the result. Because
// that state is global, expectAll builds a new world for each case, and a case's set-up runs after
// the constructor so that its values win.
struct ExpressionWorld : LifeWorld {
    std::vector<int16_t> words;

    explicit ExpressionWorld(int game) : LifeWorld(game) {
        rooms.assign(10, Room{});
        currentRoom = 7;
        currentFloor = 2;
        Actor& self = addActor(0, kSelf);
        // Collision fields hold actor slots, while the expressions answer with world object
        // numbers. Slot 6 belongs to kTarget, so COL, HIT and COL_BY must give kTarget and not 6.
        self.col[0] = 6;
        self.hardDec = 11;
        self.hardCol = 12;
        self.hit = 6;
        self.hitBy = -1;
        self.anim = 21;
        self.endAnim = 1;
        self.frame = 3;
        self.endFrame = 1;
        self.body = 22;
        self.mark = 23;
        self.trackNumber = 24;
        // The two clocks sit on either side of a whole second at 60 ticks: 119 ticks still count
        // as 1 second, 120 ticks as 2.
        self.chrono = gameTimer - 119;
        self.roomChrono = gameTimer - 120;
        self.colBy = 6;
        self.alpha = 100;
        self.beta = -5;
        self.gamma = 300;
        self.hitForce = 17;
        self.falling = 1;
        self.room = 7;
        self.floor = 2;
        self.life = 31;
        self.roomY = -40;
        self.hardMat = 2;
        self.worldX = 100;
        self.worldY = 0;
        self.worldZ = 100;
        // DIST adds the three axis differences without a square root: from (100, 0, 100) to (130,
        // -10, 60) that is 30 + 10 + 40 = 80.
        Actor& target = addActor(6, kTarget);
        target.room = 7;
        target.worldX = 130;
        target.worldY = -10;
        target.worldZ = 60;
        target.hardMat = 3;
        WorldObject& loose = worldObjects[kLoose];
        loose.room = 7;
        loose.floor = 2;
        loose.x = 90;
        loose.y = 5;
        loose.z = 100;
        loose.life = 55;
        // 0x9000 and the 0x4000 of object 6 share no bit, which tells the tests apart: FOUND and
        // THROWN answer 1 for kLoose and 0 for object 6, while OBJ_FOUND answers 1 for both.
        loose.foundFlag = 0x9000;           // in the inventory, thrown
        worldObjects[6].foundFlag = 0x4000; // placed
        CVars[2] = 77;
        currentAction = 5;
        currentInventory = 1;
        inHand[1] = 8;
        currentMusic = 3;
        frameJoyD = 0;
        frameClick = 0;
    }
    ~ExpressionWorld() {
        rooms.clear();
        currentMusic = -1;
        frameJoyD = 0;
        frameClick = 0;
    }

    // Evaluates the expression and checks that exactly its words were read.
    int32_t eval(const LifeAssembler& a, std::string* log = nullptr) {
        // The cursor is given a pointer into this vector, so the words live in a member and must
        // not be resized between setLifeScript and the evaluation.
        words = a.words();
        words.push_back(0x7777); // a word after the expression that must not be read
        setLifeScript(words.data(), words.size());
        // No interpreter runs here to choose the actor, so the index and the pointer are set by
        // hand, and both must name the same slot.
        lifeActorIndex = 0;
        lifeActor = &actors[0];
        int32_t value = 0;
        const std::string out = captureLog([&] { value = evalVar(); });
        if (log)
            *log = out;
        // The offset counts words from the start of the script. A literal takes two, so with the
        // extra word the vector holds three and the cursor must stop at 2. A wrong count would
        // make a script read operands as opcodes.
        EXPECT_EQ(lifeCursorOffset(), int32_t(words.size()) - 1) << "words consumed by the expression";
        return value;
    }
};

struct Case {
    const char* name;
    std::function<void(LifeAssembler&)> expression;
    int32_t value;
};

void expectAll(int game, const std::vector<Case>& cases, const std::function<void(ExpressionWorld&)>& setUp = {}) {
    for (const Case& c : cases) {
        // A new world for each case keeps a changed field, a log line or a moved cursor from
        // reaching the next case.
        ExpressionWorld world(game);
        if (setUp)
            setUp(world);
        LifeAssembler a(game);
        c.expression(a);
        std::string log;
        EXPECT_EQ(world.eval(a, &log), c.value) << "game " << game << ": " << c.name << "\n" << log;
    }
}

TEST(LifeExpressions, LiteralsAndVariables) {
    for (int game : {0, 2}) {
        ExpressionWorld world(game);
        vars[9] = -300;
        EXPECT_EQ(world.eval(LifeAssembler(game).lit(-32768)), -32768);
        EXPECT_EQ(world.eval(LifeAssembler(game).var(9)), -300);
        std::string log;
        // Index 64 is the first one past the table. The value falls back to 0, yet eval still
        // demands that both words of the expression were read.
        EXPECT_EQ(world.eval(LifeAssembler(game).var(64), &log), 0);
        EXPECT_TRUE(contains(log, "[EVAL] Variable 64 out of bounds (size 64)")) << log;
    }
}

// These type numbers mean the same in the five games. Several cases aim at operands more than at
// values: a bad object number, or a prefix naming an object without actor, must still step over
// the words behind it. RANDOM appears here just with bounds whose answer is certain, 0, -4 and 1,
// which give 0. HARD_DEC on kTarget gives -1 where kSelf has 11, which proves that the prefix
// changes the actor read.
const std::vector<Case> sharedTests = {
    {"COL", [](LifeAssembler& a) { a.test(1); }, kTarget},
    {"HARD_DEC", [](LifeAssembler& a) { a.test(2); }, 11},
    {"HARD_COL", [](LifeAssembler& a) { a.test(3); }, 12},
    {"HIT", [](LifeAssembler& a) { a.test(4); }, kTarget},
    {"HIT_BY", [](LifeAssembler& a) { a.test(5); }, -1},
    {"ANIM", [](LifeAssembler& a) { a.test(6); }, 21},
    {"END_ANIM", [](LifeAssembler& a) { a.test(7); }, 1},
    {"FRAME", [](LifeAssembler& a) { a.test(8); }, 3},
    {"END_FRAME", [](LifeAssembler& a) { a.test(9); }, 1},
    {"BODY", [](LifeAssembler& a) { a.test(10); }, 22},
    {"MARK", [](LifeAssembler& a) { a.test(11); }, 23},
    {"NUM_TRACK", [](LifeAssembler& a) { a.test(12); }, 24},
    {"CHRONO 119 ticks", [](LifeAssembler& a) { a.test(13); }, 1},
    {"ROOM_CHRONO 120 ticks", [](LifeAssembler& a) { a.test(14); }, 2},
    {"DIST to an actor", [](LifeAssembler& a) { a.test(15, {kTarget}); }, 30 + 10 + 40},
    {"COL_BY", [](LifeAssembler& a) { a.test(16); }, kTarget},
    {"FOUND in inventory", [](LifeAssembler& a) { a.test(17).lit(kLoose); }, 1},
    {"FOUND placed only", [](LifeAssembler& a) { a.test(17).lit(6); }, 0},
    {"ACTION", [](LifeAssembler& a) { a.test(18); }, 5},
    {"POSREL without actor", [](LifeAssembler& a) { a.test(19, {kLoose}); }, 0},
    {"POSREL outside the objects", [](LifeAssembler& a) { a.test(19, {400}); }, 0},
    {"BUTTON", [](LifeAssembler& a) { a.test(21); }, 0},
    {"COL_OR_COL_BY", [](LifeAssembler& a) { a.test(22); }, kTarget},
    {"ALPHA", [](LifeAssembler& a) { a.test(23); }, 100},
    {"BETA", [](LifeAssembler& a) { a.test(24); }, -5},
    {"GAMMA", [](LifeAssembler& a) { a.test(25); }, 300},
    {"IN_HAND", [](LifeAssembler& a) { a.test(26); }, 8},
    {"HIT_FORCE", [](LifeAssembler& a) { a.test(27); }, 17},
    {"RANDOM 0", [](LifeAssembler& a) { a.test(29, {0}); }, 0},
    {"RANDOM -4", [](LifeAssembler& a) { a.test(29, {-4}); }, 0},
    {"RANDOM 1", [](LifeAssembler& a) { a.test(29, {1}); }, 0},
    {"FALLING", [](LifeAssembler& a) { a.test(30); }, 1},
    {"ROOM", [](LifeAssembler& a) { a.test(31); }, 7},
    {"LIFE", [](LifeAssembler& a) { a.test(32); }, 31},
    {"OBJ_FOUND placed", [](LifeAssembler& a) { a.test(33, {6}); }, 1},
    {"OBJ_FOUND held", [](LifeAssembler& a) { a.test(33, {kLoose}); }, 1},
    {"OBJ_FOUND neither", [](LifeAssembler& a) { a.test(33, {kTarget}); }, 0},
    {"OBJ_FOUND outside", [](LifeAssembler& a) { a.test(33, {-3}); }, 0},
    {"prefix: ROOM of another actor", [](LifeAssembler& a) { a.testOn(kTarget, 31); }, 7},
    {"prefix: HARD_DEC of another actor", [](LifeAssembler& a) { a.testOn(kTarget, 2); }, -1},
    {"prefix: ROOM without actor", [](LifeAssembler& a) { a.testOn(kLoose, 31); }, 7},
    {"prefix outside the objects", [](LifeAssembler& a) { a.testOn(40, 15, {kTarget}); }, 0},
    {"prefix without actor keeps the operands in place", [](LifeAssembler& a) { a.testOn(kLoose, 29, {4}); }, 0},
    {"object word 0x8000: type 0", [](LifeAssembler& a) { a.testOn(kTarget, 0); }, 0},
};

TEST(LifeExpressions, TestsSharedByBothNumberings) {
    for (int game : {0, 1, 2, 3, 4})
        expectAll(game, sharedTests);
}

TEST(LifeExpressions, TestsOfTheFirstGame) {
    // In this numbering CVars, STAGE and THROWN are 37, 38 and 39. An object without actor is
    // 32000 away even when its record lies in the same room, and its LIFE is 0 although the record
    // holds 55.
    expectAll(0, {
                     {"DIST without actor", [](LifeAssembler& a) { a.test(15, {kLoose}); }, 32000},
                     {"DIST outside the objects", [](LifeAssembler& a) { a.test(15, {300}); }, 32000},
                     {"ROOM_Y", [](LifeAssembler& a) { a.test(34); }, -40},
                     {"CURRENT_MUSIC", [](LifeAssembler& a) { a.test(36); }, 3},
                     {"CVars", [](LifeAssembler& a) { a.test(37, {2}); }, 77},
                     {"CVars outside", [](LifeAssembler& a) { a.test(37, {8}); }, 0},
                     {"STAGE", [](LifeAssembler& a) { a.test(38); }, 2},
                     {"THROWN", [](LifeAssembler& a) { a.test(39, {kLoose}); }, 1},
                     {"THROWN not", [](LifeAssembler& a) { a.test(39, {6}); }, 0},
                     {"prefix: STAGE without actor", [](LifeAssembler& a) { a.testOn(kLoose, 38); }, 2},
                     {"prefix: LIFE without actor", [](LifeAssembler& a) { a.testOn(kLoose, 32); }, 0},
                     {"unknown type", [](LifeAssembler& a) { a.test(40); }, 0},
                 });
}

TEST(LifeExpressions, TestsOfTheLaterGames) {
    // CVars, STAGE and THROWN move down by two here, to 35, 36 and 37. DIST can now use the record
    // of an object without actor: kLoose at (90, 5, 100) is 10 + 5 + 0 = 15 from kSelf. LIFE reads
    // the record in VELD3 alone.
    for (int game : {1, 2, 3, 4}) {
        expectAll(game,
                  {
                      {"DIST to an object in this room", [](LifeAssembler& a) { a.test(15, {kLoose}); }, 10 + 5 + 0},
                      {"CVars", [](LifeAssembler& a) { a.test(35, {2}); }, 77},
                      {"STAGE", [](LifeAssembler& a) { a.test(36); }, 2},
                      {"THROWN", [](LifeAssembler& a) { a.test(37, {kLoose}); }, 1},
                      {"hard material", [](LifeAssembler& a) { a.test(39); }, 2},
                      {"always one", [](LifeAssembler& a) { a.test(40); }, 1},
                      {"sequence samples finished", [](LifeAssembler& a) { a.test(43); }, 1},
                      {"prefix: STAGE without actor", [](LifeAssembler& a) { a.testOn(kLoose, 36); }, 2},
                      {"prefix: LIFE without actor", [](LifeAssembler& a) { a.testOn(kLoose, 32); }, game == VELD3 ? 55 : 0},
                      {"unknown type", [](LifeAssembler& a) { a.test(44); }, 0},
                  });
    }
    // Moving the record from room 7 to room 2 takes it out of the current room, so its coordinates
    // are no longer compared and the answer is 32000.
    expectAll(3, {{"DIST to an object of another room", [](LifeAssembler& a) { a.test(15, {kLoose}); }, 32000}},
              [](ExpressionWorld&) { worldObjects[kLoose].room = 2; });
    // Only the room counts: the object's floor number is not compared.
    expectAll(2, {{"DIST to an object of this room on another floor", [](LifeAssembler& a) { a.test(15, {kLoose}); }, 15}},
              [](ExpressionWorld&) { worldObjects[kLoose].floor = int16_t(currentFloor + 3); });
    expectAll(1, {{"CURRENT_MUSIC", [](LifeAssembler& a) { a.test(34); }, 3},
                  {"test 41 only in the fifth game", [](LifeAssembler& a) { a.test(41); }, 0},
                  {"test 42 only in the fifth game", [](LifeAssembler& a) { a.test(42); }, 0}});
    // The fifth game changes some operands: CURRENT_MUSIC carries a word that has to be read
    // though the answer stays 3, and POSREL takes its object as an expression of two words instead
    // of a plain word. Halving rounds down, so -7 gives -4 and not the -3 of a C++ division.
    // MATRIX on an object without actor gives 0 after reading both its words.
    expectAll(4,
              {{"CURRENT_MUSIC with its word", [](LifeAssembler& a) { a.test(34, {99}); }, 3},
               {"way legs of the current actor", [](LifeAssembler& a) { a.test(41); }, 6},
               {"half of an expression", [](LifeAssembler& a) { a.test(42).lit(-7); }, -4},
               {"POSREL takes an expression", [](LifeAssembler& a) { a.test(19).lit(kLoose); }, 0},
               {"prefix: MATRIX without actor",
                [](LifeAssembler& a) {
                    a.testOn(kLoose, 38, {0, kTarget});
                },
                0}},
              [](ExpressionWorld&) { actors[0].wayLegCount = 6; });
}

TEST(LifeExpressions, EndOfAnimationWithAQueuedAnimationInTheSecondAndThirdGames) {
    for (int game : {1, 2, 3, 4}) {
        expectAll(game, {{"END_ANIM", [](LifeAssembler& a) { a.test(7); }, game == VELD2 || game == VELD3 ? 0 : 1}},
                  [](ExpressionWorld&) {
                      // The actor keeps endAnim 1 from the constructor, so a 0 can come only from
                      // the queued animation. VELD2 and VELD3 let the queue hide the end; the
                      // other two games tested report it.
                      actors[0].nextAnim = 4;
                      actors[0].nextAnimType = 4;
                  });
    }
}

TEST(LifeExpressions, CollidedByFallsBackToOverlapsInTheSecondAndThirdGames) {
    for (int game : {1, 2, 3}) {
        const auto setUp = [](ExpressionWorld&) {
            // Clearing both recorded collisions leaves the boxes as the one source of an answer.
            // They overlap from 50 to 100 on each axis, so VELD2 and VELD3 find the actor in slot
            // 6 and return its object, while PIMB returns the recorded -1.
            actors[0].colBy = -1;
            actors[0].col[0] = -1;
            actors[0].flags = 0x10;
            actors[0].zv = {0, 100, 0, 100, 0, 100};
            actors[6].zv = {50, 150, 50, 150, 50, 150};
        };
        const int expected = game == PIMB ? -1 : kTarget;
        expectAll(game,
                  {{"COL_BY", [](LifeAssembler& a) { a.test(16); }, expected},
                   {"COL_OR_COL_BY", [](LifeAssembler& a) { a.test(22); }, expected}},
                  setUp);
    }
}

TEST(LifeExpressions, KeyboardPicksOneDirection) {
    // Joint directions are reduced to one bit, in the order 4, 8, 1, 2. For example 12 is 8 + 4
    // and gives 4, 9 is 8 + 1 and gives 8, and 3 is 2 + 1 and gives 1.
    const std::pair<uint8_t, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {4, 4}, {8, 8}, {5, 4}, {9, 8}, {3, 1}, {12, 4}};
    for (auto [joy, expected] : cases) {
        ExpressionWorld world(0);
        frameJoyD = joy;
        EXPECT_EQ(world.eval(LifeAssembler(0).test(20)), expected) << int(joy);
    }
    ExpressionWorld world(1);
    // The click byte is read as signed, so 0x80 comes back as -128 and not 128.
    frameClick = 0x80;
    EXPECT_EQ(world.eval(LifeAssembler(1).test(21)), -128);
}

TEST(LifeExpressions, RandomStaysBelowItsBound) {
    ExpressionWorld world(0);
    // A fixed seed makes the 400 draws repeatable. With ten possible values each is expected about
    // 40 times, so one that never turns up points to a wrong range and not to chance.
    seedLifeRandom(7);
    std::vector<int> seen(10, 0);
    for (int i = 0; i < 400; ++i) {
        const int32_t value = world.eval(LifeAssembler(0).test(29, {10}));
        // These two have to be ASSERTs: the value indexes seen on the next lines, and one out of
        // range would write outside the vector.
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 10);
        ++seen[size_t(value)];
    }
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n > 0; }));
}

TEST(LifeExpressions, CameraOfTheCurrentRoom) {
    for (int game : {0, 2}) {
        SCOPED_TRACE(game);
        ExpressionWorld world(game);
        // The room lists cameras 12, 30 and 15; 30 is no camera of the floor and was skipped when
        // the room's cameras were set up, so the current camera 1 is floor camera 15.
        floorCameras.assign(16, FloorCamera{});
        rooms[7].cameras = {12, 30, 15};
        // currentCamera indexes this shortened list, so the answer has to come from which floor
        // camera the pointer names. Looking up index 1 in the room's own list would give 30.
        roomCameras = {&floorCameras[12], &floorCameras[15]};
        currentCamera = 1;
        EXPECT_EQ(world.eval(LifeAssembler(game).test(28)), 15);
        currentCamera = 0;
        EXPECT_EQ(world.eval(LifeAssembler(game).test(28)), 12);
        currentCamera = 5;
        std::string log;
        EXPECT_EQ(world.eval(LifeAssembler(game).test(28), &log), 0);
        EXPECT_TRUE(contains(log, "[EVAL] Camera 5 is not a camera of room 7")) << log;
        // The pointers go before the array they point into, so that none is left dangling for
        // later code.
        roomCameras.clear();
        floorCameras.clear();
        currentCamera = -1;
    }
}

TEST(LifeExpressions, FailuresAreLoggedAndGiveZero) {
    struct Failure {
        int game;
        std::function<void(LifeAssembler&)> expression;
        const char* line;
    } cases[] = {
        {0, [](LifeAssembler& a) { a.testOn(40, 1); }, "[EVAL] evalVar: objectNumber 40 out of bounds (size 12)"},
        {2, [](LifeAssembler& a) { a.testOn(-2, 1); }, "[EVAL] evalVar2: objectNumber -2 out of bounds (size 12)"},
        {0, [](LifeAssembler& a) { a.testOn(kLoose, 6); }, "[EVAL] Unsupported evalVar 6 when actor not in room !"},
        {3, [](LifeAssembler& a) { a.testOn(kLoose, 6); }, "[EVAL] Unsupported evalVar2 6 when actor not in room !"},
        {0, [](LifeAssembler& a) { a.test(50); }, "[EVAL] Unhandled test type 31 in evalVar"},
        {1, [](LifeAssembler& a) { a.test(41); }, "[EVAL] Unhandled test type 28 in evalVar"},
        {4, [](LifeAssembler& a) { a.test(44); }, "[EVAL] Unhandled test type 2B in evalVar"},
        {2, [](LifeAssembler& a) { a.test(35, {300}); }, "[EVAL] Constant 300 out of bounds (size 8)"},
        {1, [](LifeAssembler& a) { a.test(33, {77}); }, "world object 77 out of bounds"},
    };
    // The value is 0 throughout, so the log line is what tells the failures apart, and eval checks
    // that the operands were still read. Unhandled types are printed in hexadecimal and one lower
    // than the number given to test: 50 becomes 31, 41 becomes 28, 44 becomes 2B.
    for (const Failure& f : cases) {
        ExpressionWorld world(f.game);
        LifeAssembler a(f.game);
        f.expression(a);
        std::string log;
        EXPECT_EQ(world.eval(a, &log), 0);
        EXPECT_TRUE(contains(log, f.line)) << f.line << "\n" << log;
    }
}

TEST(LifeExpressions, DeeplyNestedExpressionsStopTheRun) {
    ExpressionWorld world(0);
    LifeAssembler a(0);
    for (int i = 0; i < 200; ++i)
        a.test(17);
    a.lit(kLoose);
    // FOUND takes an expression as its operand, so 200 of them nest 200 deep against a limit of
    // 64. The evaluation stops midway, which rules out eval with its check on the words read.
    world.words = a.words();
    setLifeScript(world.words.data(), world.words.size());
    std::string log = captureLog([] { evalVar(); });
    EXPECT_TRUE(lifeRunFault);
    EXPECT_TRUE(contains(log, "expressions nested deeper than 64, run stopped")) << log;
}

TEST(LifeExpressions, PositionRelativeToTheFacingOfSelf) {
    struct Where {
        int game;
        int x, z; // centre of the other actor's box
        int beta;
        // At beta 0, code 1 lies towards positive z, 2 towards negative z, 4 towards positive x
        // and 8 towards negative x. A beta of 512 is half a turn and swaps 4 with 8. At 300 the
        // code for positive z becomes 4, while at 900 it is 1 again. For equal centres game 1
        // gives 0 and game 3 gives 2.
        int32_t code;
    } cases[] = {
        {0, 500, 0, 0, 4},   {0, 0, 500, 0, 1},   {0, 0, -500, 0, 2},  {0, -500, 0, 0, 8}, {1, 0, 0, 0, 0},
        {2, 500, 0, 512, 8}, {0, 0, 500, 300, 4}, {0, 0, 500, 900, 1}, {3, 500, 0, 0, 4},  {3, -500, 0, 0, 8},
        {4, 0, 500, 0, 1},   {4, 0, -500, 0, 2},  {3, 0, 0, 0, 2},
    };
    for (const Where& w : cases) {
        ExpressionWorld world(w.game);
        actors[0].zv = {-100, 100, 0, 50, -100, 100};
        actors[0].beta = int16_t(w.beta);
        actors[6].zv = {w.x - 20, w.x + 20, 0, 50, w.z - 20, w.z + 20};
        EXPECT_EQ(getPosRel(actors[0], actors[6]), w.code) << w.game << " " << w.x << " " << w.z << " " << w.beta;
    }
}

TEST(LifeExpressions, EndOfAnimationTestOfTheFirstGame) {
    ExpressionWorld world(0);
    PakWriter anims;
    // The entry starts with the frame count as a little-endian word, and each frame takes 16
    // bytes, so the whole is 4 + 2 * 16 = 36 bytes.
    std::vector<uint8_t> twoFrames = {2, 0, 1, 0};
    for (int f = 0; f < 2; ++f) {
        const std::vector<uint8_t> frame = {1, 0, 0, 0, 0, 0, 100, 0}; // duration, x, y, z step 100
        twoFrames.insert(twoFrames.end(), frame.begin(), frame.end());
        twoFrames.resize(twoFrames.size() + 8, 0);
    }
    anims.addStored(twoFrames);
    world.folder.write("LISTANIM.PAK", anims.bytes());
    listAnim = createHqrCache("LISTANIM", 65000);
    // The constructor leaves beta at -5, which would turn the step; at 0 it runs straight along z.
    // Two steps of 100 carry the box from z -50..50 to 150..250.
    actors[0].beta = 0;
    actors[0].zv = {-50, 50, -100, 0, -50, 50};
    // The floor lies just under the box's place at the end of the animation (200 ahead).
    rooms[7].hardBoxes = {RoomBox{ZV{-1000, 1000, 40, 300, -1000, 1000}, 0, 0}};
    // Y grows downwards: the feet are at 0 and the floor's top at 40, which is within the 100
    // allowed.
    EXPECT_EQ(world.eval(LifeAssembler(0).test(35, {0, 0})), 1);
    // A wall where the animation ends.
    rooms[7].hardBoxes.push_back(RoomBox{ZV{-100, 100, -500, 0, 180, 260}, 0, 0});
    EXPECT_EQ(world.eval(LifeAssembler(0).test(35, {0, 0})), 0);
    // No ground within 100 below.
    rooms[7].hardBoxes = {RoomBox{ZV{-1000, 1000, 400, 600, -1000, 1000}, 0, 0}};
    EXPECT_EQ(world.eval(LifeAssembler(0).test(35, {0, 0})), 0);
}

TEST(LifeExpressions, MatrixOfHardMaterials) {
    const auto setUp = [](ExpressionWorld& world) {
        PakWriter mats;
        // 3 columns, 2 rows: row 1 = 10 20 30, row 2 = 40 50 0xF0
        mats.addStored({3, 2, 10, 20, 30, 40, 50, 0xF0});
        world.folder.write("LISTMAT.PAK", mats.bytes());
        listMat = createHqrCache("LISTMAT", 65000);
    };
    // The value lies at byte 2 + (row - 1) * columns + (column - 1). kSelf has material 2 and
    // kTarget 3, so that is 2 + 3 + 2 = 7, the byte 0xF0: the fifth game reads it as -16, the
    // fourth number, game 3, as 240.
    expectAll(4, {{"row 2 column 3, signed", [](LifeAssembler& a) { a.test(38, {0, kTarget}); }, -16}}, setUp);
    expectAll(3, {{"row 2 column 3, unsigned", [](LifeAssembler& a) { a.test(38, {0, kTarget}); }, 240}}, setUp);
    expectAll(1,
              {{"row 2 column 1",
                [](LifeAssembler& a) {
                    a.test(38, {0, kTarget});
                },
                40}},
              [&](ExpressionWorld& world) {
                  setUp(world);
                  actors[6].hardMat = 1;
              });
    ExpressionWorld world(2);
    setUp(world);
    // The table has three columns, so material 4 is just past it. The objects 0 and 6 named in the
    // log line are actor slots, not world object numbers.
    actors[6].hardMat = 4;
    std::string log;
    EXPECT_EQ(world.eval(LifeAssembler(2).test(38, {0, kTarget}), &log), 0);
    EXPECT_TRUE(contains(log, "[LIFE] MATRIX 0: object 0 (hardMat 2) and object 6 (hardMat 4) out of it, 0")) << log;
}

} // namespace
