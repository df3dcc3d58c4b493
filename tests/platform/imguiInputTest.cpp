/*
 * Feeds hand-made pad snapshots to gamepadToNavInputs and checks the navigation array it fills.
 * Each test passes one StickNavState to its calls, because the left stick's result depends on the
 * direction held before. The array is reused as well, so a released direction has to be written
 * back to 0.
 */
#include "platform/imguiInput.h"

#include <gtest/gtest.h>
#include <imgui.h>

namespace {

TEST(ImGuiInput, TheLeftStickNavigatesWithHysteresis) {
    StickNavState state;
    float nav[ImGuiNavInput_COUNT] = {};
    GamepadSnapshot pad;
    // The same 0.5 gives three results by history: too weak to start, enough to hold after 0.6,
    // too weak again once 0.35 has released it.
    struct Step {
        float x;
        bool right;
    } pushedThenHeld[] = {{0.5f, false}, {0.6f, true}, {0.5f, true}, {0.36f, true}, {0.35f, false}, {0.5f, false}};
    for (const Step& step : pushedThenHeld) {
        SCOPED_TRACE(step.x);
        pad.leftX = step.x;
        gamepadToNavInputs(pad, state, nav);
        EXPECT_EQ(nav[ImGuiNavInput_DpadRight], step.right ? 1.0f : 0.0f);
        EXPECT_EQ(nav[ImGuiNavInput_DpadLeft], 0.0f);
    }
    pad.leftX = 0;
    pad.leftY = -0.9f; // up
    gamepadToNavInputs(pad, state, nav);
    EXPECT_EQ(nav[ImGuiNavInput_DpadUp], 1.0f);
    EXPECT_EQ(nav[ImGuiNavInput_DpadDown], 0.0f);
}

TEST(ImGuiInput, TheStickStateWaitsWhileTheDpadIsDown) {
    StickNavState state;
    float nav[ImGuiNavInput_COUNT] = {};
    GamepadSnapshot pad;
    pad.dpadRight = true;
    pad.leftX = 0.9f;
    gamepadToNavInputs(pad, state, nav);
    EXPECT_FALSE(state.right); // not updated while the d-pad holds the direction
    EXPECT_EQ(nav[ImGuiNavInput_DpadRight], 1.0f);
}

TEST(ImGuiInput, ButtonsAndTheRightStick) {
    StickNavState state;
    float nav[ImGuiNavInput_COUNT] = {};
    GamepadSnapshot pad;
    pad.south = true;
    pad.leftShoulder = true;
    // The right stick drives the LStick inputs, as the left one acts as a d-pad.
    pad.rightX = 1.0f;
    pad.rightY = 0.25f; // inside the dead zone
    gamepadToNavInputs(pad, state, nav);
    EXPECT_EQ(nav[ImGuiNavInput_Activate], 1.0f);
    EXPECT_EQ(nav[ImGuiNavInput_Cancel], 0.0f);
    EXPECT_EQ(nav[ImGuiNavInput_FocusPrev], 1.0f);
    EXPECT_EQ(nav[ImGuiNavInput_TweakSlow], 1.0f);
    EXPECT_EQ(nav[ImGuiNavInput_FocusNext], 0.0f);
    EXPECT_FLOAT_EQ(nav[ImGuiNavInput_LStickRight], 1.0f);
    EXPECT_EQ(nav[ImGuiNavInput_LStickLeft], 0.0f);
    EXPECT_EQ(nav[ImGuiNavInput_LStickDown], 0.0f);
    // Rescaled past the dead zone: (0.625 - 0.25) / (1 - 0.25) = 0.5.
    pad.rightX = -0.625f;
    gamepadToNavInputs(pad, state, nav);
    EXPECT_FLOAT_EQ(nav[ImGuiNavInput_LStickLeft], 0.5f);
}

} // namespace
