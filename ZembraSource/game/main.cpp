// The game program's entry point.
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    // Until the folder set-up is in place, only --data is honoured: the log goes to that folder.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && chdir(argv[i + 1]) != 0) {
            std::fprintf(stderr, "[MAIN] FATAL: cannot enter the data folder %s\n", argv[i + 1]);
            return 1;
        }
    }
    openLogFile();
    std::printf("[MAIN] FATAL: the game start-up is not built yet; nothing to run\n");
    flushLog();
    return 1;
}
