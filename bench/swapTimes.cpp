// Loaded ahead of SDL into a program (LD_PRELOAD), notes when each of its buffer swaps returns: a
// line "<swap number> <seconds of CLOCK_MONOTONIC>" in the file named by ZEMBRA_SWAP_TIMES, for the
// first 200 swaps. The start-up benchmark reads the moment a program presented its first frame. When
// loaded it writes the line "loaded" there first: a run without swaps tells a program that swapped
// nothing from one the loader did not give the library to.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

extern "C" __attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static const Swap realSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    static int swaps = 0;
    if (realSwap)
        realSwap(window);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* path = std::getenv("ZEMBRA_SWAP_TIMES");
    if (path == nullptr || ++swaps > 200)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%d %.6f\n", swaps, double(now.tv_sec) + double(now.tv_nsec) * 1e-9);
        std::fclose(file);
    }
}

__attribute__((constructor)) static void sayLoaded() {
    if (const char* path = std::getenv("ZEMBRA_SWAP_TIMES"))
        if (FILE* file = std::fopen(path, "a")) {
            std::fputs("loaded\n", file);
            std::fclose(file);
        }
}
