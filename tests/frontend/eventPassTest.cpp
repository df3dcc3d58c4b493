// The event pass with events pushed into SDL's queue: which key presses reach the options
// window's key hook, window changes, and touch-made mouse presses on the controls.
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "frontend/touchControls.h"

#include "platform/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> hookedKeys;

class EventPass : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_InitSubSystem(SDL_INIT_EVENTS);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        hookedKeys.clear();
        keyDownHook = [](int scancode) { hookedKeys.push_back(scancode); };
        resetActionBindings();
        resetTouchControlsForTests();
        for (TouchPartPlacement& p : options.touchParts)
            p = {false, 0, 0, 100};
        windowChanged = false;
    }
    void TearDown() override {
        keyDownHook = nullptr;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        resetTouchControlsForTests();
    }
    static void pushKey(SDL_Scancode code, uint16_t mod = 0, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    }
};

TEST_F(EventPass, KeysTheProgramDoesNotTakeReachTheKeyHook) {
    pushKey(SDL_SCANCODE_F9);
    pushKey(SDL_SCANCODE_F10);
    pushKey(SDL_SCANCODE_F9, 0, true);             // a repeat: nothing
    pushKey(SDL_SCANCODE_RETURN);                  // Return alone: ignored, not handed on
    pushKey(SDL_SCANCODE_RETURN, KMOD_LALT);       // full screen
    pushKey(SDL_SCANCODE_RETURN, KMOD_RALT, true); // a repeat of it
    pushKey(SDL_SCANCODE_F11);                     // full screen
    pushKey(SDL_SCANCODE_AC_BACK);                 // the system's Back key goes to the touch controls and on
    pumpMainThreadEvents();
    EXPECT_EQ(hookedKeys, (std::vector<int>{SDL_SCANCODE_F9, SDL_SCANCODE_F10, SDL_SCANCODE_AC_BACK}));
}

TEST_F(EventPass, WindowChangesAreFlagged) {
    struct Case {
        uint8_t event;
        bool changed;
    };
    const Case cases[] = {{SDL_WINDOWEVENT_MOVED, false},
                          {SDL_WINDOWEVENT_RESIZED, true},
                          {SDL_WINDOWEVENT_MAXIMIZED, true},
                          {SDL_WINDOWEVENT_RESTORED, true}};
    for (const Case& c : cases) {
        clearWindowChangedFlag();
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = c.event;
        SDL_PushEvent(&e);
        pumpMainThreadEvents();
        EXPECT_EQ(windowChanged, c.changed) << int(c.event);
    }
}

TEST_F(EventPass, AKeyPressHidesTheTouchControlsButTheBackKeyDoesNot) {
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.5f;
    {
        std::lock_guard<std::mutex> hold(touchMutex);
        layoutTouchControls(1280, 720, 1.0f, 160, 960);
    }
    handleTouchEvent(finger);
    auto visible = [] {
        std::lock_guard<std::mutex> hold(touchMutex);
        return touchLayout.visible;
    };
    ASSERT_TRUE(visible());
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    handleInputEvent(back);
    EXPECT_TRUE(visible());
    SDL_Event space = back;
    space.key.keysym.scancode = SDL_SCANCODE_SPACE;
    handleInputEvent(space);
    EXPECT_FALSE(visible());
}

TEST_F(EventPass, ATouchMadePressOnTheControlsIsCapturedUntilItsRelease) {
    updateTouchControls(false); // the first pass hides the controls until a touch
    {
        std::lock_guard<std::mutex> hold(touchMutex);
        layoutTouchControls(1280, 720, 1.0f, 160, 960);
        touchLayout.visible = true;
    }
    auto push = [](uint32_t type, uint32_t which, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    };
    push(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 1184, 678); // on the A button
    pumpMainThreadEvents();
    EXPECT_TRUE(touchMouseCaptured);
    push(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 600, 300);
    pumpMainThreadEvents();
    EXPECT_FALSE(touchMouseCaptured);
    push(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 600, 300); // elsewhere: a click for the UI
    pumpMainThreadEvents();
    EXPECT_FALSE(touchMouseCaptured);
    push(SDL_MOUSEBUTTONDOWN, 0, 1184, 678); // a real mouse is never held back
    pumpMainThreadEvents();
    EXPECT_FALSE(touchMouseCaptured);
}

} // namespace
