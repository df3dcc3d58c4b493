// What crosses between the main thread's input pass and the game thread's options window: the
// binding set replaced whole, the controller switches, and the pass's copy of the keyboard and
// controller. Run under ThreadSanitizer too (make tsan): a race ends the program.
#include "data/data.h"
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "frontend/touchControls.h"


#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

constexpr InputBinding key(int32_t scancode) { return {BINDING_KEY, scancode, true}; }

TEST(InputThreads, ThePassSeesTheOldSetOrTheNewOneWhileTheWindowReplacesIt) {
    resetActionBindings();
    ActionBindingSet moved(GAME_ACTION_COUNT);
    moved[ACTION_ACTION] = {key(10)}; // the action's key moves from Space to G
    std::atomic<bool> done{false};
    std::thread window([&] {
        for (int i = 0; i < 2000; ++i) {
            if (i % 2)
                setAllActionBindings(moved);
            else
                resetActionBindings();
            storeSharedOption(getControllerSettings().modernStick, i % 3 != 0);
        }
        done = true;
    });
    uint8_t keys[512] = {};
    keys[44] = keys[10] = 1; // Space and G both held: one of them is always bound
    int passes = 0;
    while (!done || passes < 10) {
        EXPECT_TRUE(isActionDown(ACTION_ACTION, keys, 512, nullptr));
        const auto set = getActionBindingSet();
        ASSERT_EQ(set->size(), size_t(GAME_ACTION_COUNT));
        // A whole set: never Space and G at once, never neither.
        const bool space = (*set)[ACTION_ACTION] == makeDefaultActionBindings(ACTION_ACTION);
        const bool g = (*set)[ACTION_ACTION] == std::vector<InputBinding>{key(10)};
        EXPECT_NE(space, g);
        EXPECT_EQ((*set)[ACTION_UP].empty(), g) << "the lists of one set belong together";
        updateAnalogStick(keys, 512, nullptr);
        ++passes;
    }
    window.join();
    resetActionBindings();
    getControllerSettings() = ControllerSettings{};
}

TEST(InputThreads, TheGameThreadReadsThePassCopyWhileTheNextIsTaken) {
    std::atomic<bool> done{false};
    std::thread pass([&] {
        uint8_t keys[512] = {};
        for (int i = 0; i < 2000; ++i) {
            keys[i % 512] = uint8_t(i & 1);
            publishInputFrame(keys, 512, nullptr);
        }
        done = true;
    });
    while (!done) {
        const ControllerFrameState frame = getInputFrame();
        EXPECT_FALSE(frame.controllerOpen);
    }
    pass.join();
    uint8_t keys[600] = {};
    keys[41] = 1;
    keys[599] = 1; // beyond the copy: left out
    publishInputFrame(keys, 600, nullptr);
    const ControllerFrameState frame = getInputFrame();
    EXPECT_EQ(frame.keys[41], 1);
    EXPECT_EQ(frame.keys[40], 0);
    setInputFrame(ControllerFrameState{});
}

TEST(InputThreads, TheTouchEditorsSlidersAndTheLayoutShareTheTouchSettings) {
    resetTouchLayout();
    std::atomic<bool> done{false};
    std::thread slider([&] { // the editor's sliders, on the game thread
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard<std::mutex> hold(touchOptionsMutex);
                options.touchParts[TOUCH_STICK].size = 50 + i % 150;
                options.touchOpacity = 25 + i % 175;
            }
        }
        resetTouchLayout();
        done = true;
    });
    while (!done) { // the layout on the main thread
        std::lock_guard<std::mutex> hold(touchMutex);
        layoutTouchControls(1280, 960, 1280, 960, 1, 160, 960);
        EXPECT_GE(touchLayout.stickRadius, 25.0f);
    }
    slider.join();
    resetTouchControlsForTests();
}

} // namespace
