// Which file replaces a game picture or mask: the custom folders, then the texture packs.
#include "options/customPictureFiles.h"

#include "data/data.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Finds the file that replaces a game picture or mask. pictureBaseName builds a name without
// extension, findCustomFile tries it in the custom folder and then in the texture packs, and
// customFileForPicture falls back to the edition set. The result is a CustomFile, whose source
// decides its cache key and log names and whose stamp tells callers when to decode again. With the
// option off, folders and packs yield nothing and only the edition set can answer.
const std::vector<const char*> pictureExtensions = {".png", ".jpg", ".jpeg", ".PNG", ".JPG", ".JPEG"};
// Mask file names end in ".png" themselves.
const std::vector<const char*> maskExtensions = {""};

// The extension of a path's last component from its last "." on; none for "..", a name without
// a "." or one whose only "." leads.
std::string extensionOf(const std::string& path) {
    // Cut to the last component first, so a dot in a folder name is not taken for an extension:
    // "a.b/CAM" has none.
    const size_t slash = path.find_last_of("/\\");
    const std::string component = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = component.rfind('.');
    if (component == ".." || dot == std::string::npos || dot == 0)
        return "";
    return component.substr(dot);
}

// The file's write time in nanoseconds (links followed); the smallest time when it cannot be read.
int64_t writeStamp(const fs::path& path) {
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(path, error);
    if (error)
        return INT64_MIN;
    // The clock's starting point depends on the platform, so stamps are good for telling two
    // apart, not as dates.
    return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count());
}

} // namespace

// The prefixes keep the three sources apart. The stamp is not part of the key, so a changed file
// keeps its key and the stamp has to be compared as well.
std::string CustomFile::cacheKey() const {
    if (editionEntry >= 0)
        return "edition:" + editionPak + ":" + std::to_string(editionEntry);
    if (!path.empty())
        return path;
    return "pack:" + packPath;
}

std::string CustomFile::displayName() const {
    if (editionEntry >= 0)
        return editionPak + " " + std::to_string(editionEntry) + " (640x400 of the game)";
    if (!path.empty())
        return path;
    return packPath + " (texture pack)";
}

std::string CustomFile::displaySuffix() const {
    if (editionEntry >= 0)
        return " (640x400 of the game)";
    return extensionOf(path.empty() ? packPath : path);
}

std::string pictureBaseName(const char* name, int number, bool isSequence) {
    char text[96];
    // Three digits are a minimum: 7 becomes "007", 1234 stays "1234".
    std::snprintf(text, sizeof text, isSequence ? "sequences/%s/%03d" : "%s_%03d", name, number);
    return text;
}

CustomFile findCustomFile(const std::string& folder, const char* folderName, const std::string& baseName,
                          const std::vector<const char*>& extensions) {
    CustomFile file;
    // The list's order decides, so a .png wins over a .jpg of the same name. Both spellings are
    // tried because some file systems tell case apart.
    for (const char* extension : extensions) {
        const std::string path = folder + baseName + extension;
        std::error_code error;
        // The link itself is looked at, not its target, so a link whose target is missing still
        // counts as found.
        if (fs::symlink_status(fs::path(path), error).type() == fs::file_type::not_found || error)
            continue;
        file.found = true;
        file.path = path;
        file.stamp = writeStamp(fs::path(path));
        return file;
    }
    // Reached only after every extension has failed in the folder, so a .jpeg there wins over a
    // .png in a pack.
    const std::string packFolder = std::string(getTexturePackGameFolder()) + "/" + folderName + "/";
    for (const char* extension : extensions) {
        const std::string packPath = packFolder + baseName + extension;
        int64_t stamp = 0;
        if (!texturePackHasFile(packPath, &stamp))
            continue;
        file.found = true;
        file.packPath = packPath;
        file.stamp = stamp;
        return file;
    }
    return file;
}

CustomFile findCustomBackgroundFile(const std::string& baseName) {
    if (!options.customBackgrounds)
        return {};
    return findCustomFile(getBackgroundsFolder(), "Backgrounds", baseName, pictureExtensions);
}

CustomFile findCustomMaskFile(const std::string& fileName) {
    if (!options.customBackgrounds)
        return {};
    return findCustomFile(getMasksFolder(), "Masks", fileName, maskExtensions);
}

CustomFile customFileForPicture(const char* name, int number, bool isSequence) {
    // The user's own files and packs take precedence over the edition set.
    CustomFile file = findCustomBackgroundFile(pictureBaseName(name, number, isSequence));
    if (file.found)
        return file;
    return findEditionPicture(name, number, isSequence);
}

void createCustomFolders() {
    // Failures are ignored: a folder that cannot be made just holds no replacements.
    std::error_code error;
    fs::create_directories(fs::path(getBackgroundsFolder()), error);
    // Without a user folder only the backgrounds folder is made.
    if (!isUserFolderInUse())
        return;
    fs::create_directories(fs::path(getMasksFolder()), error);
    fs::create_directories(fs::path(getExportsFolder()), error);
}
