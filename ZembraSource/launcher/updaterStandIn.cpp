// Stand-in for the updater (replaced by the updater's own file): no check, nothing to install.
#include "launcher/launcherFiles.h"
#include "launcher/launcherScreens.h"

void removeUpdateLeftovers() {}

void startUpdateCheck() { launcherLog("Update: the update check is not built yet"); }

int32_t getUpdateState() { return 4; } // the check could not run

void waitWhileReplacingFiles() {}
