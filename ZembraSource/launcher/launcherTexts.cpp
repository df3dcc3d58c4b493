// The interface language of the run: taken from the settings at start, changed by the player.
#include "launcher/launcherTexts.h"

#include "launcher/launcherFiles.h"

#include <SDL.h>

int32_t uiLanguageIndex = 0;

const char* launcherText(int row) {
    if (row < 0 || row >= launcherTextRows)
        return "";
    // The language index is not checked here: the two setters below keep it between 0 and 4. Row 2
    // in language 3 reads entry 2 x 5 + 3 = 13.
    return launcherTexts[row * launcherLanguageCount + uiLanguageIndex];
}

std::vector<std::string> listInterfaceLanguageNames() {
    return std::vector<std::string>(languageNames, languageNames + launcherLanguageCount);
}

int32_t findInterfaceLanguage(const std::string& code) {
    for (int32_t i = 0; i < launcherLanguageCount; ++i)
        if (code == languageCodes[i])
            return i;
    // An unknown code ends at column 0, so the callers always get an index they can use.
    return 0;
}

void setInterfaceLanguageFromSettings(const LauncherSettings& settings) {
    uiLanguageIndex = findInterfaceLanguage(settings.uiLanguage);
}

void changeInterfaceLanguage(int32_t language, LauncherSettings& settings, SDL_Window* window) {
    if (language < 0 || language >= launcherLanguageCount)
        return;
    // The index changes before the title is set, since launcherText(0) below reads it and would
    // otherwise give the old language's title.
    uiLanguageIndex = language;
    settings.uiLanguage = languageCodes[language];
    saveLauncherConfig(settings);
    if (window)
        SDL_SetWindowTitle(window, launcherText(0));
    launcherLog("Interface language: %s", languageCodes[language]);
}
