// What the platform's whole-file writers share (fileAccess.cpp, fileMoves.cpp): one form of
// temporary name, so that a leftover of any of them is found again, and the folder sync after a rename.
#pragma once
#include <string>

// "<path>.tmp.<process>.<n>": a name beside `path` that no other process or thread uses.
std::string temporaryNameFor(const std::string& path);
// Puts the folder's entries on disk: a new, renamed or removed name counts only once they are.
void syncFolderOf(const std::string& path);
