// The game program's entry point.
#include "game/game.h"
#include "platform/platform.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    graphicsReadyHook = onGraphicsReady;
    try {
        runMainThread(argc, argv);
    } catch (const std::exception& e) {
        std::printf("CRITICAL: Unhandled C++ exception on main thread: %s\n", escapeControlCharacters(e.what()).c_str());
    } catch (...) {
        std::printf("CRITICAL: Unhandled unknown C++ exception on main thread\n");
    }
    // Other threads may still run: end without the static destructors, as every other end does.
    endProcess(-1);
}
