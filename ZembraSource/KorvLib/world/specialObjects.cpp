// Special objects: short-lived actors without a world object that the renderer draws as particles,
// flames, shots and smoke, each with its block of particles in specialObjectCache.
#include "world/animationActions.h"
#include "world/world.h"

#include "data/data.h"
#include "world/collision.h"
#include "world/gameData.h"

#include <cstdio>

namespace {

// The state starts from a constant and is changed only by nextSpecialRandom, so the same order of
// draws gives the same particles in each run.
uint32_t specialRandomState = 12345;

// A pseudo-random number of 0 to 32767.
int nextSpecialRandom() {
    // The unsigned product wraps at 32 bits, which the generator relies on. The result is taken
    // from the upper half because the low bits of such a generator repeat after short periods.
    specialRandomState = specialRandomState * 1103515245u + 12345u;
    return int((specialRandomState >> 16) & 0x7FFF);
}

// The upper bound is left out: -10 and 10 give -10 to 9. An empty or reversed range returns a
// without a draw, which also keeps the modulo from dividing by zero.
int randomBetween(int a, int b) { return b > a ? a + nextSpecialRandom() % (b - a) : a; }

struct Kind {
    // Must match what fillParticles writes for the kind, as BlockWriter does not know the block's
    // size. Kind 0 writes 2 + 30 * 3 + 30 * 2 = 152 words, so 304 bytes.
    int blockBytes; // 0: no block
    int halfSize;
    int lifetime;
};

// Kinds 0 to 5; kind 0 keeps its own box (x and z of 10, y of 1).
constexpr Kind kKinds[] = {{304, 10, 60}, {204, 15, 25}, {0, 5, 10}, {0, 8, 5}, {4, 12, 0}, {124, 5, 18}};

// Words of a particle block, little-endian as the renderer reads them.
struct BlockWriter {
    uint8_t* bytes;
    size_t at = 0;
    void word(int value) {
        putU16(bytes + at, uint32_t(value));
        at += 2;
    }
};

// Kinds 0, 1 and 5 start with two words, the second being the particle count, and the particles
// follow. Only kind 0 reads the box, which must already be relative to the object's position.
void fillParticles(int kind, uint8_t* block, const ZV& relative) {
    BlockWriter w{block};
    switch (kind) {
    case 0: {
        static const int shades[] = {144, 192, 48};
        w.word(shades[nextSpecialRandom() % 3]);
        w.word(30);
        for (int i = 0; i < 30; ++i) {
            w.word(randomBetween(relative.x1, relative.x2));
            w.word(randomBetween(relative.y1, relative.y2));
            w.word(randomBetween(relative.z1, relative.z2));
        }
        // The pairs follow after all the triples, not between them, so particle i has its pair at
        // word 2 + 30 * 3 + 2 * i.
        for (int i = 0; i < 30; ++i) {
            w.word(150 + nextSpecialRandom() % 150);
            w.word(30 + nextSpecialRandom() % 50);
        }
        break;
    }
    case 1:
        w.word(16);
        w.word(20);
        for (int i = 0; i < 20; ++i) {
            w.word(nextSpecialRandom() % 120 - 60);
            w.word(nextSpecialRandom() % 30 - 15);
            w.word(nextSpecialRandom() % 120 - 60);
        }
        for (int i = 0; i < 20; ++i) {
            w.word(100 + nextSpecialRandom() % 100);
            w.word(20 + nextSpecialRandom() % 30);
        }
        break;
    case 4:
        w.word(0);
        w.word(0);
        break;
    case 5:
        w.word(112);
        w.word(10);
        // Here the six words of a particle stay together: three zeros, then random values of -12
        // to 12, -14 to -5 and -12 to 12.
        for (int i = 0; i < 10; ++i) {
            w.word(0);
            w.word(0);
            w.word(0);
            w.word(nextSpecialRandom() % 25 - 12);
            w.word(nextSpecialRandom() % 10 - 14);
            w.word(nextSpecialRandom() % 25 - 12);
        }
        break;
    default: break;
    }
}

} // namespace

// True for kinds 2 and 3, false for a number out of range. The frame of such an actor is 0 and is
// not a cache handle.
bool isBlocklessSpecialObject(int kind) { return kind >= 0 && kind <= 5 && kKinds[kind].blockBytes == 0; }

// Returns the actor slot, or -1 when no slot is free, the kind is unknown or the block cannot be
// had. All these checks come before the slot is written, so a failed call leaves the actors as
// they were.
int32_t InitSpecialObjet(int kind, int x, int y, int z, int floor, int room, int alpha, int beta, int gamma, const ZV* zv) {
    int slot = 0;
    while (slot < kActorSlots && actors[slot].worldObjectIndex != -1)
        ++slot;
    if (slot == kActorSlots)
        return -1;
    if (kind < 0 || kind > 5) {
        std::printf("[LIFE] Unsupported case %d in InitSpecialObjet\n", kind);
        return -1;
    }
    const Kind& k = kKinds[kind];
    int32_t handle = 0;
    uint8_t* block = nullptr;
    if (k.blockBytes) {
        handle = specialObjectCache ? specialObjectCache->allocate(k.blockBytes) : -1;
        block = handle >= 0 ? static_cast<uint8_t*>(specialObjectCache->find(handle)) : nullptr;
        if (!block) {
            if (handle >= 0)
                specialObjectCache->release(handle);
            return -1;
        }
    }
    const int owner = currentActor ? currentActor->worldObjectIndex : -1;
    Actor& s = actors[slot];
    s = Actor{};
    // Any value but -1 keeps the slot from being taken again, and a negative one names no world
    // object.
    s.worldObjectIndex = -2;
    s.body = 0;
    s.flags = 0x20;
    s.lifeMode = 2;
    s.life = -1;
    placeActorAt(s, floor, room, x, y, z, alpha, beta, gamma);
    s.frameCount = 0;
    s.endAnim = 0;
    s.anim = int16_t(kind);
    s.frame = int16_t(handle);
    s.endFrame = int16_t(k.lifetime);
    // A given box matters only to kind 0, as the region its particles start in. The actor's own
    // box is set anew below for every kind.
    if (zv)
        s.zv = *zv;
    if (kind == 0) {
        // With x at 1000, a box from 990 to 1010 becomes -10 to 10, so the particles are stored as
        // offsets from the object.
        ZV relative = s.zv;
        moveZv(relative, -x, -y, -z);
        fillParticles(kind, block, relative);
        s.zv = ZV{x - 10, x + 10, y, y - 1, z - 10, z + 10};
        return slot;
    }
    if (block)
        fillParticles(kind, block, s.zv);
    s.zv = ZV{x - k.halfSize, x + k.halfSize, y - k.halfSize, y + k.halfSize, z - k.halfSize, z + k.halfSize};
    if (kind == 4) {
        // The creator may itself be a special object with index -2; any negative index is stored
        // as -1.
        s.trackNumber = int16_t(owner >= 0 ? owner : -1);
        if (hasCVar(kCVarCigarSmoke))
            CVars[size_t(findCVarIndex(kCVarCigarSmoke))] = 1;
        std::printf("[LIFE] Cigar smoke started (object %d, room %d)\n", s.trackNumber, room);
    }
    return slot;
}
