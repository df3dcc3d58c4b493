// File systems whose locks do not work as a local disk's, for the platform's lock calls:
// - Missing: every lock fails with ENOLCK, as on an NFSv3 share whose lock service does not run;
// - WritersOnly: an exclusive lock on a descriptor not open for writing fails with EBADF, as the
//   kernel's NFS client answers (it takes flock as a byte-range lock on the whole file); the others
//   work.
// A rule holds in this process while it lives, and in the processes it forks meanwhile; a program a
// test starts gets the same answers to every flock call it makes from the preloaded library
// (tests/support/preload/fileLockPreload.cpp) with the environment of PreloadedFileLocks
// (support/preloadedFileLocks.h).
#pragma once
#include "platform/platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

enum class FileLocks { Working, Missing, WritersOnly };

// The kind's name in the preloaded library's variable, ZEMBRA_TEST_FILE_LOCKS; the library adds a
// line to the file that ZEMBRA_TEST_FILE_LOCKS_RECORD names when it is loaded.
inline const char* fileLocksName(FileLocks kind) {
    return kind == FileLocks::Missing ? "missing" : kind == FileLocks::WritersOnly ? "writersOnly" : "working";
}

inline FileLocks fileLocksNamed(const char* name) {
    for (const FileLocks kind : {FileLocks::Missing, FileLocks::WritersOnly})
        if (name && std::strcmp(name, fileLocksName(kind)) == 0)
            return kind;
    return FileLocks::Working;
}

// How flock answers on a file system of that kind; where it would work, the system's own answer
// (its call itself, not flock(), which the preloaded library replaces).
inline int lockAsOn(FileLocks kind, int fd, int operation) {
    if (kind == FileLocks::Missing) {
        errno = ENOLCK;
        return -1;
    }
    if (kind == FileLocks::WritersOnly && (operation & LOCK_EX) && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return int(::syscall(SYS_flock, fd, operation));
}

struct FileLockRule {
    explicit FileLockRule(FileLocks kind) {
        if (kind == FileLocks::Missing)
            fileLockCall = [](int fd, int operation) { return lockAsOn(FileLocks::Missing, fd, operation); };
        else if (kind == FileLocks::WritersOnly)
            fileLockCall = [](int fd, int operation) { return lockAsOn(FileLocks::WritersOnly, fd, operation); };
    }
    ~FileLockRule() { fileLockCall = previous; }
    FileLockRule(const FileLockRule&) = delete;
    FileLockRule& operator=(const FileLockRule&) = delete;
    int (*previous)(int, int) = fileLockCall;
};
