// The controls window: the keys of each action on its Keyboard tab, captured by pressing them, and
// the controller picture on its Controller tab. It edits a working copy of the twelve lists and
// says when they changed; the options window puts them in place.
#include "data/data.h"
#include "frontend/frontend.h"
#include "options/controlsEditor.h"

#include <SDL.h>

#include <algorithm>

// Lets the player edit key and controller bindings in one window, drawn either as a plain window
// or as a modal popup. Each frame first settles ImGui's navigation, then runs a pending key
// capture, then draws the tabs, so the widgets see the capture's outcome. The editor state carries
// the capture, the wait for release and the last frame's inputs from one frame to the next. Edits
// go straight into the caller's lists, and the result tells whether they changed.
static_assert(sizeof(ControlsEditorState::previousButtons) / sizeof(bool) == kFramePadButtonCount);
// The state keeps last frame's inputs in arrays of its own; if the sizes drifted apart, the loops
// in rememberInputs would run past one of them.
static_assert(sizeof(ControlsEditorState::previousAxes) / sizeof(float) == kFramePadAxisCount);
static_assert(decltype(ControlsEditorState::previousKeys)().size() == kFrameKeyCount);

namespace {

// SDL's scancode for Escape. It ends a capture without binding, so Escape cannot be assigned to an
// action here.
constexpr int kEscapeScancode = 41;
constexpr ImGuiConfigFlags kNavFlags = ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;

// Stands in for a null input pointer, so the helpers can take a reference.
const ControllerFrameState& noInput() {
    static const ControllerFrameState none;
    return none;
}

// Controller values count only while one is open. An axis has to pass half its range, so a stick
// resting slightly off centre does not hold up the wait.
bool anythingHeld(const ControllerFrameState& input) {
    for (uint8_t k : input.keys)
        if (k)
            return true;
    if (!input.controllerOpen)
        return false;
    for (bool b : input.buttons)
        if (b)
            return true;
    for (float a : input.axes)
        if (a < -0.5f || a > 0.5f)
            return true;
    return false;
}

// A closed controller is stored as all released and centred.
void rememberInputs(ControlsEditorState& state, const ControllerFrameState& input) {
    for (int k = 0; k < kFrameKeyCount; ++k)
        state.previousKeys[size_t(k)] = input.keys[k] != 0;
    for (int b = 0; b < kFramePadButtonCount; ++b)
        state.previousButtons[b] = input.controllerOpen && input.buttons[b];
    for (int a = 0; a < kFramePadAxisCount; ++a)
        state.previousAxes[a] = input.controllerOpen ? input.axes[a] : 0.0f;
}

// While a capture or the wait after it runs, keys and buttons reach only the capture.
void holdNavigation(ControlsEditorState& state) {
    ImGuiIO& io = ImGui::GetIO();
    // Needs the window open as well, so closing it during a capture also gives navigation back.
    const bool capturing = state.open && (state.captureAction >= 0 || state.waitRelease);
    if (capturing) {
        // Saved on the first frame only: after that the flags are already cleared, and saving
        // again would lose the player's setting.
        if (!state.navigationTaken) {
            state.savedNavigationFlags = io.ConfigFlags & kNavFlags;
            state.navigationTaken = true;
        }
        io.ConfigFlags &= ~kNavFlags;
    } else if (state.navigationTaken) {
        // Only the navigation bits that were set come back; the other flags may have changed
        // meanwhile and are left alone.
        io.ConfigFlags |= state.savedNavigationFlags;
        state.navigationTaken = false;
    }
}

// The first key that went down in this frame, or -1.
int newKeyDown(const ControlsEditorState& state, const ControllerFrameState& input) {
    // A key held since the last frame does not count. When two go down together, the lower
    // scancode wins.
    for (int k = 0; k < kFrameKeyCount; ++k)
        if (input.keys[k] && !state.previousKeys[size_t(k)])
            return k;
    return -1;
}

// Ends a finished wait, takes at most one new key, then stores this frame's inputs for the next
// comparison. True only when a binding was added.
bool runCapture(ControlsEditorState& state, BindingLists& lists, const ControllerFrameState& input) {
    bool changed = false;
    // Tested before the capture, so a wait begun below lasts at least until the next frame.
    if (state.waitRelease && !anythingHeld(input))
        state.waitRelease = false;
    if (state.captureAction >= 0) {
        const int scancode = newKeyDown(state, input);
        if (scancode >= 0) {
            if (scancode != kEscapeScancode && state.captureAction < GAME_ACTION_COUNT) {
                const InputBinding binding{BINDING_KEY, scancode, true};
                std::vector<InputBinding>& list = lists[size_t(state.captureAction)];
                // A key the action already has ends the capture without a change. Other actions'
                // lists are not searched, so one key can serve several.
                if (std::find(list.begin(), list.end(), binding) == list.end()) {
                    list.push_back(binding);
                    changed = true;
                }
            }
            state.captureAction = -1;
            // The captured key is still down; without the wait it would also work the widgets or,
            // if it was Escape, close the window.
            state.waitRelease = true;
        }
    }
    // Has to come after newKeyDown: stored earlier, each key would look held already and none
    // would be new.
    rememberInputs(state, input);
    return changed;
}

bool escapePressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false); }

// `changed` is only ever set to true here, so an edit reported by the capture is not lost.
void drawKeyboardTab(ControlsEditorState& state, BindingLists& lists, int language, const OptionsUiStyle& style,
                     const ControllerFrameState& input, bool capturing, float footer, bool& changed) {
    ImGui::TextWrapped("%s", optionsText(60, language));
    // Text row 61 is used as the format and has to hold one place for the action's name; the names
    // start at row 72 in action order.
    if (state.captureAction >= 0 && state.captureAction < GAME_ACTION_COUNT)
        ImGui::TextColored(style.titleColour, optionsText(61, language), optionsText(72 + state.captureAction, language));
    ImGui::Separator();
    // The list scrolls in what is left above the footer. At least 1 is kept because ImGui reads
    // zero and negative heights as "fill the rest".
    ImGui::BeginChild("##controlsList", ImVec2(0, std::max(ImGui::GetContentRegionAvail().y - footer, 1.0f)));
    // No second capture can start, and no key can be removed, while one is running.
    ImGui::BeginDisabled(capturing);
    if (ImGui::BeginTable("##keysTable", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH)) {
        ImGui::TableSetupColumn("##action", ImGuiTableColumnFlags_WidthStretch, 0.4f);
        ImGui::TableSetupColumn("##keys", ImGuiTableColumnFlags_WidthStretch, 0.6f);
        for (int action = 0; action < GAME_ACTION_COUNT; ++action) {
            if (action == ACTION_MAP)
                continue; // no game uses it from a key of its own
            ImGui::PushID(action);
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(optionsText(72 + action, language));
            ImGui::TableSetColumnIndex(1);
            std::vector<InputBinding>& list = lists[size_t(action)];
            // Removal waits until the loop is done, since erasing inside it would shift the
            // entries still to be drawn.
            int removeAt = -1;
            for (size_t i = 0; i < list.size(); ++i) {
                // Controller bindings share the list but are not shown here; the index still
                // counts them, so it fits the erase below.
                if (list[i].kind != BINDING_KEY)
                    continue;
                // Inside the action's own id, this keeps buttons apart even when the same key name
                // appears in several rows.
                ImGui::PushID(int(i));
                if (ImGui::SmallButton(getBindingLabel(list[i]).c_str()))
                    removeAt = int(i);
                if (ImGui::IsItemHovered())
                    ImGui::SetTooltip("%s", optionsText(66, language));
                ImGui::PopID();
                // Called after each key, so the next one, and at last the add button, stays on the
                // same line.
                ImGui::SameLine();
            }
            if (removeAt >= 0) {
                list.erase(list.begin() + removeAt);
                changed = true;
            }
            if (ImGui::SmallButton(optionsText(65, language))) {
                // runCapture has already run in this frame, so listening begins with the next one.
                state.captureAction = action;
                rememberInputs(state, input); // what is held now is no new press
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::EndDisabled();
    ImGui::EndChild();
}

void drawControllerTab(ControlsEditorState& state, BindingLists& lists, bool& modernStick, bool& vibration, int language,
                       const OptionsUiStyle& style, const ControllerFrameState* input, bool capturing, float footer,
                       bool& changed) {
    ImGui::BeginDisabled(capturing);
    if (ImGui::Checkbox(optionsText(68, language), &modernStick))
        changed = true;
    helpTooltipForFocusedItem(optionsText(69, language));
    helpMarker(optionsText(69, language));
    ImGui::SameLine(0.0f, 2.0f * ImGui::GetFontSize());
    if (ImGui::Checkbox(optionsText(70, language), &vibration))
        changed = true;
    helpTooltipForFocusedItem(optionsText(71, language));
    helpMarker(optionsText(71, language));
    ImGui::TextDisabled("%s", optionsText(103, language));
    // The on-screen controls' editor, once the screen was touched: only a touch screen shows them.
    if (wasTouchInputSeen()) {
        ImGui::SameLine();
        if (ImGui::SmallButton(optionsText(127, language))) {
            // Only leaves a request and closes this window; the touch editor is not opened from
            // here.
            state.touchEditRequest = true;
            state.open = false;
        }
    }
    ImGui::EndDisabled();
    // Takes what is left above the footer, with the same lower limit of 1 as the key list.
    const ImVec2 area(ImGui::GetContentRegionAvail().x, std::max(ImGui::GetContentRegionAvail().y - footer, 1.0f));
    ImGui::BeginChild("##padArea", area, false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::BeginDisabled(capturing);
    // The input goes on as a pointer, since the editor accepts null and then shows the picture
    // without a controller.
    if (drawControllerEditor(state, lists, style, language, input, ImGui::GetContentRegionAvail()))
        changed = true;
    ImGui::EndDisabled();
    ImGui::EndChild();
}

} // namespace

void openControlsWindow() {
    // Starts again from the bindings in force, so edits left over from an earlier opening are
    // dropped.
    editedBindings.assign(GAME_ACTION_COUNT, {});
    for (int action = 0; action < GAME_ACTION_COUNT; ++action)
        editedBindings[size_t(action)] = getActionBindingList(action);
    controlsEditor.open = true;
    controlsEditor.focusRequest = true;
}

// Returns true when a list or one of the two switches changed in this frame. The caller keeps the
// state between frames.
bool drawControlsWindow(ControlsEditorState& state, BindingLists& lists, bool& modernStick, bool& vibration, int language,
                        const ControllerFrameState* controller, bool popupMode, const OptionsUiStyle& style) {
    // Runs even when the window is closed, because that is the call which gives back navigation
    // taken during a capture.
    holdNavigation(state);
    if (!state.open)
        return false;
    // Only while open: a closed window leaves the caller's lists as they are (the launcher saves
    // what it holds, and twelve empty lists would replace the player's bindings).
    lists.resize(GAME_ACTION_COUNT);
    const ControllerFrameState& input = controller ? *controller : noInput();
    bool changed = runCapture(state, lists, input);
    // Read after runCapture, so the Escape that ends a capture already counts as capturing and
    // does not close the window in the same frame.
    const bool capturing = state.captureAction >= 0 || state.waitRelease;

    const ImGuiIO& io = ImGui::GetIO();
    const float scale = style.scale;
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // At scale 1 a display of 1280 by 720 gives 960 by 640; smaller displays get 96% of their
    // width and 92% of their height.
    ImGui::SetNextWindowSize(ImVec2(std::min(0.96f * io.DisplaySize.x, 960.0f * scale), std::min(0.92f * io.DisplaySize.y, 640.0f * scale)),
                             ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    if (popupMode) {
        // OpenPopup is called once per request; asking on each frame would open the popup again
        // after it was closed.
        if (state.focusRequest) {
            ImGui::OpenPopup("##controlsWindow");
            state.focusRequest = false;
        }
        // False means the popup is no longer open, so the state follows it. EndPopup must not be
        // called then, and a key captured in this frame is still reported.
        if (!ImGui::BeginPopupModal("##controlsWindow", nullptr, flags)) {
            state.open = false;
            return changed;
        }
    } else {
        if (state.focusRequest) {
            ImGui::SetNextWindowFocus();
            state.focusRequest = false;
        }
        ImGui::Begin("##controlsWindow", nullptr, flags);
    }

    // A style without a font scale of its own uses the window scale for its text as well.
    ImGui::SetWindowFontScale(style.fontScale > 0.0f ? style.fontScale : scale);
    if (style.titleFont)
        ImGui::PushFont(style.titleFont);
    ImGui::TextColored(style.titleColour, "%s", optionsText(59, language));
    if (style.titleFont)
        ImGui::PopFont();
    // Room for the two full-width buttons and the separator; both tabs subtract it so their
    // content does not push the buttons out.
    const float footer = 2.0f * ImGui::GetFrameHeightWithSpacing() + 2.0f * ImGui::GetStyle().ItemSpacing.y;

    if (ImGui::BeginTabBar("##controlsTabs")) {
        // The body runs only for the selected tab, so just one of the two draws in a frame.
        if (ImGui::BeginTabItem(optionsText(101, language))) {
            drawKeyboardTab(state, lists, language, style, input, capturing, footer, changed);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem(optionsText(102, language))) {
            drawControllerTab(state, lists, modernStick, vibration, language, style, controller, capturing, footer, changed);
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }

    ImGui::Separator();
    ImGui::BeginDisabled(capturing);
    if (ImGui::Button(optionsText(67, language), ImVec2(-1.0f, 0.0f))) {
        // Each action is reset, the map included, although the Keyboard tab does not list it.
        for (int action = 0; action < GAME_ACTION_COUNT; ++action)
            lists[size_t(action)] = makeDefaultActionBindings(action);
        modernStick = true;
        vibration = true;
        changed = true;
    }
    ImGui::EndDisabled();
    // The button is outside the disabled block, so the window can be closed during a capture.
    // Escape counts only when no capture or wait is running, while closeRequest works at any time.
    if (ImGui::Button(optionsText(58, language), ImVec2(-1.0f, 0.0f)) || (!capturing && escapePressed()) || state.closeRequest)
        state.open = false;
    // Cleared whether or not it was used, so an old request cannot close the window the next time
    // it opens.
    state.closeRequest = false;

    if (!state.open) { // a click on CLOSE may end a capture too
        // Left set, these would have the next opening start in the middle of a capture or wait.
        state.captureAction = -1;
        state.waitRelease = false;
    }
    if (popupMode) {
        // ImGui keeps its own record of open popups, so clearing the flag alone would leave the
        // modal up. It has to be told before EndPopup.
        if (!state.open)
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    } else {
        ImGui::End();
    }
    return changed;
}

// The static copy keeps the pointer valid after the return, but each call overwrites the same
// frame, so an older pointer shows the new values.
const ControllerFrameState* currentControllerFrame() {
    static ControllerFrameState frame;
    frame = getInputFrame();
    return &frame;
}

bool drawControlsPopup(ControlsEditorState& state, std::vector<std::vector<InputBinding>>& lists, bool& modernStick,
                       bool& vibration, int language, _SDL_GameController* gamepad, const MenuWindowStyle& style) {
    int keyCount = 0;
    // Without SDL's video part there is no keyboard state to ask for, so a null pointer and a
    // count of 0 are published.
    const uint8_t* keys = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetKeyboardState(&keyCount) : nullptr;
    // Has to come before currentControllerFrame below, which reads back the shared input frame;
    // otherwise the window would work with older input.
    publishInputFrame(keys, keyCount, gamepad);
    // Copies the caller's menu style into the options window's own form; fields not named here
    // keep their defaults.
    OptionsUiStyle own;
    own.scale = style.uiScale;
    own.fontScale = style.fontScale;
    own.titleColour = ImVec4(style.titleColour[0], style.titleColour[1], style.titleColour[2], style.titleColour[3]);
    own.titleFont = style.titleFont;
    own.drawingTexture = style.drawingTexture;
    own.drawingAspect = style.drawingAspect;
    return drawControlsWindow(state, lists, modernStick, vibration, language, currentControllerFrame(), true, own);
}
