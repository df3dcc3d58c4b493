// The options window: the game program's own settings screen over the frozen game. Its main page
// (display, integer scaling, effects, text and pictures, exports), the audio window, and the
// frame that runs the controls, cheats and touch layout windows. It edits `options` in place and
// writes the options file once, when it closes.
#include "options/exportTools.h"
#include "options/options.h"
#include "options/optionsPage.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"

#include <imgui_internal.h>

#include <atomic>
#include <cstdio>
#include <string>

// Raised by the button grid and lowered by B or the closing steps. While it is set,
// drawOptionsWindow leaves the main page undrawn.
bool cheatsWindowOpen = false;
bool cheatsWindowFocus = false;
bool touchEditing = false;
ControlsEditorState controlsEditor;
// The working copy that drawControlsWindow edits. It reaches the live bindings through
// applyControlsChange, when that window reports a change.
std::vector<std::vector<InputBinding>> editedBindings;

ImVec4 uiColour(const ColourF& colour) { return ImVec4(colour.r, colour.g, colour.b, colour.a); }

namespace {

// Code outside the drawing pass can flip this at any moment, so closing is a matter of lowering
// the flag. The work of closing waits until drawOptionsWindow sees it down while
// optionsWindowWasOpen is still set.
std::atomic<bool> optionsWindowOpen{false}; // flipped by the options action on the main thread
std::atomic<bool> bindingCapture{false};    // the controls window waits for a key (read by the main thread)
bool optionsWindowWasOpen = false;
bool closeButtonPending = false; // B went down while the window was open; acted on at its release
bool popupWasOpen = false;       // a drop-down list was open in the last frame
bool cancelWasDown = false;      // the controller's B in the last frame
bool audioWindowOpen = false;
bool audioWindowFocus = false;

constexpr float windowAlpha = 0.97f;
// 0 is the entry without a number: the list shows text row 2 for it, and the preview does the same
// for any stored value below 1.
const int frameLimitChoices[] = {30, 60, 120, 144, 0};

// In ImGui's default packing the bytes run alpha, blue, green, red from the top: 0xff2860e2 is red
// 226, green 96, blue 40, fully opaque.
ImVec4 colour(uint32_t packed) { return ImGui::ColorConvertU32ToFloat4(packed); }

ImVec4 colourWithAlpha(uint32_t packed, float alpha) {
    ImVec4 c = colour(packed);
    c.w = alpha;
    return c;
}

const char* text(int row) { return optionsText(row, getUiLanguage()); }

void logOption(const char* name, bool value) {
    std::printf("[CFG] Advanced option (F1): %s=%s\n", name, value ? "true" : "false");
}

// The main thread reads some of these while it saves after a full-screen switch: whole stores.
void storeOption(int32_t& field, int32_t value) {
    // The main page hands its values back on each frame, changed or not. The comparison keeps
    // those calls from turning into a shared store per frame.
    if (field != value)
        storeSharedOption(field, value);
}

// The controller's B, apart from the Escape key that the UI maps onto the same input.
bool isCancelButtonDown() {
    const ImGuiIO& io = ImGui::GetIO();
    // Both inputs arrive as the same navigation value, so Escape has to be ruled out by its own
    // key. While Escape is held this returns false, even with B down.
    return io.NavInputs[ImGuiNavInput_Cancel] > 0.0f && !ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_Escape));
}

// The false turns key repeat off: a held Escape counts once, so closing the audio window does not
// go on to close the main page a moment later.
bool isEscapePressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false); }

// The innermost open part closes on the release of B.
void closeInnermostPart() {
    // The order runs from the innermost part outwards. Touch editing starts from a request of the
    // controls editor, so it is tested before that window; otherwise B could close the controls
    // window beneath it.
    if (touchEditing) {
        endTouchEditing();
    } else if (controlsEditor.open) {
        controlsEditor.open = false;
    } else if (audioWindowOpen) {
        audioWindowOpen = false;
    } else if (cheatsWindowOpen) {
        cheatsWindowOpen = false;
    } else {
        optionsWindowOpen.store(false, std::memory_order_release);
    }
}

// Turns a press and release of B into one close. The press arms closeButtonPending, and the first
// frame with the button up disarms it and closes one part, so the window does not close with B
// still down.
void handleCancelButton() {
    // A capture counts as not open, so B can be pressed as a new binding without closing anything.
    // Relaxed order is enough for that flag: drawOptionsWindow stored it on this same thread just
    // before the call.
    const bool wasOpen = optionsWindowOpen.load(std::memory_order_acquire) && !bindingCapture.load(std::memory_order_relaxed);
    const bool down = isCancelButtonDown();
    // popupWasOpen still holds the last frame's answer here, because drawOptionsWindow refreshes
    // it after this call. A press that ImGui uses to close a drop-down list therefore does not arm
    // a close of the window as well.
    if (wasOpen && !popupWasOpen && down && !cancelWasDown)
        closeButtonPending = true;
    cancelWasDown = down;
    if (closeButtonPending && !down) {
        // Cleared whether or not the window is still open, so a press left over from a window
        // closed by other means cannot close the next one.
        closeButtonPending = false;
        if (wasOpen)
            closeInnermostPart();
    }
}

bool isDropDownOpen() {
    const ImGuiContext& g = *GImGui;
    if (g.OpenPopupStack.Size == 0)
        return false;
    const ImGuiWindow* top = g.OpenPopupStack.back().Window;
    // An open popup has no window until it is first drawn; that counts as open too. Modal popups
    // do not count, and only the top of the stack is looked at.
    return !top || !(top->Flags & ImGuiWindowFlags_Modal);
}

// Runs once per closing, in the first drawOptionsWindow call that finds the flag down. Clearing
// optionsWindowWasOpen first is what keeps the next call from repeating it. It resets each part,
// so the next opening starts on the main page.
void runClosingSteps() {
    optionsWindowWasOpen = false;
    controlsEditor.open = false;
    controlsEditor.captureAction = -1;
    controlsEditor.waitRelease = false;
    ControllerSettings& controller = getControllerSettings();
    // Copies, because drawControlsWindow takes them by reference. Its result is not used, so this
    // call leaves the live settings alone.
    bool modernStick = controller.modernStick, vibration = controller.vibration;
    // Closed, the controls window only gives back the navigation a capture may have taken.
    drawControlsWindow(controlsEditor, editedBindings, modernStick, vibration, getUiLanguage(), currentControllerFrame(),
                       false, OptionsUiStyle{});
    audioWindowOpen = false;
    cheatsWindowOpen = false;
    if (touchEditing) {
        stopTouchEditing();
        touchEditing = false;
    }
    saveOptionsFile();
}

// The checkbox flips a local copy, and the shared field receives one store when it is clicked. The
// name goes to the log; the visible label comes from labelRow.
void checkboxRow(const char* name, int labelRow, int helpRow, bool& field) {
    bool value = field;
    if (ImGui::Checkbox(text(labelRow), &value)) {
        storeSharedOption(field, value);
        logOption(name, value);
    }
    helpMarker(text(helpRow));
}

void heading(int row) {
    ImGui::Spacing();
    ImGui::TextColored(uiColour(optionsHeadingColour), "%s", text(row));
    ImGui::Separator();
}

void drawFrameLimitRow(float column) {
    const int32_t current = options.frameLimit;
    char preview[32];
    // The preview does not depend on the list: a stored 75 shows as "75", with no entry marked as
    // chosen.
    if (current < 1)
        std::snprintf(preview, sizeof preview, "%s", text(2));
    else
        std::snprintf(preview, sizeof preview, "%d", int(current));
    beginOptionRow(column, text(1), text(3));
    if (ImGui::BeginCombo("##framelimit", preview)) {
        for (int choice : frameLimitChoices) {
            char label[32];
            std::snprintf(label, sizeof label, "%d", choice);
            if (ImGui::Selectable(choice ? label : text(2), choice == current)) {
                storeOption(options.frameLimit, choice);
                std::printf("[CFG] Advanced option (F1): frameLimit=%d\n", choice);
            }
        }
        ImGui::EndCombo();
    }
    helpTooltipForFocusedItem(text(3));
}

void drawAspectRow(float column) {
    // The five labels are text rows 8 to 12. Without the reset a stored 5 would pick row 13, which
    // is the label of the full-screen checkbox.
    if (options.aspect < 0 || options.aspect > 4)
        storeOption(options.aspect, 0);
    const int32_t current = options.aspect;
    beginOptionRow(column, text(6), text(7));
    if (ImGui::BeginCombo("##aspect", text(8 + current))) {
        const bool fullscreen = isWindowFullscreen();
        for (int choice = 0; choice <= 4; ++choice) {
            // Choice 2 can be picked in full screen only. If it was stored there, it stays in
            // force and in the preview after a return to a window.
            const ImGuiSelectableFlags flags = choice == 2 && !fullscreen ? ImGuiSelectableFlags_Disabled : 0;
            if (ImGui::Selectable(text(8 + choice), choice == current, flags)) {
                storeOption(options.aspect, choice);
                std::printf("[CFG] Advanced option (F1): aspect=%d\n", choice);
            }
        }
        ImGui::EndCombo();
    }
    helpTooltipForFocusedItem(text(7));
}

void drawFullscreenRow() {
    // Read from the window itself on each frame, not from the options. A click flips just this
    // copy, so the box can show the old state until the main thread has made the switch.
    bool fullscreen = isWindowFullscreen();
    if (ImGui::Checkbox(text(13), &fullscreen)) {
        requestFullscreenToggle(); // the main thread switches, then stores and saves the wish
        std::printf("[CFG] Advanced option (F1): fullscreen=%s\n", fullscreen ? "true" : "false");
    }
    helpMarker(text(14));
}

void drawScanlineLevelRow(float column) {
    // With scanlines off the row is greyed, but the level is kept for when they come back.
    ImGui::BeginDisabled(!options.scanlines);
    ImGui::Indent();
    int level = options.scanlineLevel;
    beginOptionRow(column, text(46), text(47));
    // The clamp flag also covers numbers typed into the slider, so the stored level stays within 1
    // to 4.
    if (ImGui::SliderInt("##scanlineLevel", &level, 1, 4, "%d", ImGuiSliderFlags_AlwaysClamp)) {
        storeOption(options.scanlineLevel, level);
        std::printf("[CFG] Advanced option (F1): scanlineLevel=%d\n", level);
    }
    helpTooltipForFocusedItem(text(47));
    ImGui::Unindent();
    ImGui::EndDisabled();
}

// An export button, its help, and its state under it.
void drawExportRow(int labelRow, int helpRow, int state, int count, void (*start)(), int doneRow, bool countFirst) {
    if (buttonUnlessOff(text(labelRow), state == ExportRunning))
        start();
    helpMarker(text(helpRow));
    const ImVec4 title = uiColour(optionsTitleColour);
    if (state == 1)
        ImGui::TextColored(title, "%s %d", text(32), count);
    else if (state == 2 && countFirst)
        ImGui::TextColored(title, "%d %s", count, text(doneRow));
    else if (state == 2)
        ImGui::TextColored(title, "%s (%d)", text(doneRow), count);
    else if (state == 3)
        ImGui::TextColored(title, "%s", text(34));
}

void drawButtonGrid(float scale, bool touchMode) {
    ImGui::Spacing();
    ImGui::Spacing();
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // Two equal columns with one gap: at scale 1 a 470 wide page without a scroll bar has 426 left
    // inside its padding, so each button is (426 - 10) / 2 = 208 wide.
    const ImVec2 size((ImGui::GetContentRegionAvail().x - spacing) / 2, (touchMode ? 44.0f : 34.0f) * scale);
    if (ImGui::Button(text(59), size))
        openControlsWindow();
    ImGui::SameLine();
    if (ImGui::Button(text(84), size))
        audioWindowOpen = audioWindowFocus = true;
    if (ImGui::Button(text(96), size))
        cheatsWindowOpen = cheatsWindowFocus = true;
    ImGui::SameLine();
    if (ImGui::Button(text(58), size) || (isEscapePressed() && !popupWasOpen))
        optionsWindowOpen.store(false, std::memory_order_release);
}

void drawTitle(int row) {
    const MenuFonts& fonts = getMenuFonts();
    // Without a large font the title uses the current one. Push and pop hang on the same test, so
    // the font stack stays balanced.
    if (fonts.large)
        ImGui::PushFont(fonts.large);
    ImGui::TextColored(uiColour(optionsTitleColour), "%s", text(row));
    if (fonts.large)
        ImGui::PopFont();
}

constexpr ImGuiWindowFlags fixedWindow =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;

void centreNextWindow(float width, float maxHeight) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The pivot of 0.5 puts the window's own centre on the display's centre. It is set on each
    // frame because the automatic height changes with the content.
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // Equal minimum and maximum fix the width, while the height follows the content up to
    // maxHeight.
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, maxHeight));
}

void drawMainPage(const OptionsWindowMetrics& m, bool touchMode) {
    const float winW = m.pageWidth;
    centreNextWindow(winW, 0.94f * ImGui::GetIO().DisplaySize.y);
    if (!ImGui::Begin("##advancedOptions", nullptr, fixedWindow)) {
        // ImGui wants End for each Begin, even when Begin returns false.
        ImGui::End();
        return;
    }
    drawTitle(0);
    ImGui::Spacing();
    const float column = mainPageControlColumn(winW, getUiLanguage());
    drawFrameLimitRow(column);
    checkboxRow("vsync", 4, 5, options.vsync);
    drawAspectRow(column);
    // The row edits a local copy, which storeOption then writes back if it differs. The other rows
    // of this page that take a reference work the same way.
    int32_t resolution = options.resolution;
    drawResolutionRow(column, resolution, options.integerScale != 0);
    storeOption(options.resolution, resolution);
    drawFullscreenRow();
    drawRendererRow(column);

    heading(19);
    // Read after drawAspectRow, so a choice made in this frame already decides whether the integer
    // scaling rows are usable. Aspects 3 and 4 turn them off without changing the stored values.
    const int aspect = options.aspect;
    ImGui::BeginDisabled(aspect == 3 || aspect == 4);
    int32_t integerScale = options.integerScale, integerResolution = options.integerResolution;
    drawIntegerScaleRow(column, integerScale, aspect);
    // Gets the scale as just edited by the row above, not the stored one, so both rows agree
    // within the frame.
    drawIntegerResolutionRow(column, integerResolution, integerScale, aspect);
    storeOption(options.integerScale, integerScale);
    storeOption(options.integerResolution, integerResolution);
    ImGui::EndDisabled();

    heading(41);
    checkboxRow("filmGrain", 42, 43, options.filmGrain);
    checkboxRow("scanlines", 44, 45, options.scanlines);
    drawScanlineLevelRow(column);
    checkboxRow("bloom", 48, 49, options.bloom);
    checkboxRow("ssao", 50, 51, options.ssao);
    int32_t antialiasing = options.antialiasing;
    drawAntialiasingRow(column, antialiasing);
    storeOption(options.antialiasing, antialiasing);
    checkboxRow("enhancedText", 28, 29, options.enhancedText);
    checkboxRow("customBackgrounds", 26, 27, options.customBackgrounds);

    drawExportRow(30, 31, getBackgroundExportState(), getBackgroundExportCount(), startBackgroundExport, 33, false);
    drawExportRow(35, 36, getMaskExportState(), getMaskExportCount(), startMaskExport, 37, true);
    if (hasSequencesToExport())
        drawExportRow(38, 39, getSequenceExportState(), getSequenceExportCount(), startSequenceExport, 40, true);
    drawButtonGrid(m.scale, touchMode);
    dragScrollWindow();
    ImGui::End();
}

void drawVolumeRow(const char* id, int labelRow, int helpRow, int32_t& field, float labelColumn) {
    int32_t volume = loadSharedOption(field);
    if (drawSliderRow(id, labelRow, helpRow, volume, getUiLanguage(), labelColumn))
        storeSharedOption(field, volume); // the main thread applies it on its next pass
}

void drawAudioWindow(const OptionsWindowMetrics& m) {
    centreNextWindow(m.smallWidth, FLT_MAX);
    // The focus request applies to the next Begin, so it has to come before it. Clearing the flag
    // lets the user move the focus elsewhere afterwards.
    if (audioWindowFocus) {
        ImGui::SetNextWindowFocus();
        audioWindowFocus = false;
    }
    if (ImGui::Begin("##audioWindow", nullptr, fixedWindow | ImGuiWindowFlags_NoScrollbar)) {
        ImGui::SetWindowFontScale(1.0f);
        drawTitle(84);
        ImGui::Separator();
        ImGui::Spacing();
        const float labelColumn =
            holdRowLabels(ImGui::GetCursorPosX() + 0.45f * ImGui::GetContentRegionAvail().x, {85, 87}, getUiLanguage());
        drawVolumeRow("##musicVolume", 85, 86, options.musicVolume, labelColumn);
        drawVolumeRow("##soundVolume", 87, 88, options.soundVolume, labelColumn);
        ImGui::Spacing();
        ImGui::Separator();
        // Escape is ignored while an item is active, for example a slider held by the mouse.
        if (ImGui::Button(text(58), ImVec2(-FLT_MIN, 0)) || (isEscapePressed() && !ImGui::IsAnyItemActive()))
            audioWindowOpen = false;
    }
    ImGui::End();
}

// The controls window's edits into the live settings, with their log lines.
void applyControlsChange(bool modernStick, bool vibration) {
    ControllerSettings& controller = getControllerSettings();
    storeSharedOption(controller.modernStick, modernStick);
    storeSharedOption(controller.vibration, vibration);
    std::printf("[CFG] Controls: modern left stick %s, vibration %s\n", modernStick ? "on" : "off", vibration ? "on" : "off");
    setAllActionBindings(editedBindings); // one new set: the input pass never sees half of it
    // Bounded by both sizes, since controlActionNames and editedBindings are indexed together. An
    // action without bindings is logged with an empty list.
    for (int action = 0; action < GAME_ACTION_COUNT && action < int(editedBindings.size()); ++action) {
        std::string list;
        for (const InputBinding& binding : editedBindings[size_t(action)])
            list += (list.empty() ? "" : ", ") + formatBinding(binding);
        std::printf("[CFG] Controls: %s = %s\n", controlActionNames[action], list.c_str());
    }
}

// Called on each frame of the open options window, whether or not the controls window is open. The
// two switches are passed as copies, so the live ones change through shared stores in
// applyControlsChange.
void drawControlsPart(float scale) {
    OptionsUiStyle style;
    style.scale = scale;
    style.fontScale = 1.0f;
    style.titleColour = uiColour(optionsTitleColour);
    style.titleFont = getMenuFonts().large;
    getControllerDrawingTexture(&style.drawingTexture, &style.drawingAspect);
    const ControllerSettings& controller = getControllerSettings();
    bool modernStick = controller.modernStick, vibration = controller.vibration;
    if (drawControlsWindow(controlsEditor, editedBindings, modernStick, vibration, getUiLanguage(), currentControllerFrame(),
                           false, style))
        applyControlsChange(modernStick, vibration);
}

} // namespace

bool drawSliderRow(const char* id, int labelRow, int helpRow, int32_t& value, int language, float labelColumn) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(optionsText(labelRow, language));
    helpMarker(optionsText(helpRow, language));
    ImGui::SameLine();
    // A label that already reaches past the column pushes its slider to the right instead of being
    // drawn over: with the column at 200 and the cursor at 230, the slider starts at 230.
    if (ImGui::GetCursorPosX() < labelColumn)
        ImGui::SetCursorPosX(labelColumn);
    ImGui::SetNextItemWidth(-FLT_MIN);
    int edited = value;
    const bool changed = ImGui::SliderInt(id, &edited, 0, 100, "%d", ImGuiSliderFlags_AlwaysClamp) && edited != value;
    value = edited;
    helpTooltipForFocusedItem(optionsText(helpRow, language));
    return changed;
}

OptionsWindowMetrics computeOptionsWindowMetrics(float width, float height, float displayScale) {
    OptionsWindowMetrics m;
    // A scale of zero or close to it is taken as unknown and replaced by 1, which keeps the limits
    // below from collapsing to nothing.
    const float dpi = displayScale > 0.1f ? displayScale : 1.0f;
    m.portrait = height > 1.05f * width;
    const float referenceWidth = m.portrait ? 560.0f : 1200.0f, referenceHeight = 900.0f;
    float s = std::min(height / referenceHeight, width / referenceWidth);
    s = std::min(s, 3.0f * dpi);
    // The floor keeps text readable: 640 by 480 works out at 0.53 and is raised to 0.8. The widths
    // below are then capped at 94% of the display, so a raised scale cannot push a window past its
    // sides.
    s = std::max(s, 0.8f * dpi);
    m.scale = s;
    m.pageWidth = std::min(0.94f * width, 470.0f * s);
    m.smallWidth = std::min(0.94f * width, 460.0f * s);
    return m;
}

void applyMenuStyle(float alpha, float scale, bool touchMode) {
    // Starting from fresh defaults matters because this runs on each frame: scaling the current
    // style again would make the sizes grow from frame to frame.
    ImGuiStyle style; // the library's defaults
    style.WindowPadding = ImVec2(22, 18);
    style.WindowRounding = 6;
    style.ChildRounding = 4;
    style.PopupRounding = 5;
    style.FramePadding = ImVec2(10, 6);
    style.FrameRounding = 5;
    style.ItemSpacing = ImVec2(10, 8);
    style.ScrollbarSize = touchMode ? 24.0f : 16.0f;
    style.ScrollbarRounding = 6;
    style.GrabRounding = 4;
    if (touchMode) {
        style.GrabMinSize = 24;
        // Widens the area that reacts to a finger without drawing the controls any larger.
        style.TouchExtraPadding = ImVec2(4, 4);
    }
    // Sizes above this line are in units of scale 1. The borders are set after it, so they stay
    // one pixel wide at any scale.
    style.ScaleAllSizes(scale);
    style.WindowBorderSize = style.FrameBorderSize = style.PopupBorderSize = 1.0f;

    ImVec4* c = style.Colors;
    const uint32_t accent = 0xff2860e2, frame = 0xff2c1b22, frameHovered = 0xff3c2630, bright = 0xff70a0f6;
    c[ImGuiCol_Text] = colour(0xffdee2ea);
    c[ImGuiCol_TextDisabled] = colour(0xff5e5862);
    c[ImGuiCol_WindowBg] = colourWithAlpha(0xff20141a, alpha);
    c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    // Popups stay nearly opaque even if the caller asks for a more transparent window: an alpha of
    // 0.5 still gives 0.97 here.
    c[ImGuiCol_PopupBg] = colourWithAlpha(0xff20141a, std::max(0.97f, alpha));
    for (ImGuiCol slot : {ImGuiCol_Border, ImGuiCol_Separator, ImGuiCol_SliderGrab, ImGuiCol_ScrollbarGrabHovered})
        c[slot] = colour(accent);
    for (ImGuiCol slot : {ImGuiCol_FrameBg, ImGuiCol_Button, ImGuiCol_Tab, ImGuiCol_TabUnfocused})
        c[slot] = colour(frame);
    for (ImGuiCol slot : {ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive, ImGuiCol_ButtonHovered, ImGuiCol_TabHovered})
        c[slot] = colour(frameHovered);
    c[ImGuiCol_ButtonActive] = colour(0xff1a2452);
    for (ImGuiCol slot : {ImGuiCol_CheckMark, ImGuiCol_SliderGrabActive, ImGuiCol_ScrollbarGrabActive, ImGuiCol_NavHighlight})
        c[slot] = colour(bright);
    c[ImGuiCol_Header] = colour(0xff162476);
    c[ImGuiCol_HeaderHovered] = colour(0xff1e3496);
    c[ImGuiCol_HeaderActive] = colour(0xff223eaa);
    c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0.25f);
    c[ImGuiCol_ScrollbarGrab] = colour(0xff402e3e);
    c[ImGuiCol_TabActive] = c[ImGuiCol_TabUnfocusedActive] = colour(0xff1e2448);
    c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 0.55f);
    // Replaces the whole global style, so the caller has to save the old one first and put it
    // back, as drawOptionsWindow does.
    ImGui::GetStyle() = style;
}

// Has to be called once more after the window closes, since that call runs the closing steps and
// saves. A close by B is handled before the flag is read, so its steps run in the same call; a
// close by the page's button waits for the next one.
void drawOptionsWindow() {
    // Action 0 is a real action and -1 means none, hence the >= 0. The flag is published before
    // handleCancelButton, which relies on it.
    bindingCapture.store(controlsEditor.captureAction >= 0 || controlsEditor.waitRelease, std::memory_order_release);
    handleCancelButton();
    popupWasOpen = isDropDownOpen();
    if (!optionsWindowOpen.load(std::memory_order_acquire)) {
        if (optionsWindowWasOpen)
            runClosingSteps();
        return;
    }
    if (!optionsWindowWasOpen && currentControllerFrame()->controllerOpen)
        GImGui->NavDisableHighlight = false; // a controller shows where the navigation is at once
    optionsWindowWasOpen = true;

    ImGuiIO& io = ImGui::GetIO();
    // The display's scale, as the main thread saw it before this frame (the window's pixels per
    // unit are not it: 1 on X11 whatever the desktop's scaling).
    const OptionsWindowMetrics m = computeOptionsWindowMetrics(io.DisplaySize.x, io.DisplaySize.y, windowView.displayScale);
    const bool touchMode = isOptionsTouchMode();
    const ImGuiStyle savedStyle = ImGui::GetStyle();
    applyMenuStyle(windowAlpha, m.scale, touchMode);
    const float savedFontScale = io.FontGlobalScale;
    // With a window scale of 1.2 and a UI scale of 1.5 the fonts are drawn at 0.8. It is set
    // before PushFont, which works out the text size from it.
    io.FontGlobalScale = m.scale / getUiScale();
    const MenuFonts& fonts = getMenuFonts();
    if (fonts.regular)
        ImGui::PushFont(fonts.regular);

    // Tested before any window is drawn, so a part that closes in this frame brings the page back
    // in the next. The Escape that closed the audio window is therefore not seen by the page as
    // well.
    if (!controlsEditor.open && !audioWindowOpen && !cheatsWindowOpen && !touchEditing)
        drawMainPage(m, touchMode);
    drawControlsPart(m.scale);
    if (controlsEditor.touchEditRequest) {
        // The request is taken once; left standing, it would restart touch editing on each frame.
        controlsEditor.touchEditRequest = false;
        touchEditing = true;
        startTouchEditing();
    }
    if (audioWindowOpen)
        drawAudioWindow(m);
    drawCheatsWindow(m.scale);
    drawTouchEditWindow(m.scale);

    // Restored before PopFont, which works out the size of the outer font from this scale.
    io.FontGlobalScale = savedFontScale;
    if (fonts.regular)
        ImGui::PopFont();
    ImGui::GetStyle() = savedStyle;
}

bool toggleOptionsWindow() {
    bool was = optionsWindowOpen.load(std::memory_order_acquire);
    // A failed exchange loads the current value into was, so the next try flips the newest state
    // and no toggle is lost. The result is the state before the flip: true means this call closed
    // the window.
    while (!optionsWindowOpen.compare_exchange_weak(was, !was, std::memory_order_acq_rel)) {
    }
    return was;
}

bool isOptionsWindowOpen() { return optionsWindowOpen.load(std::memory_order_acquire); }

// An export keeps the loop needed after the window has closed, until it has finished.
bool isOptionsLoopNeeded() { return optionsWindowOpen.load(std::memory_order_acquire) || isExportRunning(); }

// Refreshed once per drawOptionsWindow call, so it can trail the controls editor by a frame.
bool isCapturingBinding() { return bindingCapture.load(std::memory_order_acquire); }
