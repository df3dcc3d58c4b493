// The release manifest and the install's journal: any bytes as either. A manifest that parses has
// all its fields; a journal never moves anything outside the folders it is given.
#include "launcher/updater.h"
#include "fuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReleaseManifest manifest;
    std::string why;
    if (parseReleaseManifest(text, manifest, &why) && (manifest.version.empty() || manifest.package.empty()))
        __builtin_trap();
    uint8_t key[32] = {};
    if (verifyReleaseSignature(text, std::string(64, '\0'), key))
        __builtin_trap();

    // The journal, over a folder of the fuzz run's own with one installed file and one aside.
    namespace fs = std::filesystem;
    const fs::path root = fuzzFolder::root() / "journal";
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::create_directories(root / "target", ignored);
    fs::create_directories(root / "old", ignored);
    for (const fs::path& file : {root / "target" / "Zembra", root / "old" / "ZembraLauncher"})
        if (FILE* f = std::fopen(file.c_str(), "wb"))
            std::fclose(f);
    if (FILE* f = std::fopen((root / "journal").c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    restoreFromJournal(root / "journal", root / "old", root / "target");
    for (const auto& entry : fs::recursive_directory_iterator(fuzzFolder::root(), ignored))
        if (entry.path().parent_path() != root / "target" && entry.path().parent_path() != root / "old" &&
            entry.path().parent_path() != root && entry.path() != root)
            __builtin_trap(); // something moved outside the two folders
    return 0;
}
