// Stand-in until the archive reader is in: nothing can be loaded yet.
#include "data/pakArchive.h"

#include <cstdio>
#include <cstdlib>

int getPakNumFiles(const char*) { return 0; }
int getPakSize(const char*, int) { return 0; }
uint8_t* loadPak(const char* name, int index, int*) {
    std::printf("[PAK] loadPak %s %d: the archive reader is not built yet\n", name, index);
    return nullptr;
}
bool loadPakInto(const char* name, int index, void*, size_t) { return loadPak(name, index) != nullptr; }
uint8_t* loadPakOrExit(const char* name, int index, int* size) {
    uint8_t* p = loadPak(name, index, size);
    if (!p)
        fatalFileError(name);
    return p;
}
uint8_t* loadFile(const char* name, int*) { fatalFileError(name); }
void fatalFileError(const char* name) {
    std::printf("[FILE] Error: %s\n", name);
    std::fflush(stdout);
    std::exit(1);
}
