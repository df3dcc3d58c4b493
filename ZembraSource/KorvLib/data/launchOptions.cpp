#include "data/data.h"
#include "data/launchOptions.h"

#include "data/dataFile.h"
#include "data/dataFolders.h"
#include "data/gameDetection.h"
#include "data/languagePacks.h"
#include "data/messageTable.h"
#include "data/optionsRecord.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

std::string launchGame;
std::string launchLanguage;

namespace {

bool knownGame(const std::string& name) {
    for (const char* game : {"veld1", "pimb", "veld2", "veld3", "orvane"})
        if (name == game)
            return true;
    return false;
}

// A name without a folder part: no separator, not "." or "..", no control character.
bool isPlainName(const std::string& name) {
    if (name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20)
            return false;
    return true;
}

} // namespace

void parseLaunchOptions(int argc, char** argv) {
    for (int i = 1; argv && i < argc; ++i) {
        if (!argv[i] || i + 1 >= argc || !argv[i + 1])
            continue; // an option in last place has no value
        if (std::strcmp(argv[i], "--game") == 0) {
            launchGame = toLowerAscii(argv[i + 1]);
            ++i;
        } else if (std::strcmp(argv[i], "--lang") == 0) {
            launchLanguage = toUpperAscii(argv[i + 1]);
            ++i;
        }
    }
    // Both come from the command line: a line break in them stays on the log's line.
    std::printf("[MAIN] Launch options: game=%s lang=%s\n",
                launchGame.empty() ? "(default)" : escapeControlCharacters(launchGame).c_str(),
                launchLanguage.empty() ? "(saved)" : escapeControlCharacters(launchLanguage).c_str());
}

void applyLaunchOptions() {
    gameLanguage.clear(); // chosen below or by the message table: nothing of an earlier choice is kept
    if (!launchGame.empty() && !knownGame(launchGame))
        std::printf("[MAIN] --game %s is not supported yet: starting the game found in %s\n",
                    escapeControlCharacters(launchGame).c_str(), escapeControlCharacters(describeDataPlace()).c_str());
    std::string language = launchLanguage;
    if (language.empty())
        language = toUpperAscii(std::string(options.language, strnlen(options.language, sizeof(options.language))));
    // The name becomes part of file and folder paths: one that could lead out of the data folder
    // is refused.
    if (!isPlainName(language)) {
        std::printf("[MAIN] Language \"%s\" is not a plain name: refused, using the default language\n",
                    escapeControlCharacters(language).c_str());
        language.clear();
    }
    if (isWindowsEdition() && !language.empty() && language != "INSTALLED") {
        std::printf("[MAIN] Orvane: Windows edition, its own language (not %s)\n", escapeControlCharacters(language).c_str());
        language.clear();
    }
    const bool languageAsked = !language.empty() && language != "INSTALLED";
    if (languageAsked && selectLanguagePack(language))
        std::printf("[MAIN] Language folder: %s\n", escapeControlCharacters(getLanguagePackPrefix()).c_str());
    // The third game's chooser runs whatever the language: without one it chooses no pack and
    // clears what an earlier choice left.
    if (launchGame == "veld3" && selectLanguageCd(language))
        std::printf("[MAIN] Language folder: %s\n", escapeControlCharacters(getLanguagePackPrefix()).c_str());
    // The other games have one message file per language: with none asked, the message table
    // takes the first of its own order that exists (ENGLISH before FRANCAIS).
    if (gameId != ORVANE && !languageAsked)
        return;
    // The fifth game keeps its texts in FRANCAIS.PAK whatever the language (its packs carry them
    // under that name).
    const std::string messageFile = gameId == ORVANE ? std::string("FRANCAIS") : language;
    const std::string pakName = messageFile + ".PAK";
    if (dataFileExists(pakName.c_str())) {
        gameLanguage = messageFile;
        std::printf("[MAIN] Language: %s\n", escapeControlCharacters(messageFile).c_str());
    } else {
        std::printf("[MAIN] Language file %s.PAK not found, using the first available language\n",
                    escapeControlCharacters(messageFile).c_str());
    }
}
