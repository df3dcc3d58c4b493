// Loaded ahead of the C library into a program a test starts (LD_PRELOAD): every flock call of the
// program answers as the file system that ZEMBRA_TEST_FILE_LOCKS names does (support/fileLockRule.h).
// When loaded it says so in the file ZEMBRA_TEST_FILE_LOCKS_RECORD names, through the system's own
// calls (the sanitizer's runtime, loaded after it, is not ready yet).
#include "support/fileLockRule.h"

extern "C" __attribute__((visibility("default"))) int flock(int fd, int operation) {
    return lockAsOn(fileLocksNamed(std::getenv("ZEMBRA_TEST_FILE_LOCKS")), fd, operation);
}

__attribute__((constructor)) static void sayLoaded() {
    const char* record = std::getenv("ZEMBRA_TEST_FILE_LOCKS_RECORD");
    if (!record)
        return;
    const int fd = int(::syscall(SYS_openat, AT_FDCWD, record, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd < 0)
        return;
    static const char line[] = "loaded\n";
    [[maybe_unused]] const long written = ::syscall(SYS_write, fd, line, sizeof line - 1);
    ::syscall(SYS_close, fd);
}
