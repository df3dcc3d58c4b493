// State of the process's two threads, owned by the start-up mechanisms.
#pragma once
#include <atomic>
#include <csignal>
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

// SIGINT, SIGTERM and SIGHUP: the signals that stop the program (stopSignals.cpp).
sigset_t stopSignalSet();
bool isStopSignal(int signal);
// Once, before other threads exist: the processes that the windowing library forks to draw an error
// box end with the program, a stop signal to them ends the program, and a box that went is not
// shown twice (errorBox.cpp).
void watchErrorBoxProcesses();
// Whether an error box has been shown: the program is ending through it, and the game's window is
// hidden (a stop signal then ends the program at once).
bool isErrorBoxShown();
// In a process that draws an error box: it ends quietly when its display connection breaks, with an
// exit code that tells the program so (the program tells of a lost X server itself).
bool isErrorBoxProcess();
[[noreturn]] void endErrorBoxForLostDisplay();
// In a process that draws an error box: another program destroyed the box's window.
[[noreturn]] void endErrorBoxForDestroyedWindow();
// A crash's error box, from the crash handler: shown by a new copy of the program, started with the
// title, the text, the game window's X number and a descriptor on which it says that it came, for
// runErrorBoxProgramIfAsked, since the crashed copy's own connection and the windowing library may be
// held by the threads the fault interrupted; returns once that copy has ended, and logs why no box was
// shown where the copy could not be started or was not this program. Safe in a signal handler.
void showCrashErrorBox(const char* title, const char* text);
// Whether a fault is being reported (crashHandler.cpp): the program ends through its report and its
// box, which withdraws the game's window. Safe in a signal handler.
bool isCrashBeingReported();
// The game window's X window number once it is made (0 elsewhere), for the crash's box to hide it.
extern std::atomic<unsigned long> mainWindowOnX;
// The game's window would answer nothing behind the box (its thread waits for the box, or for a
// frame that does not come): the window's thread hides it, now when it shows the box, else at its
// next look (mainThread.cpp).
void hideWindowUnderErrorBox();
// Whether showErrorBox can show a box: a display exists (not a headless driver, a display server
// that has not gone away).
bool canShowErrorBox();
// The connection to the display server broke: no error box is tried any more, and endProcess checks
// no leaks.
void forgetDisplay();
// What the X server says on the program's own watching connection (watchXServerConnection), asked
// a request that any running server answers: it ended (it closed the connection), it answered, or
// it said nothing within `limitMs` (below 0: for as long as it neither answers nor ends), as a
// stopped or slow server does. Silent too where nothing watches it; Unwatched on an X server where
// the watching connection could not be opened, so that nobody can tell. Safe in a signal handler.
enum class XServerAnswer { Ended, Answered, Silent, Unwatched };
// In the copy of the program that shows a crash's box, after watchXServer: the watching connection
// to the X server at DISPLAY, where the windowing library draws the box without its video part.
void watchXServerForTheCrashBox();
XServerAnswer askXServer(int limitMs);
// Whether the X server's end is seen on the watching connection, at once or within a few seconds:
// a fault that follows is that loss. A server that answers or is silent has not ended. Safe in a
// signal handler.
bool isXServerGone();
// How long the words of a broken connection wait for the X server's answer on the watching
// connection: an end is certain by then, and silence for that long is a server that could no
// longer be reached.
constexpr int brokenConnectionPatienceMs = 30000;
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
// What the server's events told of the window followed by followWindowFrame and of its display, each
// a count that grows: its manager framed it anew or told its frame (also with the same values), the
// display's usable area changed, its place on the screen changed. Main thread, no round trip.
WindowChanges readWindowChanges();
// The place the followed window had before the first framing since the last call, and whether it
// was framed anew since then.
bool takePlaceBeforeReframing(int* x, int* y);
// The window's place on the screen: as the server's events last told it for the followed window,
// else (or with askServer) read from the server, a round trip. Main thread.
void readWindowPlace(SDL_Window* window, bool askServer, int* x, int* y);
// Whether the window is shown now, its manager's frame too (a round trip): a manager taking it hides
// it meanwhile. True where the window system cannot tell. Main thread.
bool isWindowShown(SDL_Window* window);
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
