// The touch controls fed with finger events: buttons, the D-pad's bits, the stick's takeover, the
// editor's drag, and what drawTouchControls puts in the UI's draw lists.
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "frontend/touchControls.h"

#include "data/data.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

namespace {

constexpr float kWidth = 1280, kHeight = 720;

// The default layout of a 1280 x 720 window at scale 1 with a 4:3 picture 960 wide in the middle.
constexpr TouchPoint kA{1184, 678}, kB{1238, 624}, kX{1130, 624}, kDpad{80, 650}, kRt{1184, 76};

class TouchControls : public ::testing::Test {
protected:
    void SetUp() override {
        gameId = VELD1;
        for (TouchPartPlacement& p : options.touchParts)
            p = {false, 0, 0, 100};
        options.touchOpacity = 100;
        resetActionBindings();
        resetTouchControlsForTests();
        layout();
    }
    void TearDown() override {
        resetTouchControlsForTests();
        resetActionBindings();
    }
    static void layout() {
        std::lock_guard<std::mutex> hold(touchMutex);
        layoutTouchControls(kWidth, kHeight, kWidth, kHeight, 1.0f, 160, 960);
    }
    static void finger(uint32_t type, int id, TouchPoint at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = at.x / kWidth;
        e.tfinger.y = at.y / kHeight;
        handleTouchEvent(e);
    }
    static void down(int id, TouchPoint at) { finger(SDL_FINGERDOWN, id, at); }
    static void move(int id, TouchPoint at) { finger(SDL_FINGERMOTION, id, at); }
    static void up(int id, TouchPoint at = {}) { finger(SDL_FINGERUP, id, at); }
};

TEST_F(TouchControls, TheDefaultLayoutSitsBesideThePicture) {
    std::lock_guard<std::mutex> hold(touchMutex);
    const TouchLayout& t = touchLayout;
    EXPECT_EQ(t.buttonCentre[0].x, kA.x);
    EXPECT_EQ(t.buttonCentre[0].y, kA.y);
    EXPECT_EQ(t.dpadCentre.x, kDpad.x);
    EXPECT_EQ(t.dpadCentre.y, kDpad.y);
    EXPECT_EQ(t.stickBase.y, 530);
    EXPECT_EQ(t.buttonCentre[6].y, kRt.y);
    // Default bindings: A, B, Back, Start and RT (run) are bound; X and Y are not.
    const bool visible[kTouchButtonCount] = {true, true, false, false, true, true, true};
    for (int row = 0; row < kTouchButtonCount; ++row)
        EXPECT_EQ(t.buttonVisible[row], visible[row]) << touchButtons[row].label;
}

TEST_F(TouchControls, FingersHoldTheirOwnButtonsAndAnUnboundButtonIsNotThere) {
    down(1, kA);
    down(2, kB);
    EXPECT_TRUE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_A));
    EXPECT_TRUE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_B));
    up(1);
    EXPECT_FALSE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_A));
    EXPECT_TRUE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_B));
    up(2);

    down(3, kX); // X is bound to nothing: neither drawn nor hit
    EXPECT_FALSE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_X));
    up(3);
    setActionBindings(ACTION_ACTION, {{BINDING_PAD_BUTTON, SDL_CONTROLLER_BUTTON_X, true}});
    layout();
    down(4, kX);
    EXPECT_TRUE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_X));
    // The virtual button reaches the action through its binding, with no controller at all.
    EXPECT_TRUE(isActionDown(ACTION_ACTION, nullptr, 0, nullptr));
    up(4);

    down(5, kRt); // RT stands for the right trigger: run
    EXPECT_EQ(getTouchAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 1.0f);
    EXPECT_TRUE(isActionDown(ACTION_RUN, nullptr, 0, nullptr));
    up(5);
    EXPECT_FALSE(isActionDown(ACTION_RUN, nullptr, 0, nullptr));
}

TEST_F(TouchControls, TheDpadSteersWithItsBitsEvenBeyondItsEdge) {
    down(1, {kDpad.x, kDpad.y - 30});
    EXPECT_TRUE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_DPAD_UP));
    EXPECT_FALSE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    move(1, {kDpad.x + 300, kDpad.y - 30}); // far beyond the D-pad: still steering it
    EXPECT_TRUE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_DPAD_UP));
    EXPECT_TRUE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    move(1, {kDpad.x - 30, kDpad.y + 30});
    EXPECT_TRUE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    EXPECT_TRUE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    EXPECT_FALSE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_DPAD_UP));
    up(1);
    EXPECT_FALSE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_DPAD_DOWN));
}

TEST_F(TouchControls, TheFirstFingerInTheStickHalfTakesTheStickAndKeepsIt) {
    down(1, {300, 300});
    EXPECT_EQ(getTouchAxis(SDL_CONTROLLER_AXIS_LEFTX), 0.0f);
    move(1, {340, 300});
    EXPECT_FLOAT_EQ(getTouchAxis(SDL_CONTROLLER_AXIS_LEFTX), 0.8f);
    move(1, {300, 500}); // beyond the ring: the knob stays on it
    EXPECT_FLOAT_EQ(getTouchAxis(SDL_CONTROLLER_AXIS_LEFTY), 1.0f);
    down(2, {200, 400}); // a second finger in the stick half does not take it over
    move(2, {100, 400});
    EXPECT_FLOAT_EQ(getTouchAxis(SDL_CONTROLLER_AXIS_LEFTY), 1.0f);
    EXPECT_EQ(getTouchAxis(SDL_CONTROLLER_AXIS_LEFTX), 0.0f);
    up(1);
    EXPECT_EQ(getTouchAxis(SDL_CONTROLLER_AXIS_LEFTY), 0.0f);
    down(3, {900, 300}); // the other half never takes the stick
    move(3, {950, 300});
    EXPECT_EQ(getTouchAxis(SDL_CONTROLLER_AXIS_LEFTX), 0.0f);
    up(2);
    up(3);
}

TEST_F(TouchControls, AnEleventhFingerIsIgnored) {
    for (int id = 1; id <= 10; ++id)
        down(id, kDpad);
    down(11, kA);
    EXPECT_FALSE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_A));
    up(1);
    down(12, kA);
    EXPECT_TRUE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_A));
}

TEST_F(TouchControls, TheBackKeyHoldsTheEastButton) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    handleTouchEvent(e);
    EXPECT_TRUE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_B));
    EXPECT_TRUE(isActionDown(ACTION_CANCEL, nullptr, 0, nullptr));
    e.type = SDL_KEYUP;
    handleTouchEvent(e);
    EXPECT_FALSE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_B));
}

TEST_F(TouchControls, TheEditorDragsAPartUpToTheEdgeAndStoresItsPlace) {
    startTouchEditing();
    down(1, {kDpad.x + 10, kDpad.y});
    EXPECT_EQ(getSelectedTouchPart(), TOUCH_DPAD);
    EXPECT_TRUE(isTouchPartDragged());
    move(1, {-200, 2000});
    up(1);
    EXPECT_FALSE(isTouchPartDragged());
    const TouchPartPlacement& placed = options.touchParts[TOUCH_DPAD];
    EXPECT_TRUE(placed.placed);
    EXPECT_FLOAT_EQ(placed.x, 54.0f / kWidth); // its box touches the edges
    EXPECT_FLOAT_EQ(placed.y, 666.0f / kHeight);
    EXPECT_FLOAT_EQ(getSelectedTouchPartY(), 666.0f / kHeight);
    stopTouchEditing();
    EXPECT_EQ(getSelectedTouchPart(), -1);
    layout();
    std::lock_guard<std::mutex> hold(touchMutex);
    EXPECT_FLOAT_EQ(touchLayout.dpadCentre.x, 54.0f);
}

TEST_F(TouchControls, PartNames) {
    EXPECT_STREQ(getTouchPartName(TOUCH_BUTTONS), "A B X Y");
    EXPECT_STREQ(getTouchPartName(TOUCH_RT), "RT");
    EXPECT_STREQ(getTouchPartName(6), "");
}

// The UI library's draw lists, one frame at a time.
class TouchDrawing : public TouchControls {
protected:
    void SetUp() override {
        TouchControls::SetUp();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr; // no layout file in the folder the test runs in
        io.DisplaySize = ImVec2(kWidth, kHeight);
        unsigned char* pixels;
        int w, h;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    void TearDown() override {
        ImGui::DestroyContext();
        TouchControls::TearDown();
    }
    struct Drawn {
        int foregroundIndices, backgroundIndices, commands, maxAlpha;
        int selectionVertices; // in the editor's colour of the selected part
    };
    static Drawn draw() {
        ImGui::NewFrame();
        drawTouchControls();
        const ImDrawList* fg = ImGui::GetForegroundDrawList();
        const ImDrawList* bg = ImGui::GetBackgroundDrawList();
        Drawn d{fg->IdxBuffer.Size, bg->IdxBuffer.Size, 0, 0, 0};
        for (const ImDrawList* list : {fg, bg}) {
            for (const ImDrawCmd& cmd : list->CmdBuffer)
                d.commands += cmd.ElemCount > 0 ? 1 : 0;
            for (const ImDrawVert& v : list->VtxBuffer) {
                d.maxAlpha = std::max(d.maxAlpha, int(v.col >> IM_COL32_A_SHIFT) & 0xFF);
                d.selectionVertices += v.col == IM_COL32(255, 215, 90, 255) ? 1 : 0;
            }
        }
        ImGui::EndFrame();
        return d;
    }
};

TEST_F(TouchDrawing, NothingIsDrawnUntilTheScreenIsTouched) {
    Drawn hidden = draw();
    EXPECT_EQ(hidden.foregroundIndices + hidden.backgroundIndices, 0);
    down(1, {900, 300});
    Drawn shown = draw();
    EXPECT_GT(shown.foregroundIndices, 0);
    EXPECT_EQ(shown.backgroundIndices, 0);
    EXPECT_EQ(shown.commands, 1);   // one texture and clip: the UI merges every shape into one command
    EXPECT_EQ(shown.maxAlpha, 210); // the labels' text alpha at 100 %
    hideTouchControls();
    EXPECT_EQ(draw().foregroundIndices, 0);
}

TEST_F(TouchDrawing, ABoundButtonAddsItsShapesAndFullOpacityCapsAt255) {
    down(1, {900, 300});
    const int without = draw().foregroundIndices;
    setActionBindings(ACTION_ACTION,
                      {{BINDING_PAD_BUTTON, SDL_CONTROLLER_BUTTON_A, true}, {BINDING_PAD_BUTTON, SDL_CONTROLLER_BUTTON_X, true}});
    layout();
    const int with = draw().foregroundIndices;
    EXPECT_GT(with, without);
    options.touchOpacity = 200;
    layout();
    EXPECT_EQ(draw().maxAlpha, 255);
}

// The layout is in drawable pixels, the UI in window units: on a 150 % desktop, whether the window
// has one pixel per unit or two, the A button is drawn where a finger that presses it lands.
TEST_F(TouchDrawing, TheControlsAreDrawnWhereAFingerHitsThem) {
    setActionBindings(ACTION_ACTION, {{BINDING_PAD_BUTTON, SDL_CONTROLLER_BUTTON_A, true}});
    const ImU32 aFill = IM_COL32(16, 124, 16, 75); // the A button, not held, at 100 %
    const struct {
        const char* what;
        float pixelsPerUnit;
    } cases[] = {{"a drawable of the window's size", 1.0f}, {"a drawable twice the window", 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const float k = c.pixelsPerUnit;
        TouchPoint laidOut;
        {
            std::lock_guard<std::mutex> hold(touchMutex);
            layoutTouchControls(kWidth * k, kHeight * k, kWidth, kHeight, 1.5f, int(160 * k), int(960 * k));
            touchLayout.visible = true;
            laidOut = touchLayout.buttonCentre[0];
        }
        ImGui::NewFrame();
        drawTouchControls();
        TouchPoint drawn;
        int vertices = 0;
        for (const ImDrawVert& v : ImGui::GetForegroundDrawList()->VtxBuffer)
            if (v.col == aFill) { // the circle's rim: its centre is their mean
                drawn.x += v.pos.x;
                drawn.y += v.pos.y;
                ++vertices;
            }
        ImGui::EndFrame();
        ASSERT_GT(vertices, 0);
        drawn = {drawn.x / float(vertices), drawn.y / float(vertices)};
        EXPECT_NEAR(drawn.x, laidOut.x / k, 0.5f);
        EXPECT_NEAR(drawn.y, laidOut.y / k, 0.5f);
        down(1, drawn); // a finger where the button is seen
        EXPECT_TRUE(isTouchButtonDown(SDL_CONTROLLER_BUTTON_A));
        up(1);
    }
}

TEST_F(TouchDrawing, TheEditorDrawsBehindTheOptionsWindow) {
    startTouchEditing();
    hideTouchControls(); // has no effect while editing
    Drawn editing = draw();
    EXPECT_EQ(editing.foregroundIndices, 0);
    EXPECT_GT(editing.backgroundIndices, 0);
    down(1, kDpad); // select a part: its frame and label come too
    EXPECT_EQ(editing.selectionVertices, 0);
    EXPECT_GT(draw().selectionVertices, 0);
    stopTouchEditing();
}

} // namespace
