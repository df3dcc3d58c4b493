// The command line: the input split at zero bytes into arguments, read by the launch options
// (--game, --lang, then the language settled against a data folder) and by the folder set-up's
// own options (--data and the mode flags).
#include "fuzzFolder.h"

#include "data/data.h"
#include "data/dataFolders.h"
#include "data/launchOptions.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    std::vector<std::string> arguments{"zembra"};
    std::string current;
    for (size_t i = 0; i < size && arguments.size() < 64; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    arguments.push_back(current);
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = int(arguments.size());

    resetFileLayerForTests();
    dataFolderPath = fuzzFolder::root().string() + "/";
    launchGame.clear();
    launchLanguage.clear();
    options.language[0] = 0;
    parseLaunchOptions(argc, argv.data());
    applyLaunchOptions();
    getDataFolderArgument(argc, argv.data());
    resetFileLayerForTests();
    return 0;
}
