// Hooks through which optional features plug into the engine. Each is null until its feature
// installs it; every caller tests it first and otherwise takes the game's own path.
#pragma once
#include <cstdint>

struct CustomBackgroundInfo {
    uint16_t customTexture;   // RGBA texture of the high-resolution picture
    uint16_t replacedTexture; // the camera picture's texture that it replaces
    float cropLeft;           // horizontal part of the custom picture shown, 0..1
    float cropRight;
};

struct ObjectScale {
    float scale[3];
    float anchor[3];
};

extern void (*graphicsReadyHook)();
extern void (*optionsWindowHook)(); // the frame's end, inside the UI frame: the options window
extern void (*keyDownHook)(int scancode);
extern bool (*optionsActionHook)();
extern bool (*uiInputCaptureHook)();
extern bool (*optionsLoopHook)();
extern void (*frameBeginHook)(); // the frame's start, before the UI frame opens
extern bool (*customBackgroundHook)(CustomBackgroundInfo* info);
extern uint16_t (*customMaskHook)(int roomView, int mask, bool* rectIsGameSpace, float rect[4]);
extern void (*backgroundCopyHook)(const uint8_t* background320x200);
extern uint16_t (*backdropTextureHook)(float* aspect);
extern void (*maskLoadedHook)(int roomView, int mask, const uint8_t* bitmap, int x0, int y0, int x1, int y1);
extern void (*cameraPictureLoadedHook)(const char* pakName, int number, const uint8_t* picture);
extern void (*fullScreenPictureHook)(const char* pakName, int entry);
extern void (*sequenceFrameHook)(const char* sequenceName, int frame, const uint8_t* frame320x200);
extern void (*pictureAtOwnSizeHook)(const char* name, int number, const uint8_t* rgba, int width, int height,
                                    const uint8_t* gamePicture);
extern void (*controllerHelpHook)();
extern void (*textDrawnHook)(int x, int y, const char* text, int colour);
extern const uint8_t* (*textOverlayCaptureHook)(const uint8_t* frame320x200);
extern void (*textOverlayDrawHook)(uint16_t view);
extern bool (*objectDrawHook)(int actor, int* x, int* y, int* z, int* alpha, int* beta, int* gamma, ObjectScale* scale);

// The game program's parts that the platform's mechanisms run: installed by the game program at
// start-up (ZembraSource/game), before the threads start. Null: the step is left out.
extern void (*mainPassHook)(bool firstPass); // main thread, each pass of its loop once events are pumped
extern void (*betweenFramesHook)();          // game thread, each waitNextFrame once the game clock has moved
extern void (*quitHook)();                   // quitGame, before the process ends: stops what plays and runs
// A turn of the game thread's frames: a frame opened (beginGameFrame) or the frame being built
// closed (endGameFrame); waitNextFrame closes one and opens the next.
enum class FrameTurn { Open, Close };
// Game thread, the call at each turn into the game program: it draws and closes the frame being
// built, or opens the next, with the hand-over of handOverFrame (platform.h) between; returns
// handOverFrame's ticks. Null: the frames are handed over undrawn.
extern uint32_t (*drawFrameHook)(FrameTurn turn);
