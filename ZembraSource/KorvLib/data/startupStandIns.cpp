// Stand-ins for the start-up steps of the data layer that are not built yet: each keeps the
// program running with the neutral result.
#include "data/data.h"

void parseLaunchOptions(int, char**) {}
void applyLaunchOptions() {}
void loadGameResources() {}
void loadGamePalette() {}
