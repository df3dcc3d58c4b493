// Inputs that are whole folders, for the readers that find their files by name: the input is a
// list of files, each [name length: 1 byte][name][size: 3 bytes LE][bytes], written into one
// folder of this process (emptied before every input, removed when the program ends). Names keep
// to letters, digits, "._-" and "/" for sub-folders; nothing can lead outside the folder.
// fuzz/makeSeeds.py writes seeds in this form from the fixture writers.
#pragma once
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzzFolder {

inline const std::filesystem::path& root() {
    // Never destroyed: the exit handler below still needs it after the static destructors ran.
    static const std::filesystem::path* folder = [] {
        auto* p = new std::filesystem::path(std::filesystem::temp_directory_path() / ("zembra-fuzz-" + std::to_string(getpid())));
        std::filesystem::create_directories(*p);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(root(), ignored);
        });
        return p;
    }();
    return *folder;
}

// A folder of its own under the root for a target that writes files by name (an archive, a save)
// rather than an input of files: its path, ending in "/".
inline std::string ownFolder(const char* name) {
    const std::filesystem::path folder = root() / name;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder.string() + "/";
}

inline bool plainName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/' || name.find("..") != std::string::npos ||
        name.find("//") != std::string::npos)
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' || c == '/'))
            return false;
    return true;
}

// Empties the folder and writes the input's files into it; the bytes after the last whole file
// are ignored. Returns the folder.
inline const std::filesystem::path& write(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = root();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
    size_t at = 0;
    for (int files = 0; files < 24 && at < size; ++files) {
        size_t nameLength = data[at++];
        if (size - at < nameLength + 3)
            break;
        std::string name(reinterpret_cast<const char*>(data + at), nameLength);
        at += nameLength;
        size_t length = size_t(data[at]) | size_t(data[at + 1]) << 8 | size_t(data[at + 2]) << 16;
        at += 3;
        if (length > size - at)
            length = size - at;
        if (plainName(name)) {
            std::filesystem::path path = folder / name;
            std::filesystem::create_directories(path.parent_path(), ec);
            if (FILE* f = std::fopen(path.c_str(), "wb")) {
                if (length)
                    std::fwrite(data + at, 1, length, f);
                std::fclose(f);
            }
        }
        at += length;
    }
    return folder;
}

// The log lines of the readers go nowhere (fuzz/runAll also closes standard output).
inline void quiet() {
    static bool done = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)done;
}

} // namespace fuzzFolder
