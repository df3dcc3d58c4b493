// Collision boxes made from bodies, relative to the body's origin (the caller adds the position).
#pragma once
#include "world/zv.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"

struct Actor;
struct Body;

extern ZV hardClip; // found by getHardClip; empty (32000, -32000, ...) when none

void getNormalZv(const Body& body, ZV& zv);
void getMaxZv(const Body& body, ZV& zv);
void getCarreZv(const Body& body, ZV& zv);
void getDefaultZv(ZV& zv);
// The box around the actor's posed body, moved to its position; sets realZv.
void computeRealZv(Actor& actor);
// The first game's hard box around the current actor, or the empty box.
void getHardClip();
