// The cheats window: cheats on or off, and infinite life while they are on. The game reads both on
// its next pass.
#include "data/data.h"
#include "options/optionsWindowParts.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

namespace {

// A checkbox row with its help, logged when it changes.
bool drawCheatRow(int labelRow, int helpRow, bool* value, int language) {
    // The result is kept until the end because the help calls must come right after the checkbox,
    // while it is still ImGui's last item.
    const bool changed = ImGui::Checkbox(optionsText(labelRow, language), value);
    helpTooltipForFocusedItem(optionsText(helpRow, language));
    helpMarker(optionsText(helpRow, language));
    return changed;
}

} // namespace

// Opens a centred window and leaves it open: the caller draws the content and must call
// ImGui::End. A null focusRequest is allowed.
void beginSubWindow(const char* name, float width, bool* focusRequest) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // Equal minimum and maximum fix the width, while the height stays free to follow the content.
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0f), ImVec2(width, FLT_MAX));
    if (focusRequest && *focusRequest) {
        // Focus is asked for before Begin, as ImGui requires, and the request is cleared so that
        // it works for one frame only.
        ImGui::SetNextWindowFocus();
        *focusRequest = false;
    }
    ImGui::Begin(name, nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
}

void drawSubWindowTitle(int row, int language) {
    ImFont* large = getMenuFonts().large;
    // Without a large font the title uses the current one; push and pop test the same pointer so
    // they stay paired.
    if (large)
        ImGui::PushFont(large);
    ImGui::TextColored(uiColour(optionsTitleColour), "%s", optionsText(row, language));
    if (large)
        ImGui::PopFont();
    ImGui::Separator();
    ImGui::Spacing();
}

bool escapeWithNothingActive() {
    // An item being edited or held keeps Escape for itself. The false turns key repeat off, so one
    // press counts once.
    return !ImGui::IsAnyItemActive() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
}

void drawCheatsWindow(float scale) {
    if (!cheatsWindowOpen)
        return;
    const int language = getUiLanguage();
    // At scale 1 a display 1920 wide gives 460, and one 400 wide gives 376.
    beginSubWindow("##cheatsWindow", std::min(0.94f * ImGui::GetIO().DisplaySize.x, 460.0f * scale), &cheatsWindowFocus);
    drawSubWindowTitle(96, language);
    if (drawCheatRow(97, 98, &options.cheatsEnabled, language))
        std::printf("[CFG] Cheats (F1): %s\n", options.cheatsEnabled ? "enabled" : "disabled");
    ImGui::Spacing();
    ImGui::Indent();
    // The box is greyed while cheats are off, but its value is kept for when they come back on.
    ImGui::BeginDisabled(!options.cheatsEnabled);
    if (drawCheatRow(99, 100, &options.infiniteLife, language))
        std::printf("[CFG] Cheats (F1): infiniteLife=%s\n", options.infiniteLife ? "true" : "false");
    ImGui::EndDisabled();
    ImGui::Unindent();
    ImGui::Spacing();
    ImGui::Separator();
    // Closing only clears the flag; this frame still runs on to End, and the next one returns
    // early.
    if (ImGui::Button(optionsText(58, language), ImVec2(-1.0f, 0.0f)) || escapeWithNothingActive())
        cheatsWindowOpen = false;
    ImGui::End();
}
