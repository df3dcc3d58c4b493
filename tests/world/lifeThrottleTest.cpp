// The second game's LIFE throttle: an actor that is not busy runs its script every 6 ticks, and the
// run still sees the animation ends, frame ends and collisions of the frames in between, but not
// those more than 120 frames old.
#include "life/lifeWorld.h"

#include "world/life/lifeOpcodes.h"

namespace {

constexpr int kSlot = 1;

struct ThrottleWorld : LifeWorld {
    ThrottleWorld() : LifeWorld(VELD2) {
        clearLifeThrottle();
        Actor& a = addActor(kSlot, 3);
        a.life = 0;
        a.lifeMode = 1;
        // vars[0] = END_ANIM, vars[1] = ANIM, vars[2] = END_FRAME of the running actor.
        LifeAssembler script(VELD2);
        script.op(19).word(0).test(EV_END_ANIM);
        script.op(19).word(1).test(EV_ANIM);
        script.op(19).word(2).test(EV_END_FRAME);
        script.end();
        load({script});
    }
    ~ThrottleWorld() { clearLifeThrottle(); }
    Actor& actor() { return actors[kSlot]; }
    void runScript() {
        currentActorIndex = kSlot;
        currentActor = &actors[kSlot];
        captureLog([] { runThrottledLife(kSlot); });
    }
};

TEST(LifeThrottle, ARunSeesTheEventsSinceItsLastRunButNotOlderThan120Frames) {
    struct Case {
        const char* name;
        int eventFrame; // the frame whose pass records END_ANIM of animation 7 and END_FRAME (0 none)
        int firstRun, secondRun;
        int endAnim, anim, endFrame; // what the second run sees
    };
    const Case cases[] = {
        {"an end between two runs", 3, 1, 6, 1, 7, 1},
        {"no end", 0, 1, 6, 0, 9, 0},
        {"an end the first run already saw", 1, 1, 6, 0, 9, 0},
        {"an end in the frame of the run", 6, 1, 6, 1, 7, 1},
        {"120 frames after the last run", 100, 1, 121, 1, 7, 1},
        {"121 frames after the last run: only this frame counts", 100, 1, 122, 0, 9, 0},
        {"121 frames after the last run, an end in this frame", 122, 1, 122, 1, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThrottleWorld world;
        Actor& a = world.actor();
        for (int frame = 1; frame <= c.secondRun; ++frame) {
            const bool event = frame == c.eventFrame;
            a.anim = int16_t(event ? 7 : 9);
            a.endAnim = event ? 1 : 0;
            a.endFrame = event ? 1 : 0;
            recordLifeThrottleEvents();
            a.anim = 9;
            a.endAnim = a.endFrame = 0;
            if (frame == c.firstRun || frame == c.secondRun)
                world.runScript();
        }
        EXPECT_EQ(world.variables[0], c.endAnim);
        EXPECT_EQ(world.variables[1], c.anim);
        EXPECT_EQ(world.variables[2], c.endFrame);
    }
}

TEST(LifeThrottle, AnEndAnimIsHeldIntoTheNextFrameForTheAnimationThatFollows) {
    struct Case {
        const char* name;
        int pending;    // the follower handed over when the animation ended (-1 none)
        bool sameFrame; // the new animation starts in the frame whose pass recorded the end
        int endAnim;
    };
    const Case cases[] = {
        {"the follower starts", 8, true, 1},
        {"another animation starts", 5, true, 0},
        {"no follower", -1, true, 0},
        {"the follower starts a frame later", 8, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThrottleWorld world;
        Actor& a = world.actor();
        recordLifeThrottleEvents();
        world.runScript(); // frame 1
        a.anim = 7;
        a.endAnim = 1;
        recordLifeThrottleEvents(); // frame 2 records the end
        world.runScript();          // and its run sees it
        a.endAnim = 0;
        if (c.pending >= 0)
            setLifeThrottlePendingAnim(kSlot, c.pending);
        if (!c.sameFrame)
            recordLifeThrottleEvents();
        a.anim = 8;
        resetLifeThrottleEvents(kSlot, false); // the next pass's animation step starts animation 8
        recordLifeThrottleEvents();
        world.runScript();
        EXPECT_EQ(world.variables[0], c.endAnim);
        EXPECT_EQ(world.variables[1], 8);
    }
}

TEST(LifeThrottle, CollisionsAreRememberedAndANewActorForgetsEverything) {
    ThrottleWorld world;
    Actor& a = world.actor();
    recordLifeThrottleEvents();
    world.runScript();
    a.colBy = 4;
    a.anim = 7;
    a.endAnim = 1;
    recordLifeThrottleEvents();
    a.colBy = -1;
    a.endAnim = 0;
    a.anim = 9;
    recordLifeThrottleEvents();
    world.runScript();
    EXPECT_EQ(a.colBy, 4) << "the run sees who collided in between";
    EXPECT_EQ(world.variables[0], 1);

    a.colBy = 6;
    a.endAnim = 1;
    recordLifeThrottleEvents();
    a.colBy = -1;
    a.endAnim = 0;
    resetLifeThrottleEvents(kSlot, true); // the slot now holds another object
    recordLifeThrottleEvents();
    world.runScript();
    EXPECT_EQ(a.colBy, -1);
    EXPECT_EQ(world.variables[0], 0);
    EXPECT_EQ(world.variables[1], 9);
}

TEST(LifeThrottle, QueriesOutsideTheSlotsAnswerNothing) {
    ThrottleWorld world;
    for (int slot : {-1, 50, 1000}) {
        EXPECT_EQ(getThrottledAnim(slot), -1);
        EXPECT_FALSE(getThrottledEndAnim(slot));
        EXPECT_FALSE(getThrottledEndFrame(slot));
        resetLifeThrottleEvents(slot, true);
        setLifeThrottlePendingAnim(slot, 3);
    }
}

TEST(LifeThrottle, EveryScriptRunsOnceSixTicksHavePassed) {
    ThrottleWorld world;
    struct Step {
        int32_t clock;
        bool full;
    };
    const Step steps[] = {{0, false}, {5, false}, {6, true},   {7, false}, {11, false},
                          {12, true}, {40, true}, {45, false}, {46, true}};
    for (const Step& s : steps) {
        gameTimer = s.clock;
        EXPECT_EQ(isFullLifePass(), s.full) << s.clock;
    }
}

} // namespace
