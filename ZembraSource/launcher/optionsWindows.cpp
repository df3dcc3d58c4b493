// The controls and audio windows that the option cards open, with their log lines, and the open
// state of the three option windows that the cards and the cancel-button watch use.
#include "launcher/optionsWindows.h"

#include "launcher/launcherColours.h"
#include "launcher/launcherFiles.h"
#include "launcher/launcherScreens.h"
#include "launcher/launcherTexts.h"
#include "launcher/mainScreen.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

namespace {

// Each window's state lives here between frames: the request functions below only set its flags,
// and drawControlsAndAudioWindows hands it to the window's drawing function.
ControlsEditorState controlsWindowState;
AudioWindowState audioWindowState;

// Built anew for each drawing, so the windows follow a change of scale or fonts at once.
MenuWindowStyle buildWindowStyle(const LauncherFonts& fonts, const LauncherLayout& layout) {
    MenuWindowStyle style;
    style.uiScale = layout.uiScale;
    style.fontScale = 1.0f;
    const ImVec4 title = ImGui::ColorConvertU32ToFloat4(colAccentLight);
    style.titleColour[0] = title.x;
    style.titleColour[1] = title.y;
    style.titleColour[2] = title.z;
    style.titleColour[3] = title.w;
    style.titleFont = fonts[2];
    style.drawingTexture = getControllerDrawing(&style.drawingAspect);
    style.reserved = false;
    return style;
}

// A held Escape counts once, since key repeat is off. While an item is active, such as a slider
// being dragged, the key does not close the window.
bool escapeWithNothingActive() {
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) && !ImGui::IsAnyItemActive();
}

} // namespace

bool isControlsWindowOpen() { return controlsWindowState.open; }
bool isAudioWindowOpen() { return audioWindowState.open; }
// A negative captureAction means that no action is being bound. The open test keeps leftover
// capture values of a closed window from counting.
bool isCapturingLauncherBinding() {
    return controlsWindowState.open && (controlsWindowState.captureAction >= 0 || controlsWindowState.waitRelease);
}

void requestControlsWindowClose() { controlsWindowState.closeRequest = true; }
// Only raises a flag: ImGui's CloseCurrentPopup must run inside the popup's own Begin/End pair, so
// drawAudioWindow does the closing.
void requestAudioWindowClose() { audioWindowState.closeRequest = true; }

void requestControlsWindowOpen() {
    controlsWindowState.open = true;
    controlsWindowState.focusRequest = true;
}

// The window counts as open from here on, before its first drawing. OpenPopup is left to
// drawAudioWindow, because ImGui needs it at the same ID stack level as BeginPopupModal.
void requestAudioWindowOpen() {
    audioWindowState.open = true;
    audioWindowState.justOpened = true;
}

// Sizing the list first drops every old entry and makes each index below valid, whatever length
// the list had.
void resetBindingsToDefaults(LauncherState& state) {
    state.settings.bindings.assign(GAME_ACTION_COUNT, {});
    for (int action = 0; action < GAME_ACTION_COUNT; ++action)
        state.settings.bindings[size_t(action)] = makeDefaultActionBindings(action);
}

// An action beyond the end of a short bindings list is logged with an empty list.
void logControlsChange(const LauncherSettings& settings) {
    for (int action = 0; action < GAME_ACTION_COUNT; ++action) {
        std::string list;
        if (size_t(action) < settings.bindings.size())
            list = formatBindingList(settings.bindings[size_t(action)]);
        launcherLog("Controls: %s = %s", controlActionNames[action], list);
    }
    launcherLog("Controls: modern left stick %s, vibration %s", settings.modernStick ? "on" : "off",
                settings.vibration ? "on" : "off");
}

void logAudioChange(const LauncherSettings& settings) {
    launcherLog("Audio: music %d, voices and effects %d, narrator %s", int(settings.musicVolume), int(settings.soundVolume),
                settings.voices.empty() ? "of the game" : settings.voices);
}

// The volumes are edited in place, and a change made in the closing frame is still returned.
bool drawAudioWindow(AudioWindowState& windowState, int32_t& musicVolume, int32_t& soundVolume, int32_t language,
                     const MenuWindowStyle& style) {
    if (!windowState.open)
        return false;
    // Runs once per opening: repeated every frame, it would reopen a popup that ImGui had closed,
    // and the test below could not notice it.
    if (windowState.justOpened) {
        ImGui::OpenPopup("##audioWindow");
        windowState.justOpened = false;
    }
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // A display 400 wide at scale 1 gives min(376, 460) = 376; one 1280 wide gives 460. The height
    // 0 fits the content.
    ImGui::SetNextWindowSize(ImVec2(std::min(0.94f * display.x, 460 * style.uiScale), 0), ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    // EndPopup may only follow a Begin that returned true, so this path leaves without it.
    if (!ImGui::BeginPopupModal("##audioWindow", nullptr, flags)) {
        windowState.open = false; // closed from outside
        return false;
    }
    ImGui::SetWindowFontScale(1.0f);
    if (style.titleFont)
        ImGui::PushFont(style.titleFont);
    ImGui::TextColored(ImVec4(style.titleColour[0], style.titleColour[1], style.titleColour[2], style.titleColour[3]), "%s",
                       optionsText(84, language));
    if (style.titleFont)
        ImGui::PopFont();
    ImGui::Separator();
    ImGui::Spacing();
    // With the cursor at 10 and 440 free, both sliders start at 10 + 198 = 208.
    const float labelColumn = ImGui::GetCursorPosX() + 0.45f * ImGui::GetContentRegionAvail().x;
    bool changed = drawSliderRow("##musicVolume", 85, 86, musicVolume, language, labelColumn);
    // The call stands before the || so that the second row is drawn even when the first has
    // changed.
    changed = drawSliderRow("##soundVolume", 87, 88, soundVolume, language, labelColumn) || changed;
    ImGui::Spacing();
    ImGui::Separator();
    const bool close = ImGui::Button(optionsText(58, language), ImVec2(-FLT_MIN, 0));
    // The request is cleared whichever way the window closes, so it cannot close the next opening.
    if (close || escapeWithNothingActive() || windowState.closeRequest) {
        windowState.closeRequest = false;
        windowState.open = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
    return changed;
}

void drawControlsAndAudioWindows(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout) {
    const MenuWindowStyle style = buildWindowStyle(fonts, layout);
    LauncherSettings& settings = state.settings;
    // Any other length replaces the whole list, not just the entries that are lacking.
    if (controlsWindowState.open && settings.bindings.size() != size_t(GAME_ACTION_COUNT))
        resetBindingsToDefaults(state); // no game's options read yet: the window edits the defaults
    if (drawControlsPopup(controlsWindowState, settings.bindings, settings.modernStick, settings.vibration, uiLanguageIndex,
                          activeGamepad, style))
        logControlsChange(settings);
    if (drawAudioWindow(audioWindowState, settings.musicVolume, settings.soundVolume, uiLanguageIndex, style))
        logAudioChange(settings);
}
