// Stand-in for the data folders and game detection (replaced by the data folders' own file): no
// folder is recognised yet.
#include "launcher/launcherFiles.h"
#include "launcher/launcherScreens.h"

void setDetectionDebugMode(bool) {}

void recheckDataFolders(LauncherSettings&) {}

int32_t getFolderGameKind(const std::string&) { return -1; }

void validateDataFolder(LauncherState& state) {
    state.dataFolderValid = false;
    if (!state.settings.dataFolders[state.chosenGame].empty())
        launcherLog("Data folder check not built yet: %s is not checked", state.settings.dataFolders[state.chosenGame].c_str());
}
