// A world for the animation, action and movement tests: one room at the origin, bodies,
// animations and TRACK scripts written as archives, a clock that the test moves, and helpers that
// place actors and step them.
#pragma once
#include "support/bodyAnimationWriter.h"
#include "worldFixture.h"
#include "world/animation.h"
#include "world/animationActions.h"
#include "world/collision.h"
#include "world/trackMovement.h"

#include <cstdint>
#include <vector>

struct AnimWorld {
    WorldFolder world;

    explicit AnimWorld(int game = VELD1) : world(game) {
        addRoom(0, 0, 0);
        setGameClock(1000);
        frameTicks = 1;
        frameJoyD = 0;
        poseSnapshots.clear();
        poseSnapshotIndex = 0;
        halfTurnActor = -1;
        halfTurnKeyLatch = false;
        lastForwardTick = -1000;
        for (int32_t& t : trackMacroTicks)
            t = -1000;
        createSpecialObjectCache();
    }
    ~AnimWorld() {
        listTrak.reset();
        specialObjectCache.reset();
        listBody.reset();
        listAnim.reset();
        poseSnapshots.clear();
    }

    void bodies(const std::vector<FixtureBody>& list) const {
        PakWriter pak;
        for (const FixtureBody& b : list)
            pak.addStored(bodyEntryBytes(b));
        world.folder.writePak("LISTBODY", pak);
        listBody = createHqrCache("LISTBODY", 37000);
    }
    void animations(const std::vector<FixtureAnimation>& list) const {
        PakWriter pak;
        for (const FixtureAnimation& a : list)
            pak.addStored(animationEntryBytes(a));
        world.folder.writePak("LISTANIM", pak);
        listAnim = createHqrCache("LISTANIM", 30000);
    }
    void tracks(const std::vector<std::vector<int16_t>>& list) const {
        PakWriter pak;
        for (const auto& words : list) {
            std::vector<uint8_t> bytes;
            for (int16_t w : words)
                put16(bytes, uint16_t(w));
            pak.addStored(bytes);
        }
        world.folder.writePak("LISTTRAK", pak);
        listTrak = createHqrCache("LISTTRAK", 20000);
    }

    // An actor in room 0 with the body's box (or a 200-wide default), collisions tested.
    static Actor& actor(int slot, int x, int y, int z, int body = -1) {
        ZV box{-100, 100, -2000, 0, -100, 100};
        if (Body* b = body >= 0 && listBody ? listBody->getBody(body) : nullptr)
            getNormalZv(*b, box);
        Actor& a = placeTestActor(slot, slot, 0, x, y, z, box);
        a.body = int16_t(body);
        a.testCol = 1;
        return a;
    }
    static void select(int slot) {
        currentActorIndex = slot;
        currentActor = &actors[slot];
    }
    // The actor starts an animation as a script would and the next step makes it current.
    static void start(int slot, int anim, int type = 1, int info = -1) {
        select(slot);
        InitAnim(anim, type, info);
    }
    static void step(int slot) {
        select(slot);
        updateAnimation();
    }
    static void tick(int ticks = 1) { setGameClock(gameTimer + ticks); }
};
