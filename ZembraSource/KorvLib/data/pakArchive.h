// PAK archives: numbered entries, stored or compressed, read by archive name without extension.
#pragma once
#include <cstddef>
#include <cstdint>

// Number of entries of NAME.PAK; 0 when it cannot be opened.
int getPakNumFiles(const char* name);
// Bytes that loadPak delivers for an entry; 0 when the archive cannot be opened or the method is unknown.
int getPakSize(const char* name, int index);
// A new malloc'd buffer with the entry's bytes (its size in *size when given); null on failure.
uint8_t* loadPak(const char* name, int index, int* size = nullptr);
// Loads an entry into the caller's buffer of `capacity` bytes; false (with a log line) when it
// cannot be loaded or does not fit.
bool loadPakInto(const char* name, int index, void* destination, size_t capacity);
// loadPak, or the fatal end of the program when the entry cannot be loaded.
uint8_t* loadPakOrExit(const char* name, int index, int* size = nullptr);
// A whole file found through the file layer (name with extension); fatal when it cannot be read.
uint8_t* loadFile(const char* name, int* size = nullptr);
// Logs "[FILE] Error: <name>", shows an error box and ends the process with exit code 1.
[[noreturn]] void fatalFileError(const char* name);
