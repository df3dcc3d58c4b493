// Actions at their animation frame: hits, shots, throws and flights, and the special objects.
#include "animationFixture.h"

namespace {

int specialObjectCount() {
    int count = 0;
    for (const Actor& a : actors)
        count += a.worldObjectIndex == -2;
    return count;
}

std::vector<int16_t> blockWords(int handle, int count) {
    const uint8_t* bytes = static_cast<const uint8_t*>(specialObjectCache->find(handle));
    std::vector<int16_t> words;
    for (int i = 0; bytes && i < count; ++i)
        words.push_back(int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
    return words;
}

} // namespace

TEST(Actions, HitReachesPastStillObjectsAndEndsOnAnActor) {
    AnimWorld w;
    w.bodies({bonedBody(1)});
    w.animations({walkingAnimation(2, 10, 0)});
    Actor& fighter = AnimWorld::actor(0, 0, 0, 0, 0);
    Actor& barrel = AnimWorld::actor(1, 0, 0, 250);
    Actor& guard = AnimWorld::actor(2, 0, 0, 350);
    guard.flags = kActorAnimated;
    fighter.actionZ = 300;
    fighter.actionY = -1000;
    fighter.hitForce = 0;
    AnimWorld::select(0);
    hit(0, 1, 2, 100, 7, -1);
    EXPECT_EQ(fighter.animActionType, kActionHitStarted);
    int steps = 0;
    while (fighter.animActionType != kActionHitting && ++steps < 40) {
        AnimWorld::step(0);
        updateAnimAction();
        AnimWorld::tick();
    }
    EXPECT_EQ(fighter.frame, 1);
    updateAnimAction();
    EXPECT_EQ(barrel.hitBy, 0);
    EXPECT_EQ(barrel.hitForce, 7);
    EXPECT_EQ(guard.hitBy, 0);
    EXPECT_EQ(fighter.hit, 2);
    EXPECT_EQ(fighter.animActionType, kActionNone);
}

TEST(Actions, FireWithoutTargetLeavesAShotAndEnds) {
    AnimWorld w(VELD2);
    w.bodies({bonedBody(1)});
    w.animations({walkingAnimation(2, 10, 0)});
    CVars[size_t(findCVarIndex(16))] = 42; // the body of emit model 4
    Actor& gunner = AnimWorld::actor(0, 0, 0, 0, 0);
    gunner.fireModel = 4;
    AnimWorld::select(0);
    const std::string log = captureLog([] { fire(0, 0, 1, 50, 3, -1); });
    EXPECT_EQ(countOf(log, "[LIFE]   -> Actor 0 set to animActionType 4 (WAIT_TIR_ANIM)"), 1);
    AnimWorld::step(0);
    updateAnimAction();
    EXPECT_EQ(gunner.animActionType, kActionFire);
    updateAnimAction();
    EXPECT_EQ(gunner.animActionType, kActionNone);
    EXPECT_EQ(gunner.hit, -1);
    ASSERT_EQ(specialObjectCount(), 1);
    EXPECT_EQ(actors[1].worldObjectIndex, -2);
    EXPECT_EQ(actors[1].anim, 3);
    EXPECT_EQ(actors[1].body, 42);
    EXPECT_EQ(actors[1].endFrame, 5); // lifetime
}

TEST(SpecialObjects, KindsBlocksAndRefusals) {
    AnimWorld w(VELD1);
    worldObjects.resize(1);
    AnimWorld::actor(0, 0, 0, 0);
    AnimWorld::select(0);
    // An impact of the first games: 30 particles inside the box it is given, relative to the point.
    const ZV box{900, 1100, -600, -400, 1900, 2100};
    const int s = InitSpecialObjet(0, 1000, -500, 2000, 0, 0, 0, 0, 0, &box);
    ASSERT_GE(s, 0);
    const std::vector<int16_t> words = blockWords(actors[s].frame, 152);
    ASSERT_EQ(words.size(), 152u);
    EXPECT_TRUE(words[0] == 144 || words[0] == 192 || words[0] == 48);
    EXPECT_EQ(words[1], 30);
    for (int i = 0; i < 30; ++i) {
        EXPECT_GE(words[size_t(2 + 3 * i)], -100);
        EXPECT_LT(words[size_t(2 + 3 * i)], 100);
        EXPECT_GE(words[size_t(92 + 2 * i)], 150);
        EXPECT_LT(words[size_t(92 + 2 * i)], 300);
    }
    EXPECT_EQ(actors[s].zv.y1, -500);
    EXPECT_EQ(actors[s].zv.y2, -501);
    EXPECT_EQ(actors[s].endFrame, 60);

    // Smoke marks its constant and logs; removing it clears both.
    const std::string log = captureLog([] { InitSpecialObjet(4, 0, 0, 0, 0, 0, 0, 0, 0); });
    EXPECT_EQ(countOf(log, "[LIFE] Cigar smoke started (object 0, room 0)"), 1);
    EXPECT_EQ(CVars[size_t(findCVarIndex(kCVarCigarSmoke))], 1);

    // Kind 6 is refused; so is any kind when every slot is taken.
    EXPECT_EQ(countOf(captureLog([] { EXPECT_EQ(InitSpecialObjet(6, 0, 0, 0, 0, 0, 0, 0, 0), -1); }),
                      "[LIFE] Unsupported case 6 in InitSpecialObjet"),
              1);
    for (int slot = 0; slot < kActorSlots; ++slot)
        if (actors[slot].worldObjectIndex == -1)
            actors[slot].worldObjectIndex = 5;
    const Actor before = actors[10];
    EXPECT_EQ(InitSpecialObjet(1, 0, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(actors[10].roomX, before.roomX);
    EXPECT_EQ(specialObjectCount(), 2);
}

TEST(Actions, ThrowFliesBouncesHitsLandsAndCanBeTakenAgain) {
    AnimWorld w(VELD1);
    CVars[size_t(findCVarIndex(9))] = -1; // no hit sample
    FixtureBody stone = bonedBody(1, {-50, 50, -100, 0, -50, 50});
    w.bodies({bonedBody(1), stone});
    w.animations({walkingAnimation(2, 10, 0)});
    worldObjects.resize(4);
    for (int i = 0; i < 4; ++i)
        worldObjects[size_t(i)].actorIndex = int16_t(i < 3 ? i : -1);
    CVars[size_t(findCVarIndex(11))] = 2; // object 2 sends thrown things back
    worldObjects[3].body = 1;
    worldObjects[3].foundLife = -1;
    inventories[0][0] = 3;
    inventoryCounts[0] = 1;
    worldObjects[3].foundFlag = 0x8000;
    Actor& thrower = AnimWorld::actor(0, 0, 0, 0, 0);
    thrower.beta = 512;              // objects leave the hand turned round: this one flies along +z
    AnimWorld::actor(2, 0, 0, 4000); // the bouncer
    AnimWorld::select(0);
    throwObject(0, 0, 1, 3, 1, 9, -1);
    EXPECT_EQ(worldObjects[3].foundFlag & 0x1000, 0x1000);
    // The body renderer puts the hand's place in the action point.
    thrower.actionY = -1000;
    thrower.actionZ = 300;
    AnimWorld::step(0);
    updateAnimAction();
    ASSERT_EQ(thrower.animActionType, kActionThrow);
    EXPECT_EQ(findInInventory(3), -1);
    EXPECT_EQ(worldObjects[3].z, 300);
    EXPECT_EQ(worldObjects[3].beta, 1024);

    // The game makes the object an actor where it was put; the release starts its flight.
    Actor& stoneActor = AnimWorld::actor(3, 0, -1000, 300, 1);
    stoneActor.worldObjectIndex = 3;
    stoneActor.beta = int16_t(worldObjects[3].beta & 1023);
    worldObjects[3].actorIndex = 3;
    AnimWorld::select(0);
    updateAnimAction();
    EXPECT_EQ(thrower.animActionType, kActionNone);
    EXPECT_EQ(stoneActor.animActionType, kActionFlight);
    EXPECT_EQ(worldObjects[3].alpha, 0);

    std::string log;
    bool bounced = false;
    for (int i = 0; i < 300 && stoneActor.animActionType == kActionFlight; ++i) {
        log += captureLog([&] {
            AnimWorld::step(3);
            updateAnimAction();
        });
        bounced = bounced || worldObjects[3].alpha == 2;
        AnimWorld::tick();
    }
    EXPECT_TRUE(bounced);
    EXPECT_EQ(stoneActor.animActionType, kActionNone);
    EXPECT_EQ(thrower.hitBy, 3); // on its way back it hits its thrower
    EXPECT_EQ(countOf(log, "[AACT] Throw stop: hit object 0 (world 0"), 1) << log;
    EXPECT_EQ(countOf(log, "[MAIN] Throw: placed at"), 1) << log;
    EXPECT_EQ(worldObjects[3].foundFlag & 0x5000, 0x4000);
    EXPECT_FALSE(stoneActor.flags & kActorAnimated);
    EXPECT_GT(stoneActor.roomZ, 0);
    EXPECT_LT(stoneActor.roomZ, 4000);

    captureLog([] { takeObject(3); });
    EXPECT_EQ(findInInventory(3), 0);
    EXPECT_EQ(worldObjects[3].room, -1);
}

TEST(SpecialObjects, RemovingAShotLeavesOtherBlocksAlone) {
    AnimWorld w(VELD1);
    AnimWorld::actor(0, 0, 0, 0);
    AnimWorld::select(0);
    const int sparks = InitSpecialObjet(1, 0, 0, 0, 0, 0, 0, 0, 0);
    const int shot = InitSpecialObjet(3, 0, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_GE(sparks, 0);
    ASSERT_GE(shot, 0);
    EXPECT_EQ(actors[shot].frame, 0);          // a shot has no block: its handle field is 0
    actors[shot].frame = actors[sparks].frame; // whatever number it holds, it owns no block
    removeActor(shot);
    EXPECT_NE(specialObjectCache->find(actors[sparks].frame), nullptr);
    removeActor(sparks);
    EXPECT_EQ(specialObjectCache->find(actors[sparks].frame), nullptr);
}

TEST(Actions, FlightOfASpecialObjectNeverWritesAWorldObject) {
    AnimWorld w(VELD1);
    CVars[size_t(findCVarIndex(9))] = -1;
    worldObjects.resize(1);
    const WorldObject before = worldObjects[0];
    AnimWorld::actor(0, 0, 0, 0);
    AnimWorld::select(0);
    const int s = InitSpecialObjet(2, 0, -500, 0, 0, 0, 0, 0, 0);
    ASSERT_GE(s, 0);
    Actor& shot = actors[s];
    shot.animActionType = kActionFlight;
    shot.hitBy = 0;
    // It has moved far off its line: the probes never meet its box, and the check still ends.
    shot.roomX = 0;
    shot.stepX = 5000;
    moveZv(shot.zv, 5000, 0, 0);
    AnimWorld::select(s);
    updateAnimAction();
    EXPECT_EQ(shot.animActionType, kActionFlight);
    EXPECT_EQ(worldObjects[0].x, before.x);
    EXPECT_EQ(worldObjects[0].z, before.z);
    // Meeting a wall ends it.
    rooms[0].hardBoxes.push_back(makeBox(-300, 300, -3000, 0, -700, -600));
    updateAnimAction();
    EXPECT_EQ(shot.animActionType, kActionNone);
    EXPECT_EQ(shot.life, -1);
}
