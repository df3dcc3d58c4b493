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
// The log file's full path once it is open, else "".
const char* getLogFilePath();
// Writes text to where the program was started from: standard error as it was before the log
// took it over (a terminal, a pipe, a launcher's journal); nothing when there was none. Safe in a
// signal handler.
void tellTerminal(const char* text);

// Start-up and threads: the mechanisms; the game program (ZembraSource/game) calls them in its
// start order and installs the parts they run (engineHooks.h).
// Main thread: the frame hand-over's two semaphores, with the count 0 (a second call keeps them).
void createFrameSemaphores();
// Main thread: the windowing library's video part (a failure is logged and the start goes on).
void startVideo();
// Main thread: the game window (1410 x 890, titled "KORV"); ends the program when it cannot be
// made. A wish for full screen in displayOptions is applied by the loop's first pass.
void openMainWindow();
// Main thread, once: makes this thread the rendering library's render thread, or ends the program.
void startRenderThread();
// Main thread, once: starts the game thread "KorvMainThread", which runs body(argc, argv) with a
// crash guard, catches what escapes it (result -1) and ends the program with its result.
void startGameThread(int (*body)(int argc, char** argv), int argc, char** argv);
// Main thread, last: the first frames, then the loop that pumps events and renders each submitted
// frame; ends only by ending the process.
[[noreturn]] void runMainThreadLoop();
// Ends the program from either thread: quitHook's stop steps, then exit with 0.
[[noreturn]] void quitGame();
// Ends the process with the code without running static destructors (other threads may still use
// what they would free); flushes the log first. The one way the program ends.
[[noreturn]] void endProcess(int code);
// A modal error box, shown only where a display can show it (no owner window).
void showErrorBox(const char* title, const char* text);
// A fatal end, after the caller's log line: the reason and what to do on the terminal
// ("Zembra: <reason>" and "<advice> Log: <path>"), the error box where a display shows one,
// then exit code 1.
[[noreturn]] void endWithError(const char* boxTitle, const char* boxText, const std::string& reason,
                               const std::string& advice);
// Game detection names the window after the game it found.
void showGameTitle(const char* title);
// Whether a file can be opened for reading.
bool fileExists(const char* path);

// The player's display settings that the display layer follows, read live at each use. The game
// program points them at its options record at start-up; until then they point at neutral values
// (windowed, no vsync, no frame limit, 4:3, automatic size, renderer "auto", no post effects).
struct DisplayOptions {
    bool* fullscreen;           // the wish for full screen; the full-screen toggle writes it
    bool* vsync;
    int32_t* frameLimit;        // frames a second, 0 = no limit
    int32_t* aspect;            // 0 4:3, 1 16:10, 2 stretched, 3 16:9 zoomed, 4 16:10 zoomed
    int32_t* resolution;        // 0 automatic, else 320 to 3840
    int32_t* integerScale;
    int32_t* integerResolution;
    const char* renderer;       // "auto", "d3d11", "opengl"...: read when the renderer starts
    const bool* bloom;          // the post effects, logged when the renderer starts
    const bool* filmGrain;
    const bool* ssao;
    bool (*save)();             // saves the settings after the full-screen toggle; null: not saved
};
extern DisplayOptions displayOptions;

// Frame hand-over (game thread).
// Waits until the main thread lets a frame start, opens it and returns the ticks since the last one.
uint32_t beginGameFrame();
// Closes the frame, submits it and lets the main thread render it.
void endGameFrame();
// The step between two frames of every game-thread loop; advances the game clock, then runs
// betweenFramesHook.
void waitNextFrame();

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

// The folder of the program with its trailing separator; empty when the system cannot tell.
std::string getProgramFolder();
// The user's folder for the program's own files, as SDL_GetPrefPath names it ("Zembra" in
// XDG_DATA_HOME, else in ~/.local/share), with its trailing separator; empty without either
// variable. Not created here: only a game that writes creates it.
std::string getUserDataHome();
