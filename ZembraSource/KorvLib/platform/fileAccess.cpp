// Opening outside files so that no read can block, and replacing small files so that a crash, a
// full disk or a second process writing at the same time never leaves a cut or mixed file.
#include "platform/platform.h"
#include "platform/fileWrites.h"

#include "platform/crashReport.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <istream>
#include <limits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The process number of a temporary of replaceFileContents for `fileName`: the name is exactly
// "<fileName>.tmp.<process>.<n>" (both decimal); else 0.
long temporaryWriter(const std::string& name, const std::string& fileName) {
    const std::string prefix = fileName + ".tmp.";
    if (name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const std::string rest = name.substr(prefix.size());
    const size_t dot = rest.find('.');
    const auto decimal = [](const std::string& text) {
        return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
    };
    if (dot == std::string::npos || !decimal(rest.substr(0, dot)) || !decimal(rest.substr(dot + 1)))
        return 0;
    const long writer = std::strtol(rest.c_str(), nullptr, 10);
    return writer <= INT_MAX ? writer : 0;
}

} // namespace

FileOpenResult openRegularFile(const char* path, std::FILE** file) {
    *file = nullptr;
    if (!path || !*path)
        return FileOpenResult::Absent;
    // Without O_NONBLOCK the open of a named pipe waits for a writer that may never come.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileOpenResult::Absent : FileOpenResult::Unreadable;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return FileOpenResult::NotRegular;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    *file = ::fdopen(fd, "rb");
    if (!*file) {
        ::close(fd);
        return FileOpenResult::Unreadable;
    }
    return FileOpenResult::Opened;
}

std::FILE* openRegularFileLogged(const char* path, const char* tag) {
    std::FILE* file = nullptr;
    if (openRegularFile(path, &file) == FileOpenResult::NotRegular)
        checkRegularFile(path, tag);
    return file;
}

size_t readBytesAt(std::istream& in, uint64_t offset, void* destination, size_t count) {
    if (offset > uint64_t(std::numeric_limits<std::streamoff>::max()) ||
        count > size_t(std::numeric_limits<std::streamsize>::max()))
        return 0;
    in.clear();
    in.seekg(std::streamoff(offset));
    if (!in)
        return 0;
    in.read(static_cast<char*>(destination), std::streamsize(count));
    return size_t(in.gcount());
}

bool checkRegularFile(const char* path, const char* tag) {
    struct stat status {};
    if (!path || ::stat(path, &status) != 0)
        return false;
    if (S_ISREG(status.st_mode))
        return true;
    std::printf("[%s] %s is %s, not a regular file: not read\n", tag, escapeControlCharacters(path).c_str(),
                kindOf(status.st_mode));
    return false;
}

bool isRegularFile(const char* path) {
    struct stat status {};
    return path && ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

bool fileExists(const char* path) {
    std::FILE* file = nullptr;
    if (openRegularFile(path, &file) != FileOpenResult::Opened)
        return false;
    std::fclose(file);
    return true;
}

const char* describeFileKind(const char* path) {
    struct stat status {};
    if (!path || ::stat(path, &status) != 0)
        return "missing";
    if (S_ISREG(status.st_mode))
        return "a regular file";
    return kindOf(status.st_mode);
}

std::string temporaryNameFor(const std::string& path) {
    // A name no other process or thread uses: the launcher and the game may save at the same time.
    static std::atomic<unsigned> count{0};
    return path + ".tmp." + std::to_string(long(::getpid())) + "." + std::to_string(count.fetch_add(1));
}

void syncFolderOf(const std::string& path) {
    int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

bool replaceFileContents(const std::string& path, const std::string& bytes, std::string* error) {
    const std::string temporary = temporaryNameFor(path);
    auto fail = [&](const char* what, int fd) {
        int code = errno;
        if (error)
            *error = std::string(what) + " " + temporary + ": " + std::strerror(code);
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    };

    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail("cannot create", -1);
    if (!writeAll(fd, bytes.data(), bytes.size()))
        return fail("cannot write", fd);
    if (::fsync(fd) != 0)
        return fail("cannot sync", fd);
    if (::close(fd) != 0)
        return fail("cannot close", -1);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return fail("cannot rename", -1);
    syncFolderOf(path); // the rename itself is on disk only once the folder is
    return true;
}

bool isProcessGone(long process) {
    if (process <= 0 || process > INT_MAX || pid_t(process) == ::getpid())
        return false;
    // EPERM: the process runs under another user.
    return ::kill(pid_t(process), 0) != 0 && errno == ESRCH;
}

std::vector<std::string> removeLeftoverTemporaries(const std::string& path) {
    std::vector<std::string> removed;
    const size_t slash = path.find_last_of('/');
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = folderOf(path);
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return removed;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        const std::string where = folder + "/" + name;
        struct stat status {};
        if (isProcessGone(temporaryWriter(name, fileName)) && ::lstat(where.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            ::unlink(where.c_str()) == 0)
            removed.push_back(name);
    }
    ::closedir(listing);
    std::sort(removed.begin(), removed.end());
    return removed;
}
