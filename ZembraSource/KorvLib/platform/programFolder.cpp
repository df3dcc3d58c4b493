#include "platform/platform.h"

#include <SDL.h>

std::string getProgramFolder() {
    char* base = SDL_GetBasePath();
    if (base == nullptr)
        return std::string();
    std::string folder(base);
    SDL_free(base);
    return folder;
}
