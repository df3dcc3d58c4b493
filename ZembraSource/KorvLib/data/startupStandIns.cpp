// Stand-ins for the start-up steps of the data layer that are not built yet: each keeps the
// program running with the neutral result.
#include "data/data.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

// Only --data is honoured so far: the program's files go to that folder.
void setupFolders(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--data") != 0)
            continue;
        if (chdir(argv[i + 1]) != 0)
            std::fprintf(stderr, "[CFG] WARNING: cannot enter the data folder %s\n", argv[i + 1]);
        return;
    }
}

void printStartupMessage() {}
void startGameFilesCheck() {}
