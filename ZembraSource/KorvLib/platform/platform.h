// The platform layer: what it offers the other subsystems.
#pragma once
#include <cstdint>
#include <string>

#include "platform/engineHooks.h"
#include "platform/gameClock.h"
#include "platform/staticDefaults.h"

// Log file: once, right after the folders are set up. Renames zembra.log to zembra.prev.log and
// sends standard output and standard error, unbuffered, to a new zembra.log.
void openLogFile();
// Flushes both standard streams once the log is open; called before the process exits.
void flushLog();
// Whether openLogFile has put the log in place.
bool isLogOpen();

// Start-up and threads.
// Main thread: the whole start-up, then the main-thread loop; ends only by ending the process.
[[noreturn]] void runMainThread(int argc, char** argv);
// The body of the game thread: start-up of the game side, then the detected game's start routine.
int gameMain(int argc, char** argv);
// Ends the program from either thread: stops sound, controller and jobs, exits with 0.
[[noreturn]] void quitGame();
// Stops and joins the job workers.
void stopJobSystem();
// Whether a file can be opened for reading.
bool fileExists(const char* path);

// Frame hand-over (game thread).
// Waits until the main thread lets a frame start, opens it and returns the ticks since the last one.
uint32_t beginGameFrame();
// Closes the frame, submits it and lets the main thread render it.
void endGameFrame();
// The step between two frames of every game-thread loop; advances the game clock.
void waitNextFrame();
// Set while waitNextFrame runs the options loop, so that it does not start again inside it.
extern bool inOptionsLoop;

// Crash handling.
// Once, after the log file is open: handlers for faults, and the crash log's start lines.
void installCrashHandlers();
// Every thread of the program calls this first: a stack for the fault handler, and the name its
// reports carry when the thread is guarded (null: faults count as unhandled).
void prepareThreadForCrashReports(const char* guardName);

// Display layer (game thread unless said).
// Starts the rendering library for the window; returns 1.
int initGraphics(int argc, char** argv);
// Start and end of every frame (sizes, UI frame, submit, frame limit).
void beginDisplayFrame();
void endDisplayFrame();
// Main thread, between two frames: fits the window to the aspect mode; switches full screen.
void applyWindowAspect();
void toggleFullscreen();
// A window position in 320 x 200 game units; false without a usable viewport.
bool windowToGamePoint(float windowX, float windowY, float* gameX, float* gameY);
// The game picture's rectangle in window pixels.
void getViewport(int* x, int* y, int* width, int* height);
// Aspect modes 3 and 4 (16:9 and 16:10 zoomed).
bool isZoomedAspect();
// Integer-scaled picture size for a window, or false (also shown by the options window).
bool findIntegerScale(int integerScale, int aspect, int windowWidth, int windowHeight, int* width, int* height);
// The controller's state as UI navigation input (null: nothing).
struct _SDL_GameController;
void feedGamepadToImGui(_SDL_GameController* gamepad);
// Post effects: neutral values while they do not exist.
bool hasScreenEffects();
float getScreenFadeLevel();
void setScreenFadeLevel(float level);
float getZoomedTextFadeLevel();
void setSmokeArea(float centreX, float centreY, float halfWidth, float halfHeight);
void suspendScreenEffects(bool on);

// Rendering back end (game thread).
// Opens the game view of the frame.
void beginGameView();
// Draws what the primitive batches hold.
void flushPrimitiveBatches();
// Uploads the 320 x 200 text layer and draws it over the scene.
void drawTextsView();
// Makes a 768-byte palette the one the frame is drawn with.
void uploadPaletteTexture(const uint8_t* palette);

// The folder of the program with its trailing separator; empty when the system cannot tell.
std::string getProgramFolder();
