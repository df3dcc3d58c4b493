// State of the process's two threads, owned by the start-up.
#pragma once
#include <atomic>
#include <cstdint>

struct SDL_Window;

extern int programArgc;    // kept by runMainThread for the game thread
extern char** programArgv;
extern int32_t gameThreadResult;          // 0, or -1 after an escaped exception
extern std::atomic<bool> gameThreadEnded; // set once, after gameThreadResult is stored
extern SDL_Window* mainWindow;            // the one game window
extern bool fullscreenRequest;            // the main-thread loop toggles full screen on its next pass

// The start routine of each game id (0 to 4), called by gameMain on the game thread.
extern void (*gameStartRoutines[5])();

// A modal error box, when a display exists to show it on (no owner window).
bool canShowErrorBox();
void showErrorBox(const char* title, const char* text);

// Ends the process with the code without running static destructors: other threads may still use
// the objects they would free. The log is flushed first.
[[noreturn]] void endProcess(int code);
