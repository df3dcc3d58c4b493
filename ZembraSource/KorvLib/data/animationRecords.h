// Animations (LISTANIM entries) as records of standard containers that the animation engine reads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct AnimBone {
    int16_t transformKind = 0; // 0 rotation, 1 translation, 2 zoom
    int16_t transform[3] = {};
    uint8_t hasExtraRotation = 0; // long-form entries only
    int16_t extraRotation[3] = {};
};

struct AnimFrame {
    uint16_t duration = 0; // ticks of 1/60 s
    int16_t stepX = 0, stepY = 0, stepZ = 0;
    std::vector<AnimBone> bones;
};

struct Animation {
    uint16_t frameCount = 0;
    uint16_t boneCount = 0;
    std::vector<AnimFrame> frames;
};
