// Stand-in for the game's options file in the launcher (replaced by the options file's own file).
#include "launcher/launcherFiles.h"
#include "launcher/launcherScreens.h"

bool saveGameOptions(LauncherState&, const std::string&) {
    launcherLog("ERROR: writing the game's options file is not built yet");
    return false;
}
