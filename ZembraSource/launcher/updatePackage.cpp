// The update package: a ZIP archive unpacked by the engine's ZIP reader into the update folder, with
// every entry checked first, so that nothing of a package with a bad entry is written.
#include "launcher/launcherFiles.h"
#include "launcher/updater.h"

#include "data/data.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t modeTypeMask = 0170000;
constexpr uint32_t regularFileType = 0100000;
constexpr uint32_t ownerRunBit = 0100;

bool isProgramName(const std::string& name) { return name == launcherProgramName || name == gameProgramFileName; }

// Writes one entry as a new file, creating its parent folders. An existing path is refused, so a
// name that comes twice in a package fails at its second entry.
bool writeUnpackedFile(const fs::path& path, const ByteBuffer& bytes, bool program) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    // symlink_status does not follow links, so even a link to nothing counts as existing and is
    // not written through.
    if (error || fs::exists(fs::symlink_status(path, error)))
        return false;
    {
        // The inner block closes the file before its mode is set.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())) || !out.flush())
            return false;
    }
    // The mode is set outright, so the result does not depend on the process's umask.
    const fs::perms mode = program ? fs::perms(0755) : fs::perms(0644);
    fs::permissions(path, mode, fs::perm_options::replace, error);
    return !error;
}

} // namespace

// Accepts only a relative path whose pieces between slashes are all plain names: "data/a.bin"
// passes, "../a.bin", "/a.bin" and "data//a.bin" do not.
bool isSafePackagePath(const std::string& path) {
    if (path.empty() || path.size() > 4096 || path.front() == '/')
        return false;
    size_t start = 0;
    // The bound includes the path's size so that a closing slash is caught: for "data/" start
    // reaches 5, the last piece is empty and the path is refused.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string piece = path.substr(start, slash - start);
        if (piece.empty() || piece == "." || piece == ".." || piece.size() > 255)
            return false;
        if (holdsControlCharacter(piece) || piece.find_first_of("\\:") != std::string::npos)
            return false;
        start = slash + 1;
    }
    return true;
}

// A type of 0 means that the archive recorded none, and passes as a file. Mode 0100755 gives
// 0100000 and passes; a symbolic link's 0120777 gives 0120000 and is refused, as is a folder's
// 0040755.
bool isRegularEntryMode(uint32_t unixMode) {
    const uint32_t type = unixMode & modeTypeMask;
    return type == 0 || type == regularFileType;
}

// The folder should hold no earlier files, since writeUnpackedFile refuses existing ones;
// installUpdate empties it first. A failure while writing can leave some entries behind, which
// installUpdate removes.
bool unpackUpdatePackage(const fs::path& package, const fs::path& folder) {
    std::vector<ZipFileInfo> files;
    std::string why;
    if (!listZipFiles(package, files, &why)) {
        launcherLog("Update: ERROR: the package cannot be used: %s", why);
        return false;
    }
    if (files.empty()) {
        launcherLog("Update: ERROR: the package holds no files");
        return false;
    }
    // Every entry is checked before anything is written.
    uint64_t unpackedBytes = 0;
    for (const ZipFileInfo& file : files) {
        unpackedBytes += file.size;
        if (!isSafePackagePath(file.name)) {
            launcherLogLine("Update: ERROR: the package holds an entry outside its folder: " + file.name);
            return false;
        }
        if (!isRegularEntryMode(file.unixMode)) {
            launcherLogLine("Update: ERROR: the package holds a link or another entry that is not a file: " + file.name);
            return false;
        }
    }
    if (unpackedBytes > maxUnpackedPackageBytes) {
        launcherLog("Update: ERROR: the package unpacks to %llu bytes, more than the %llu a release may hold",
                    static_cast<unsigned long long>(unpackedBytes), static_cast<unsigned long long>(maxUnpackedPackageBytes));
        return false;
    }
    // Tells a failure in the callback, already logged with the entry's name, from one of the
    // reader itself, whose reason is in why. Without it the first kind would be logged twice.
    bool written = true;
    const bool read = readZipFiles(package, [&](const ZipFileInfo& file, const ByteBuffer& bytes) {
        const fs::path name(file.name);
        // The two programs get the run permission by name, even when the archive carries no Unix
        // modes; other files need the owner's run bit.
        const bool program = isProgramName(name.filename().string()) || (file.unixMode & ownerRunBit) != 0;
        // The archive is opened anew for this pass, so each entry's name and mode are checked
        // again just before its write.
        written = isSafePackagePath(file.name) && isRegularEntryMode(file.unixMode) &&
                  writeUnpackedFile(folder / name, bytes, program);
        if (!written)
            launcherLogLine("Update: ERROR: " + file.name + " could not be unpacked");
        return written;
    }, &why);
    if (!read && written)
        launcherLog("Update: ERROR: the package cannot be used: %s", why);
    return read;
}

// Looks in the root, then one level down, for a folder that holds both programs as regular files,
// links not counted. An empty path means none was found, which installUpdate takes as a failed
// install.
fs::path findPackageFolder(const fs::path& root) {
    auto holdsBoth = [](const fs::path& folder) {
        std::error_code error;
        return fs::is_regular_file(fs::symlink_status(folder / launcherProgramName, error)) &&
               fs::is_regular_file(fs::symlink_status(folder / gameProgramFileName, error));
    };
    if (holdsBoth(root))
        return root;
    std::vector<fs::path> folders;
    std::error_code error;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error) && !it->is_symlink(error))
            folders.push_back(it->path());
    // Directory order is unspecified; sorting makes the choice the same each time when several
    // folders qualify.
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders)
        if (holdsBoth(folder))
            return folder;
    return {};
}
