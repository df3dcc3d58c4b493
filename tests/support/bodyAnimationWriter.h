// Writes body entries (LISTBODY) with bones and animation entries (LISTANIM) for tests.
// tools/fixtures/bodyAnimation.py writes the same bytes from the JSON that toJson gives.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FixtureAnimBone {
    int16_t kind = 0; // 0 rotation, 1 translation, 2 zoom
    std::array<int16_t, 3> values{};
    std::array<int16_t, 3> extra{}; // long form only
};

struct FixtureAnimFrame {
    uint16_t duration = 1;
    std::array<int16_t, 3> step{}; // x, y, z over the whole frame
    std::vector<FixtureAnimBone> bones;
};

struct FixtureAnimation {
    bool longForm = false;
    uint16_t boneCount = 0; // written as the entry's bone count; every frame has this many bones
    std::vector<FixtureAnimFrame> frames;
};

struct FixtureBodyBone {
    uint8_t parent = 0;
    FixtureAnimBone pose;
    // The bone's own points and the point it hangs from; a count of -1 gives it every point.
    uint16_t firstPoint = 0;
    int16_t pointCount = -1;
    uint16_t pivot = 0;
};

// A primitive by point indices (written as byte offsets); shadingPoints only for kinds 9 and 10.
struct FixturePrimitive {
    uint8_t kind = 0; // 0 line, 1/8/9/10 polygon, 2/6/7 point, 3 sphere, anything else its kind byte alone
    uint8_t material = 0;
    uint8_t colour = 0;
    int16_t size = 0; // spheres
    std::vector<uint16_t> points;
    std::vector<uint16_t> shadingPoints;
};

// The fifth game's texture data: with records, the work area holds them (12 bytes each: u, v of
// three corners), then the table's offset in the entry, 4 bytes, and the texture numbers T0, T1.
struct FixtureTextures {
    int16_t texture0 = -1, texture1 = -1;
    std::vector<std::array<int16_t, 6>> records;
};

struct FixtureBody {
    uint16_t flags = 0; // 2 bones, 8 long-form bones, 128 texture data (fifth game)
    std::array<int16_t, 6> box{-100, 100, -2000, 0, -100, 100};
    uint16_t workAreaSize = 8; // used when there are no texture records
    std::vector<std::array<int16_t, 3>> points{{0, 0, 0}};
    std::vector<FixtureBodyBone> bones;
    std::vector<FixturePrimitive> primitives;
    FixtureTextures textures;
};

std::vector<uint8_t> animationEntryBytes(const FixtureAnimation& animation);
std::vector<uint8_t> bodyEntryBytes(const FixtureBody& body);
std::string toJson(const FixtureAnimation& animation);
std::string toJson(const FixtureBody& body);
// An animation whose frames each last `duration` ticks and step `stepZ` forward, with `bones`
// rotations of value 0.
FixtureAnimation walkingAnimation(int frames, int duration, int stepZ, int bones = 1);
// A body with `bones` short-form bones, all children of bone 0.
FixtureBody bonedBody(int bones, std::array<int16_t, 6> box = {-100, 100, -2000, 0, -100, 100});
