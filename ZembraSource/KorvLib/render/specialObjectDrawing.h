// The drawing of special objects, shared by its file and its tests.
#pragma once
#include <cstdint>

struct Actor;

// Game tick at which the cigar smoke last reached the player; persists for the run.
extern uint32_t lastSmokeTouchTick;

// The discs of the last drawn special object, as handed to the back end: screen x, screen y,
// depth, colour and radius.
struct SpecialObjectDisc {
    float x, y, depth;
    int colour;
    float radius;
};
constexpr int specialObjectDiscCapacity = 512;
extern SpecialObjectDisc specialObjectDiscs[specialObjectDiscCapacity];
extern int specialObjectDiscCount;

// Kind 4: the first game's cigar smoke cloud; tells the scripts (CVar 14 = 2) when it reaches the
// player.
void drawSmokeCloud(int slot);
// Kind 5: falling drops of a particle block of `size` bytes, moved by `ticks`.
void drawDrops(Actor& object, uint8_t* block, int32_t size, int ticks);
// A smooth noise over the plane in 0..1, from noiseHash at the whole-number corners.
float valueNoise(float x, float y);
// A hash of a point to 0..1 in single precision.
float noiseHash(float x, float y);
