// Loaded ahead of the C library into a program a test starts (LD_PRELOAD): every flock call of the
// program answers as the file system that ZEMBRA_TEST_FILE_LOCKS names does (support/fileLockRule.h).
#include "support/fileLockRule.h"

extern "C" __attribute__((visibility("default"))) int flock(int fd, int operation) {
    return lockAsOn(fileLocksNamed(std::getenv("ZEMBRA_TEST_FILE_LOCKS")), fd, operation);
}
