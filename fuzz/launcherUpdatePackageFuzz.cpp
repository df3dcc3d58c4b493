// The update package: any bytes as the ZIP archive, unpacked with its entry checks. Whatever is
// unpacked lies inside the folder given, as regular files and folders only.
#include "launcher/updater.h"
#include "fuzzFolder.h"
#include "memoryFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static const MemoryFile file;
    file.write(data, size);
    const fs::path folder = fuzzFolder::root() / "new";
    std::error_code ignored;
    fs::remove_all(fuzzFolder::root(), ignored);
    fs::create_directories(folder, ignored);
    unpackUpdatePackage(file.path, folder);
    for (const auto& entry : fs::recursive_directory_iterator(fuzzFolder::root(), ignored)) {
        const fs::file_type type = fs::symlink_status(entry.path(), ignored).type();
        if (type != fs::file_type::regular && type != fs::file_type::directory)
            __builtin_trap();
        const std::string path = entry.path().string();
        if (path.compare(0, folder.string().size(), folder.string()) != 0)
            __builtin_trap(); // outside the unpack folder
    }
    (void)findPackageFolder(folder);

    // The path check on the bytes as a path: a safe one has no piece that climbs.
    const std::string path(reinterpret_cast<const char*>(data), size);
    if (isSafePackagePath(path) && (fs::path(path).is_absolute() || fs::path(path).lexically_normal() != fs::path(path)))
        __builtin_trap();
    return 0;
}
