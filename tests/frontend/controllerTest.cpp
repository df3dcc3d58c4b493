// The game controller through SDL2's virtual joystick: hot-plug, axes with dead zone and clamp,
// triggers, the gamepad-active flag and rumble strengths as the device receives them.
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "virtualPad.h"

#include "support/logCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Hands every queued event to the event pass's handler, as pumpMainThreadEvents does.
void handleQueuedEvents() {
    // Pumping first brings device changes into the queue, so a pad attached or detached just
    // before this call is seen by the loop below.
    SDL_PumpEvents();
    SDL_Event event;
    // Polling goes on until the queue is empty, so an event queued while another is being handled
    // is dealt with in the same call.
    while (SDL_PollEvent(&event))
        handleInputEvent(event);
}

// Fixture that gives each test the same start. The open controller, the bindings, the settings and
// gamepadActive outlive a single test, so what one test leaves behind, such as sensitivity 3 or an
// inverted Y axis, would change the results of the next.
class Controller : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
        // Starting the subsystem can queue events for devices already present; they are dropped so
        // that a test handles only events from its own pads.
        dropQueuedEvents();
        closeController();
        resetActionBindings();
        getControllerSettings() = ControllerSettings{};
    }
    void TearDown() override {
        // A pad local to the test body is already destroyed here, so the handle is closed and
        // leftover device events are flushed before the next test can handle them.
        closeController();
        dropQueuedEvents();
        gamepadActive = false;
    }
    static void dropQueuedEvents() {
        // Flushing removes only what is already queued, so pending device events must be pumped in
        // first.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
};

// Turns a stick fraction into SDL's signed 16-bit range, rounding to nearest: 0.575 gives 18842.
// The value must stay below 1.0, since 1.0 would give 32768, which int16_t cannot hold; full
// deflection is therefore written as 32767 in the tables.
int16_t raw(float value) { return int16_t(std::lround(value * 32768.0f)); }

TEST_F(Controller, HotPlugKeepsOneOpenAndAnotherTakesOverWhenItGoes) {
    LogCapture log;
    VirtualPad first("First pad");
    handleQueuedEvents();
    GamePad* open = getOpenController();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open)), first.instanceId);

    VirtualPad second("Second pad");
    handleQueuedEvents();
    EXPECT_EQ(getOpenController(), open); // the open one stays

    second.unplug(); // not the open one: it stays open
    handleQueuedEvents();
    EXPECT_EQ(getOpenController(), open);

    // The third pad arrives while the first is still open, so it is not opened yet. Its connection
    // is logged only once the first goes.
    VirtualPad third("Third pad");
    handleQueuedEvents();
    first.unplug(); // the open one goes: the third, still connected, takes over
    handleQueuedEvents();
    ASSERT_NE(getOpenController(), nullptr);
    EXPECT_EQ(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(getOpenController())), third.instanceId);

    third.unplug();
    handleQueuedEvents();
    EXPECT_EQ(getOpenController(), nullptr);
    // Only pads that were really opened are logged: the second never was, so it has no connect
    // line, and its removal adds no disconnect line. The two disconnects belong to the first and
    // the third.
    const std::string text = log.text();
    EXPECT_EQ(countOf(text, "[INP] Controller connected: First pad\n"), 1);
    EXPECT_EQ(countOf(text, "[INP] Controller connected: Second pad\n"), 0);
    EXPECT_EQ(countOf(text, "[INP] Controller connected: Third pad\n"), 1);
    EXPECT_EQ(countOf(text, "[INP] Controller disconnected\n"), 2);
}

TEST_F(Controller, OpenFirstControllerOpensAConnectedPad) {
    // This test never calls handleQueuedEvents, so openFirstController has to find the pad without
    // help from its added event.
    VirtualPad pad("Pad at start");
    closeController();
    EXPECT_EQ(getOpenController(), nullptr);
    openFirstController();
    EXPECT_NE(getOpenController(), nullptr);
    closeController();
    EXPECT_EQ(getOpenController(), nullptr);
}

TEST_F(Controller, StickAxesHaveADeadZoneAndAClamp) {
    VirtualPad pad;
    handleQueuedEvents();
    GamePad* open = getOpenController();
    ASSERT_NE(open, nullptr);
    // The member raw hides the function raw only inside Case; the table below still calls the
    // function.
    struct Case {
        int16_t raw;
        float mapped;
    };
    // Beyond the dead zone of 0.15 the remaining 0.85 is stretched to the full range: 0.575 gives
    // (0.575 - 0.15) / 0.85 = 0.5. An input of 0.15 itself still gives 0.
    const Case cases[] = {
        {0, 0.0f},     {raw(0.15f), 0.0f}, {raw(-0.1f), 0.0f}, {raw(0.575f), 0.5f}, {raw(-0.575f), -0.5f},
        {32767, 1.0f}, {-32768, -1.0f},
    };
    for (const Case& c : cases) {
        pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, c.raw);
        EXPECT_NEAR(getGamepadAxisValue(open, SDL_CONTROLLER_AXIS_LEFTX), c.mapped, 0.001f) << c.raw;
    }
    // Sensitivity beyond 1 is clamped; invertY turns only the vertical axes.
    getControllerSettings().sensitivity = 3.0f;
    getControllerSettings().invertY = true;
    // 0.8 maps to about 0.765, and times 3 to about 2.29, so both axes hit the clamp; the vertical
    // one then shows the sign turned.
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, raw(0.8f));
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, raw(0.8f));
    EXPECT_EQ(getGamepadAxisValue(open, SDL_CONTROLLER_AXIS_LEFTX), 1.0f);
    EXPECT_EQ(getGamepadAxisValue(open, SDL_CONTROLLER_AXIS_LEFTY), -1.0f);
    EXPECT_EQ(getGamepadAxisValue(nullptr, SDL_CONTROLLER_AXIS_LEFTX), 0.0f);
}

TEST_F(Controller, StickBindingsFireBeyondThirtyPercentAndTriggersBeyondHalfTravel) {
    VirtualPad pad;
    handleQueuedEvents();
    GamePad* open = getOpenController();
    ASSERT_NE(open, nullptr);
    // up: left stick up (axis 1 negative); run: right trigger.
    struct Case {
        int axis;
        int16_t raw;
        int action;
        bool down;
    };
    // The stick limit applies after the dead zone: 0.40 maps to 0.294 and does not fire, 0.41 maps
    // to 0.306 and does. The trigger rows sit on either side of half travel, and the 0.9 row
    // checks that the opposite direction does not count as up.
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTY, raw(-0.40f), ACTION_UP, false},  {SDL_CONTROLLER_AXIS_LEFTY, raw(-0.41f), ACTION_UP, true},
        {SDL_CONTROLLER_AXIS_LEFTY, raw(0.9f), ACTION_UP, false},    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16383, ACTION_RUN, false},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384, ACTION_RUN, true},
    };
    for (const Case& c : cases) {
        if (c.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
            // SDL maps the joystick's whole range onto the trigger's 0..32767: find the raw value
            // that gives the trigger value wanted.
            for (int r = 2 * c.raw - 32772; r <= 2 * c.raw - 32764; ++r) {
                // The trigger value is about (r + 32768) / 2, so 16384 is looked for around r = 0,
                // from -4 to 4. Trying the neighbours avoids relying on SDL's exact rounding.
                pad.setAxis(c.axis, int16_t(r));
                if (SDL_GameControllerGetAxis(open, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) == c.raw)
                    break;
            }
            // Stops the test if no candidate gave the wanted value, since the check below would
            // otherwise judge a different trigger position.
            ASSERT_EQ(SDL_GameControllerGetAxis(open, SDL_CONTROLLER_AXIS_TRIGGERRIGHT), c.raw);
        } else {
            pad.setAxis(c.axis, c.raw);
        }
        EXPECT_EQ(isActionDown(c.action, nullptr, 0, open), c.down) << c.axis << " " << c.raw;
    }
    // Back to rest before the value checks. For the trigger, rest is the raw minimum, -32768,
    // because raw 0 is already half travel.
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    // The value of an action bound to left stick up: the stick's up, never below 0.
    const float up08 = -(0.8f * 0.85f + 0.15f);
    // up08 undoes the dead zone mapping: 0.8 * 0.85 + 0.15 = 0.83, which maps back to 0.8. It is
    // negative because up is the negative side of the axis.
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, raw(up08));
    EXPECT_NEAR(getActionValue(ACTION_UP, nullptr, 0, open), 0.8f, 0.001f);
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, raw(-up08));
    EXPECT_EQ(getActionValue(ACTION_UP, nullptr, 0, open), 0.0f);
    // A button binding: action on the south button.
    pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(getActionValue(ACTION_ACTION, nullptr, 0, open), 1.0f);
    pad.setButton(SDL_CONTROLLER_BUTTON_A, false);
}

TEST_F(Controller, TheAnalogStickRecordsOnlyWhatTheLeftStickDoes) {
    VirtualPad pad;
    handleQueuedEvents();
    GamePad* open = getOpenController();
    ASSERT_NE(open, nullptr);
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    updateAnalogStick(nullptr, 0, open);
    EXPECT_TRUE(getAnalogStick().active);
    EXPECT_EQ(getAnalogStick().y, -1.0f);
    EXPECT_EQ(getAnalogStick().directionBits, 0); // the stick itself sets no bit
    // The stick is still fully up here, so the bit that appears can come only from the D-pad.
    pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    updateAnalogStick(nullptr, 0, open);
    EXPECT_EQ(getAnalogStick().directionBits, 1);
    pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false);

    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, raw(-0.4f)); // 0.29 after the dead zone: inside the circle
    updateAnalogStick(nullptr, 0, open);
    EXPECT_FALSE(getAnalogStick().active);

    getControllerSettings().modernStick = false;
    // The same full deflection that made the stick active at the start now leaves it inactive with
    // y at 0, so the difference comes from modernStick alone.
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    updateAnalogStick(nullptr, 0, open);
    EXPECT_FALSE(getAnalogStick().active);
    EXPECT_EQ(getAnalogStick().y, 0.0f);
}

TEST_F(Controller, RumbleStrengthsReachTheDeviceScaledAndClamped) {
    VirtualPad pad;
    handleQueuedEvents();
    ASSERT_NE(getOpenController(), nullptr);
    // Strengths are scaled by 65535 and the fraction is cut off: 0.35 gives 22937.25, so 22937,
    // and 0.5 gives 32767.5, so 32767. The next call goes out of range on both sides and is
    // clamped to 65535 and 0.
    rumbleController(0.35f, 0.5f, 150);
    rumbleController(1.5f, -0.2f, 80);
    getControllerSettings().vibration = false;
    rumbleController(1.0f, 1.0f, 80); // vibration off: nothing
    // Must hold before the entries are indexed below; it also shows that the call with vibration
    // off never reached the device.
    ASSERT_EQ(pad.rumbles.size(), 2u);
    EXPECT_EQ(pad.rumbles[0].low, 22937);
    EXPECT_EQ(pad.rumbles[0].high, 32767);
    EXPECT_EQ(pad.rumbles[1].low, 65535);
    EXPECT_EQ(pad.rumbles[1].high, 0);
    // Vibration is switched back on so that the missing controller is the only reason left for the
    // next call to do nothing.
    getControllerSettings().vibration = true;
    closeController();
    rumbleController(1.0f, 1.0f, 80); // no controller: nothing
    EXPECT_EQ(pad.rumbles.size(), 2u);
}

TEST_F(Controller, OnlyAStrongAxisMotionOrAButtonMakesTheGamepadActive) {
    gamepadActive = false;
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    // 8000 is the last value that does not count, in either direction; 8001 is the first that
    // does.
    e.caxis.value = 8000;
    handleInputEvent(e);
    e.caxis.value = -8000;
    handleInputEvent(e);
    EXPECT_FALSE(isGamepadActive());
    e.caxis.value = 8001;
    handleInputEvent(e);
    EXPECT_TRUE(isGamepadActive());
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // Mouse motion hands control back, which also clears the flag so that the button press below
    // has to set it by itself.
    handleInputEvent(motion);
    EXPECT_FALSE(isGamepadActive());
    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    handleInputEvent(button);
    EXPECT_TRUE(isGamepadActive());
    handleInputEvent(motion);
}

} // namespace
