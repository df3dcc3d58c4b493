// Where the launcher's files lie: the program's folder, and the folder of launcher.cfg, the log and
// UserData, which the game program finds the same way (findUserRoot).
#include "launcher/launcherFiles.h"

#include "platform/platform.h"

#include <mutex>

namespace fs = std::filesystem;

namespace {

std::mutex filesFolderMutex;
std::string filesFolderForTests;

} // namespace

std::string getLauncherFolder() { return getProgramFolder(); }

std::string getLauncherFilesFolder() {
    {
        std::lock_guard<std::mutex> lock(filesFolderMutex);
        if (!filesFolderForTests.empty())
            return filesFolderForTests;
    }
    const fs::path root = findUserRoot(fs::path(getLauncherFolder()), fs::path(getUserDataHome()));
    return root.string();
}

void setLauncherFilesFolderForTests(const std::string& folder) {
    std::lock_guard<std::mutex> lock(filesFolderMutex);
    filesFolderForTests = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

fs::path getUserDataPath() { return fs::path(getLauncherFilesFolder()) / "UserData"; }

void createUserDataFolders() {
    const fs::path game = getUserDataPath() / getUserDataGameName(folderKindOrvane);
    for (const char* name : {"Saves", "Backgrounds", "Masks", "Exports", "SoundFonts", "Languages", "GAME"}) {
        std::error_code ignored; // a folder that cannot be made is met later by whoever needs it
        fs::create_directories(game / name, ignored);
    }
    launcherLog("UserData ready: %s", getUserDataPath());
}
