// What the platform's file writers share (fileAccess.cpp, fileMoves.cpp, logFile.cpp): one form of
// temporary name, so that a leftover of any of them is found again, one rule for a leftover where
// the file system has no locks, and the folder sync after a rename.
#pragma once
#include <string>

// "<path>.tmp.<process>.<n>": a name beside `path` that no other process or thread uses.
std::string temporaryNameFor(const std::string& path);
// Creates a new temporary beside `path` (open for writing, with that mode), passing over a name that
// is taken; its name goes to `temporary`. The descriptor holds the lock that keeps every sweep off
// it: keep it open until the temporary is renamed or removed. Where the file system has no locks it
// is written unlocked, and said so once. -1 with errno when none could be created.
int createTemporaryFor(const std::string& path, unsigned mode, std::string& temporary);
// Where the file system has no locks, the seconds since its last change after which a temporary, or
// a log whose writer cannot be looked up, counts as a leftover: far beyond any write, also on a slow
// share or a loaded machine.
inline constexpr long leftoverAgeWithoutLocks = 24 * 60 * 60;
// Whether the open file still bears that name: nobody removed, moved or replaced it since it was
// opened. With `throughLink`, a name that is a symbolic link counts for the file it leads to.
bool stillNamed(int fd, const std::string& path, bool throughLink = false);
// Whether the open file's last change lies further back than leftoverAgeWithoutLocks.
bool isPastAnyWrite(int fd);
// Says, once per process, that the folder of `path` has no file locks (errno `code` tells why): its
// files are written unlocked, and only its age tells a leftover temporary from one being written.
void tellLocksUnavailable(const std::string& path, int code);
// Puts the folder's entries on disk: a new, renamed or removed name counts only once they are.
// False with the reason in *error (may be null) when the folder cannot be opened or synced.
bool syncFolderOf(const std::string& path, std::string* error);
