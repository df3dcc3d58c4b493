// The file-lock library (tests/support/preload/fileLockPreload.cpp) preloaded into a program that a
// test starts, from any build path: the dynamic loader splits LD_PRELOAD at spaces and colons and
// knows no escape, so the library is named by a descriptor open on it (/proc/self/fd/N), which the
// program inherits. A program that closes the descriptors it inherited before it starts another
// (the launcher's start of the game) does not hand the library on. The library adds a line to a
// record file when it is loaded: a test that relies on it asks `loaded`, and fails in its own words
// where the loader refused it, rather than testing working locks.
#pragma once
#include "support/fileLockRule.h"

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

class PreloadedFileLocks {
public:
    // `library`: the path the build gives (FILE_LOCK_PRELOAD); `record`: a file of the test's own.
    PreloadedFileLocks(FileLocks kind, const std::string& library, const std::string& record)
        : descriptor(::open(library.c_str(), O_RDONLY)), record(record) { // inherited: no O_CLOEXEC
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        environment = {"LD_PRELOAD=/proc/self/fd/" + std::to_string(descriptor),
                       std::string("ZEMBRA_TEST_FILE_LOCKS=") + fileLocksName(kind), "ZEMBRA_TEST_FILE_LOCKS_RECORD=" + record,
                       // The sanitizer's runtime comes after the library.
                       "ASAN_OPTIONS=" + std::string(sanitizer && *sanitizer ? sanitizer + std::string(":") : "") +
                           "verify_asan_link_order=0"};
    }
    ~PreloadedFileLocks() {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    PreloadedFileLocks(const PreloadedFileLocks&) = delete;
    PreloadedFileLocks& operator=(const PreloadedFileLocks&) = delete;

    // What a program started with it needs ("NAME=value").
    std::vector<std::string> environment;

    // Whether a program started since loaded the library.
    bool loaded() const {
        std::ifstream in(record);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str().find("loaded\n") != std::string::npos;
    }

private:
    int descriptor;
    std::string record;
};
