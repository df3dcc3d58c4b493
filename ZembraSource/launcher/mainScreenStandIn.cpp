// Stand-in for the main screen, its popups and its pictures (replaced by the main screen's,
// popups' and pictures' own files): a plain page with the window's title and the Exit button.
#include "launcher/launcherScreens.h"
#include "launcher/launcherTexts.h"

#include <imgui.h>

void loadLauncherPictures(SDL_Renderer*) {}

void freeLauncherPictures() {}

void watchCancelButton() {}

void drawLauncherBackdrop(const LauncherState&, ImDrawList*, float, float) {}

void drawMainScreen(LauncherState&, const LauncherFonts& fonts, const LauncherLayout& layout, LauncherActions& actions) {
    ImGui::SetCursorPos(ImVec2(24 * layout.uiScale, 24 * layout.uiScale));
    ImGui::PushFont(fonts[3]);
    ImGui::TextUnformatted(launcherText(0));
    ImGui::PopFont();
    ImGui::SetCursorPosX(24 * layout.uiScale);
    if (ImGui::Button(launcherText(74)))
        actions.exit = true;
}

void drawLauncherPopups(LauncherState&, const LauncherFonts&, const LauncherLayout&) {}
