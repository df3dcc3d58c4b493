// State of the process's two threads, owned by the start-up mechanisms.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/platform.h"

struct SDL_Window;

extern int programArgc; // kept by startGameThread for the game thread's body
extern char** programArgv;
extern int (*gameThreadBody)(int argc, char** argv); // run by the game thread (startGameThread)
extern int32_t gameThreadResult;                     // 0, or -1 after an escaped exception
extern std::atomic<bool> gameThreadEnded;            // set once, after gameThreadResult is stored
extern std::atomic<bool> quitRequested;              // set once the program has begun to end (isQuitRequested)
extern std::atomic<bool> fullscreenRequest;          // the main-thread loop toggles full screen on its next pass

// Around an error box shown by this thread: the process that the windowing library may fork to draw
// it ends with the program, and at once on a stop signal, which is then sent on to the program (the
// call after the box does not return then: the program ends through its stop).
void markErrorBoxThread(bool showing);
// Whether showErrorBox can show a box: a display exists (not a headless driver, a display server
// that has not gone away).
bool canShowErrorBox();
// The connection to the display server broke: no error box is tried any more, and endProcess checks
// no leaks.
void forgetDisplay();
// Once watchXServerConnection watches: whether the X server has ended, or answers no new connection
// within a few seconds. Safe in a signal handler.
bool isXServerGone();
// The end for a lost X server in the words given to watchXServer, exit code 1: the crash handler's,
// for a fault that follows the loss. Safe in a signal handler (the lines were made beforehand).
[[noreturn]] void endForLostXServer();

// A pass's work before the game thread may build its next frame: stop signals, events
// (mainPassHook), the window's mode and the copy of the window for the frame (windowView).
void prepareNextFrame(bool firstPass);

// From the main-thread loop on, a stop signal ends the program between two frames through
// quitHook's stop steps (stopSignals.cpp); endIfStopSignalled is that check.
void takeStopSignalsInMainLoop();
void endIfStopSignalled();

// The window's size as the window system has it, where the windowing library may not know it (X11:
// the server is asked once for each window, then its events keep the size); false where the
// library's own sizes hold. Main thread.
struct SDL_Window;
bool askWindowSystemSize(SDL_Window* window, int* width, int* height);
// The frame the window manager will put round the window, asked for while the window is still
// hidden (X11: of a manager that tells frames, whose answer is waited for at most a second); false,
// with a frame of nothing, where no frame is known. Main thread.
bool askWindowFrame(SDL_Window* window, WindowFrame* frame);
// How the window goes full screen: through the window system (on X11 a request to the window manager);
// by the program, which covers the display with the window itself (X11 without a window manager,
// where nobody would answer the request); or not at all (X11 with a manager that does not do full
// screen). Main thread.
enum class FullscreenWay { ByTheSystem, ByTheProgram, Unavailable };
FullscreenWay askFullscreenWay(SDL_Window* window);
// On X11, from the first call with a window on: the server's events that tell the window's size
// and a change of the desktop's resources reach askWindowSystemSize and readDesktopDpi as the main
// thread takes its events; true when the watch begins. Nothing elsewhere.
bool watchWindowSystem(SDL_Window* window);

// The desktop's DPI where the windowing library reports none (0 when the desktop does not say): on
// X11 SDL_VIDEO_X11_SCALING_FACTOR x 96 where it is set, else the X resource Xft.dpi: through the
// window's connection, read once and again after the resources change; without a window, asked at
// each call on a connection of its own.
float readDesktopDpi(SDL_Window* window);
// The desktop's resources changed: the next readDesktopDpi reads them again.
void forgetDesktopDpi();
