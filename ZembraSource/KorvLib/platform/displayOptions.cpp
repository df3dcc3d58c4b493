// Stand-in for the options record: defaults, kept in memory; saving is not built yet.
#include "platform/displayOptions.h"

#include <cstdio>

DisplayOptions& displayOptions() {
    static DisplayOptions options;
    return options;
}

void saveDisplayOptions() {
    std::printf("[CFG] Saving the options is not built yet\n");
}
