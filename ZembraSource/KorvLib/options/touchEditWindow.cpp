// The touch layout editor's window: while the player drags the on-screen controls to new places
// (the input code follows the fingers), it changes the chosen part's size and the opacity. It hides
// while a finger drags, and stands at the edge away from the chosen part.
#include "data/data.h"
#include "frontend/frontend.h"
#include "options/optionsWindowParts.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <mutex>

namespace {

// A slider on a touch setting: the drags on the main thread and the options file touch the same
// settings, so it works on a copy and writes it back under their lock.
void drawTouchSlider(const char* id, int32_t* setting, int low, int high) {
    int value = 0;
    {
        std::lock_guard<std::mutex> hold(touchOptionsMutex);
        value = *setting;
    }
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::SliderInt(id, &value, low, high, "%d %%", ImGuiSliderFlags_AlwaysClamp)) {
        std::lock_guard<std::mutex> hold(touchOptionsMutex);
        *setting = value;
    }
}

} // namespace

void endTouchEditing() {
    stopTouchEditing();
    touchEditing = false;
    int opacity = 0;
    {
        std::lock_guard<std::mutex> hold(touchOptionsMutex);
        opacity = options.touchOpacity;
    }
    std::printf("[CFG] Touch controls: edited (opacity %d %%)\n", opacity);
    openControlsWindow();
}

void drawTouchEditWindow(float scale) {
    if (!touchEditing || isTouchPartDragged())
        return;
    const int language = getUiLanguage();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float width = std::min(0.9f * display.x, 620.0f * scale), margin = 8.0f * scale;
    if (getSelectedTouchPartY() > 0.5f) // the chosen part is low: the window hangs from the top
        ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, margin), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    else
        ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y - margin), ImGuiCond_Always, ImVec2(0.5f, 1.0f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0f), ImVec2(width, FLT_MAX));
    ImGui::Begin("##touchEditWindow", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::TextWrapped("%s", optionsText(128, language));
    const float labelColumn = 0.38f * ImGui::GetContentRegionAvail().x;
    const int part = getSelectedTouchPart();
    if (part >= 0 && part < TOUCH_PART_COUNT) {
        ImGui::TextColored(uiColour(optionsTitleColour), "%s: %s", optionsText(129, language),
                           getTouchPartName(part));
        ImGui::SameLine(labelColumn);
        drawTouchSlider("##touchSize", &options.touchParts[part].size, 50, 200);
    } else {
        ImGui::TextDisabled("%s", optionsText(130, language));
    }
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(optionsText(131, language));
    ImGui::SameLine(labelColumn);
    drawTouchSlider("##touchOpacity", &options.touchOpacity, 25, 200);
    ImGui::Spacing();
    const float buttonW = (ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x) * 0.5f;
    if (ImGui::Button(optionsText(132, language), ImVec2(buttonW, 0.0f))) {
        resetTouchLayout();
        std::printf("[CFG] Touch controls: original layout restored\n");
    }
    ImGui::SameLine();
    const bool done = ImGui::Button(optionsText(133, language), ImVec2(buttonW, 0.0f)) || escapeWithNothingActive();
    ImGui::End();
    if (done)
        endTouchEditing();
}
