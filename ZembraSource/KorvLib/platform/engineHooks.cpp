/*
 * Holds the single storage slot for each engine hook, constant-initialised to null before any
 * dynamic initialiser runs, so a hook installed during static start-up is not reset afterwards.
 */
#include "platform/engineHooks.h"

void (*graphicsReadyHook)() = nullptr;
void (*optionsWindowHook)() = nullptr;
void (*keyDownHook)(int) = nullptr;
bool (*optionsActionHook)() = nullptr;
bool (*uiInputCaptureHook)() = nullptr;
bool (*optionsLoopHook)() = nullptr;
void (*frameBeginHook)() = nullptr;
bool (*customBackgroundHook)(CustomBackgroundInfo*) = nullptr;
// The compiler treats float[4] as a plain float pointer, so caller and hook must keep to four
// elements themselves.
uint16_t (*customMaskHook)(int, int, bool*, float[4]) = nullptr;
void (*backgroundCopyHook)(const uint8_t*) = nullptr;
uint16_t (*backdropTextureHook)(float*) = nullptr;
void (*maskLoadedHook)(int, int, const uint8_t*, int, int, int, int) = nullptr;
void (*cameraPictureLoadedHook)(const char*, int, const uint8_t*) = nullptr;
void (*fullScreenPictureHook)(const char*, int) = nullptr;
void (*sequenceFrameHook)(const char*, int, const uint8_t*) = nullptr;
void (*pictureAtOwnSizeHook)(const char*, int, const uint8_t*, int, int, const uint8_t*) = nullptr;
void (*controllerHelpHook)() = nullptr;
void (*textDrawnHook)(int, int, const char*, int) = nullptr;
const uint8_t* (*textOverlayCaptureHook)(const uint8_t*) = nullptr;
void (*textOverlayDrawHook)(uint16_t) = nullptr;
bool (*objectDrawHook)(int, int*, int*, int*, int*, int*, int*, ObjectScale*) = nullptr;

// Plain pointers, not atomics: setting one while another thread reads it would be a data race, so
// they must be in place before the threads start.
void (*mainPassHook)(bool) = nullptr;
void (*betweenFramesHook)() = nullptr;
void (*quitHook)() = nullptr;
uint32_t (*drawFrameHook)(FrameTurn) = nullptr;
