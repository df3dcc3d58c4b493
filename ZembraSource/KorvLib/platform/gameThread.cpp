// The game thread, KorvMainThread: runs the body the game program gave startGameThread, catching
// what escapes it, and tells the main thread when it ends.
#include "platform/mainThread.h"

#include "platform/frameHandOver.h"
#include "platform/platform.h"

#include <cstdio>
#include <exception>

static int runGameCatching() {
    try {
        return gameThreadBody ? gameThreadBody(programArgc, programArgv) : 0;
    } catch (const std::exception& e) {
        std::printf("[SDL] CRITICAL: Unhandled C++ exception on game thread: %s\n", escapeControlCharacters(e.what()).c_str());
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
