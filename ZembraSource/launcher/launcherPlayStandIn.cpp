// Stand-in for the PLAY flow until it lands (replaced by its own file): nothing is started.
#include "launcher/launcherFiles.h"
#include "launcher/launcherPlay.h"

void playChosenGame(LauncherState&, const std::string& gameId) { launcherLog("Starting %s is not built yet", gameId.c_str()); }
