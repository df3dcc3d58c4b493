// The game thread, KorvMainThread: all game logic and all drawing calls.
#include "platform/mainThread.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/frameHandOver.h"
#include "platform/platform.h"
#include "render/render.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

void (*gameStartRoutines[5])() = {runVeld1Game, runPimbGame, runVeld2Game, runVeld3Game, runOrvaneGame};

int gameMain(int argc, char** argv) {
    std::srand(unsigned(std::time(nullptr)));
    loadOptionsFile();
    parseLaunchOptions(argc, argv);
    applyLaunchOptions();
    initGraphics(argc, argv);
    beginGameFrame(); // the first frame's tick count means nothing
    loadGameResources();
    fillPalette(currentPalette, 0, 0, 0);
    loadGamePalette();
    uploadPaletteTexture(currentPalette);
    if (gameId >= 0 && gameId < 5 && gameStartRoutines[gameId])
        gameStartRoutines[gameId]();
    return 0;
}

static int runGameCatching() {
    try {
        return gameMain(programArgc, programArgv);
    } catch (const std::exception& e) {
        std::printf("[SDL] CRITICAL: Unhandled C++ exception on game thread: %s\n", e.what());
    } catch (...) {
        std::printf("[SDL] CRITICAL: Unhandled unknown C++ exception on game thread\n");
    }
    flushLog();
    return -1;
}

// A fault on this thread is reported under the thread's name; the report ends the process (see
// crashHandler.cpp), so the guard itself has only the catching to do.
static int runGameGuarded() {
    prepareThreadForCrashReports("KorvMainThread");
    return runGameCatching();
}

int gameThreadEntry(void*) {
    int result = runGameGuarded();
    gameThreadResult = result;
    gameThreadEnded.exchange(true);
    frameDoneSemaphore->release(); // wakes a main thread that waits for a frame
    return result;
}
