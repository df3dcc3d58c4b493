// The Options record and its defaults.
#include "data/data.h"
#include "data/optionsRecord.h"
#include "data/inputBinding.h"

#include <atomic>
#include <cstdio>
#include <cstring>

// Holds the one options record, restores its defaults and lets threads share single settings.
// Numbers and switches go through relaxed atomics, texts through one lock, and the touch layout
// has its own mutex.
Options options;
std::mutex touchOptionsMutex;

namespace {
std::mutex sharedTextLock; // a text option is written and read whole
} // namespace

const char* const touchPartNames[TOUCH_PART_COUNT] = {"stick", "dpad", "buttons", "back", "start", "rt"};

void resetTouchLayout() {
    std::lock_guard<std::mutex> hold(touchOptionsMutex);
    // Not placed: formatOptionsFile writes such a part as "-1 -1", whatever x and y hold.
    for (TouchPartPlacement& part : options.touchParts)
        part = {false, 0.0f, 0.0f, 100};
    options.touchOpacity = 100;
}

void resetOptionsToDefaults() {
    // Has to come first, as it overwrites the whole record.
    options = Options{};
    options.frameLimit = 60;
    options.vsync = true;
    std::strcpy(options.renderer, "auto");
    options.scanlineLevel = 2;
    options.musicVolume = 100;
    options.soundVolume = 100;
    resetTouchLayout();
    resetActionBindings();
    // These switches live outside Options, so the assignment above does not reset them.
    ControllerSettings& controller = getControllerSettings();
    controller.modernStick = true;
    controller.vibration = true;
}

int32_t loadSharedOption(const int32_t& field) {
    // The cast only satisfies atomic_ref; the field is just read. Relaxed order makes no other
    // write visible.
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(field)).load(std::memory_order_relaxed);
}

void storeSharedOption(int32_t& field, int32_t value) {
    std::atomic_ref<int32_t>(field).store(value, std::memory_order_relaxed);
}

bool loadSharedOption(const bool& field) {
    return std::atomic_ref<bool>(const_cast<bool&>(field)).load(std::memory_order_relaxed);
}

void storeSharedOption(bool& field, bool value) { std::atomic_ref<bool>(field).store(value, std::memory_order_relaxed); }

void storeSharedOption(char* field, size_t size, const char* text) {
    std::lock_guard<std::mutex> hold(sharedTextLock);
    // Cuts to fit: a 16-byte field keeps 15 bytes and the terminator.
    std::snprintf(field, size, "%s", text);
}

std::string loadSharedOption(const char* field) {
    std::lock_guard<std::mutex> hold(sharedTextLock);
    // The returned string is built before the lock is released.
    return field;
}
