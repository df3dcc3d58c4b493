// Stand-in for the main screen's actions and the PLAY flow (replaced by the actions' own file):
// the interface language, the game language, the update and about popups and Exit are carried out; the rest logs that it is not built yet.
#include "launcher/launcherFiles.h"
#include "launcher/launcherScreens.h"
#include "launcher/launcherTexts.h"

#include <imgui.h>

void applyLauncherActions(LauncherState& state, const LauncherActions& actions, SDL_Window* window) {
    if (actions.uiLanguage >= 0 && actions.uiLanguage < launcherLanguageCount)
        changeInterfaceLanguage(actions.uiLanguage, state.settings, window);
    if (actions.gameLanguage >= 0 && size_t(actions.gameLanguage) < state.gameLanguages.size())
        state.settings.gamedataLanguage = state.gameLanguages[size_t(actions.gameLanguage)].code;
    if (actions.play || actions.restoreDefaults || actions.openAdvanced || actions.openControls || actions.openAudio ||
        actions.browse)
        launcherLog("This action is not built yet");
    if (actions.update)
        ImGui::OpenPopup("##updatePopup");
    if (actions.about)
        ImGui::OpenPopup("##aboutPopup");
    if (actions.exit)
        state.quitRequested = true;
}

void logFileCheckResult(LauncherState&) {}
