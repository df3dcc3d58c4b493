// Language packs over any data folder: the installed-language file (KESTOV3.CFG), the choice of a
// pack for a language named by the first bytes (a folder, a ZIP or a CD image under "Languages"),
// the language ZIP's entries read through the file layer, and the fifth game's pack check.
#include "fuzzFolder.h"

#include "data/data.h"
#include "data/languagePacks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    if (size < 2)
        return 0;
    gameId = GameId(data[0] % 5);
    static const char* const languages[] = {"ENGLISH", "DEUTSCH", "FRANCAIS", "ITALIANO", "ESPAGNOL", "INSTALLED"};
    const std::string language = languages[data[1] % 6];
    resetFileLayerForTests();
    const std::filesystem::path& folder = fuzzFolder::write(data + 2, size - 2);
    dataFolderPath = folder.string() + "/";
    readInstalledLanguage(folder);
    findMissingOrvaneLanguageFiles(folder);
    if (selectLanguagePack(language) || selectLanguageCd(language)) {
        for (const char* name : {"FRANCAIS.PAK", "ENGLISH.PAK", "cd/ORVANE/TEXT.PAK", "LISTBODY.PAK"}) {
            DataFile file;
            if (file.open(name)) {
                uint8_t bytes[256];
                while (file.read(bytes, sizeof bytes) > 0) {
                }
            }
        }
    }
    resetFileLayerForTests();
    return 0;
}
