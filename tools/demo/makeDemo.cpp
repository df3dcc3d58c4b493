// Writes the demo data set into a folder: makeDemo FOLDER. The program reads it like a player's
// copy of the first game. With "orvane" after the folder it writes the second demo, which the program
// reads like a copy of the fifth game.
#include "demoKit.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const bool orvane = argc == 3 && std::string(argv[2]) == "orvane";
    if (argc != 2 && !orvane) {
        std::fprintf(stderr, "usage: makeDemo FOLDER [orvane]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::map<std::string, Bytes> files;
    if (orvane) {
        files = demo::orvaneFiles();
    } else {
        files = demo::worldFiles();
        files.merge(demo::resourceFiles());
    }
    size_t total = 0;
    for (const auto& [name, bytes] : files) {
        std::filesystem::create_directories((folder / name).parent_path(), ec);
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "makeDemo: cannot write %s\n", (folder / name).c_str());
            return 1;
        }
        total += bytes.size();
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("makeDemo: %zu files, %zu bytes in %s (%lld ms)\n", files.size(), total, folder.c_str(),
                static_cast<long long>(ms));
    return 0;
}
