// Stand-in for the updater (replaced by the updater's own files): no check, nothing to install.
#include "launcher/launcherFiles.h"
#include "launcher/launcherPlay.h"
#include "launcher/launcherScreens.h"

void removeUpdateLeftovers() {}

void startUpdateCheck() { launcherLog("Update: the update check is not built yet"); }

int32_t getUpdateState() { return 4; } // the check could not run

void waitWhileReplacingFiles() {}

std::string getLatestVersion() { return {}; }

void startUpdateInstall() { launcherLog("Update: installing is not built yet"); }
