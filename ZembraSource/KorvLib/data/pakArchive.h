// PAK archives: numbered entries, stored or compressed, read by archive name without extension.
// No state is kept between calls: each call opens NAME.PAK through the file layer anew, so the
// calls may run on several threads at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The header in front of each entry's data.
struct PakEntryHeader {
    uint32_t extraSize = 0;    // 0, or the distance from the entry start to packedSize
    uint32_t packedSize = 0;   // bytes as stored
    uint32_t unpackedSize = 0; // bytes after decompression
    uint8_t compressionFlag = 0; // 0 stored, 1 imploded, 4 raw deflate
    uint8_t info = 0;            // imploded: 2 = 8 KB dictionary, 4 = literal tree
    int16_t nameLength = 0;      // bytes of name between the header and the data (signed)
};

// Largest size taken as written; 0 and anything larger read as 4096.
constexpr uint32_t kPakMaxEntrySize = 0x1000000;

// Number of entries of NAME.PAK; 0 when it cannot be opened.
int getPakNumFiles(const char* name);
// Bytes that loadPak delivers for an entry; 0 when the archive cannot be opened, the method is
// unknown or the header cannot be used (as loadPak refuses it).
int getPakSize(const char* name, int index);
// A new malloc'd buffer with the entry's bytes (its size in *size when given); stored data that the
// end of the file cuts short reads as far as it goes, the rest 0. Null, with a "[PAK]" line, when
// the header is unreadable or states more bytes than the whole file, or the data does not decode.
uint8_t* loadPak(const char* name, int index, int* size = nullptr);
// An entry read from one open of its archive.
struct PakEntry {
    uint8_t* bytes = nullptr; // malloc'd; null when not loaded
    int size = 0;             // what getPakSize gives for the entry, also when it is not loaded
};
// The entry's size and, when that is above 0 and below sizeLimit, its bytes as loadPak delivers
// them, from one open of NAME.PAK: for callers that look at the size before they load (a cache's
// budget). An entry of size 0 is not loaded and logs nothing more; sizeLimit 0 only measures.
PakEntry loadPakEntry(const char* name, int index, uint32_t sizeLimit = UINT32_MAX);
// Loads an entry into the caller's buffer of `capacity` bytes; false (with a log line) when it
// cannot be loaded or does not fit.
bool loadPakInto(const char* name, int index, void* destination, size_t capacity);
// loadPak, or the fatal end of the program when the entry cannot be loaded.
uint8_t* loadPakOrExit(const char* name, int index, int* size = nullptr);
// A whole file found through the file layer (name with extension); fatal when it cannot be read.
uint8_t* loadFile(const char* name, int* size = nullptr);
// Size of the last file loadFile read on this thread.
extern thread_local int32_t loadedFileSize;
// Logs "[FILE] Error: <name>", says on the terminal which file and where, shows an error box and
// ends the process with exit code 1.
[[noreturn]] void fatalFileError(const char* name);
// The same end with its own words for the terminal: the reason and what to do.
[[noreturn]] void fatalFileErrorSaying(const char* name, const std::string& reason, const std::string& advice);
