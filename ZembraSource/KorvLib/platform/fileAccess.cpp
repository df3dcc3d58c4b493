// Opening outside files so that no read can block, and replacing small files so that a crash, a
// full disk or a second process writing at the same time never leaves a cut or mixed file.
#include "platform/platform.h"
#include "platform/fileWrites.h"

#include "platform/crashReport.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <istream>
#include <limits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the name is one of a temporary of the whole-file writers, exactly
// "<target>.tmp.<process>.<n>" (both decimal, the process above 0); the target's name goes to `target`.
bool isTemporaryName(const std::string& name, std::string& target) {
    const size_t mark = name.rfind(".tmp.");
    if (mark == std::string::npos || mark == 0)
        return false;
    const std::string rest = name.substr(mark + 5);
    const size_t dot = rest.find('.');
    const auto decimal = [](const std::string& text) {
        return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
    };
    if (dot == std::string::npos || !decimal(rest.substr(0, dot)) || !decimal(rest.substr(dot + 1)))
        return false;
    const long writer = std::strtol(rest.c_str(), nullptr, 10);
    target = name.substr(0, mark);
    return writer > 0 && writer <= INT_MAX;
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What taking a temporary's lock came to. Held: locked, and the file still bears the name it was
// opened by. Taken: another process holds it, or it lost its name meanwhile. Unavailable: the file
// system has no locks (errno says why), as an NFSv3 share without its lock service.
enum class TemporaryLock { Held, Taken, Unavailable };

// The lock a descriptor may take: exclusive on one open for writing; shared on one open for reading
// only, which is all an NFS client grants it (an exclusive one fails there with EBADF) and which a
// writer's exclusive lock refuses just the same.
int lockFor(int fd) { return (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY ? LOCK_SH : LOCK_EX; }

// The one lock test of the writers and the sweeps: a writer holds its temporary's lock from its
// creation to its rename, which every process sees, in whatever PID namespace it runs, and which
// ends with the writer, also at a kill.
TemporaryLock lockTemporary(int fd, const std::string& path) {
    if (fileLockCall(fd, lockFor(fd) | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? TemporaryLock::Taken : TemporaryLock::Unavailable;
    return stillNamed(fd, path) ? TemporaryLock::Held : TemporaryLock::Taken;
}

// A temporary opened to be tested: for writing, as an exclusive lock on NFS needs (the client takes it
// as a write lock on the whole file), without creating, cutting or touching it, so that its age still
// counts. One the program may not write (a read-only program's copy, a read-only mount) is opened for
// reading, and tested by the shared lock such a descriptor may take.
int openTemporaryToTest(const std::string& where) {
    const int flags = O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(where.c_str(), O_WRONLY | flags);
    if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS && errno != ETXTBSY))
        return fd;
    return ::open(where.c_str(), O_RDONLY | flags);
}

// Removes a temporary nobody writes: one whose lock nobody holds (the number in its name says
// nothing across PID namespaces). While held here, the lock keeps a writer that has only just
// created the file from going on with it (it takes another name). Where the file system has no
// locks, the writer may run on another machine or in another PID namespace, where neither its number
// nor its start time says anything here: only a temporary untouched far longer than any write goes.
bool removeIfNobodyWrites(const std::string& where) {
    const int fd = openTemporaryToTest(where);
    if (fd < 0)
        return false;
    struct stat status {};
    bool nobodyWrites = false;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const TemporaryLock lock = lockTemporary(fd, where);
        if (lock == TemporaryLock::Unavailable)
            tellLocksUnavailable(where, errno);
        nobodyWrites = lock == TemporaryLock::Held ||
                       (lock == TemporaryLock::Unavailable && isPastAnyWrite(fd) && stillNamed(fd, where));
    }
    const bool removed = nobodyWrites && ::unlink(where.c_str()) == 0;
    ::close(fd);
    return removed;
}

int defaultFolderSync(const char* folder) {
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int synced = ::fsync(fd);
    const int code = errno;
    ::close(fd);
    errno = code;
    return synced;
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
    logPlatformLine("[%s] %s is %s, not a regular file: not read", tag, escapeControlCharacters(path).c_str(),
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

bool stillNamed(int fd, const std::string& path, bool throughLink) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && (throughLink ? ::stat : ::lstat)(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool isPastAnyWrite(int fd) {
    struct stat status {};
    const std::time_t now = std::time(nullptr);
    return ::fstat(fd, &status) == 0 && status.st_mtime < now && now - status.st_mtime > leftoverAgeWithoutLocks;
}

int (*folderSyncCall)(const char* folder) = defaultFolderSync;

int (*fileLockCall)(int fd, int operation) = ::flock;

void tellLocksUnavailable(const std::string& path, int code) {
    // Once in each process: a child forked after its parent said it has a log of its own.
    static std::atomic<pid_t> toldIn{0};
    const pid_t self = ::getpid();
    if (toldIn.exchange(self) == self)
        return;
    // A folder given relative to the current one ("." for a save folder given as "") is named whole.
    std::string folder = folderOf(path);
    char current[PATH_MAX];
    if (folder.front() != '/' && ::getcwd(current, sizeof current)) {
        const std::string inside = folder == "." ? "" : folder.compare(0, 2, "./") == 0 ? folder.substr(2) : folder;
        folder = std::string(current) + (inside.empty() || !current[1] ? "" : "/") + inside;
    }
    logPlatformLine("[FILE] File locks are not available in %s (%s): a temporary left by a write that was cut "
                    "off is removed once it is %ld hours old",
                    escapeControlCharacters(folder).c_str(), std::strerror(code), long(leftoverAgeWithoutLocks / 3600));
}

std::string temporaryNameFor(const std::string& path) {
    // A name no other process or thread uses: the launcher and the game may save at the same time.
    static std::atomic<unsigned> count{0};
    return path + ".tmp." + std::to_string(long(::getpid())) + "." + std::to_string(count.fetch_add(1));
}

int createTemporaryFor(const std::string& path, unsigned mode, std::string& temporary) {
    // A name still taken (a leftover of an earlier run of this number) is passed over for the next.
    for (int attempt = 0; attempt < 64; ++attempt) {
        temporary = temporaryNameFor(path);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
        if (fd < 0 && errno != EEXIST)
            return -1;
        if (fd < 0)
            continue;
        const TemporaryLock lock = lockTemporary(fd, temporary);
        if (lock == TemporaryLock::Held)
            return fd;
        if (lock == TemporaryLock::Unavailable) {
            // Written all the same: the sweeps leave a temporary this young alone.
            tellLocksUnavailable(temporary, errno);
            return fd;
        }
        // A sweep took it in the moment between its creation and its lock, and removes it.
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

bool syncFolderOf(const std::string& path, std::string* error) {
    const std::string folder = folderOf(path);
    if (folderSyncCall(folder.c_str()) == 0)
        return true;
    if (error)
        *error = "cannot sync the folder " + folder + ": " + std::strerror(errno);
    return false;
}

const char* describeUnsyncedOrFailedWrite(WriteOutcome outcome) {
    return outcome == WriteOutcome::NotSynced ? "was written, but its folder could not be synced" : "could not be written";
}

WriteOutcome replaceFileContents(const std::string& path, const std::string& bytes, std::string* error) {
    std::string temporary;
    auto fail = [&](const char* what, int fd) {
        int code = errno;
        if (error)
            *error = std::string(what) + " " + temporary + ": " + std::strerror(code);
        ::unlink(temporary.c_str());
        ::close(fd); // only now: its lock keeps sweeps off it until it is gone
        errno = code;
        return WriteOutcome::NotWritten;
    };

    int fd = createTemporaryFor(path, 0644, temporary);
    if (fd < 0) {
        // Not ours to remove: the name was taken by someone else's file.
        if (error)
            *error = "cannot create " + temporary + ": " + std::strerror(errno);
        return WriteOutcome::NotWritten;
    }
    if (!writeAll(fd, bytes.data(), bytes.size()))
        return fail("cannot write", fd);
    if (::fsync(fd) != 0)
        return fail("cannot sync", fd);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return fail("cannot rename", fd);
    ::close(fd); // its bytes are on disk: nothing a close could still report
    // The rename itself is on disk only once the folder is.
    return syncFolderOf(path, error) ? WriteOutcome::Written : WriteOutcome::NotSynced;
}

namespace {

std::vector<std::string> removeLeftoversWhere(const std::string& folder,
                                              const std::function<bool(const std::string& target)>& isOurs) {
    std::vector<std::string> removed;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return removed;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        const std::string where = folder + "/" + name;
        std::string target;
        if (isTemporaryName(name, target) && isOurs(target) && removeIfNobodyWrites(where))
            removed.push_back(name);
    }
    ::closedir(listing);
    std::sort(removed.begin(), removed.end());
    return removed;
}

} // namespace

std::vector<std::string> removeLeftoverTemporaries(const std::string& path) {
    const std::string fileName = fileNameOf(path);
    return removeLeftoversWhere(folderOf(path), [&](const std::string& target) { return target == fileName; });
}

std::vector<std::string> removeLeftoverTemporariesOf(const std::string& folder, const std::string& prefix) {
    return removeLeftoversWhere(folder.empty() ? "." : folder,
                                [&](const std::string& target) { return target.compare(0, prefix.size(), prefix) == 0; });
}

namespace {

constexpr int kLockFileFlags = O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;

enum class LockReplacement { Held, Busy, Again, Failed };

// Why this account may not replace or remove `file` (EACCES or EPERM): the sticky bit of its folder,
// which leaves another account's file to its owner and the folder's; else a folder it may not
// write. Empty when neither is the cause.
std::string whyNotChanged(const std::string& file, const char* change) {
    const std::string folder = folderOf(file);
    struct stat where {}, held {};
    const uid_t self = ::geteuid();
    if (::stat(folder.c_str(), &where) == 0 && (where.st_mode & S_ISVTX) && where.st_uid != self &&
        ::lstat(file.c_str(), &held) == 0 && held.st_uid != self)
        return folder + " has the sticky bit: only the owner of " + file + " or of the folder may " + change + " it";
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return "only an account that may write " + folder + " can take its lock";
    return "";
}

// A "<lock>.new" that this account may not open for writing: another account's, left where its
// launcher was cut off while it replaced the lock file, or still in its hands. Nobody holds a
// leftover: it is removed (Again), as whoever may write the folder may; while its lock is held, the
// other account's replacement is under way (Busy). Tested by the shared lock that a descriptor open
// for reading may take, which keeps that replacement from going on until the leftover is gone.
LockReplacement removeLeftoverReplacement(const std::string& next, int& code, std::string& cause) {
    const int fd = ::open(next.c_str(), O_RDONLY | kLockFileFlags);
    code = errno;
    if (fd < 0) {
        if (code == EACCES)
            cause = next + " is another account's, which this one may not read: remove it while no other copy of "
                           "the program runs";
        return code == ENOENT ? LockReplacement::Again : LockReplacement::Failed;
    }
    struct stat status {};
    LockReplacement result = LockReplacement::Failed;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        code = EEXIST, cause = next + " is " + kindOf(status.st_mode) + ": remove it";
    else if (fileLockCall(fd, LOCK_SH | LOCK_NB) != 0)
        code = errno, result = code == EWOULDBLOCK ? LockReplacement::Busy : result;
    else if (!stillNamed(fd, next) || ::unlink(next.c_str()) == 0)
        result = LockReplacement::Again;
    else if ((code = errno) == EACCES || code == EPERM)
        cause = whyNotChanged(next, "remove");
    ::close(fd);
    return result;
}

// A folder's lock file this account may not open for writing (another account's, left by a start
// with sudo or by a member of a group that shares the folder): whoever may write the folder may take
// its lock, on a lock file of its own that takes the old one's name. That new file, "<lock>.new", is
// locked first, so that one process at a time replaces the lock file; the old one is replaced only
// while it still bears the name and a shared lock on it (all a read-only descriptor may take on NFS)
// shows that nobody holds it, which keeps its holder's exclusive lock out until the rename. Held: *fd
// is the new lock file, locked and named. Again: the name changed meanwhile, to be looked at anew.
// Failed: errno in `code`, and in `cause` what keeps this account from the lock, where more than
// errno tells (empty else).
LockReplacement replaceLockFile(const std::string& locked, int& fd, int& code, std::string& cause) {
    const std::string next = locked + ".new";
    fd = ::open(next.c_str(), O_WRONLY | O_CREAT | O_EXCL | kLockFileFlags, 0644);
    const bool made = fd >= 0, existed = !made && errno == EEXIST;
    if (existed)
        fd = ::open(next.c_str(), O_WRONLY | kLockFileFlags);
    if (fd < 0) {
        code = errno;
        if (existed && (code == EACCES || code == EPERM))
            return removeLeftoverReplacement(next, code, cause);
        if (code == EACCES || code == EPERM)
            cause = whyNotChanged(next, "replace");
        else if (existed && code != ENOENT)
            cause = next + " cannot be opened";
        return code == ENOENT ? LockReplacement::Again : LockReplacement::Failed;
    }
    const bool nextLocked = fileLockCall(fd, LOCK_EX | LOCK_NB) == 0;
    code = errno;
    if (!nextLocked || !stillNamed(fd, next)) {
        // Another process's replacement, running or done, is not ours to remove; one just made where
        // the file system has no locks is.
        if (made && !nextLocked && code != EWOULDBLOCK)
            ::unlink(next.c_str());
        ::close(fd);
        fd = -1;
        return nextLocked ? LockReplacement::Again : code == EWOULDBLOCK ? LockReplacement::Busy : LockReplacement::Failed;
    }
    LockReplacement result = LockReplacement::Failed;
    const int old = ::open(locked.c_str(), O_RDONLY | kLockFileFlags);
    code = errno;
    if (old < 0 && code == EACCES)
        cause = "another account's lock file, which this one may not read: remove it while no other copy of the "
                "program runs";
    if (old < 0)
        result = code == ENOENT ? LockReplacement::Again : result;
    else if (fileLockCall(old, LOCK_SH | LOCK_NB) != 0)
        code = errno, result = code == EWOULDBLOCK ? LockReplacement::Busy : result;
    else if (!stillNamed(old, locked))
        result = LockReplacement::Again;
    else if (::rename(next.c_str(), locked.c_str()) == 0)
        result = LockReplacement::Held;
    else if ((code = errno) == EACCES || code == EPERM)
        cause = whyNotChanged(locked, "replace");
    if (old >= 0)
        ::close(old);
    if (result != LockReplacement::Held) {
        ::unlink(next.c_str()); // while still locked: a replacement that opened it meanwhile takes it as gone
        ::close(fd);
        fd = -1;
    }
    return result;
}

// "cannot lock <file>: <errno's words>", and the cause in parentheses where more than errno tells.
FileLockResult failedLock(const std::string& locked, int code, const std::string& cause, std::string* error) {
    if (error)
        *error = "cannot lock " + locked + ": " + std::strerror(code) + (cause.empty() ? "" : " (" + cause + ")");
    errno = code;
    return FileLockResult::Failed;
}

} // namespace

FileLockResult lockFileExclusively(const std::string& path, int* lock, std::string* error) {
    *lock = -1;
    // An exclusive lock needs a descriptor open for writing (NFS takes it as a write lock on the whole
    // file), which a folder cannot have: a folder is locked through its lock file, made once and kept
    // (removing it would let a process that opened it just before lock a file nobody else sees), or
    // replaced by one of this account's where it may not write the old one. A lock taken on a file
    // that has lost the name meanwhile counts for nothing: the file now named is locked instead.
    struct stat status {};
    const bool folder = ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    const std::string locked = folder ? path + (path.back() == '/' ? "" : "/") + folderLockFileName : path;
    for (int attempt = 0; attempt < 64; ++attempt) {
        int fd = ::open(locked.c_str(), O_WRONLY | kLockFileFlags | (folder ? O_CREAT : 0), 0644);
        int code = errno;
        if (fd < 0 && folder && (code == EACCES || code == EPERM)) {
            std::string cause;
            const LockReplacement replaced = replaceLockFile(locked, fd, code, cause);
            if (replaced == LockReplacement::Again)
                continue;
            if (replaced == LockReplacement::Busy)
                return FileLockResult::Busy;
            if (replaced != LockReplacement::Held)
                return failedLock(locked, code, cause, error);
        } else if (fd < 0) {
            const bool refused = code == EACCES || code == EPERM;
            return failedLock(locked, code, refused ? "only an account that may write it can take its lock" : "", error);
        } else if (fileLockCall(fd, LOCK_EX | LOCK_NB) != 0) {
            code = errno;
            ::close(fd);
            return code == EWOULDBLOCK ? FileLockResult::Busy : failedLock(locked, code, "", error);
        }
        if (!folder || stillNamed(fd, locked)) {
            *lock = fd;
            return FileLockResult::Held;
        }
        ::close(fd);
    }
    // Replaced again at every look: other processes take it all the while.
    return FileLockResult::Busy;
}

void unlockFile(int lock) {
    if (lock >= 0)
        ::close(lock); // closing the last handle lets go of the lock
}
