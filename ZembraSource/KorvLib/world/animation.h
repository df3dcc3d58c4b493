// The animation engine's step of an actor, its frame globals and the pose snapshots that a switch
// of animation blends from.
#pragma once
#include <cstdint>
#include <vector>

#include "world/zv.h"

struct AnimFrame;
struct Body;
struct Interpolation;

// What the last setAnimFrame or setInterpolatedAnimFrame left: the frame's length and the ticks of
// it already posed, and the part of the frame's step that the pose has reached.
extern int32_t animFrameDuration, animFrameElapsed;
extern int32_t animStepX, animStepY, animStepZ;

constexpr int kPoseSnapshotCount = 25;
// The ring of poses taken when a body switches animation; a body may point at one of them.
extern std::vector<AnimFrame> poseSnapshots;
extern int32_t poseSnapshotIndex;
// Keeps the body's pose (when it has bones) in the next snapshot, which becomes the frame the body
// blends from, and moves the ring on.
void takePoseSnapshot(Body* body);

// One step of the current actor: the queued animation, the pose, the move with its collisions,
// the height and falls, and the end of the frame and of the animation.
void updateAnimation();
// Whether a move from `before` to `after` passes through `obstacle` on one horizontal axis while
// the other axis overlaps it.
bool moveCrossesZv(const ZV& before, const ZV& after, const ZV& obstacle);

// The game tick (low 16 bits) at which the body's current frame started.
uint16_t getFrameStartTick(const Body& body);
void setFrameStartTick(Body& body, uint16_t tick);

// The value of a moving value now; once its time is over it ends (idle) at its end value.
int32_t getInterpolatedValue(Interpolation& record);

// The body and the animation of the numbers, or null.
Body* findActorBody(int body);
struct Animation;
Animation* findActorAnimation(int anim);
