// Second names, whole copies and moves of files that must never be seen cut: each one is on disk,
// folder entry included, before it returns, so that a step that follows it can count on it.
#include "platform/platform.h"

#include "platform/crashReport.h"
#include "platform/fileWrites.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int (*fileLinkCall)(const char* existing, const char* link) = ::link;

namespace {

WriteOutcome failed(std::string* error, const std::string& what, const std::string& path, int code) {
    if (error)
        *error = what + " " + path + ": " + std::strerror(code);
    return WriteOutcome::NotWritten;
}

// A change that was made: on disk once its folder is.
WriteOutcome syncedChange(const std::string& path, std::string* error) {
    return syncFolderOf(path, error) ? WriteOutcome::Written : WriteOutcome::NotSynced;
}

// Copies every byte from one open file to another; the errno of a failure, else 0.
int copyBytes(int from, int to) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0)
            return 0;
        if (got < 0 && errno != EINTR)
            return errno;
        if (got > 0 && !writeAll(to, buffer, size_t(got)))
            return errno ? errno : EIO;
    }
}

} // namespace

WriteOutcome linkFile(const std::string& existing, const std::string& link, std::string* error) {
    if (fileLinkCall(existing.c_str(), link.c_str()) != 0)
        return failed(error, "cannot link", link, errno);
    return syncedChange(link, error);
}

WriteOutcome copyFileWhole(const std::string& from, const std::string& to, std::string* error) {
    std::string temporary;
    int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (source < 0 || ::fstat(source, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int code = source < 0 || !status.st_mode ? errno : EINVAL;
        if (source >= 0)
            ::close(source);
        return failed(error, "cannot read", from, code);
    }
    // Owner-only until its bytes and mode are all there; the temporary name is never the copy's.
    int target = createTemporaryFor(to, 0600, temporary);
    int code = target < 0 ? errno : copyBytes(source, target);
    ::close(source);
    const char* what = target < 0 ? "cannot create" : code ? "cannot write" : nullptr;
    if (!what && ::fchmod(target, status.st_mode & 07777) != 0)
        what = "cannot set the mode of", code = errno;
    if (!what && ::fsync(target) != 0)
        what = "cannot sync", code = errno;
    if (!what && ::rename(temporary.c_str(), to.c_str()) != 0)
        what = "cannot rename", code = errno;
    if (what && target >= 0)
        ::unlink(temporary.c_str());
    if (target >= 0)
        ::close(target); // only now: its lock keeps sweeps off the temporary until it is renamed or gone
    if (what)
        return failed(error, what, temporary, code);
    return syncedChange(to, error);
}

WriteOutcome moveFileWhole(const std::string& from, const std::string& to, std::string* error) {
    // The bytes first: a rename that reached the disk before them would leave an empty file there.
    // One this process may not open still moves: it was not written by this process, so not just now.
    int fd = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno != EACCES)
        return failed(error, "cannot open", from, errno);
    const int synced = fd < 0 ? 0 : ::fsync(fd);
    const int code = errno;
    if (fd >= 0)
        ::close(fd);
    if (synced != 0)
        return failed(error, "cannot sync", from, code);
    if (::rename(from.c_str(), to.c_str()) != 0)
        return failed(error, "cannot move", from, errno);
    return syncedChange(to, error);
}
