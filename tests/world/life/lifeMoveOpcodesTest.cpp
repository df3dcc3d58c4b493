// The opcodes on angles and movement: turns over time, manual turning, movement modes, TRACK
// scripts stopped at their wait macro, and the upward move.
#include "lifeOpcodeWorld.h"

#include "world/trackMovement.h"

namespace {

// Actor 0 stands for object kSelf in each test. The input and half-turn values are globals that
// outlive a test, so they are set anew here, and the direction is cleared again on the way out
// because two tests hold one down.
struct MoveWorld : LifeOpcodeWorld {
    explicit MoveWorld(int game) : LifeOpcodeWorld(game) {
        addActor(0, kSelf);
        frameJoyD = 0;
        halfTurnActor = -1;
        halfTurnKeyLatch = false;
        lastForwardTick = -1000;
    }
    ~MoveWorld() { frameJoyD = 0; }
};

TEST(LifeMoveOpcodes, SetBetaTurnsOverTheTicksGivenTheShortWay) {
    struct Step {
        // ticksLater counts from the previous step, not from the start of the turn.
        int ticksLater, beta;
    };
    struct Case {
        const char* name;
        int canonical, from, target, duration;
        std::vector<Step> steps; // each pass runs the script again
    };
    // Angles wrap at 1024. From 1000 to 40 the short way is +64, so 32 of the 64 ticks give 1032;
    // 33 more overrun the turn, and the result is the wrapped 40 rather than 1064. The first step
    // of each case only starts the turn, so the angle is still the old one.
    const std::vector<Case> cases = {
        {"a quarter turn over 60 ticks", LM_SET_BETA, 0, 256, 60, {{0, 0}, {30, 128}, {30, 256}, {10, 256}}},
        {"the short way across 0", LM_SET_BETA, 1000, 40, 64, {{0, 1000}, {32, 1032}, {33, 40}}},
        {"alpha on the same turn", LM_SET_ALPHA, 100, 0, 10, {{0, 100}, {5, 50}, {6, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveWorld world(1);
        Actor& actor = actors[0];
        // A reference, so the same checks follow whichever angle the opcode turns.
        int16_t& angle = c.canonical == LM_SET_ALPHA ? actor.alpha : actor.beta;
        angle = int16_t(c.from);
        LifeAssembler a(1);
        a.op(c.canonical).word(c.target).word(c.duration);
        a.end();
        world.load({a});
        for (const Step& s : c.steps) {
            setGameClock(gameTimer + s.ticksLater);
            world.run(0);
            EXPECT_EQ(angle, s.beta) << "after " << s.ticksLater << " more ticks";
        }
    }
}

TEST(LifeMoveOpcodes, SetBetaAtItsTargetLeavesATurnToAnotherTargetAlone) {
    MoveWorld world(2);
    Actor& actor = actors[0];
    actor.beta = 300;
    // The turn to 500 has just begun, so beta still equals the 300 that the script asks for. The
    // opcode must take that as already reached and not replace the running turn.
    startInterpolation(300, 500, 40, actor.betaInterp);
    // A copy, since the script could change the actor's own interpolation.
    const Interpolation before = actor.betaInterp;
    LifeAssembler a(2);
    a.op(LM_SET_BETA).word(300).word(10);
    world.runOne(a);
    EXPECT_EQ(actor.beta, 300);
    EXPECT_EQ(actor.betaInterp.end, before.end);
    EXPECT_EQ(actor.betaInterp.duration, before.duration);
}

TEST(LifeMoveOpcodes, SetBetaDoesNotRestartATurnToTheSameTarget) {
    MoveWorld world(0);
    Actor& actor = actors[0];
    actor.beta = 0;
    LifeAssembler a(0);
    a.op(LM_SET_BETA).word(200).word(20);
    a.end();
    world.load({a});
    world.run(0);
    const int32_t started = actor.betaInterp.startTick;
    setGameClock(gameTimer + 10);
    // The second pass meets the same opcode halfway: 10 of 20 ticks towards 200 give 100.
    // Restarting on each pass would move startTick, and a script run again every frame would never
    // finish its turn.
    world.run(0);
    EXPECT_EQ(actor.betaInterp.startTick, started);
    EXPECT_EQ(actor.beta, 100);
}

TEST(LifeMoveOpcodes, AngleAndCopyAngleSetAllThree) {
    MoveWorld world(4);
    Actor& other = world.addActor(8, kOther);
    other.alpha = 1, other.beta = 2, other.gamma = 3;
    WorldObject& loose = worldObjects[kLoose];
    loose.alpha = 7, loose.beta = 8, loose.gamma = 9;
    Actor& actor = actors[0];
    struct Case {
        const char* name;
        std::function<void(LifeAssembler&)> op;
        int alpha, beta, gamma;
    };
    // The order matters, because one actor goes through all the cases: the last expects 7, 8, 9
    // since object 40 does not exist and the angles of the case before must stay. ANGLE stores its
    // words as they are, so -20 and 1030 are not wrapped.
    const Case cases[] = {
        {"ANGLE", [](LifeAssembler& a) { a.op(LM_ANGLE).word(10).word(-20).word(1030); }, 10, -20, 1030},
        {"COPY_ANGLE from an actor", [](LifeAssembler& a) { a.op(LM_COPY_ANGLE).word(kOther); }, 1, 2, 3},
        {"COPY_ANGLE from an object without one", [](LifeAssembler& a) { a.op(LM_COPY_ANGLE).word(kLoose); }, 7, 8, 9},
        {"COPY_ANGLE from no object", [](LifeAssembler& a) { a.op(LM_COPY_ANGLE).word(40); }, 7, 8, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LifeAssembler a(4);
        c.op(a);
        // The assignment after the opcode shows that it took the right number of words; with a
        // wrong count the interpreter would go on from the middle of an operand.
        a.setVar(9, 1);
        world.runOne(a);
        EXPECT_EQ(actor.alpha, c.alpha);
        EXPECT_EQ(actor.beta, c.beta);
        EXPECT_EQ(actor.gamma, c.gamma);
        EXPECT_EQ(world.variables[9], 1);
        // Cleared so that a 1 left by this case cannot pass the check of the next.
        world.variables[9] = 0;
    }
}

TEST(LifeMoveOpcodes, ManualRotTurnsSlowerInTheFirstGame) {
    struct Case {
        int game, speed, duration;
    };
    // A quarter turn takes 240 ticks in game 0 when moveState is 4 and 120 when it is 0; the later
    // games tried here take 90 and 45. Moving thus doubles the time in both.
    const Case cases[] = {{0, 4, 240}, {0, 0, 120}, {1, 4, 90}, {4, 0, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "game " << c.game << " speed " << c.speed);
        MoveWorld world(c.game);
        Actor& actor = actors[0];
        actor.beta = 100;
        actor.moveState = int16_t(c.speed);
        frameJoyD = 0x04; // left
        LifeAssembler a(c.game);
        a.op(LM_MANUAL_ROT);
        world.runOne(a);
        EXPECT_EQ(actor.turnState, 1);
        EXPECT_EQ(actor.betaInterp.duration, c.duration);
        EXPECT_EQ(actor.betaInterp.end, 100 + 256);
    }
}

TEST(LifeMoveOpcodes, ResetMoveManualEndsTheTurn) {
    MoveWorld world(3);
    // A running turn of 20 ticks is set up first, so the 0 checked below has to come from the
    // opcode.
    startInterpolation(0, 256, 20, actors[0].betaInterp);
    LifeAssembler a(3);
    a.op(LM_RESET_MOVE_MANUAL);
    world.runOne(a);
    EXPECT_EQ(actors[0].betaInterp.duration, 0);
}

TEST(LifeMoveOpcodes, MoveSetsTheModeAndDoMoveSteers) {
    struct Case {
        const char* name;
        int game, mode, number;
        int trackMode, trackNumber, mark;
    };
    // Modes 2, 3 and 5 store the number and reset mark to -1. Manual mode ignores the number, so
    // trackNumber keeps its initial -1 rather than taking 9, and mark keeps 5. Mode 4 in game 0
    // ends up with the same values as mode 1.
    const Case cases[] = {
        {"TRACK script", 2, 3, 6, 3, 6, -1},
        {"follow", 0, 2, kOther, 2, kOther, -1},
        {"manual keeps the track number", 1, 1, 9, 1, -1, 5},
        {"a mode above the game's highest becomes manual", 0, 4, 0, 1, -1, 5},
        {"the fifth game's pursuit", 4, 5, kOther, 5, kOther, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveWorld world(c.game);
        Actor& actor = actors[0];
        actor.mark = 5;
        actor.trackPosition = 4;
        LifeAssembler a(c.game);
        a.op(LM_MOVE).word(c.mode).word(c.number);
        world.runOne(a);
        EXPECT_EQ(actor.trackMode, c.trackMode);
        EXPECT_EQ(actor.trackNumber, c.trackNumber);
        EXPECT_EQ(actor.mark, c.mark);
        // Only a TRACK script starts from its first word; the other modes leave the position
        // alone.
        EXPECT_EQ(actor.trackPosition, c.mode == 3 ? 0 : 4);
    }

    MoveWorld world(0);
    Actor& actor = actors[0];
    // The mode is set directly, so this part depends on DO_MOVE alone: in manual mode it reads the
    // held direction and turns forward into moveState 4.
    actor.trackMode = 1;
    frameJoyD = 0x01; // forward
    LifeAssembler a(0);
    a.op(LM_DO_MOVE);
    world.runOne(a);
    EXPECT_EQ(actor.moveState, 4);
}

TEST(LifeMoveOpcodes, ContinueTrackStepsPastAWaitOnly) {
    // Track 0 in the later games' words: MARK 7, WAIT, END.
    const std::vector<int16_t> track = {4, 7, 5, 2};
    struct Case {
        const char* name;
        int trackNumber, position, after;
    };
    // MARK and its operand fill words 0 and 1, so the wait is at 2 and stepping past it gives 3.
    // Positions 9 and -3 lie outside the four words and must not be read. The last two cases use
    // position 2, where a wait would be, so only the absent track can keep the position unchanged.
    const Case cases[] = {
        {"on the wait", 0, 2, 3},           {"on a MARK", 0, 0, 0}, {"past the end of the track", 0, 9, 9},
        {"a negative position", 0, -3, -3}, {"no track", -1, 2, 2}, {"a track the archive lacks", 4, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveWorld world(1);
        world.tracks({track});
        Actor& actor = actors[0];
        actor.trackNumber = int16_t(c.trackNumber);
        actor.trackPosition = int16_t(c.position);
        LifeAssembler a(1);
        a.op(LM_CONTINUE_TRACK);
        world.runOne(a);
        EXPECT_EQ(actor.trackPosition, c.after);
    }
}

TEST(LifeMoveOpcodes, UpCoorYStartsTheRiseThatTheNextStepApplies) {
    MoveWorld world(0);
    LifeAssembler a(0);
    a.op(LM_UP_COOR_Y);
    world.runOne(a);
    // The opcode only prepares the move, from 0 to -2000 with up being negative, and stamps it
    // with the current clock; the actor's height is not checked here.
    const Interpolation& y = actors[0].yInterp;
    EXPECT_EQ(y.start, 0);
    EXPECT_EQ(y.end, -2000);
    EXPECT_EQ(y.duration, -1);
    EXPECT_EQ(y.startTick, gameTimer);
}

} // namespace
