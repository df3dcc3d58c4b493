// The running 2D animations of the current camera, which frame drawing draws from the draw list.
#pragma once
#include <cstdint>
#include <memory>

#include "render/spriteAnimation.h"

constexpr int maxCameraAnimations = 20;

struct CameraAnimationState {
    int16_t frameIndex = 0;
    int32_t startTick = 0; // game tick at which the current frame started
    const SpriteFrameRef* currentFrame = nullptr;
    const SpriteSequence* sequence = nullptr;
};
// The fifth game's Windows-edition 640 x 400 form of the same animation.
struct CameraAnimation640State {
    const SpriteSequence* sequence = nullptr; // null: the 320 x 200 form is drawn
    int32_t frameIndex = 0;
    int32_t startTick = 0;
};

extern std::unique_ptr<SpriteAnimation> cameraSpriteAnimation;    // null when the camera has none
extern std::unique_ptr<SpriteAnimation> cameraSpriteAnimation640; // fifth game, Windows edition
extern int32_t cameraAnimationCount;                              // 0..20
// How many of them the last placement put into the draw list after its visibleActorCount actors
// (fewer than the running ones when the camera has fewer animation zone lists).
extern int32_t placedCameraAnimations;
extern CameraAnimationState cameraAnimationStates[maxCameraAnimations];
extern CameraAnimation640State cameraAnimation640States[maxCameraAnimations];

// Draw-list entry of running animation k.
constexpr int32_t cameraAnimationEntry = 0x8000;

// Inserts the running animations into the draw list as updateCameraAnimations does, without
// advancing their frames (frame drawing, after it rebuilt an empty list).
void placeCameraAnimations();
