#include "platform/platform.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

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

std::string getSystemFontsFolder() {
    // Where Debian's installer of the Microsoft core fonts (ttf-mscorefonts-installer) puts them,
    // with the lower-case names of the Windows fonts folder.
    const char* folder = "/usr/share/fonts/truetype/msttcorefonts/";
    std::error_code error;
    return std::filesystem::is_directory(folder, error) ? std::string(folder) : std::string();
}
