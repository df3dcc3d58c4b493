// A file system without locks while a rule lives, as an NFSv3 share whose lock service does not run:
// every lock the platform's files ask for fails with ENOLCK, in this process and in those it starts
// meanwhile.
#pragma once
#include "platform/platform.h"

#include <cerrno>

struct FileLockRule {
    explicit FileLockRule(bool locksFail) {
        if (locksFail)
            fileLockCall = [](int, int) {
                errno = ENOLCK;
                return -1;
            };
    }
    ~FileLockRule() { fileLockCall = previous; }
    FileLockRule(const FileLockRule&) = delete;
    FileLockRule& operator=(const FileLockRule&) = delete;
    int (*previous)(int, int) = fileLockCall;
};
