// The game languages a data folder offers: the edition's own ("INSTALLED"), told by the size of
// its message file, then the complete language folders and archives of the languages root.
#include "launcher/gameFolders.h"

#include "launcher/launcherFiles.h"

namespace fs = std::filesystem;

namespace {

struct MessageFileSize {
    int64_t size;
    const char* code;
};

// The installed language of the main game by the size of its FRANCAIS.PAK (every edition calls
// its message file so); two Spanish editions differ.
const MessageFileSize messageFileSizeLanguages[] = {
    {7278, "ENGLISH"}, {7644, "ESPAGNOL"}, {8328, "DEUTSCH"}, {7548, "ITALIANO"}, {7890, "FRANCAIS"}, {8499, "ESPAGNOL"},
};

struct OrvaneLanguage {
    const char* code;
    const char* folderName; // the language folder in the languages root
    const char* displayName;
};

const OrvaneLanguage orvaneLanguageRows[] = {
    {"ENGLISH", "English", "English"},   {"FRANCAIS", "French", "Français"},  {"ITALIANO", "Italian", "Italiano"},
    {"ESPAGNOL", "Spanish", "Español"}, {"DEUTSCH", "German", "Deutsch"},
};

// Where the player's language folders lie: in UserData, or in a plain copy's own folder in debug
// mode (where the game program, started there, looks for them).
fs::path languagesRoot(const DataFolderInfo& info, bool debug) {
    if (debug && !info.storeInstall && !info.cdImage)
        return info.gameFolder / "Languages";
    return getUserDataPath() / getUserDataGameName(folderKindOrvane) / "Languages";
}

bool isExistingFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

} // namespace

std::string languageOfMessageFileSize(int64_t size) {
    for (const MessageFileSize& row : messageFileSizeLanguages)
        if (row.size == size)
            return row.code;
    return {};
}

std::string installedLanguageOfFolder(const fs::path& folder) {
    const fs::path file = findEntryNoCase(folder, "FRANCAIS.PAK");
    if (file.empty())
        return {};
    std::error_code ec;
    const uintmax_t size = fs::file_size(file, ec);
    return languageOfMessageFileSize(ec ? -1 : int64_t(size));
}

std::string installedLanguageOfImage(const CdImage& image, const std::string& folderInImage) {
    const int64_t size = image.getFileSize(folderInImage, "FRANCAIS.PAK");
    return size < 0 ? std::string() : languageOfMessageFileSize(size);
}

std::vector<LanguageEntry> findInstalledOrvaneEdition(const DataFolderInfo& info) {
    std::string installed;
    if (info.cdImage) {
        CdImage image;
        if (openDataFolderCdImage(info, image))
            installed = installedLanguageOfImage(image, info.imageFolder);
    } else {
        installed = installedLanguageOfFolder(info.gameFolder);
    }
    std::string installedName = "English";
    for (const OrvaneLanguage& row : orvaneLanguageRows)
        if (installed == row.code)
            installedName = row.displayName;
    std::vector<LanguageEntry> entries{{"INSTALLED", installedName}};

    if (info.windowsEdition) {
        launcherLog("Orvane: Windows edition (installed %s), no language folders over it",
                    installed.empty() ? "language unknown, offered as English" : installed);
        return entries;
    }
    const fs::path root = languagesRoot(info, isDetectionDebugMode());
    for (const OrvaneLanguage& row : orvaneLanguageRows) {
        if (installed == row.code)
            continue;
        // The game program finds the folder without regard to case; so does the offer.
        const fs::path found = findEntryNoCase(root, row.folderName);
        const fs::path folder = found.empty() ? root / row.folderName : found;
        if (isExistingFolder(folder)) {
            const std::string missing = findMissingOrvaneLanguageFiles(folder);
            if (missing.empty())
                entries.push_back({row.code, row.displayName});
            else
                launcherLog("Language folder %s not used: it lacks %s", folder, missing);
        } else if (hasStoredLanguageZip(root / row.folderName)) {
            entries.push_back({row.code, row.displayName});
        }
    }
    launcherLogLine("Orvane languages: installed " + (installed.empty() ? std::string("(unknown)") : installed) + ", " +
                    std::to_string(int(entries.size()) - 1) + " language folders");
    return entries;
}

std::vector<LanguageEntry> scanLanguageFolders(const std::string& folder) {
    const DataFolderInfo info = describeDataFolder(folder);
    if (info.kind != folderKindOrvane)
        return {};
    return findInstalledOrvaneEdition(info);
}
