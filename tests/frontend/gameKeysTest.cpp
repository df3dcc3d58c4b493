// The game keys from the keyboard state, the options action's rising edge and the UI's capture.
#include "frontend/frontend.h"
#include "frontend/input.h"

#include "platform/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

struct Keyboard {
    std::vector<uint8_t> state = std::vector<uint8_t>(SDL_NUM_SCANCODES, 0);
    Keyboard(std::initializer_list<int> held) {
        for (int code : held)
            state[size_t(code)] = 1;
    }
};

class GameKeys : public ::testing::Test {
protected:
    void SetUp() override {
        resetActionBindings();
        getControllerSettings() = ControllerSettings{};
        optionsActionHook = nullptr;
        uiInputCaptureHook = nullptr;
        waitForInputRelease = gameInputBlocked = optionsActionWasDown = false;
        // The map has no default key: give it one for these tests.
        setActionBindings(ACTION_MAP, {{BINDING_KEY, SDL_SCANCODE_M, true}});
    }
    void TearDown() override {
        resetActionBindings();
        optionsActionHook = nullptr;
        uiInputCaptureHook = nullptr;
    }
};

TEST_F(GameKeys, KeyboardStatesGiveTheBytesTheGamesRead) {
    struct Case {
        std::initializer_list<int> held;
        uint8_t joyD, click, key;
    };
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{SDL_SCANCODE_UP}, 0x01, 0, 0},
        {{SDL_SCANCODE_S}, 0x02, 0, 0},
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_D}, 0x0C, 0, 0}, // opposite directions both stand
        {{SDL_SCANCODE_W, SDL_SCANCODE_LSHIFT}, 0x41, 0, 0},
        {{SDL_SCANCODE_SPACE}, 0, 1, 0},
        {{SDL_SCANCODE_M}, 0, 0, 15},
        {{SDL_SCANCODE_ESCAPE}, 0, 0, 27},
        {{SDL_SCANCODE_RETURN}, 0, 0, 28},
        {{SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE}, 0, 0, 28}, // confirm beats cancel
        {{SDL_SCANCODE_ESCAPE, SDL_SCANCODE_M}, 0, 0, 27},      // cancel beats map
        {{SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_M, SDL_SCANCODE_SPACE, SDL_SCANCODE_DOWN}, 0x02, 1, 28},
    };
    for (const Case& c : cases) {
        Keyboard keys(c.held);
        // Twice: a held key gives the same bytes on every pass.
        for (int pass = 0; pass < 2; ++pass) {
            updateGameKeys(keys.state.data(), int(keys.state.size()), nullptr);
            EXPECT_EQ(JoyD, c.joyD) << "case " << (&c - cases);
            EXPECT_EQ(Click, c.click) << "case " << (&c - cases);
            EXPECT_EQ(key, c.key) << "case " << (&c - cases);
        }
    }
}

TEST_F(GameKeys, AScancodeBeyondTheKeyboardStateIsNotHeld) {
    setActionBindings(ACTION_ACTION, {{BINDING_KEY, 600, true}, {BINDING_KEY, -1, true}, {7, 1, true}});
    std::vector<uint8_t> state(700, 1);
    updateGameKeys(state.data(), SDL_NUM_SCANCODES, nullptr);
    EXPECT_EQ(Click, 0);
    EXPECT_FALSE(isActionDown(ACTION_ACTION, nullptr, 0, nullptr)); // no state at all
}

TEST_F(GameKeys, TheLookAxisIsLookDownMinusLookUp) {
    struct Case {
        std::initializer_list<int> held;
        float look;
    };
    const Case cases[] = {
        {{}, 0.0f},
        {{SDL_SCANCODE_PAGEDOWN}, 1.0f},
        {{SDL_SCANCODE_PAGEUP}, -1.0f},
        {{SDL_SCANCODE_PAGEUP, SDL_SCANCODE_PAGEDOWN}, 0.0f},
    };
    for (const Case& c : cases) {
        Keyboard keys(c.held);
        updateGameKeys(keys.state.data(), int(keys.state.size()), nullptr);
        EXPECT_EQ(getLookAxis(), c.look);
    }
}

int optionsHookCalls = 0;
bool uiTakesInput = false;

TEST_F(GameKeys, TheOptionsActionActsOncePerPressAndTheUiHoldsTheKeysUntilReleased) {
    optionsHookCalls = 0;
    uiTakesInput = false;
    optionsActionHook = [] {
        ++optionsHookCalls;
        uiTakesInput = !uiTakesInput; // opens, then closes, the options window
        return true;
    };
    uiInputCaptureHook = [] { return uiTakesInput; };
    Keyboard none({}), f1({SDL_SCANCODE_F1}), f1AndUp({SDL_SCANCODE_F1, SDL_SCANCODE_UP}), up({SDL_SCANCODE_UP});
    struct Step {
        Keyboard* keys;
        uint32_t mouse;
        int hookCalls;
        bool blocked;
        uint8_t joyD;
    };
    const Step steps[] = {
        {&f1, 0, 1, true, 0},                             // pressed: the window opens and takes the input
        {&f1, 0, 1, true, 0},                             // held: no second call
        {&f1AndUp, 0, 1, true, 0},                        // keys held while the window is open reach nothing
        {&none, 0, 1, true, 0},                           // released
        {&f1AndUp, 0, 2, true, 0},                        // pressed again: the window closes, the press stays from the game
        {&up, 0, 2, true, 0},                             // up, held since the close, still keeps the game waiting
        {&none, SDL_BUTTON(SDL_BUTTON_LEFT), 2, true, 0}, // a mouse button held
        {&none, 0, 2, false, 0},                          // all let go
        {&up, 0, 2, false, 0x01},                         // the game sees keys again
        {&f1AndUp, 0, 3, true, 0},                        // opened again
        {&none, 0, 3, true, 0},
        {&f1, 0, 4, true, 0}, // closed by F1 alone
        {&f1, 0, 4, true, 0},
        // F1 let go and up pressed within one pass: up is a new press, which the game sees at once.
        {&up, 0, 4, false, 0x01},
    };
    for (const Step& s : steps) {
        finishInputPass(s.keys->state.data(), int(s.keys->state.size()), nullptr, s.mouse);
        const int index = int(&s - steps);
        EXPECT_EQ(optionsHookCalls, s.hookCalls) << "step " << index;
        EXPECT_EQ(isGameInputBlocked(), s.blocked) << "step " << index;
        EXPECT_EQ(JoyD, s.joyD) << "step " << index;
        EXPECT_EQ(key, 0) << "step " << index;
    }
}

TEST_F(GameKeys, WithoutTheOptionsWindowItsActionOpensNothingAndTheGameKeepsItsKeys) {
    // A build without the options window leaves its hooks null (SetUp).
    Keyboard f1AndUp({SDL_SCANCODE_F1, SDL_SCANCODE_UP}), up({SDL_SCANCODE_UP});
    for (Keyboard* keys : {&f1AndUp, &up, &f1AndUp}) {
        finishInputPass(keys->state.data(), int(keys->state.size()), nullptr, 0);
        EXPECT_FALSE(isGameInputBlocked());
        EXPECT_EQ(JoyD, 0x01);
    }
}

TEST_F(GameKeys, AnEmptyListIsNeverDown) {
    setActionBindings(ACTION_MAP, {});
    std::vector<uint8_t> all(SDL_NUM_SCANCODES, 1);
    EXPECT_FALSE(isActionDown(ACTION_MAP, all.data(), int(all.size()), nullptr));
    EXPECT_EQ(getActionValue(ACTION_MAP, all.data(), int(all.size()), nullptr), 0.0f);
}

} // namespace
