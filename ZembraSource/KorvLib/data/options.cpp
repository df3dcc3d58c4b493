// The Options record and its defaults.
#include "data/data.h"
#include "data/optionsRecord.h"
#include "data/inputBinding.h"

#include <cstring>

Options options;

const char* const touchPartNames[TOUCH_PART_COUNT] = {"stick", "dpad", "buttons", "back", "start", "rt"};

std::mutex& touchOptionsLock() {
    static std::mutex lock;
    return lock;
}

void resetTouchLayout() {
    std::lock_guard<std::mutex> hold(touchOptionsLock());
    for (TouchPartPlacement& part : options.touchParts)
        part = {false, 0.0f, 0.0f, 100};
    options.touchOpacity = 100;
}

void resetOptionsToDefaults() {
    options = Options{};
    options.frameLimit = 60;
    options.vsync = true;
    std::strcpy(options.renderer, "auto");
    options.scanlineLevel = 2;
    options.musicVolume = 100;
    options.soundVolume = 100;
    resetTouchLayout();
    resetActionBindings();
    ControllerSettings& controller = getControllerSettings();
    controller.modernStick = true;
    controller.vibration = true;
}
