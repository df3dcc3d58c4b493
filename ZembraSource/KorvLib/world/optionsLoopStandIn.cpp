// Stand-in for the options window's loop until it is built: one frozen frame.
#include "world/world.h"

#include "platform/platform.h"

void openOptionsWindow() {
    freezeGameClock();
    waitNextFrame();
    unfreezeGameClock();
}
