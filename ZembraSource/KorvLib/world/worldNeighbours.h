// What the world code calls of its neighbours: the samples, the music player, the book reader, the
// screen shake, the message slots, the cameras and body transform of the renderer, and the later
// parts of the world (scripts, animation engine, pursuit ways).
#pragma once
#include "audio/audio.h"

#include <cstdint>
#include <memory>

struct Animation;
struct Body;
struct BodyPoint;
struct HqrCache;

// Audio: the samples come from the audio face; the music player and the book reader are later.
void stopMusic();
extern int32_t bookLastSample; // the book reader's last sample

// Front end: the screen shake.
void stopShake();
extern int16_t shakeAmplitude;
extern float shakeOffset[2];
extern int16_t LM_WATER;

// Renderer.
void clearMessageSlots();               // the five on-screen messages lose their texts
extern int32_t lastDrawnBox[4];         // left, top, right, bottom of the last drawn body
extern BodyPoint transformedPoints[];   // the posed points of the last transformed body
extern int32_t transformedPointCount;
void prepareBodyTransform(int x, int y, int z, int alpha, int beta, int gamma, Body* body);
int isRoomInCameraView(int room);
void setupCamera();
// The fifth game's Windows-edition camera entry for a camera of a floor's CAMERA archive, or -1.
int findWindowsEditionCameraEntry(const char* name, int camera);


// Scripts, game loop, animation engine and pursuit ways.
void initNativeLifeScripts();
void processFoundLife(int object);
void resetLifeThrottleEvents(int slot, bool newActor);
int32_t setAnimFrame(int frame, Animation* animation, Body* body);
void loadPursuitWays(int floor);
