// PLAY: the options and launcher.cfg are written, then the game program is started and the
// launcher closes. The files popup and a finished files check come here too.
#include "launcher/launcherPlay.h"

#include "launcher/gameFolders.h"
#include "launcher/launcherFiles.h"
#include "launcher/launcherTexts.h"

void playChosenGame(LauncherState& state, const std::string& gameId) {
    const std::string& folder = state.settings.dataFolders[state.chosenGame];
    if (!saveGameOptions(folder, state.settings)) {
        // The options-not-saved popup opens by itself at the next frame and asks first.
        state.pendingPlay = gameId;
        state.unsavedOptionsPath = getGameOptionsPathText(folder);
        return;
    }
    startChosenGame(state, gameId);
}

void startChosenGame(LauncherState& state, const std::string& gameId) {
    saveLauncherConfig(state.settings);
    const int result = startGame(state.settings, gameId);
    if (result == 0) {
        state.quitRequested = true;
        state.gameStarted = true;
        state.statusMessage.clear();
    } else {
        state.statusMessage = launcherText(result == 1 ? 18 : 19);
    }
}
