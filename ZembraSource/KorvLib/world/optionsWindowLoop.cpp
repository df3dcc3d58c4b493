// The options window's own loop of frames over the frozen game: the last picture of the game stays
// behind it while the options hook keeps the window open.
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "world/world.h"

#include <cstdio>

void openOptionsWindow() {
    std::printf("[MLOOP] Options window opened (F1)\n");
    freezeGameClock();
    const bool snapshotWasRequested = isSnapshotRequested();
    const bool menuWasOpen = menuScreenOpen;
    cancelSnapshot();
    menuScreenOpen = true;
    while (optionsLoopHook && optionsLoopHook() && !isQuitRequested()) {
        drawSnapshotBackground();
        waitNextFrame();
    }
    menuScreenOpen = menuWasOpen;
    if (snapshotWasRequested)
        requestSnapshot();
    unfreezeGameClock();
    std::printf("[MLOOP] Options window closed\n");
}
