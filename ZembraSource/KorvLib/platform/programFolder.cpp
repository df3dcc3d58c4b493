#include "platform/platform.h"

#include <SDL.h>

#include <cstdlib>

std::string getProgramFolder() {
    char* base = SDL_GetBasePath();
    if (base == nullptr)
        return std::string();
    std::string folder(base);
    SDL_free(base);
    return folder;
}

std::string getUserDataHome() {
    // SDL_GetPrefPath's rule on Linux, without its creating the folder at every start.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome)
        return std::string(dataHome) + "/Zembra/";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.local/share/Zembra/";
    return std::string();
}
