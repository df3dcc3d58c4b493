// Stand-in for the PLAY flow and the updater's install until they land (replaced
// by their own files): nothing is started or installed.
#include "launcher/launcherFiles.h"
#include "launcher/launcherPlay.h"

void playChosenGame(LauncherState&, const std::string& gameId) { launcherLog("Starting %s is not built yet", gameId.c_str()); }

std::string getLatestVersion() { return {}; }

void startUpdateInstall() { launcherLog("Update: installing is not built yet"); }
