// The controls window: the default bindings, the key capture, the controller picture's parts and
// their names, and the controller hint's place. The UI runs in a context of its own with a built
// font atlas and no renderer; input comes through the UI's io and the input layer's frame copy.
#include "data/data.h"
#include "frontend/frontend.h"
#include "options/controllerPictures.h"
#include "options/controlsEditor.h"
#include "uiHarness.h"

#include "support/logCapture.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>

namespace {

// A key or a button has no direction, so the last field is simply true. Only for an axis does it
// tell the two halves apart.
constexpr InputBinding key(int32_t scancode) { return {BINDING_KEY, scancode, true}; }
constexpr InputBinding button(int32_t number) { return {BINDING_PAD_BUTTON, number, true}; }
constexpr InputBinding axis(int32_t number, bool positive) { return {BINDING_PAD_AXIS, number, positive}; }

// Scancodes, used both as binding codes and as indexes into the frame copy's keys.
constexpr int kF1 = 58, kEscape = 41, kX = 27;

// One list per action, with the action's number as its index. An action without default bindings
// still gets an empty list, so that those after it keep their places.
BindingLists defaultLists() {
    BindingLists lists;
    for (int action = 0; action < GAME_ACTION_COUNT; ++action)
        lists.push_back(makeDefaultActionBindings(action));
    return lists;
}

class UiTest : public ::testing::Test {
protected:
    // The placement tests below count on this size: 960 is the bottom edge that the touch editor
    // stands on.
    UiHarness ui{1280, 960};
    void frame(const std::function<void()>& draw) { ui.frame(draw); }
    // The UI sees Escape as its own key.
    static void pressEscape(bool down) { ImGui::GetIO().KeysDown[ImGui::GetKeyIndex(ImGuiKey_Escape)] = down; }
};

// Holds what the window keeps between frames, so a test can set a state, run frames with chosen
// keys and look at the state again.
class ControlsWindow : public UiTest {
protected:
    ControlsEditorState state;
    BindingLists lists = defaultLists();
    bool modernStick = false, vibration = false;
    ControllerFrameState input;
    OptionsUiStyle style;

    void SetUp() override {
        UiTest::SetUp();
        // The window starts open with focus asked for, so a test's first frame already draws it.
        state.open = true;
        state.focusRequest = true;
    }
    // One frame with the given keys held (in the frame copy and in the UI's io alike).
    bool frameHolding(std::initializer_list<int> keys) {
        // The frame copy is built anew each time, so a key that is not listed counts as released;
        // an empty list lets go of everything. Axes and the controller are cleared too, so a test
        // that needs them fills `input` itself.
        input = ControllerFrameState{};
        pressEscape(false);
        for (int k : keys) {
            input.keys[k] = 1;
            // Escape is told to the UI as well, because the window may read it there and not from
            // the frame copy.
            if (k == kEscape)
                pressEscape(true);
        }
        bool changed = false;
        // The result tells whether the window changed the lists in this frame, which is what a
        // caller needs to know before saving.
        frame([&] { changed = drawControlsWindow(state, lists, modernStick, vibration, 0, &input, false, style); });
        return changed;
    }
};

TEST(DefaultBindings, EveryActionInListOrderAndNoneOutside) {
    // The position in this table is the action's number, from 0 to 11. The empty braces are action
    // 8 and have to stay, or the rows after them would be compared with the wrong actions.
    const BindingLists expected = {
        {key(82), key(26), button(11), axis(1, false)}, {key(81), key(22), button(12), axis(1, true)},
        {key(80), key(4), button(13), axis(0, false)},  {key(79), key(7), button(14), axis(0, true)},
        {key(44), button(0)},                           {key(40), button(6)},
        {key(41), button(1)},                           {key(225), axis(5, true)},
        {},                                             {key(75), axis(3, false)},
        {key(78), axis(3, true)},                       {key(58), key(74), button(4)},
    };
    EXPECT_EQ(defaultLists(), expected);
    // 8 is a valid action with no bindings; -1 and 12 lie just outside the range on either side
    // and give an empty list as well.
    for (int action : {8, -1, 12})
        EXPECT_TRUE(makeDefaultActionBindings(action).empty()) << action;
}

TEST_F(ControlsWindow, CaptureBindsTheNextNewKeyAndWaitsForItsRelease) {
    // An idle frame first, so that F1 is newly pressed in the next one and not already held.
    frameHolding({});
    state.captureAction = ACTION_RUN;
    EXPECT_TRUE(frameHolding({kF1})); // F1 belongs to the capture, not to the options window
    // The new key goes to the end; the bindings the action had are kept.
    EXPECT_EQ(lists[ACTION_RUN], (std::vector<InputBinding>{key(225), axis(5, true), key(kF1)}));
    EXPECT_EQ(state.captureAction, -1);
    // The capture is over, but the window still waits until nothing is held, so that the same
    // press is not taken for a command as well.
    EXPECT_TRUE(state.waitRelease);
    EXPECT_FALSE(frameHolding({kF1}));
    EXPECT_TRUE(state.waitRelease);
    frameHolding({});
    EXPECT_FALSE(state.waitRelease);
    EXPECT_TRUE(state.open);
}

TEST_F(ControlsWindow, EscapeEndsACaptureWithoutBindingAndClosesOnlyWhenPressedAgain) {
    frameHolding({});
    state.captureAction = ACTION_ACTION;
    // Escape cancels, so it is not bound even though it is a new key, and the window reports no
    // change.
    EXPECT_FALSE(frameHolding({kEscape}));
    EXPECT_EQ(lists, defaultLists());
    EXPECT_EQ(state.captureAction, -1);
    EXPECT_TRUE(state.open);
    frameHolding({kEscape});
    EXPECT_TRUE(state.open) << "a held Escape is still the capture's";
    // The release ends the wait but does nothing else; it takes a new press to close the window.
    frameHolding({});
    EXPECT_TRUE(state.open);
    frameHolding({kEscape});
    EXPECT_FALSE(state.open);
}

TEST_F(ControlsWindow, AKeyHeldWhenTheCaptureStartsIsNotTaken) {
    // X is already down one frame before the capture begins, like the key that might have started
    // it.
    frameHolding({kX});
    state.captureAction = ACTION_CONFIRM;
    EXPECT_FALSE(frameHolding({kX}));
    // Letting go of X binds nothing either, and the capture goes on waiting. Only the fresh press
    // after it is taken.
    EXPECT_FALSE(frameHolding({}));
    EXPECT_EQ(state.captureAction, ACTION_CONFIRM);
    EXPECT_TRUE(frameHolding({kX}));
    EXPECT_EQ(lists[ACTION_CONFIRM].back(), key(kX));
}

TEST_F(ControlsWindow, AKeyTheActionHasIsNotAddedTwice) {
    frameHolding({});
    state.captureAction = ACTION_UP;
    // 82 is the first default key of this action, so the capture finds it in the list and reports
    // no change.
    EXPECT_FALSE(frameHolding({82}));
    EXPECT_EQ(lists[ACTION_UP], makeDefaultActionBindings(ACTION_UP));
}

TEST_F(ControlsWindow, NavigationIsTakenDuringACaptureAndGivenBack) {
    // Both flags are cleared during a capture. Otherwise an arrow key or a D-pad press meant for
    // the binding would also move the UI's focus.
    const ImGuiConfigFlags nav = ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    frameHolding({});
    state.captureAction = ACTION_RUN;
    frameHolding({});
    EXPECT_EQ(ImGui::GetIO().ConfigFlags & nav, 0);
    frameHolding({kX});
    EXPECT_EQ(ImGui::GetIO().ConfigFlags & nav, 0) << "still waiting for the release";
    // The first idle frame ends the wait for the release; after the second one both flags are
    // expected back.
    frameHolding({});
    frameHolding({});
    EXPECT_EQ(ImGui::GetIO().ConfigFlags & nav, nav);
}

TEST_F(ControlsWindow, AControllerInputHeldKeepsTheWaitAfterACapture) {
    frameHolding({});
    state.captureAction = ACTION_RUN;
    frameHolding({kX});
    // Filled and drawn by hand, because frameHolding() would clear the axis again. X is no longer
    // held here, so only the trigger can keep the wait going.
    input = ControllerFrameState{};
    input.controllerOpen = true;
    input.axes[5] = 0.9f; // a trigger pulled
    frame([&] { drawControlsWindow(state, lists, modernStick, vibration, 0, &input, false, style); });
    EXPECT_TRUE(state.waitRelease);
    // A trigger need not return to exactly 0: 0.2 already counts as released, while 0.9 counted as
    // held.
    input.axes[5] = 0.2f;
    frame([&] { drawControlsWindow(state, lists, modernStick, vibration, 0, &input, false, style); });
    EXPECT_FALSE(state.waitRelease);
}

TEST_F(ControlsWindow, ClosedWindowDrawsNothingAndReportsNoChange) {
    state.open = false;
    EXPECT_FALSE(frameHolding({kX}));
    // Not even an empty window may be made. The UI knows no window of this name, as none was begun
    // in this context.
    EXPECT_EQ(ImGui::FindWindowByName("##controlsWindow"), nullptr);
    // The caller's lists stay as they are, whatever their number: the launcher saves what it holds.
    lists = {{key(kX)}};
    EXPECT_FALSE(frameHolding({}));
    EXPECT_EQ(lists, BindingLists{{key(kX)}});
}

TEST(PadParts, FindActionSkipsTheMapAndTellsAxisDirections) {
    BindingLists lists = defaultLists();
    lists[ACTION_MAP].push_back(button(3));
    // Button 3 stands in the map's list and in no other, so -1 shows that this list is passed
    // over.
    EXPECT_EQ(findActionOfBinding(lists, button(3)), -1);
    // The same axis with the other sign is a different binding: up for one half, down for the
    // other.
    EXPECT_EQ(findActionOfBinding(lists, axis(1, false)), ACTION_UP);
    EXPECT_EQ(findActionOfBinding(lists, axis(1, true)), ACTION_DOWN);
    EXPECT_EQ(findActionOfBinding(lists, axis(4, true)), -1);
    EXPECT_EQ(findActionOfBinding(lists, button(4)), ACTION_OPTIONS);
    const PadPart* parts = getPadParts();
    EXPECT_TRUE(isPadGroupMoving(lists, parts[2]));   // left stick
    EXPECT_TRUE(isPadGroupMoving(lists, parts[5]));   // D-pad
    EXPECT_FALSE(isPadGroupMoving(lists, parts[13])); // right stick: looking, not moving
}

TEST(PadParts, MoveOnTheLeftStickTakesItsAxesFromEveryOtherList) {
    BindingLists lists = defaultLists();
    // Takes axes 0 and 1 out of each list, so the left stick starts without a use. The axes above
    // 1 stay.
    for (auto& list : lists)
        std::erase_if(list, [](const InputBinding& b) { return b.kind == BINDING_PAD_AXIS && b.code <= 1; });
    // A stray half of the stick in another action's list, which the assignment has to take away,
    // and a foreign button in the up list, which it has to leave.
    lists[ACTION_CONFIRM].push_back(axis(0, false));
    lists[ACTION_UP].push_back(button(9));
    const PadPart& stick = getPadParts()[2];
    EXPECT_FALSE(isPadGroupMoving(lists, stick));
    assignPadPart(lists, stick, ACTION_CONFIRM); // any action: a group moves
    // The axis is added at the end, after button 9, so the order of the other bindings does not
    // change.
    EXPECT_EQ(lists[ACTION_UP], (std::vector<InputBinding>{key(82), key(26), button(11), button(9), axis(1, false)}));
    EXPECT_EQ(lists[ACTION_DOWN].back(), axis(1, true));
    EXPECT_EQ(lists[ACTION_LEFT].back(), axis(0, false));
    EXPECT_EQ(lists[ACTION_RIGHT].back(), axis(0, true));
    EXPECT_EQ(lists[ACTION_CONFIRM], (std::vector<InputBinding>{key(40), button(6)}));
    EXPECT_TRUE(isPadGroupMoving(lists, stick));
    // -1 means not used: the stick's four halves go, while keys and buttons stay in their lists.
    assignPadPart(lists, stick, -1);
    EXPECT_FALSE(isPadGroupMoving(lists, stick));
    EXPECT_EQ(lists[ACTION_UP], (std::vector<InputBinding>{key(82), key(26), button(11), button(9)}));
}

TEST(PadParts, NotUsedOnTheSouthButtonRemovesItEverywhere) {
    BindingLists lists = defaultLists();
    // Button 0 now stands in two lists, its default one and this one, so the removal has to look
    // through them all.
    lists[ACTION_RUN].push_back(button(0));
    assignPadPart(lists, getPadParts()[11], -1);
    EXPECT_EQ(lists[ACTION_ACTION], std::vector<InputBinding>{key(44)});
    EXPECT_EQ(lists[ACTION_RUN], (std::vector<InputBinding>{key(225), axis(5, true)}));
    assignPadPart(lists, getPadParts()[11], ACTION_CANCEL);
    // Assigning appends as well: the key and the button that the action had stay in front.
    EXPECT_EQ(lists[ACTION_CANCEL], (std::vector<InputBinding>{key(41), button(1), button(0)}));
    EXPECT_EQ(findActionOfBinding(lists, button(0)), ACTION_CANCEL);
}

TEST(PadParts, TheTableAndTheActionRows) {
    const PadPart* parts = getPadParts();
    EXPECT_EQ(parts[0].binding, axis(4, true));
    EXPECT_FLOAT_EQ(parts[11].x, 0.783f);
    EXPECT_FLOAT_EQ(parts[11].y, 0.610f);
    EXPECT_FALSE(parts[3].clickable);
    EXPECT_FALSE(parts[14].clickable);
    // A group holds four bindings, one for each direction; index 3 is the positive half of axis 2.
    EXPECT_EQ(parts[13].groupBindings[3], axis(2, true));
    // Pairs of an action and its expected row. Actions 8, 9, 10 and the -1 of an unused part share
    // row 104.
    const int rows[][2] = {{0, 72}, {3, 75}, {4, 106}, {5, 107}, {6, 108}, {7, 79}, {8, 104}, {9, 104}, {10, 104}, {11, 109}, {-1, 104}};
    for (const auto& r : rows)
        EXPECT_EQ(getControllerActionRow(r[0]), r[1]) << r[0];
}

TEST(PadParts, EachControllerTypeNamesTheParts) {
    const PadPart* parts = getPadParts();
    struct Case {
        int32_t type;
        int part;
        const char* label;
    };
    // The same part can read differently: part 11 is A on type 0 and B on type 5, whose A is on
    // part 9 instead.
    const Case cases[] = {
        {7, 4, "Create"}, {4, 4, "Share"}, {3, 4, "Share"},  {4, 0, "L2"}, {4, 6, "R2"},  {7, 12, "Options"}, {4, 1, "L1"},
        {4, 7, "R1"},     {5, 11, "B"},    {5, 9, "A"},      {13, 10, "Y"}, {11, 8, "X"}, {12, 0, "ZL"},      {5, 6, "ZR"},
        {5, 4, "-"},      {5, 12, "+"},    {5, 1, "L"},      {5, 7, "R"},   {0, 11, "A"}, {1, 0, "LT"},       {2, 7, "RB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getPadPartLabel(parts[c.part], 0, padStyleOfType(c.type), c.type), c.label) << c.type << " " << c.part;
    // PlayStation face buttons and the named parts come from the texts.
    EXPECT_EQ(getPadPartLabel(parts[11], 0, PadStyle::PlayStation, 4), optionsText(117, 0));
    EXPECT_EQ(getPadPartLabel(parts[8], 0, PadStyle::PlayStation, 4), optionsText(120, 0));
    EXPECT_EQ(getPadPartLabel(parts[2], 0, PadStyle::Nintendo, 5), optionsText(110, 0));
    EXPECT_EQ(getPadPartLabel(parts[4], 0, PadStyle::Standard, 0), optionsText(115, 0));
    EXPECT_EQ(getPadPartLabel(parts[3], 0, PadStyle::PlayStation, 4), optionsText(111, 0)) << "the stick press has no PS name";
}

TEST(PadParts, KeyLabels) {
    struct Case {
        InputBinding binding;
        const char* label;
    };
    // The digit row runs from 30 for 1 to 39 for 0, so 0 follows 9. A button gets the question
    // mark even though its code is valid, since only keys have names here.
    const Case cases[] = {
        {key(44), "Space"}, {key(58), "F1"}, {key(4), "A"},
        // The top row's digits are the keys' own names, not numbers standing for nameless keys.
        {key(30), "1"}, {key(31), "2"}, {key(35), "6"}, {key(38), "9"}, {key(39), "0"},
        {key(89), "Keypad 1"},
        {key(0), "?"}, {key(300), "?"}, // scancodes without a name
        {button(0), "?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getBindingLabel(c.binding), c.label) << c.binding.code;
}

class ControllerEditor : public UiTest {
protected:
    ControlsEditorState state;
    BindingLists lists = defaultLists();
    OptionsUiStyle style;
    ControllerFrameState input;
    static constexpr float kAreaW = 900, kAreaH = 500;
    // Set anew in each frame from the cursor's place inside the window. A test has to run one
    // frame before it works out a point to click.
    ImVec2 origin;

    bool editorFrame() {
        bool changed = false;
        frame([&] {
            ImGui::SetNextWindowPos(ImVec2(10, 10));
            // Larger than the editor's area, so that the title bar and the padding do not cut into
            // it.
            ImGui::SetNextWindowSize(ImVec2(kAreaW + 40, kAreaH + 60));
            ImGui::Begin("editor", nullptr, ImGuiWindowFlags_NoSavedSettings);
            origin = ImGui::GetCursorScreenPos();
            changed = drawControllerEditor(state, lists, style, 0, &input, ImVec2(kAreaW, kAreaH));
            ImGui::End();
        });
        return changed;
    }
    // A click: the press in one frame, the release in the next.
    bool clickAt(ImVec2 at) {
        ImGuiIO& io = ImGui::GetIO();
        // The mouse arrives one frame before the press, so the UI already knows what is under it.
        io.MousePos = at;
        editorFrame();
        io.MouseDown[0] = true;
        bool changed = editorFrame();
        io.MouseDown[0] = false;
        // The frame comes first in the expression on purpose. The other way round, a change
        // reported by the press would skip it, and the UI would not see the release.
        return editorFrame() || changed;
    }
};

TEST_F(ControllerEditor, ClickingARowOpensItsChoicesAndNotUsedFreesTheButton) {
    editorFrame();
    // Part 11 (A) is the sixth of the right column's nine rows, spread between half a row from
    // the top and half a row from the bottom.
    const float rowH = 2 * ImGui::GetFontSize() + 2;
    // The nine rows leave eight gaps, and the sixth row lies five gaps down. With a 13-pixel font
    // a row is 28 high, so the click is 14 + 472 x 5 / 8 = 309 below the origin.
    const float y = origin.y + rowH / 2 + (kAreaH - rowH) * 5.0f / 8.0f;
    clickAt(ImVec2(origin.x + kAreaW - 4, y));
    EXPECT_EQ(state.selectedPart, 11);
    editorFrame(); // the list fits its size in the frames after it opened
    editorFrame();
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // Checked before back() is called, which needs at least one open popup.
    ASSERT_FALSE(g.OpenPopupStack.empty());
    ImGuiWindow* popup = g.OpenPopupStack.back().Window;
    ASSERT_NE(popup, nullptr);
    // The last entry is "not used".
    const ImVec2 last(popup->Pos.x + popup->Size.x * 0.5f, popup->Pos.y + popup->Size.y - popup->WindowPadding.y - 4);
    EXPECT_TRUE(clickAt(last));
    EXPECT_EQ(findActionOfBinding(lists, button(0)), -1);
    // Only the controller's button is freed; the keyboard binding of the same action stays.
    EXPECT_EQ(lists[ACTION_ACTION], std::vector<InputBinding>{key(44)});
}

TEST_F(ControllerEditor, AssignedPartsAreRingedOnTheDrawing) {
    style.drawingAspect = 0.616f;
    editorFrame();
    // The UI keeps a window and its draw list between frames and fills the list again, so this
    // pointer also serves the second count.
    const ImDrawList* list = ImGui::FindWindowByName("editor")->DrawList;
    int rings = 0;
    // Counts vertices in the rings' colour, not rings, so the tests below ask only for some or
    // none.
    for (const ImDrawVert& v : list->VtxBuffer)
        rings += v.col == 0xe62860e2 ? 1 : 0;
    // As many lists as before but all empty, so the parts are drawn with nothing assigned to them.
    lists = BindingLists(GAME_ACTION_COUNT);
    editorFrame();
    int none = 0;
    for (const ImDrawVert& v : list->VtxBuffer)
        none += v.col == 0xe62860e2 ? 1 : 0;
    EXPECT_GT(rings, 0);
    EXPECT_EQ(none, 0);
}

TEST_F(UiTest, ControllerHelpStandsCentredAboveTheBottomOfThePicture) {
    ImVec2 position, size;
    ASSERT_TRUE(placeControllerHelp(0, 0, 1280, 960, 421, 144, &position, &size));
    // 28 % of the picture's 1280. The height keeps the image's shape: 358.4 x 144 / 421 = 122.6.
    EXPECT_FLOAT_EQ(size.x, 358.4f);
    EXPECT_NEAR(size.y, 122.6f, 0.05f);
    EXPECT_FLOAT_EQ(position.x, (1280 - 358.4f) / 2);
    // The gap of 19.2 below it is 2 % of 960, so the picture starts at about 818.2.
    EXPECT_NEAR(position.y, 960 - 122.6f - 19.2f, 0.05f);

    // The texture is only a number here: with no renderer, nothing looks it up.
    frame([] { drawControllerHelpPicture(ImTextureID(intptr_t(7)), 421, 144, 0, 0, 1280, 960); });
    ImGuiWindow* window = ImGui::FindWindowByName("##controllerHelp");
    ASSERT_NE(window, nullptr);
    EXPECT_NEAR(window->Pos.x, position.x, 1.0f); // the UI puts windows on whole pixels
    EXPECT_NEAR(window->Pos.y, position.y, 1.0f);
    EXPECT_NEAR(window->Size.x, 358.4f, 1.0f);
    // The hint must not catch clicks or take the focus from what lies beneath it.
    EXPECT_TRUE(window->Flags & ImGuiWindowFlags_NoMouseInputs);
    EXPECT_TRUE(window->Flags & ImGuiWindowFlags_NoNav);
}

TEST_F(UiTest, ControllerHelpShowsNothingOnAnEmptyPicture) {
    ImVec2 position, size;
    // First a game picture without a size, then a hint image without a width. Both are refused
    // before a size is worked out from them.
    EXPECT_FALSE(placeControllerHelp(0, 0, 0, 0, 421, 144, &position, &size));
    EXPECT_FALSE(placeControllerHelp(0, 0, 1280, 960, 0, 144, &position, &size));
    frame([] { drawControllerHelpPicture(ImTextureID(intptr_t(7)), 421, 144, 100, 100, 0, 0); });
    EXPECT_EQ(ImGui::FindWindowByName("##controllerHelp"), nullptr);
}

TEST_F(UiTest, ControllerHelpWaitsForAController) {
    // Sets the frame copy that drawControllerHelp() reads, here one in which no controller is
    // open.
    setInputFrame(ControllerFrameState{});
    frame([] { drawControllerHelp(); });
    EXPECT_EQ(ImGui::FindWindowByName("##controllerHelp"), nullptr);
}

TEST_F(UiTest, InfiniteLifeIsDisabledButKeptWhileCheatsAreOff) {
    // These are globals that the cheats window reads directly, not members of the fixture.
    options.cheatsEnabled = false;
    options.infiniteLife = true;
    cheatsWindowOpen = true;
    cheatsWindowFocus = true;
    frame([] { drawCheatsWindow(1.0f); });
    ImGuiWindow* window = ImGui::FindWindowByName("##cheatsWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_NEAR(window->Size.x, 460.0f, 1.0f);
    // The request for focus is used up by the first frame, so the window does not take the focus
    // again in each one.
    EXPECT_FALSE(cheatsWindowFocus);
    frame([] { drawCheatsWindow(1.0f); });
    // Drawing the disabled option twice must not clear it: the choice is still there when cheats
    // are turned on again.
    EXPECT_TRUE(options.infiniteLife);
    // Escape closes the window.
    pressEscape(true);
    // Escape was up in the earlier frames, so this one sees a new press.
    frame([] { drawCheatsWindow(1.0f); });
    pressEscape(false);
    EXPECT_FALSE(cheatsWindowOpen);
    options.infiniteLife = false;
}

TEST_F(UiTest, DoneInTheTouchEditorReturnsToTheControls) {
    // Puts the layout at its defaults, which the opacity of 100 % in the log line depends on.
    resetTouchLayout();
    controlsEditor = ControlsEditorState{};
    touchEditing = true;
    startTouchEditing();
    frame([] { drawTouchEditWindow(1.0f); });
    // A second frame, because the UI knows the height of a window's contents only after drawing
    // them once, and the place at the bottom edge depends on it.
    frame([] { drawTouchEditWindow(1.0f); });
    ImGuiWindow* window = ImGui::FindWindowByName("##touchEditWindow");
    ASSERT_NE(window, nullptr);
    // Without a chosen part it stands on the bottom edge, 8 pixels above it.
    EXPECT_NEAR(window->Pos.y + window->Size.y, 960.0f - 8.0f, 1.0f);
    EXPECT_NEAR(window->Size.x, 620.0f, 1.0f);
    // Done is the right one of the two buttons at its foot.
    ImGuiIO& io = ImGui::GetIO();
    // Measured from the lower right corner inward past the padding, so the point lies on the right
    // button whatever its text is.
    io.MousePos = ImVec2(window->Pos.x + window->Size.x - window->WindowPadding.x - 10,
                         window->Pos.y + window->Size.y - window->WindowPadding.y - 5);
    frame([] { drawTouchEditWindow(1.0f); });
    io.MouseDown[0] = true;
    frame([] { drawTouchEditWindow(1.0f); });
    io.MouseDown[0] = false;
    // A button acts when the mouse is released over it, so only this frame is captured.
    const std::string log = captureLog([this] { frame([] { drawTouchEditWindow(1.0f); }); });
    EXPECT_FALSE(touchEditing);
    // Leaving the editor also drops the chosen part, so the next editing starts with none.
    EXPECT_EQ(getSelectedTouchPart(), -1);
    EXPECT_TRUE(controlsEditor.open);
    // The controls window is opened again and asks for the focus, the same two flags the fixture
    // above starts with.
    EXPECT_TRUE(controlsEditor.focusRequest);
    EXPECT_NE(log.find("[CFG] Touch controls: edited (opacity 100 %)"), std::string::npos) << log;
    // The state is global, so it is put back for the tests that follow.
    controlsEditor = ControlsEditorState{};
}

} // namespace
