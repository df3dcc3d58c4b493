// The main thread's start order: folders, log, crash handlers, the files check, the frame
// hand-over, video, audio, options, jobs, the window, game detection, the render thread, then the
// game thread and the main-thread loop.
#include "game/game.h"

#include "audio/audio.h"
#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"

#include <cstdio>

void runMainThread(int argc, char** argv) {
    runErrorBoxProgramIfAsked(argc, argv);
    watchStopSignals();
    prepareThreadForCrashReports(nullptr);
    installProgramHooks();
    setupFolders(argc, argv, getProgramFolder(), getUserDataHome());
    openLogFile();
    installCrashHandlers();
    printStartupMessage();
    startGameFilesCheck();
    createFrameSemaphores();

    startVideo();
    initAudio();
    loadOptionsFile();
    passDisplayOptions(); // the window opens as the options ask
    JobSystem::instance().start(2, -1);

    openMainWindow();
    std::printf("[SDL] Compiled the %s at %s\n", __DATE__, __TIME__);

    detectGame();

    startRenderThread();
    startGameThread(gameMain, argc, argv);
    runMainThreadLoop();
}
