// The animation and body opcodes: which animation starts or waits, ANIM_MOVE's choice by speed and
// turn, the body's pose after BODY and BODY_RESET, and the hybrid (sprite) animations.
#include "lifeOpcodeWorld.h"

#include "support/spriteAnimationWriter.h"

namespace {

// An animated actor playing animation 0 at frame 2 in a loop, with body 1.
struct AnimOpWorld : LifeOpcodeWorld {
    // Frame 2 and the loop type 1 are starting values that differ from what a restart gives, so a
    // frame put back to 0 or a changed type is visible. Actor and world object begin with the same
    // body, as an opcode that changes one has to change the other.
    explicit AnimOpWorld(int game) : LifeOpcodeWorld(game) {
        bodies(4);
        animations(4);
        Actor& a = addActor(0, kSelf);
        a.flags = kActorAnimated;
        a.anim = 0;
        a.animType = 1;
        a.frame = 2;
        a.body = 1;
        worldObjects[kSelf].body = 1;
    }
};

// The animation expected to wait on the actor: its number, its type and the animation that follows
// it, with -1 for none.
struct Queued {
    int anim, type, info;
};

// The opcodes only fill the next animation; the current one stays 0. The types are 0 for once, 1
// for repeat, 2 for all once and 4 for reset. The first game keeps the current frame at 2, while
// the later games put it back to 0.
TEST(LifeAnimOpcodes, AnimationOpcodesQueueTheirAnimationWithItsTypeAndFollower) {
    struct Case {
        const char* name;
        int game, canonical, anim, info;
        Queued next;
        int frameAfter;
    };
    const Case cases[] = {
        {"ANIM_ONCE", 0, LM_ANIM_ONCE, 1, 3, {1, 0, 3}, 2},
        {"ANIM_ONCE, later game starts at frame 0", 2, LM_ANIM_ONCE, 1, 3, {1, 0, 3}, 0},
        {"ANIM_REPEAT", 0, LM_ANIM_REPEAT, 2, -1, {2, 1, -1}, 2},
        {"ANIM_ALL_ONCE", 1, LM_ANIM_ALL_ONCE, 1, 3, {1, 2, 3}, 0},
        {"ANIM_RESET", 4, LM_ANIM_RESET, 1, 3, {1, 4, 3}, 0},
        {"ANIM_ALL_ONCE 892 then 649 on another body", 3, LM_ANIM_ALL_ONCE, 892, 649, {892, 2, 649}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimOpWorld world(c.game);
        LifeAssembler a(c.game);
        a.op(c.canonical).word(c.anim);
        // ANIM_REPEAT has no follower operand, as a loop does not end by itself; an extra word
        // here would be read as the next opcode.
        if (c.canonical != LM_ANIM_REPEAT)
            a.word(c.info);
        world.runOne(a);
        const Actor& actor = actors[0];
        EXPECT_EQ(actor.nextAnim, c.next.anim);
        EXPECT_EQ(actor.nextAnimType, c.next.type);
        EXPECT_EQ(actor.nextAnimInfo, c.next.info);
        EXPECT_EQ(actor.anim, 0);
        EXPECT_EQ(actor.frame, c.frameAfter);
    }
}

// The script asks for 649 as the follower. Only with body 365 is it replaced by 650; body 364
// shows that the body decides and not the animation alone.
TEST(LifeAnimOpcodes, TheThirdGameChainsAnimation650AfterAnimation892OnBody365) {
    for (int body : {365, 364}) {
        AnimOpWorld world(3);
        actors[0].body = int16_t(body);
        LifeAssembler a(3);
        a.op(LM_ANIM_ALL_ONCE).word(892).word(649);
        world.runOne(a);
        EXPECT_EQ(actors[0].nextAnimInfo, body == 365 ? 650 : 649) << body;
    }
}

// Animation -1 is a stop and queues nothing: the current animation becomes -1 and the next one -2.
// The follower 5 is dropped, and frame 2 stays even in the later game, where starting an animation
// would reset it.
TEST(LifeAnimOpcodes, AnimOnceMinusOneStopsTheAnimationAndKeepsTheFrame) {
    for (int game : {0, 3}) {
        AnimOpWorld world(game);
        LifeAssembler a(game);
        a.op(LM_ANIM_ONCE).word(-1).word(5);
        world.runOne(a);
        EXPECT_EQ(actors[0].anim, -1);
        EXPECT_EQ(actors[0].nextAnim, -2);
        EXPECT_EQ(actors[0].frame, 2);
    }
}

// With flags 0 and animation -1 there is no frame to go on from, so the opcode sets the animated
// flag and puts the body in frame 0 of the new animation. The comparison is by address: the body
// must point at the cached animation's own frame.
TEST(LifeAnimOpcodes, AnimationOnAnActorAtRestAnimatesItAndPosesItsBody) {
    AnimOpWorld world(0);
    Actor& actor = actors[0];
    actor.flags = 0;
    actor.anim = -1;
    LifeAssembler a(0);
    a.op(LM_ANIM_ONCE).word(2).word(3);
    world.runOne(a);
    EXPECT_TRUE(actor.flags & kActorAnimated);
    EXPECT_EQ(actor.nextAnim, 2);
    EXPECT_EQ(listBody->getBody(1)->currentFrame, &listAnim->getAnimation(2)->frames[0]);
}

// A speed of 4 walks, 5 runs and -1 goes back. Coming to rest from a walk or run plays the stop
// once and then stands, whatever the turn. Otherwise turn 1 or 2 goes left and -1 or -2 right,
// once, with standing to follow. Going back out of a walk passes through standing, out of a run
// through the stop.
TEST(LifeAnimOpcodes, AnimMoveChoosesByTheSpeedAndOnlyAtRestByTheTurn) {
    // The first seven values follow the order of ANIM_MOVE's operands. kElse is an animation
    // outside this set, so the cases that use it do not depend on the one being played.
    enum { kStand = 10, kWalk, kRun, kStop, kBack, kRight, kLeft, kElse = 20 };
    struct Case {
        int speed, turn, current;
        Queued next;
    };
    const Case cases[] = {
        {5, 0, kElse, {kRun, 1, -1}},        {4, 1, kElse, {kWalk, 1, -1}}, // walking while turning: the walk only
        {-1, 0, kWalk, {kStand, 0, kBack}},  {-1, 0, kRun, {kStop, 0, kStand}},
        {-1, 0, kElse, {kBack, 1, -1}},      {0, 0, kWalk, {kStop, 0, kStand}},
        {0, 1, kRun, {kStop, 0, kStand}},    {0, 0, kElse, {kStand, 1, -1}},
        {0, 1, kElse, {kLeft, 0, kStand}},   {0, 2, kElse, {kLeft, 0, kStand}},
        {0, -1, kElse, {kRight, 0, kStand}}, {0, -2, kElse, {kRight, 0, kStand}},
        {0, 3, kElse, {-1, 0, -1}},          {7, 0, kElse, {-1, 0, -1}}, // a speed a script gave keeps the animation
    };
    for (int game : {0, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "game " << game << " speed " << c.speed << " turn " << c.turn << " anim "
                                            << c.current);
            AnimOpWorld world(game);
            Actor& actor = actors[0];
            actor.moveState = int16_t(c.speed);
            actor.turnState = int16_t(c.turn);
            actor.anim = int16_t(c.current);
            LifeAssembler a(game);
            a.op(LM_ANIM_MOVE).word(kStand).word(kWalk).word(kRun).word(kStop).word(kBack).word(kRight).word(kLeft);
            world.runOne(a);
            EXPECT_EQ(actor.nextAnim, c.next.anim);
            EXPECT_EQ(actor.nextAnimType, c.next.type);
            EXPECT_EQ(actor.nextAnimInfo, c.next.info);
        }
    }
}

// An animated actor gets its new body posed at once and needs no redraw. At rest, games 0 and 1
// only ask for the redraw, while games 2 and 3 pose the body as well. The body it already has
// causes neither.
TEST(LifeAnimOpcodes, BodyPosesTheNewBodyOrAsksForARedraw) {
    struct Case {
        const char* name;
        int game;
        bool animated;
        int body;
        bool posed, redraw;
    };
    const Case cases[] = {
        {"animated: posed at the current point of the frame", 0, true, 2, true, false},
        {"animated, later game", 4, true, 2, true, false},
        {"at rest, first game: redrawn only", 0, false, 2, false, true},
        {"at rest, second game: put in the frame and redrawn", 1, false, 2, false, true},
        {"at rest, third game: put in the frame and redrawn", 2, false, 2, true, true},
        {"at rest, fourth game", 3, false, 2, true, true},
        {"the body it has: nothing but the world object", 2, false, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimOpWorld world(c.game);
        Actor& actor = actors[0];
        if (!c.animated)
            actor.flags = 0;
        // A value that no case asks for, so the write to the world object shows even when the
        // actor's own body does not change.
        worldObjects[kSelf].body = 9;
        LifeAssembler a(c.game);
        a.op(LM_BODY).lit(c.body);
        world.runOne(a);
        EXPECT_EQ(actor.body, c.body);
        EXPECT_EQ(worldObjects[kSelf].body, c.body);
        EXPECT_EQ(needCameraRefresh, c.redraw ? 1 : 0);
        // The actor is at frame 2 of animation 0, so this is the frame that a posed body must
        // point at.
        const AnimFrame* frame = &listAnim->getAnimation(0)->frames[2];
        EXPECT_EQ(listBody->getBody(c.body)->currentFrame == frame, c.posed);
    }
}

// The target sits in slot 5, away from the running actor, so the opcode has to find it by its
// world object. The running actor and its world object must keep body 1.
TEST(LifeAnimOpcodes, BodyOnATargetChangesThatActorAndItsWorldObject) {
    AnimOpWorld world(1);
    Actor& other = world.addActor(5, kOther);
    other.body = 0;
    LifeAssembler a(1);
    a.opOn(kOther, LM_BODY).lit(3);
    world.runOne(a);
    EXPECT_EQ(other.body, 3);
    EXPECT_EQ(worldObjects[kOther].body, 3);
    EXPECT_EQ(actors[0].body, 1);
    EXPECT_EQ(worldObjects[kSelf].body, 1);
}

// The operands are body 2 and animation 3. An animated actor gets the body in frame 0 of the
// animation it is still playing (0), with animation 3 queued as type 4. At rest nothing is queued
// and a redraw is asked for. The world object records both numbers in either case.
TEST(LifeAnimOpcodes, BodyResetPutsTheNewBodyInFrameZeroAndRestartsTheAnimation) {
    for (bool animated : {true, false}) {
        SCOPED_TRACE(animated);
        AnimOpWorld world(2);
        Actor& actor = actors[0];
        if (!animated)
            actor.flags = 0;
        LifeAssembler a(2);
        a.op(LM_BODY_RESET).lit(2).lit(3);
        world.runOne(a);
        EXPECT_EQ(actor.body, 2);
        EXPECT_EQ(worldObjects[kSelf].body, 2);
        EXPECT_EQ(worldObjects[kSelf].anim, 3);
        if (animated) {
            EXPECT_EQ(listBody->getBody(2)->currentFrame, &listAnim->getAnimation(0)->frames[0]);
            EXPECT_EQ(actor.nextAnim, 3);
            EXPECT_EQ(actor.nextAnimType, 4);
            EXPECT_EQ(needCameraRefresh, 0);
        } else {
            EXPECT_EQ(actor.nextAnim, -1);
            EXPECT_EQ(needCameraRefresh, 1);
        }
    }
}

// LISTHYB entry 0: a sprite animation whose one sequence has two frames.
void writeHybrids(LifeOpcodeWorld& world) {
    using namespace spriteKit;
    const Part part{{{{0, {1, 2, 3, 4}}}}};
    const Frame frame{{1, 0, {{0, 0}}}};
    PakWriter pak;
    pak.addStored(resource({frame}, {part}));
    world.folder.writePak("LISTHYB", pak);
    // The cache is created last, when the archive is already in the folder.
    listHyb = createHqrCache("LISTHYB", 60000);
}

// Unlike the other opcodes, these set the current animation directly and keep the sequence number
// in the body field. A missing sequence or animation gives 0 frames but still marks the actor. A
// value of -1 for either clears the flags instead and leaves the type at the fixture's 1.
TEST(LifeAnimOpcodes, HybridAnimationsTakeTheSequenceFramesAndMarkTheActor) {
    struct Case {
        const char* name;
        int canonical, anim, sequence;
        int frameCount, type;
        uint16_t flags;
    };
    const Case cases[] = {
        {"once", LM_ANIM_HYBRIDE_ONCE, 0, 0, 2, 0, kActorAnimated | kActorHybrid},
        {"repeat", LM_ANIM_HYBRIDE_REPEAT, 0, 0, 2, 1, kActorAnimated | kActorHybrid},
        {"a sequence the animation lacks", LM_ANIM_HYBRIDE_REPEAT, 0, 4, 0, 1, kActorAnimated | kActorHybrid},
        {"an animation the archive lacks", LM_ANIM_HYBRIDE_ONCE, 6, 0, 0, 0, kActorAnimated | kActorHybrid},
        {"no sequence: the flags are cleared", LM_ANIM_HYBRIDE_ONCE, 0, -1, 0, 1, 0},
        {"no animation", LM_ANIM_HYBRIDE_REPEAT, -1, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimOpWorld world(2);
        writeHybrids(world);
        Actor& actor = actors[0];
        // A follower from an ordinary animation; starting a hybrid one has to reset it to -1.
        actor.animInfo = 7;
        LifeAssembler a(2);
        a.op(c.canonical).word(c.anim).word(c.sequence);
        world.runOne(a);
        EXPECT_EQ(actor.anim, c.anim);
        EXPECT_EQ(actor.body, c.sequence);
        EXPECT_EQ(actor.frame, 0);
        EXPECT_EQ(actor.frameCount, c.frameCount);
        EXPECT_EQ(actor.animType, c.type);
        EXPECT_EQ(actor.flags, c.flags);
        EXPECT_EQ(actor.hybridStartTick, gameTimer);
        if (c.flags) {
            EXPECT_EQ(actor.animInfo, -1);
        }
    }
}

// Scripts may repeat the opcode on each run, so the same animation and sequence must not start
// again. Frame 2 and tick 5 would become 0 and the current timer if it did.
TEST(LifeAnimOpcodes, AHybridAnimationAlreadyPlayingGoesOn) {
    AnimOpWorld world(3);
    writeHybrids(world);
    Actor& actor = actors[0];
    actor.anim = 0, actor.body = 0, actor.frame = 2, actor.hybridStartTick = 5;
    LifeAssembler a(3);
    a.op(LM_ANIM_HYBRIDE_REPEAT).word(0).word(0);
    world.runOne(a);
    EXPECT_EQ(actor.frame, 2);
    EXPECT_EQ(actor.hybridStartTick, 5);
}

} // namespace
