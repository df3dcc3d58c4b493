// The file layer: every game file read by name goes through DataFile.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct DataFile {
    FILE* file = nullptr;
    const std::vector<uint8_t>* memory = nullptr; // bytes being read when the file lies in memory
    std::vector<uint8_t> buffer;                  // bytes read for this object only
    int32_t position = 0;

    DataFile() = default;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    ~DataFile() { close(); }

    // Finds the file by the search order of the file layer and opens it; closes what was open first.
    bool open(const char* name);
    // Copies up to count bytes from the read position; 0 at or past the end.
    size_t read(void* destination, size_t count);
    // Moves the read position; origin 0 start, 1 current, 2 end.
    void seek(int32_t offset, int origin);
    // Size in bytes, 0 when not open.
    int32_t getSize();
    void close();
    bool isOpen() const { return file || memory; }
};

// The data folder, with a trailing separator ("" means the current directory).
extern std::string dataFolderPath;

// Whether open would find the file.
bool dataFileExists(const char* name);
// The full path of a name in the data folder, also when nothing is there.
std::string findInDataFolder(const char* name);
// True when the file system has an object of any kind at the path.
bool pathExists(const std::string& path);
