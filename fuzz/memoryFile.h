// An in-memory file that a reader opens by path like any file on disk, for the targets whose
// reader takes a path rather than bytes.
#pragma once
#include <cstddef>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

struct MemoryFile {
    int fd = memfd_create("zembra-fuzz", 0);
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    // Makes the file hold exactly these bytes.
    void write(const void* bytes, size_t size) const {
        if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, bytes, size, 0) != ssize_t(size)))
            __builtin_trap();
    }
};
