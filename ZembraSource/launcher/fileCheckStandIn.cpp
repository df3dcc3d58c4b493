// Stand-in for the files check (replaced by the files check's own file): no check ever runs.
#include "launcher/launcherScreens.h"

void stopFileCheck() {}

void startFileCheck(const std::vector<GameFilesSource>&, const std::string&) {}
