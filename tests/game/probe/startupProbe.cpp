// The game program with the start routine chosen by ZEMBRA_PROBE: "return" (returns at once),
// "throw", "quit" (closes the window from the game thread's first frame), "frames" (runs until
// stopped), "frames-aspect" (the same, taking the aspect mode a test writes), "fault" (a bad write
// on the game thread), "fault-main" (a bad write on the main thread after the handlers are in),
// "fault-after-lost-server" (a bad write once the watched X server has gone), "fault-holding-display"
// (a bad write on a thread of its own while the game thread holds the window's X connection),
// "fault-wild" (a write through a pointer outside the address space, on the game thread), "abort"
// (a failed check on the game thread), "frames-fault-on-request" (frames until a file fault.txt
// appears in the current folder, then a bad write on a thread of its own), "frames-open-url" (frames, after the windowing library has opened a web address from the game
// thread: it starts xdg-open as a library does, forked from a thread whose signals it blocks).
#include "data/data.h"
#include "game/game.h"
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <atomic>
#include <thread>
#include <unistd.h>

extern "C" __attribute__((noinline)) void crashOnPurpose(volatile int* where) {
    *where = 42;
    std::printf("[TEST] still running after the fault\n");
}

extern "C" __attribute__((noinline)) int crashDeepDown(int depth) {
    if (depth == 0)
        crashOnPurpose(reinterpret_cast<volatile int*>(uintptr_t(16)));
    else
        depth += crashDeepDown(depth - 1); // not a tail call: every level keeps its frame
    return depth;
}

static void crashDeepOnTheGameThread() { crashDeepDown(30); }

extern "C" __attribute__((noinline)) void illegalInstructionOnPurpose() { __builtin_trap(); }

static void crashOnTheGameThread() { crashOnPurpose(reinterpret_cast<volatile int*>(uintptr_t(16))); }

// Outside the address space: the system tells a protection fault, not the address.
static void crashOnAWildPointer() { crashOnPurpose(reinterpret_cast<volatile int*>(uintptr_t(0x8000000000000000ull))); }

static void abortOnTheGameThread() { std::abort(); }

static void crashInAJob() {
    JobSystem::instance().submit(
        0, 1, [] { crashOnPurpose(reinterpret_cast<volatile int*>(uintptr_t(16))); }, nullptr);
    for (;;)
        waitNextFrame();
}

// Runs frames until the program is stopped from outside.
static void runFramesForEver() {
    waitNextFrame();
    std::printf("[TEST] frame 1\n");
    for (;;)
        waitNextFrame();
}

// Runs frames until the program is stopped from outside; an aspect mode written in aspect.txt in the
// current folder is taken as the options window takes it (graphics.aspect), and the file removed.
static void runFramesTakingAspects() {
    waitNextFrame();
    std::printf("[TEST] frame 1\n");
    for (;;) {
        waitNextFrame();
        int aspect = -1;
        if (FILE* file = std::fopen("aspect.txt", "r")) {
            if (std::fscanf(file, "%d", &aspect) != 1)
                aspect = -1;
            std::fclose(file);
            std::remove("aspect.txt");
        }
        if (aspect >= 0) {
            options.aspect = aspect;
            std::printf("[TEST] aspect %d\n", aspect);
        }
    }
}

// Runs frames; once fault.txt is in the current folder, a thread of its own (as the disk thread or
// the controllers' thread) faults while the game goes on.
static void runFramesUntilAThreadFaults() {
    waitNextFrame();
    std::printf("[TEST] frame 1\n");
    for (;;) {
        waitNextFrame();
        if (std::remove("fault.txt") == 0) {
            std::printf("[TEST] a thread faults\n");
            std::thread([] { crashOnPurpose(reinterpret_cast<volatile int*>(uintptr_t(16))); }).detach();
        }
    }
}

// The windowing library starts xdg-open for a web address, from the game thread.
static void runFramesAfterOpeningAnAddress() {
    waitNextFrame();
    if (SDL_OpenURL("https://example.invalid/") != 0)
        std::printf("[TEST] the address was not opened: %s\n", SDL_GetError());
    std::printf("[TEST] frame 1\n");
    for (;;)
        waitNextFrame();
}

// The game's data in these tests is only what start-up reads: no game is played.
static void returnAtOnce() {}

static void throwOnTheGameThread() { throw std::runtime_error("the probe's start routine failed"); }

static void quitFromTheWindow() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    for (int frame = 1; frame < 100; ++frame) {
        waitNextFrame();
        std::printf("[TEST] frame %d\n", frame);
    }
}

// Watches the X server as the game does; once the server is gone, another thread takes the
// standard output's lock for good and this one faults, as the GL driver does on the answer it did not
// get.
[[noreturn]] static void faultAfterTheXServerIsLost() {
    openLogFile();
    installCrashHandlers();
    startVideo();
    std::printf("[TEST] watching the X server\n");
    while (!isXServerGone())
        SDL_Delay(10);
    std::atomic<bool> held{false};
    std::thread([&held] {
        flockfile(stdout);
        std::printf("[TEST] the standard output is held\n");
        held.store(true);
        for (;;)
            pause();
    }).detach();
    while (!held.load())
        SDL_Delay(1);
    crashOnPurpose(reinterpret_cast<volatile int*>(uintptr_t(16)));
    std::_Exit(3);
}

// The window's X connection held, as a thread inside a call of the windowing library's holds it,
// while another thread faults: the crash's report and box must not wait for it.
static void faultWhileTheDisplayIsHeld() {
    waitNextFrame();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(mainWindow, &info) || info.subsystem != SDL_SYSWM_X11) {
        std::printf("[TEST] not on an X server\n");
        return;
    }
    XLockDisplay(info.info.x11.display);
    std::printf("[TEST] the window's connection is held\n");
    std::thread([] { crashOnPurpose(reinterpret_cast<volatile int*>(uintptr_t(16))); }).join();
}

int main(int argc, char** argv) {
    runErrorBoxProgramIfAsked(argc, argv);
    const char* mode = std::getenv("ZEMBRA_PROBE");
    mode = mode ? mode : "return";
    void (*routine)() = nullptr;
    if (std::strcmp(mode, "return") == 0)
        routine = returnAtOnce;
    else if (std::strcmp(mode, "throw") == 0)
        routine = throwOnTheGameThread;
    else if (std::strcmp(mode, "quit") == 0)
        routine = quitFromTheWindow;
    else if (std::strcmp(mode, "fault") == 0)
        routine = crashOnTheGameThread;
    else if (std::strcmp(mode, "fault-wild") == 0)
        routine = crashOnAWildPointer;
    else if (std::strcmp(mode, "abort") == 0)
        routine = abortOnTheGameThread;
    else if (std::strcmp(mode, "deep") == 0)
        routine = crashDeepOnTheGameThread;
    else if (std::strcmp(mode, "fault-job") == 0)
        routine = crashInAJob;
    else if (std::strcmp(mode, "frames") == 0)
        routine = runFramesForEver;
    else if (std::strcmp(mode, "frames-aspect") == 0)
        routine = runFramesTakingAspects;
    else if (std::strcmp(mode, "frames-fault-on-request") == 0)
        routine = runFramesUntilAThreadFaults;
    else if (std::strcmp(mode, "frames-open-url") == 0)
        routine = runFramesAfterOpeningAnAddress;
    else if (std::strcmp(mode, "illegal") == 0)
        routine = illegalInstructionOnPurpose;
    else if (std::strcmp(mode, "fault-holding-display") == 0)
        routine = faultWhileTheDisplayIsHeld;
    if (routine)
        for (auto& start : gameStartRoutines)
            start = routine;
    if (std::strcmp(mode, "fault-after-lost-server") == 0)
        faultAfterTheXServerIsLost();
    if (std::strcmp(mode, "fault-main") == 0) {
        openLogFile();
        installCrashHandlers();
        crashOnPurpose(reinterpret_cast<volatile int*>(uintptr_t(16)));
        return 3;
    }
    runMainThread(argc, argv);
}
