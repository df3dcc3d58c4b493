// Stand-in of the file layer until the language packs, CD images and letter-case search are in:
// files are read from the data folder only.
#include "data/dataFile.h"

#include <algorithm>
#include <sys/stat.h>

std::string dataFolderPath;

bool pathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string findInDataFolder(const char* name) {
    return dataFolderPath + name;
}

bool dataFileExists(const char* name) {
    return pathExists(findInDataFolder(name));
}

bool DataFile::open(const char* name) {
    close();
    file = std::fopen(findInDataFolder(name).c_str(), "rb");
    return file != nullptr;
}

size_t DataFile::read(void* destination, size_t count) {
    if (file)
        return std::fread(destination, 1, count, file);
    if (!memory || position < 0 || size_t(position) >= memory->size())
        return 0;
    size_t n = std::min(count, memory->size() - size_t(position));
    std::copy_n(memory->data() + position, n, static_cast<uint8_t*>(destination));
    position += int32_t(n);
    return n;
}

void DataFile::seek(int32_t offset, int origin) {
    if (file) {
        std::fseek(file, offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
    } else if (memory) {
        position = origin == 0 ? offset : origin == 1 ? position + offset : int32_t(memory->size()) + offset;
    }
}

int32_t DataFile::getSize() {
    if (memory)
        return int32_t(memory->size());
    if (!file)
        return 0;
    long here = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return int32_t(size);
}

void DataFile::close() {
    if (file)
        std::fclose(file);
    file = nullptr;
    memory = nullptr;
    position = 0;
    buffer.clear();
    buffer.shrink_to_fit();
}
