// A folder that cannot be opened for reading, or a disk that answers EIO to its sync, while a rule
// lives: every write's rename is made, the folder's sync after it fails with the code given.
#pragma once
#include "platform/platform.h"

#include <cerrno>

struct FolderSyncRule {
    explicit FolderSyncRule(int code) {
        failure = code;
        folderSyncCall = [](const char*) {
            errno = failure;
            return -1;
        };
    }
    ~FolderSyncRule() { folderSyncCall = previous; }
    FolderSyncRule(const FolderSyncRule&) = delete;
    FolderSyncRule& operator=(const FolderSyncRule&) = delete;
    static inline int failure = 0;
    int (*previous)(const char*) = folderSyncCall;
};
