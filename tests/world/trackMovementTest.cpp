// Steering: TRACK macros in each game's numbering, following, manual control and its half turn.
#include "animationFixture.h"
#include "support/wayMapWriter.h"

namespace {

// Actor 0, object 0, steered by TRACK script 0.
Actor& trackActor(int x = 0, int z = 0) {
    Actor& a = AnimWorld::actor(0, x, 0, z);
    a.trackMode = 3;
    a.trackNumber = 0;
    a.trackPosition = 0;
    worldObjects.resize(2);
    worldObjects[0].actorIndex = 0;
    return a;
}

// Steps the TRACK script once a tick until `done` or `limit` steps; the steps taken.
template <typename Done> int stepTrackUntil(Done done, int limit = 400) {
    int steps = 0;
    while (!done() && steps < limit) {
        AnimWorld::select(0);
        doMove();
        AnimWorld::tick();
        ++steps;
    }
    return steps;
}

} // namespace

TEST(TrackScript, MacrosInEachGamesNumbering) {
    struct Case {
        const char* name;
        int game;
        std::vector<int16_t> words;
        int steps;
        int position, mark, moveState;
    };
    const Case cases[] = {
        {"first game: WALK, MARK 9, RUN", VELD1, {5, 4, 9, 6, 21}, 3, 4, 9, 5},
        {"first game: STOP and BACKWARD", VELD1, {5, 7, 8, 21}, 3, 3, -1, -1},
        {"spin-off: raw 5 is WAIT and holds", PIMB, {5, 4, 9}, 4, 0, -1, 0},
        {"spin-off: raw 4 MARK then raw 3 REWIND", PIMB, {4, 3, 3}, 2, 0, 3, 0},
        {"second game: raw 7 and 8 switch collisions (10, 11)", VELD2, {7, 8, 5}, 2, 2, -1, 0},
        {"fifth game: raw 16 SET_ANGLES (19)", ORVANE, {16, 1, 2, 3, 5}, 1, 4, -1, 0},
    };
    for (const Case& c : cases) {
        AnimWorld w(c.game);
        w.tracks({c.words});
        Actor& a = trackActor();
        a.mark = -1;
        for (int i = 0; i < c.steps; ++i) {
            AnimWorld::select(0);
            doMove();
            AnimWorld::tick();
        }
        EXPECT_EQ(a.trackPosition, c.position) << c.name;
        EXPECT_EQ(a.mark, c.mark) << c.name;
        EXPECT_EQ(a.moveState, c.moveState) << c.name;
        EXPECT_EQ(a.trackMode, 3) << c.name;
    }
}

TEST(TrackScript, TimingsOfTurnsRateLimitsAndArrival) {
    {
        // The spin-off's raw 6 is TURN_TO: a quarter turn takes 120 ticks, then the script goes on.
        AnimWorld w(PIMB);
        w.tracks({{6, 256, 5}});
        Actor& a = trackActor();
        EXPECT_EQ(stepTrackUntil([&] { return a.trackPosition == 2; }), 121);
        EXPECT_EQ(a.beta, 256);
        EXPECT_EQ(a.turnState, 0);
    }
    {
        // The fourth game: MARK then REWIND, at least 5 ticks apart.
        AnimWorld w(VELD3);
        w.tracks({{4, 1, 3}});
        Actor& a = trackActor();
        const int32_t start = gameTimer;
        stepTrackUntil([&] { return a.mark == 1; });
        const int32_t marked = gameTimer - 1;
        stepTrackUntil([&] { return a.trackPosition == 0; });
        EXPECT_EQ(marked, start);
        EXPECT_EQ(gameTimer - 1 - marked, 5);
    }
    {
        // A pass without ticks does nothing.
        AnimWorld w(VELD1);
        w.tracks({{4, 1, 2}});
        Actor& a = trackActor();
        frameTicks = 0;
        AnimWorld::select(0);
        doMove();
        EXPECT_EQ(a.trackPosition, 0);
        EXPECT_EQ(a.mark, -1);
    }
    for (auto [distance, arrived] : {std::pair{399, true}, std::pair{400, false}}) {
        AnimWorld w(VELD1);
        w.tracks({{1, 0, int16_t(distance), 0, 2}});
        Actor& a = trackActor();
        AnimWorld::select(0);
        doMove();
        EXPECT_EQ(a.trackPosition, arrived ? 4 : 0) << distance;
        EXPECT_EQ(a.turnState != 0, !arrived) << distance;
        EXPECT_EQ(a.betaInterp.duration, arrived ? 0 : 15) << distance;
    }
}

TEST(TrackScript, WarpEndAndDamagedScripts) {
    AnimWorld w(VELD1);
    addRoom(10, 0, 0);
    w.tracks({{0, 1, 100, -200, 300, 2}, {0, 1, 2}, {12}});
    Actor& a = trackActor(50, 60);
    AnimWorld::select(0);
    doMove();
    EXPECT_EQ(a.room, 1);
    EXPECT_EQ(a.roomX, 100);
    EXPECT_EQ(a.roomY, -200);
    EXPECT_EQ(a.worldX, 200); // room 1 lies 100 further along x
    EXPECT_EQ(a.zv.x1, 0);
    EXPECT_EQ(a.zv.z2, 400);
    EXPECT_EQ(a.trackPosition, 5);
    AnimWorld::tick();
    doMove();
    EXPECT_EQ(a.trackMode, 0);
    EXPECT_EQ(a.trackNumber, -1);

    // A script cut short inside a macro, a missing script and an unknown macro.
    struct Case {
        int track;
        const char* line;
        bool ends;
    };
    const Case cases[] = {{1, "[TRACK] Track 1 of object 0 ends inside a macro at word 0", true},
                          {7, "[TRACK] Track 7 of object 0 not found", true},
                          {2, "[TRACK] Unknown track macro C", false}};
    for (const Case& c : cases) {
        Actor& t = trackActor(50, 60);
        t.trackNumber = int16_t(c.track);
        const std::string log = captureLog([&] {
            for (int i = 0; i < 3; ++i) {
                AnimWorld::select(0);
                doMove();
                AnimWorld::tick();
            }
        });
        EXPECT_EQ(countOf(log, c.line), 1) << log;
        EXPECT_EQ(t.trackMode, c.ends ? 0 : 3) << c.track;
        EXPECT_EQ(t.trackPosition, 0) << c.track;
        EXPECT_EQ(t.roomX, 50) << c.track;
    }
}

TEST(Following, TurnDurationsByDistance) {
    struct Case {
        int game;
        int distance;
        int duration;
    };
    const Case cases[] = {{VELD2, 8000, 60}, {VELD2, 500, 37}, {VELD2, 50, 10},
                          {VELD3, 500, 37},  {VELD1, 500, 60}, {PIMB, 50, 60}};
    for (const Case& c : cases) {
        AnimWorld w(c.game);
        worldObjects.resize(2);
        Actor& a = AnimWorld::actor(0, 0, 0, 0);
        AnimWorld::actor(1, c.distance, 0, 0);
        worldObjects[1].actorIndex = 1;
        a.trackMode = 2;
        a.trackNumber = 1;
        AnimWorld::select(0);
        doMove();
        EXPECT_EQ(a.betaInterp.duration, c.duration) << c.game << "/" << c.distance;
        EXPECT_EQ(a.moveState, 4);
        EXPECT_EQ(a.turnState, -1); // +x lies to the right of a facing along +z
    }
    // A followed object without an actor stops the follower.
    AnimWorld w(VELD1);
    worldObjects.resize(2);
    Actor& a = AnimWorld::actor(0, 0, 0, 0);
    a.trackMode = 2;
    a.trackNumber = 1;
    a.moveState = 4;
    AnimWorld::select(0);
    doMove();
    EXPECT_EQ(a.trackMode, 0);
    EXPECT_EQ(a.moveState, 0);
}

// A follower of the first game whose target is in another room heads for the centre of the link
// box (type 4) toward that room among the hard boxes of its room's record; without one, for the
// last link box; without any link box, for the first hard box. The scene zones (whose room links
// are of type 0) are not read.
TEST(Following, FirstGameFollowerHeadsForTheLinkBoxTowardTheTargetsRoom) {
    struct Case {
        const char* name;
        std::vector<FixtureBox> hard;
        int goalX, goalZ; // the centre the follower heads for
    };
    // x1, x2, y1, y2, z1, z2, parameter, type; the follower stands at the origin facing +z.
    const FixtureBox wall{-3000, -2800, -2000, 0, -100, 100, 0, 0};
    const FixtureBox linkTo2{1000, 1200, -2000, 0, 400, 600, 2, 4};
    const FixtureBox linkTo1{2000, 2400, -2000, 0, 1000, 1400, 1, 4};
    const FixtureBox linkTo3{3000, 3200, -2000, 0, -900, -700, 3, 4};
    const Case cases[] = {
        {"the link toward the target's room", {wall, linkTo2, linkTo1, linkTo3}, 2200, 1200},
        {"no link toward it: the last link box", {wall, linkTo3, linkTo2}, 1100, 500},
        {"no link box: the first box", {wall}, -2900, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimWorld w(VELD1);
        WorldDataSpec spec;
        FixtureFloor floor;
        FixtureRoom own, targetRoom;
        own.hard = c.hard;
        // A type-4 scene zone toward room 1 on the other side, where the target stands too.
        own.zones = {{-c.goalX - 100, -c.goalX + 100, -2000, 0, c.goalZ - 100, c.goalZ + 100, 1, 4}};
        targetRoom.world = {500, 0, 0};
        floor.rooms = {own, targetRoom, FixtureRoom{}, FixtureRoom{}};
        floor.cameras = {FixtureCamera{}};
        spec.floors.push_back(floor);
        writeWorldData(spec, w.world.path());
        captureLog([] { loadFloor(0); });
        ASSERT_EQ(rooms.size(), 4u);

        worldObjects.resize(2);
        Actor& a = AnimWorld::actor(0, 0, 0, 0);
        Actor& target = AnimWorld::actor(1, -c.goalX, 0, c.goalZ);
        target.room = 1;
        worldObjects[1].actorIndex = 1;
        a.trackMode = 2;
        a.trackNumber = 1;
        AnimWorld::select(0);
        doMove();
        const int side = sideOfPoint(0, 0, 0, c.goalX, c.goalZ);
        ASSERT_NE(side, 0);
        ASSERT_EQ(sideOfPoint(0, 0, 0, -c.goalX, c.goalZ), -side);
        EXPECT_EQ(a.turnState, side);
        EXPECT_EQ(a.betaInterp.end, -side * 256);
        EXPECT_EQ(a.moveState, 4);
    }
}

TEST(Following, PursuerWhoseTargetLeftTheRoomsStops) {
    AnimWorld w(ORVANE);
    worldObjects.resize(2);
    Actor& a = AnimWorld::actor(0, 0, 0, 0);
    Actor& target = AnimWorld::actor(1, 500, 0, 0);
    target.room = -1;
    worldObjects[1].actorIndex = 1;
    a.trackMode = 5;
    a.trackNumber = 1;
    a.moveState = 4;
    AnimWorld::select(0);
    doMove();
    EXPECT_EQ(a.moveState, 0);
    EXPECT_EQ(a.turnState, 0);
}

// A pursuer of the fifth game heads for the first point of the way round a wall, not for its
// target: the way's leg count and goal are kept, and a change of the count is logged once.
TEST(Following, PursuerHeadsForTheFirstPointOfItsWay) {
    AnimWorld w(ORVANE);
    WayMapSpec map;
    map.areas = {{-4000, -4000, 4000, 4000}};
    map.obstacles = {{-5, -40, 5, 40}}; // a wall across the straight line, in way-map cells
    PakWriter pak;
    pak.addStored(wayMapEntry(map));
    w.world.folder.writePak("PURSUIT", pak);
    loadPursuitWays(0);

    worldObjects.resize(2);
    Actor& a = AnimWorld::actor(0, -2000, 0, 0); // cell -25,0
    AnimWorld::actor(1, 2000, 0, 0);             // cell 25,0
    worldObjects[0].actorIndex = 0;
    worldObjects[1].actorIndex = 1;
    a.trackMode = 5;
    a.trackNumber = 1;
    int nextX = 0, nextZ = 0;
    const int legs = findPursuitWay(-25, 0, 25, 0, nextX, nextZ);
    ASSERT_GE(legs, 2); // round the wall
    ASSERT_NE(nextX, 25);

    AnimWorld::select(0);
    const std::string log = captureLog([] { doMove(); });
    EXPECT_EQ(a.wayLegCount, legs);
    EXPECT_EQ(a.wayGoalX, nextX * 8 * 10); // room 0 lies at the world's origin
    EXPECT_EQ(a.wayGoalZ, -nextZ * 8 * 10);
    EXPECT_EQ(a.moveState, 4);
    // The goal lies off the straight line, on the side of the wall's corner: the pursuer turns.
    EXPECT_NE(a.turnState, 0);
    EXPECT_EQ(a.turnState, sideOfPoint(a.roomX, a.roomZ, a.beta, a.wayGoalX, a.wayGoalZ));
    EXPECT_NE(log.find("[MAIN] Way of object 0 (room 0) to object 1: " + std::to_string(legs) + " legs, next point " +
                       std::to_string(nextX) + "," + std::to_string(nextZ) + "\n"),
              std::string::npos)
        << log;
    AnimWorld::select(0);
    EXPECT_EQ(captureLog([] { doMove(); }).find("[MAIN] Way of object"), std::string::npos); // same count: no line

    // Without a way map the pursuer keeps its last goal.
    w.world.folder.writePak("PURSUIT", PakWriter());
    captureLog([] { loadPursuitWays(0); });
    AnimWorld::select(0);
    captureLog([] { doMove(); });
    EXPECT_EQ(a.wayLegCount, 0);
    EXPECT_EQ(a.wayGoalX, nextX * 8 * 10);
}

TEST(ManualControl, SidesOfAPoint) {
    EXPECT_EQ(sideOfPoint(0, 0, 0, 0, 1000), 0);
    EXPECT_EQ(sideOfPoint(0, 0, 0, 1000, 1000), -1);
    EXPECT_EQ(sideOfPoint(0, 0, 0, -1000, 1000), 1);
    EXPECT_EQ(sideOfPoint(0, 0, 256, 1000, 0), 0);
    EXPECT_EQ(sideOfPoint(100, 100, 512, 100, 50), 0);
}

TEST(ManualControl, InputToSpeedAndTurns) {
    struct Case {
        const char* name;
        uint8_t joy;
        int moveStateBefore;
        int ticksSinceForward;
        int moveState, turnState, turnTicks;
    };
    const Case cases[] = {
        {"forward walks", 0x01, 0, 100, 4, 0, 0},
        {"forward and run", 0x41, 0, 100, 5, 0, 0},
        {"forward pressed again quickly runs", 0x01, 0, 5, 5, 0, 0},
        {"walking on stays a walk", 0x01, 4, 1, 4, 0, 0},
        {"back steps back", 0x02, 4, 100, -1, 0, 0},
        {"left while standing", 0x04, 0, 100, 0, 1, 20},
        {"right while walking", 0x09, 4, 1, 4, -1, 40},
    };
    for (const Case& c : cases) {
        AnimWorld w;
        Actor& a = AnimWorld::actor(0, 0, 0, 0);
        a.trackMode = 1;
        a.moveState = int16_t(c.moveStateBefore);
        lastForwardTick = gameTimer - c.ticksSinceForward;
        frameJoyD = c.joy;
        AnimWorld::select(0);
        doMove();
        EXPECT_EQ(a.moveState, c.moveState) << c.name;
        EXPECT_EQ(a.turnState, c.turnState) << c.name;
        EXPECT_EQ(a.betaInterp.duration, c.turnTicks) << c.name;
    }
}

TEST(ManualControl, OneHalfTurnOf18Ticks) {
    AnimWorld w;
    Actor& a = AnimWorld::actor(0, 0, 0, 0);
    a.trackMode = 1;
    a.beta = 100;
    a.moveState = 4;
    frameJoyD = 0x42;
    std::vector<int> betas;
    for (int i = 0; i <= 30; ++i) {
        AnimWorld::select(0);
        doMove();
        betas.push_back(a.beta);
        AnimWorld::tick();
    }
    EXPECT_EQ(betas[0], 100);
    EXPECT_EQ(betas[9], 100 + 9 * 512 / 18);
    EXPECT_EQ(betas[18], (100 - 512) & 1023);
    EXPECT_EQ(halfTurnActor, -1);
    // Still held: no second half turn; back alone steps back.
    EXPECT_EQ(betas[30], (100 - 512) & 1023);
    EXPECT_EQ(a.moveState, -1);
    // Released and pressed again: another one.
    frameJoyD = 0;
    doMove();
    frameJoyD = 0x42;
    doMove();
    EXPECT_EQ(halfTurnActor, 0);
}

TEST(ManualControl, ManualRotHalvesTheTimeWhileStanding) {
    AnimWorld w;
    Actor& a = AnimWorld::actor(0, 0, 0, 0);
    frameJoyD = 0x04;
    AnimWorld::select(0);
    manualRot(240);
    EXPECT_EQ(a.betaInterp.duration, 120);
    EXPECT_EQ(a.turnState, 1);
    frameJoyD = 0;
    manualRot(240);
    EXPECT_EQ(a.betaInterp.duration, 0);
    EXPECT_EQ(a.turnState, 0);
    a.moveState = 4;
    frameJoyD = 0x08;
    manualRot(90);
    EXPECT_EQ(a.betaInterp.duration, 90);
    EXPECT_EQ(a.turnState, -1);
}
