// The help of the option rows: the tooltip after the navigation rests 4 seconds, the popup of a tap
// on a touch screen, and the glide of a finger's flick.
#include "options/optionsPage.h"

#include "frontend/frontend.h"

#include "support/scratchFolder.h"
#include "uiHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

bool checked = false;

// A window with one checkbox row and its help marker.
void drawRow() {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::Begin("rows", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar);
    ImGui::Checkbox("VSync", &checked);
    helpMarker("Avoids tearing.");
    ImGui::Checkbox("Bloom", &checked);
    helpTooltipForFocusedItem("Glows.");
    ImGui::End();
}

class HelpMarkers : public ::testing::Test {
protected:
    void SetUp() override { setTouchPointer(false); }
    void TearDown() override { setTouchPointer(false); }
    UiHarness ui;
};

} // namespace

TEST_F(HelpMarkers, TheHelpShowsAfterTheNavigationRestsFourSeconds) {
    ui.frame(drawRow);
    ImGuiWindow* window = ImGui::FindWindowByName("rows");
    ImGui::FocusWindow(window);
    auto moveTo = [window](const char* label) { // as a navigation move does, with the highlight shown
        ImGui::SetFocusID(ImHashStr(label, 0, window->ID), window);
        GImGui->NavDisableHighlight = false;
    };
    moveTo("VSync");
    ui.frame(drawRow); // the rest starts here
    for (int i = 0; i < 3; ++i) {
        ui.frame(drawRow, 1.0f);
        EXPECT_FALSE(UiHarness::tooltipShown()) << i;
    }
    ui.frame(drawRow, 1.0f); // four seconds
    EXPECT_TRUE(UiHarness::tooltipShown());
    ui.frame(drawRow, 1.0f);
    EXPECT_TRUE(UiHarness::tooltipShown()); // and it stays

    // Away and back: the four seconds start again.
    moveTo("Bloom");
    ui.frame(drawRow, 0.5f);
    EXPECT_FALSE(UiHarness::tooltipShown());
    moveTo("VSync");
    ui.frame(drawRow);
    ui.frame(drawRow, 3.5f);
    EXPECT_FALSE(UiHarness::tooltipShown());
    ui.frame(drawRow, 0.6f);
    EXPECT_TRUE(UiHarness::tooltipShown());

    // The mouse hides the navigation: no help then.
    GImGui->NavDisableHighlight = true;
    ui.frame(drawRow, 5.0f);
    EXPECT_FALSE(UiHarness::tooltipShown());
}

TEST_F(HelpMarkers, AMouseOverTheMarkerShowsItsTooltipAndAFingerOpensThePopup) {
    ui.frame(drawRow);
    ui.frame(drawRow); // sized to its contents
    const ImGuiWindow* window = ImGui::FindWindowByName("rows");
    ASSERT_NE(window, nullptr);
    // The marker stands right of the first checkbox: find it by scanning the row for a hover.
    ImGuiIO& io = ImGui::GetIO();
    const float rowY = window->Pos.y + window->WindowPadding.y + ImGui::GetFrameHeight() * 0.5f;
    float markerX = -1;
    for (float x = window->Pos.x + 30; x < window->Pos.x + window->Size.x && markerX < 0; x += 2) {
        io.MousePos = ImVec2(x, rowY);
        ui.frame(drawRow);
        ui.frame(drawRow);
        if (UiHarness::tooltipShown())
            markerX = x;

    }
    ASSERT_GE(markerX, 0) << "no tooltip along the row";

    // A finger over the marker shows nothing; its tap opens the popup.
    setTouchPointer(true);
    ui.frame(drawRow);
    EXPECT_FALSE(UiHarness::tooltipShown());
    io.MouseDown[0] = true;
    ui.frame(drawRow);
    io.MouseDown[0] = false;
    ui.frame(drawRow);
    ui.frame(drawRow);
    EXPECT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
    EXPECT_FALSE(UiHarness::tooltipShown());
}

TEST(DragScroll, AFlickGlidesWithTheDecayThatPythonComputes) {
    // A glide of 1500 px/s in 60 Hz steps down a long page, next to python's e^(-3.5 t).
    std::ostringstream script;
    script << "import math\nv=1500.0\nfor i in range(200):\n    v=v*math.exp(-3.5/60)\n"
              "    if abs(v)<30: v=0\n    print('%.6f'%v)\n    if v==0: break\n";
    ScratchFolder scratch;
    scratch.write("glide.py", script.str());
    std::istringstream expected(commandOutput("python3 " + shellQuoted(scratch.file("glide.py"))));
    float scroll = 100, velocity = 1500;
    int steps = 0;
    for (double want; expected >> want; ++steps) {
        const ScrollGlide next = glideScroll(scroll, 100000, velocity, 1.0f / 60.0f);
        EXPECT_NEAR(next.scrollY, scroll + velocity / 60.0f, 1e-2) << steps;
        EXPECT_NEAR(next.velocity, want, 1e-3 * std::max(1.0, want)) << steps;
        scroll = next.scrollY;
        velocity = next.velocity;
    }
    EXPECT_GT(steps, 50); // from 1500 down to under 30 px/s takes over a second
    EXPECT_EQ(velocity, 0.0f);
}

TEST(DragScroll, TheGlideStopsAtEitherEnd) {
    // Upward past the top: clamped, and the next step stops.
    ScrollGlide up = glideScroll(5, 500, -900, 1.0f / 60.0f);
    EXPECT_EQ(up.scrollY, 0.0f);
    EXPECT_LT(up.velocity, 0.0f);
    EXPECT_EQ(glideScroll(up.scrollY, 500, up.velocity, 1.0f / 60.0f).velocity, 0.0f);
    // Down at the bottom: stops at once.
    EXPECT_EQ(glideScroll(500, 500, 900, 1.0f / 60.0f).velocity, 0.0f);
    EXPECT_EQ(glideScroll(500, 500, 900, 1.0f / 60.0f).scrollY, 500.0f);
    // Going away from an end is not stopped by it.
    EXPECT_NE(glideScroll(0, 500, 900, 1.0f / 60.0f).velocity, 0.0f);
    // Slow: stops under 30 px/s.
    EXPECT_EQ(glideScroll(200, 500, 30.5f, 1.0f / 60.0f).velocity, 0.0f);
}
