// The main thread's mechanisms: the window, the game thread's start, and the loop that renders what
// the game thread submits. The game program (ZembraSource/game) calls them in its start order.
#include "platform/mainThread.h"

#include "platform/displayLayer.h"
#include "platform/frameHandOver.h"
#include "platform/platform.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZEMBRA_LEAK_CHECK_AT_END 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEMBRA_LEAK_CHECK_AT_END 1
#endif
#endif
#ifdef ZEMBRA_LEAK_CHECK_AT_END
#include <sanitizer/lsan_interface.h>
#endif

int programArgc = 0;
char** programArgv = nullptr;
int (*gameThreadBody)(int, char**) = nullptr;
int32_t gameThreadResult = 0;
std::atomic<bool> gameThreadEnded{false};
std::atomic<bool> quitRequested{false};
SDL_Window* mainWindow = nullptr;
std::atomic<unsigned long> mainWindowOnX{0};
std::atomic<bool> fullscreenRequest{false};
static std::atomic<bool> raiseWindowRequest{false};

void raiseMainWindow() { raiseWindowRequest.store(true); }

int gameThreadEntry(void*);

static bool isHeadlessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

static std::atomic<bool> displayGone{false};

void forgetDisplay() { displayGone.store(true); }

bool canShowErrorBox() {
    // Without a display (the headless drivers, or no display server) a box could wait for ever.
    if (displayGone.load())
        return false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && !isHeadlessDriver(driver);
    }
    // Before the video part has started: only where a display server can be reached.
    if (isHeadlessDriver(std::getenv("SDL_VIDEODRIVER")))
        return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

static std::thread::id windowThread; // the thread that started the video part owns the window

static std::atomic<bool> windowHidden{false};

void hideWindowUnderErrorBox() {
    if (!mainWindow || !isErrorBoxShown())
        return;
    if (std::this_thread::get_id() == windowThread) {
        if (!windowHidden.load()) {
            SDL_HideWindow(mainWindow);
            windowHidden.store(true);
        }
        return;
    }
    // Another thread shows the box: the window's thread hides the window at its next look (within
    // a tenth of a second), and the box waits for that, a few seconds at most (the window's thread
    // may itself be stuck): the box comes over no window, and the library does not fork its box
    // while the window's thread is in the middle of that work.
    for (int look = 0; look < 300 && !windowHidden.load(); ++look)
        usleep(10 * 1000);
}

// Once a fault on another thread is being reported, the window is left as it is: the crash's box
// withdraws it, which is no framing to answer, and the program ends with the report. The main thread
// takes no more events and renders no more frames (the game thread waits for its next one); the
// fault's thread ends the program.
static void stayStillWhileACrashIsReported() {
    if (!isCrashBeingReported())
        return;
    for (;;)
        pause();
}

void checkLeaksNow() {
#ifdef ZEMBRA_LEAK_CHECK_AT_END
    __lsan_do_leak_check();
#endif
}

void endProcess(int code) {
    flushLog();
    std::fflush(nullptr);
    // _Exit skips the leak check that the sanitizer runs at exit: the sanitizer builds run it
    // here, so that every normal end of the program is checked for leaks. Not once the connection
    // to the display broke: the libraries' calls on it were cut halfway, their objects half made.
    if (!displayGone.load())
        checkLeaksNow();
    // _Exit: no static destructors, no atexit handlers; the game thread, the job workers and the
    // audio thread may still be inside the objects those would tear down.
    std::_Exit(code);
}

std::string formatEndText(const std::string& program, const std::string& reason, const std::string& advice,
                          const std::string& logPath) {
    std::string text = program + ": " + escapeControlCharacters(reason) + "\n" + advice;
    if (!logPath.empty())
        text += std::string(advice.empty() ? "" : " ") + "Log: " + escapeControlCharacters(logPath);
    return text + "\n";
}

void endWithError(const char* boxTitle, const char* boxText, const std::string& reason, const std::string& advice) {
    tellTerminal(formatEndText("Zembra", reason, advice, getLogFilePath()).c_str());
    showErrorBox(boxTitle, boxText);
    endProcess(1);
}

// A start-up step that cannot go on: the log line, the reason on the terminal and in an error box,
// exit code 1.
[[noreturn]] static void fatalStartupError(const char* what, const char* advice) {
    const std::string error = SDL_GetError();
    std::printf("[SDL] FATAL: %s: %s\n", what, escapeControlCharacters(error).c_str());
    char text[512];
    std::snprintf(text, sizeof text, "%s: %s\n\nDetails have been logged to zembra.log", what, error.c_str());
    endWithError("Critical Error", text, std::string(what) + ": " + error, advice);
}

static void endIfGameThreadEnded() {
    if (!gameThreadEnded.load())
        return;
    std::printf("[SDL] The game thread ended (result %d): closing the window\n", gameThreadResult);
    if (gameThreadResult != 0) {
        std::string text = "Zembra: stopped after an error in the game.";
        if (*getLogFilePath())
            text += std::string(" The log tells which: ") + escapeControlCharacters(getLogFilePath());
        tellTerminal((text + "\n").c_str());
    }
    endProcess(gameThreadResult);
}

bool isQuitRequested() { return quitRequested.load(); }

void quitGame() {
    quitRequested.store(true);
    if (quitHook)
        quitHook();
    std::printf("[SDL] Quit: exit code 0\n");
    endProcess(0);
}

void prepareNextFrame(bool firstPass) {
    endIfStopSignalled(); // the game thread waits for the next frame: the quit steps are safe here
    stayStillWhileACrashIsReported();
    SDL_PumpEvents();
    reportFullscreenChange(); // the last pass's change, now that the window system has answered
    // The render thread keeps its GL context current for the whole run: nothing else on this
    // thread draws with GL, so it is not released between passes.
    if (mainPassHook)
        mainPassHook(firstPass);
    if (fullscreenRequest.exchange(false))
        toggleFullscreen();
    if (raiseWindowRequest.exchange(false) && mainWindow)
        SDL_RaiseWindow(mainWindow);
    applyWindowAspect();
    copyWindowView();
}

// One pass of the main-thread loop, from the event pump to the rendered frame.
static void runMainThreadPass(bool firstPass) {
    prepareNextFrame(firstPass);
    frameReadySemaphore->release();

    for (;;) {
        if (renderSubmittedFrame(100) == RenderResult::Rendered)
            break;
        if (frameDoneSemaphore->try_acquire())
            return;
        stayStillWhileACrashIsReported();
        SDL_PumpEvents();
        hideWindowUnderErrorBox();
        endIfGameThreadEnded();
    }
    while (!frameDoneSemaphore->try_acquire_for(std::chrono::milliseconds(100))) {
        stayStillWhileACrashIsReported();
        SDL_PumpEvents();
        hideWindowUnderErrorBox();
        endIfGameThreadEnded();
    }
}

void requestFullscreenToggle() { fullscreenRequest.store(true); }

void getMainWindowSizes(int* width, int* height, int* pixelWidth, int* pixelHeight) {
    *width = *height = *pixelWidth = *pixelHeight = 0;
    if (!mainWindow)
        return;
    SDL_GetWindowSize(mainWindow, width, height);
    SDL_GL_GetDrawableSize(mainWindow, pixelWidth, pixelHeight);
    if (askWindowSystemSize(mainWindow, width, height)) { // X11: one pixel a screen unit
        *pixelWidth = *width;
        *pixelHeight = *height;
    }
}

void startVideo() {
    windowThread = std::this_thread::get_id();
    // Before the library's first connection: a server lost during its start is told as later.
    watchXServer({"Zembra", "Zembra", STDOUT_FILENO, getLogFilePath()});
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        std::fprintf(stderr, "Couldn't initialize SDL: %s\n", SDL_GetError());
    watchXServerConnection();
    SDL_PumpEvents();
}

bool choseOffscreenUnasked(const char* currentDriver, const char* requestedDrivers) {
    if (!currentDriver || SDL_strcasecmp(currentDriver, "offscreen") != 0)
        return false;
    // The request may name several drivers, separated by commas, as the windowing library reads it.
    const std::string requested = requestedDrivers ? requestedDrivers : "";
    for (size_t start = 0; start <= requested.size();) {
        size_t end = requested.find(',', start);
        if (end == std::string::npos)
            end = requested.size();
        if (SDL_strcasecmp(requested.substr(start, end - start).c_str(), "offscreen") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

void openMainWindow() {
    const char* advice = "Zembra needs a display with OpenGL 3.3: start it in a desktop session, or with "
                         "SDL_VIDEODRIVER=offscreen to run without a display.";
    // With no display server the windowing library falls back on its offscreen driver without a
    // word: the game would run unseen.
    if (choseOffscreenUnasked(SDL_GetCurrentVideoDriver(), SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
        SDL_SetError("%s", describeNoDisplayFound().c_str());
        fatalStartupError("Couldn't create the window", advice);
    }
    prepareWindowForRendering();
    // Made hidden: the window manager's frame round it is known before it is placed and shown.
    mainWindow = SDL_CreateWindow("KORV", int(SDL_WINDOWPOS_UNDEFINED), int(SDL_WINDOWPOS_UNDEFINED), 1410, 890,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!mainWindow)
        fatalStartupError("Couldn't create the window", advice);
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    if (SDL_GetWindowWMInfo(mainWindow, &system) && system.subsystem == SDL_SYSWM_X11)
        mainWindowOnX.store((unsigned long)system.info.x11.window);
#endif
    // Placed at the shape it keeps (applyWindowAspect keeps its place). A frame that is told only
    // later (a manager started after the program, or slow to answer) fits the window again.
    const WindowFrame frame = placeNewWindowOnDisplay(mainWindow, windowWidthForAspect(1410, 890), 890);
    followWindowFrame(mainWindow, frame);
    noteMainWindowOpened(frame);
    SDL_ShowWindow(mainWindow);
    if (displayOptions.fullscreen)
        fullscreenRequest = true;
}

void startRenderThread() {
    if (!becomeRenderThread())
        fatalStartupError("Couldn't create the OpenGL context",
                          "Zembra needs OpenGL 3.3: update the graphics driver, or start it with "
                          "LIBGL_ALWAYS_SOFTWARE=1 to draw with Mesa's software renderer.");
}

void startGameThread(int (*body)(int argc, char** argv), int argc, char** argv) {
    gameThreadBody = body;
    programArgc = argc;
    programArgv = argv;
    // The game thread reads the window's sizes while it starts the renderer, before the first
    // hand-over: they are copied before it exists.
    copyWindowView();
    SDL_Thread* gameThread = SDL_CreateThread(gameThreadEntry, "KorvMainThread", nullptr);
    if (!gameThread)
        fatalStartupError("Couldn't start the game thread",
                          "The system is short of resources: close other programs and start Zembra again.");
    SDL_DetachThread(gameThread);
}

void runMainThreadLoop() {
    // The window view of the first frame is the one startGameThread copied.
    frameReadySemaphore->release();

    // The game thread starts the rendering library and loads its resources: render its calls,
    // but pump no events yet.
    do {
        renderSubmittedFrame(100);
        hideWindowUnderErrorBox();
        endIfGameThreadEnded();
    } while (!frameDoneSemaphore->try_acquire());
    takeStopSignalsInMainLoop();

    for (bool firstPass = true;; firstPass = false)
        runMainThreadPass(firstPass);
}

// Game detection names the window after the game it found.
void showGameTitle(const char* title) {
    if (mainWindow)
        SDL_SetWindowTitle(mainWindow, title);
}
