// The animation engine: starting and chaining animations, poses between frames, the step with its
// slides, pushes and falls, and the ring of pose snapshots.
#include "animationFixture.h"

namespace {

FixtureAnimBone rotation(int x, int y, int z) { return {0, {int16_t(x), int16_t(y), int16_t(z)}, {}}; }

// A standing animation: frames of `duration` ticks that do not move.
FixtureAnimation standing(int frames = 1, int duration = 10) { return walkingAnimation(frames, duration, 0); }

} // namespace

TEST(AnimationEngine, BlendsBetweenFramesTheShorterWayRound) {
    struct Case {
        const char* name;
        FixtureAnimBone from, to;
        bool longBones;
        std::array<int, 3> values;
        std::array<int, 3> extra;
    };
    const Case cases[] = {
        {"1000 to 20 passes 1023: 1022, not 510", rotation(1000, 100, 0), rotation(20, 300, 600), false, {1022, 200, 812}, {}},
        {"20 to 1000 the other way: 1022", rotation(20, 0, 0), rotation(1000, 0, 0), false, {1022, 0, 0}, {}},
        {"translation: linear", {1, {-100, 0, 40}, {}}, {1, {300, 10, 0}, {}}, false, {100, 5, 20}, {}},
        {"zoom: linear", {2, {0, 0, 0}, {}}, {2, {-9, 9, 1}, {}}, false, {-4, 4, 0}, {}},
        {"long bones: rotation values stay, the group turns",
         {0, {5, 5, 5}, {1000, 0, 0}},
         {0, {50, 50, 50}, {20, 10, 0}},
         true,
         {5, 5, 5},
         {1022, 5, 0}},
    };
    for (const Case& c : cases) {
        AnimWorld w;
        FixtureBody body = bonedBody(1);
        body.bones[0].pose = c.from;
        if (c.longBones)
            body.flags |= 8;
        FixtureAnimation animation = walkingAnimation(2, 10, 100);
        animation.longForm = c.longBones;
        animation.frames[0].bones[0] = c.from;
        animation.frames[1].bones[0] = c.to;
        w.bodies({body});
        w.animations({animation});
        Body* b = listBody->getBody(0);
        Animation* a = listAnim->getAnimation(0);
        ASSERT_TRUE(b && a) << c.name;
        ASSERT_EQ(setAnimFrame(0, a, b), 1) << c.name;
        AnimWorld::tick(5);
        EXPECT_EQ(setInterpolatedAnimFrame(1, a, b), 0) << c.name;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(b->bones[0].transform[k], c.values[size_t(k)]) << c.name << " value " << k;
        for (int k = 0; k < 3 && c.longBones; ++k)
            EXPECT_EQ(b->bones[0].extraRotation[k], c.extra[size_t(k)]) << c.name << " group " << k;
        EXPECT_EQ(animStepZ, 50) << c.name;
        EXPECT_EQ(animFrameElapsed, 5) << c.name;
        AnimWorld::tick(5);
        EXPECT_EQ(setInterpolatedAnimFrame(1, a, b), 1) << c.name;
        EXPECT_EQ(b->bones[0].transform[0], c.to.values[0]) << c.name;
        EXPECT_EQ(b->currentFrame, &a->frames[1]) << c.name;
    }
}

TEST(AnimationEngine, OnceOnlyAnimationEndsAndQueuesItsFollowerPerGame) {
    // A 4-frame once-only animation with animInfo 7: the frame it ends on differs by game.
    const std::pair<int, int> lastFrameByGame[] = {{VELD1, 0}, {PIMB, 0}, {VELD2, 3}, {VELD3, 3}, {ORVANE, 0}};
    for (auto [game, frame] : lastFrameByGame) {
        AnimWorld w(game);
        w.bodies({bonedBody(1)});
        w.animations({standing(), walkingAnimation(4, 1, 0)});
        AnimWorld::actor(0, 0, 0, 0, 0);
        AnimWorld::start(0, 1, 0, 7);
        Actor& a = actors[0];
        int steps = 0;
        do {
            AnimWorld::step(0);
            AnimWorld::tick();
        } while (!a.endAnim && ++steps < 20);
        EXPECT_EQ(steps, 4) << "game " << game;
        EXPECT_EQ(a.endAnim, 1) << "game " << game;
        EXPECT_EQ(a.frame, frame) << "game " << game;
        EXPECT_EQ(a.nextAnim, 7) << "game " << game;
        EXPECT_EQ(a.nextAnimType, 1) << "game " << game;
        EXPECT_EQ(a.anim, 1) << "game " << game;
    }
}

// An actor hidden with body -1 while its animation runs keeps ending frames and reaches the end of
// its animation, where the follower takes over; with no body and no animation file it also goes on.
TEST(AnimationEngine, AnActorWithoutBodyPlaysItsAnimationToTheEnd) {
    struct Case {
        const char* name;
        bool animationFile;
    };
    for (const Case& c : {Case{"the animation exists", true}, Case{"no animation file", false}}) {
        SCOPED_TRACE(c.name);
        AnimWorld w(VELD1);
        w.bodies({bonedBody(1)});
        if (c.animationFile)
            w.animations({standing(), walkingAnimation(4, 1, 0)});
        Actor& a = AnimWorld::actor(0, 0, 0, 0, 0);
        a.frameCount = 4;
        a.endFrame = 1; // as a new actor has it
        AnimWorld::start(0, 1, 0, 7);
        for (int i = 0; i < 4 && a.frame == 0; ++i) { // the first frame ends with the body there
            AnimWorld::step(0);
            AnimWorld::tick();
        }
        ASSERT_EQ(a.anim, 1);
        ASSERT_EQ(a.frame, 1);
        a.body = -1; // BODY -1: the actor is hidden, its animation goes on
        std::vector<int> frames, endFrames;
        int steps = 0;
        do {
            AnimWorld::step(0);
            AnimWorld::tick();
            frames.push_back(a.frame);
            endFrames.push_back(a.endFrame);
        } while (!a.endAnim && ++steps < 20);
        EXPECT_EQ(frames, (std::vector<int>{2, 3, 0}));
        EXPECT_EQ(endFrames, (std::vector<int>{1, 1, 1}));
        EXPECT_EQ(a.endAnim, 1);
        EXPECT_EQ(a.nextAnim, 7) << "the follower is queued";
    }
}

TEST(AnimationEngine, InitAnimRefusesAndAcceptsByGame) {
    struct Case {
        int game;
        int animType, nextAnimType;
        int expectResult, expectNextAnim, expectAnimInfo;
    };
    const Case cases[] = {
        {VELD1, 0, 0, 1, 5, -1},  // interruptible: queued
        {VELD1, 2, 0, 0, -1, -1}, // not interruptible: refused
        {VELD1, 0, 2, 0, -1, -1}, // the queued one is not interruptible: refused
        {VELD2, 2, 0, 1, -1, 5},  // plays when the running one ends
        {VELD2, 2, 2, 0, -1, -1}, // both not interruptible: refused
        {ORVANE, 0, 0, 1, 5, -1},
    };
    for (const Case& c : cases) {
        AnimWorld w(c.game);
        Actor& a = AnimWorld::actor(0, 0, 0, 0);
        a.flags = kActorAnimated;
        a.anim = 3;
        a.animType = int16_t(c.animType);
        a.nextAnimType = int16_t(c.nextAnimType);
        a.frame = 2;
        AnimWorld::select(0);
        EXPECT_EQ(InitAnim(5, 1, -1), c.expectResult) << c.game << "/" << c.animType;
        EXPECT_EQ(a.nextAnim, c.expectNextAnim) << c.game << "/" << c.animType;
        EXPECT_EQ(a.animInfo, c.expectAnimInfo) << c.game << "/" << c.animType;
        // The running animation again: only its type and follower change.
        EXPECT_EQ(InitAnim(3, 1, 9), 0);
        EXPECT_EQ(a.animType, 1);
        EXPECT_EQ(a.animInfo, 9);
    }
}

TEST(AnimationEngine, HeightChangesAndFalls) {
    AnimWorld w;
    w.bodies({bonedBody(1)});
    w.animations({standing(1, 10)});
    // UP_COOR_Y: the next step lifts by 2000 at once.
    Actor& lifted = AnimWorld::actor(0, 0, 0, 0, 0);
    AnimWorld::start(0, 0);
    startInterpolation(0, -2000, -1, lifted.yInterp);
    AnimWorld::step(0);
    EXPECT_EQ(lifted.roomY, -2000);
    EXPECT_EQ(lifted.zv.y1, -4000);
    EXPECT_EQ(lifted.yInterp.duration, 0);
    EXPECT_EQ(lifted.stepY, 0);

    // An actor that falls, 2000 above the floor with nothing under it, lands on the floor.
    Room& room = rooms[0];
    Actor& faller = AnimWorld::actor(1, 3000, -2000, 0, 0);
    faller.flags |= 0x100;
    AnimWorld::start(1, 0);
    AnimWorld::step(1);
    EXPECT_EQ(faller.yInterp.duration, 40);
    int steps = 0;
    bool fell = false;
    while (faller.yInterp.duration != 0 && ++steps < 100) {
        AnimWorld::tick();
        AnimWorld::step(1);
        fell = fell || faller.falling == 1;
    }
    EXPECT_TRUE(fell);
    EXPECT_EQ(steps, 41);
    EXPECT_EQ(faller.roomY, 0);
    EXPECT_EQ(faller.zv.y2, 0);
    AnimWorld::tick();
    AnimWorld::step(1);
    EXPECT_EQ(faller.falling, 0);

    // Standing on a box: no fall; standing at -5 counts as the floor.
    room.hardBoxes.push_back(makeBox(5000, 6000, -2000, 0, -500, 500));
    Actor& standingOnBox = AnimWorld::actor(2, 5500, -2000, 0, 0);
    standingOnBox.flags |= 0x100;
    Actor& nearFloor = AnimWorld::actor(3, -3000, -5, 0, 0);
    nearFloor.flags |= 0x100;
    for (int slot : {2, 3}) {
        AnimWorld::start(slot, 0);
        AnimWorld::step(slot);
        EXPECT_EQ(actors[slot].yInterp.duration, 0) << slot;
        EXPECT_EQ(actors[slot].falling, 0) << slot;
    }
}

TEST(AnimationEngine, WalkSlidesAlongHardBoxes) {
    struct Case {
        const char* name;
        int beta;
        bool keepsGoingInX;
    };
    const Case cases[] = {{"head-on: stops at the wall", 0, false}, {"at an angle: slides along it", 900, true}};
    for (const Case& c : cases) {
        AnimWorld w;
        w.bodies({bonedBody(1)});
        w.animations({walkingAnimation(1, 10, 400)});
        rooms[0].hardBoxes.push_back(makeBox(-5000, 5000, -3000, 0, 500, 800));
        Actor& a = AnimWorld::actor(0, 0, 0, 0, 0);
        a.beta = int16_t(c.beta);
        AnimWorld::start(0, 0);
        int xAtWall = 0;
        bool metWall = false;
        for (int i = 0; i < 60; ++i) {
            const int z2Before = a.zv.z2;
            AnimWorld::step(0);
            AnimWorld::tick();
            EXPECT_LE(a.zv.z2, 500) << c.name << " step " << i;
            if (!metWall && i > 2 && a.zv.z2 == z2Before) { // the wall stopped the move along z
                metWall = true;
                xAtWall = a.roomX + a.stepX;
            }
        }
        EXPECT_GT(a.zv.z2, 450) << c.name;
        EXPECT_TRUE(metWall) << c.name;
        EXPECT_EQ(a.zv.z2 - (a.roomZ + a.stepZ), 100) << c.name; // the box moved with the actor
        const int travelAfter = std::abs(a.roomX + a.stepX - xAtWall);
        if (c.keepsGoingInX)
            EXPECT_GT(travelAfter, 300) << c.name;
        else
            EXPECT_EQ(travelAfter, 0) << c.name;
    }
}

TEST(AnimationEngine, PushesWhatCanBePushedAndLetsGoOfIt) {
    AnimWorld w;
    w.bodies({bonedBody(1)});
    w.animations({walkingAnimation(1, 10, 200)});
    Actor& pusher = AnimWorld::actor(0, 0, 0, 0, 0);
    Actor& crate = AnimWorld::actor(1, 0, 0, 400);
    crate.flags = 0x10;
    rooms[0].hardBoxes.push_back(makeBox(-1000, 1000, -3000, 0, 1200, 1500));
    AnimWorld::start(0, 0);
    for (int i = 0; i < 80; ++i) {
        AnimWorld::step(0);
        AnimWorld::tick();
    }
    // Pushed up to the wall, and the pusher stopped behind it.
    EXPECT_EQ(crate.zv.z2, 1200);
    EXPECT_EQ(crate.roomZ, 1100);
    EXPECT_TRUE(crate.flags & kActorAnimated);
    EXPECT_EQ(crate.colBy, 0);
    EXPECT_LE(pusher.zv.z2, crate.zv.z1 + 200);
    EXPECT_GT(pusher.roomZ + pusher.stepZ, 600);
    // Turned around, the pusher leaves it: the crate is no longer animated.
    pusher.beta = 512;
    for (int i = 0; i < 10 && (crate.flags & kActorAnimated); ++i) {
        AnimWorld::step(0);
        AnimWorld::tick();
    }
    EXPECT_FALSE(crate.flags & kActorAnimated);
    EXPECT_EQ(crate.roomZ, 1100);
}

TEST(AnimationEngine, MoveCrossesZvOnlyThroughTheObstacle) {
    const ZV obstacle{0, 100, -100, 0, 0, 100};
    EXPECT_TRUE(moveCrossesZv(ZV{-50, -10, -50, -10, 10, 20}, ZV{150, 190, -50, -10, 10, 20}, obstacle));
    EXPECT_TRUE(moveCrossesZv(ZV{10, 20, -50, -10, -50, -10}, ZV{10, 20, -50, -10, 150, 190}, obstacle));
    EXPECT_FALSE(moveCrossesZv(ZV{-50, -10, -50, -10, 200, 210}, ZV{150, 190, -50, -10, 200, 210}, obstacle)); // beside it
    EXPECT_FALSE(moveCrossesZv(ZV{-50, -10, 10, 20, 10, 20}, ZV{150, 190, 10, 20, 10, 20}, obstacle));         // below it
    EXPECT_FALSE(moveCrossesZv(ZV{-50, -10, -50, -10, 10, 20}, ZV{50, 90, -50, -10, 10, 20}, obstacle));       // into it
}

TEST(AnimationEngine, SwitchMidFrameBlendsFromAPoseSnapshot) {
    AnimWorld w;
    FixtureAnimation first = walkingAnimation(1, 10, 100);
    first.frames[0].bones[0] = rotation(100, 0, 0);
    FixtureAnimation second = walkingAnimation(1, 10, 0);
    second.frames[0].bones[0] = rotation(300, 0, 0);
    w.bodies({bonedBody(1)});
    w.animations({first, second});
    resizePoseSnapshots(kPoseSnapshotCount);
    Actor& a = AnimWorld::actor(0, 0, 0, 0, 0);
    AnimWorld::start(0, 0);
    AnimWorld::step(0);
    AnimWorld::tick(5);
    AnimWorld::step(0);
    EXPECT_EQ(a.stepZ, 50);
    Body* body = listBody->getBody(0);
    const int16_t poseBefore = body->bones[0].transform[0];
    AnimWorld::select(0);
    InitAnim(1, 1, -1);
    const int ring = poseSnapshotIndex;
    AnimWorld::step(0);
    // The half step done is committed; the body blends from the pose it had.
    EXPECT_EQ(a.roomZ, 50);
    EXPECT_EQ(a.stepZ, 0);
    EXPECT_EQ(a.anim, 1);
    EXPECT_EQ(body->currentFrame, &poseSnapshots[size_t(ring)]);
    EXPECT_EQ(poseSnapshots[size_t(ring)].bones[0].transform[0], poseBefore);
    EXPECT_EQ(poseSnapshotIndex, (ring + 1) % kPoseSnapshotCount);
    // 25 switches go round the ring once.
    for (int i = 0; i < kPoseSnapshotCount; ++i) {
        AnimWorld::select(0);
        InitAnim(i % 2, 1, -1);
        AnimWorld::step(0);
    }
    EXPECT_EQ(poseSnapshotIndex, (ring + 1) % kPoseSnapshotCount);
    // Resizing the ring leaves no body pointing into the old one.
    resizePoseSnapshots(30);
    EXPECT_EQ(body->currentFrame, nullptr);
}

TEST(AnimationEngine, StopRequestAndBrokenRecordsAreSafe) {
    AnimWorld w;
    FixtureAnimation broken = walkingAnimation(3, 0, 10, 5); // frames of 0 ticks, more bones than the body
    FixtureBody body = bonedBody(2);
    body.workAreaSize = 0; // no room for the frame's start tick in the entry
    w.bodies({body});
    w.animations({broken});
    Actor& a = AnimWorld::actor(0, 0, 0, 0, 0);
    AnimWorld::start(0, 0);
    AnimWorld::step(0);
    a.frame = 40; // past the end
    for (int i = 0; i < 10; ++i) {
        AnimWorld::step(0);
        AnimWorld::tick();
    }
    EXPECT_GE(a.frame, 0);
    EXPECT_LT(a.frame, 3);
    AnimWorld::select(0);
    EXPECT_EQ(InitAnim(-1, 0, 0), 1);
    AnimWorld::step(0);
    EXPECT_FALSE(a.flags & kActorAnimated);
    EXPECT_EQ(a.endAnim, 1);
    EXPECT_EQ(a.nextAnim, -1);
}
