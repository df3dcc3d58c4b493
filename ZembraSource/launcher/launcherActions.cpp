// The main screen's requests of one frame, carried out after its drawing, and the result of a
// finished files check taken into the state (and a waiting PLAY carried out with it).
#include "launcher/fileCheck.h"
#include "launcher/folderChooser.h"
#include "launcher/gameFolders.h"
#include "launcher/launcherFiles.h"
#include "launcher/launcherPlay.h"
#include "launcher/launcherScreens.h"
#include "launcher/launcherTexts.h"
#include "launcher/optionsWindows.h"
#include "platform/platform.h"

#include <imgui.h>

namespace {

// The game the PLAY button starts.
constexpr const char* mainGameId = "orvane";

// Whether the files check's result lets PLAY go on without asking.
bool filesAllowPlay(const LauncherState& state) {
    return state.missingFiles.empty() && (state.unknownFiles.empty() || state.filesAccepted);
}

// The advanced options as the game program first had them; volumes, voices, bindings and the
// controller switches are the player's and stay.
void restoreAdvancedDefaults(LauncherSettings& settings) {
    const LauncherSettings defaults;
    advancedOptionsOf(settings) = advancedOptionsOf(defaults);
    launcherLog("Advanced options restored to the defaults");
}

void requestPlay(LauncherState& state) {
    if (state.fileCheckRunning) {
        state.pendingPlay = mainGameId; // carried out when the check's result is taken
    } else if (!filesAllowPlay(state)) {
        state.pendingPlay = mainGameId;
        ImGui::OpenPopup("##filesPopup");
    } else {
        playChosenGame(state, mainGameId);
    }
}

void logFileList(const std::vector<std::string>& files) {
    for (const std::string& file : files)
        launcherLog("  %s", file);
}

} // namespace

void applyLauncherActions(LauncherState& state, const LauncherActions& actions, SDL_Window* window) {
    if (actions.uiLanguage >= 0 && actions.uiLanguage < launcherLanguageCount)
        changeInterfaceLanguage(actions.uiLanguage, state.settings, window);
    if (actions.gameLanguage >= 0 && size_t(actions.gameLanguage) < state.gameLanguages.size())
        state.settings.gamedataLanguage = state.gameLanguages[size_t(actions.gameLanguage)].code;
    if (actions.restoreDefaults)
        restoreAdvancedDefaults(state.settings);
    if (actions.openAdvanced)
        ImGui::OpenPopup("##advancedPopup");
    if (actions.openControls) {
        if (state.settings.bindings.size() != size_t(GAME_ACTION_COUNT))
            resetBindingsToDefaults(state);
        requestControlsWindowOpen();
    }
    if (actions.openAudio)
        requestAudioWindowOpen();
    if (actions.update) {
        if (getUpdateState() != 3)
            startUpdateCheck();
        ImGui::OpenPopup("##updatePopup");
    }
    if (actions.about)
        ImGui::OpenPopup("##aboutPopup");
    if (actions.browse)
        chooseFolder(window, state.settings.dataFolders[state.chosenGame], launcherText(12));
    if (actions.play)
        requestPlay(state);
    if (actions.exit)
        state.quitRequested = true;
}

void logFileCheckResult(LauncherState& state) {
    if (!state.fileCheckRunning)
        return;
    FileCheckProgress progress = getFileCheckProgress();
    if (!progress.done)
        return;
    state.fileCheckRunning = false;
    state.unknownFiles = std::move(progress.unknownFiles);
    state.missingFiles = std::move(progress.missingFiles);
    state.filesAccepted = progress.accepted;

    if (!progress.ran)
        launcherLog("Game files: not checked (the check could not start)");
    else if (progress.editionUnlisted)
        launcherLog("Game files: this edition's files are not listed here; only files among those listed are reported, "
                    "missing or changed (%s checked)",
                    countedWords(progress.filesTotal, "file", "files"));
    else if (state.unknownFiles.empty() && state.missingFiles.empty())
        launcherLog("Game files: a known edition (%s checked)", countedWords(progress.filesTotal, "file", "files"));
    if (!state.missingFiles.empty()) {
        launcherLog("Game files: %s missing:",
                    countedWords(static_cast<long long>(state.missingFiles.size()), "needed file is", "needed files are"));
        logFileList(state.missingFiles);
    }
    if (!state.unknownFiles.empty()) {
        launcherLog("Game files: %s in no edition we know (another edition, changed or damaged)%s:",
                    countedWords(static_cast<long long>(state.unknownFiles.size()), "is", "are"),
                    state.filesAccepted ? "; the player chose not to be warned again" : "");
        logFileList(state.unknownFiles);
    }

    if (state.pendingPlay.empty())
        return;
    if (filesAllowPlay(state)) {
        const std::string gameId = std::move(state.pendingPlay);
        state.pendingPlay.clear();
        playChosenGame(state, gameId);
    } else {
        ImGui::OpenPopup("##filesPopup"); // it keeps the request until the player answers
    }
}
