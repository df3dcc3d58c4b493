// Files built into the program, found by name whatever the data folder holds.
#include "data/data.h"

#include "embeddedEmbedded.h"

// Only the part after the last slash or backslash is compared, without regard to letter case, so
// "a\b/FOO.TXT" finds a row named foo.txt.
bool findEmbeddedFile(const char* nameOrPath, const uint8_t** bytes, size_t* size) {
    if (!nameOrPath)
        return false;
    const char* name = nameOrPath;
    for (const char* p = nameOrPath; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    // A path that ends in a separator leaves no name and is refused here.
    if (!*name)
        return false;
    for (size_t i = 0; i < embedded::embeddedFileCount; ++i) {
        const embedded::EmbeddedRow& row = embedded::embeddedFiles[i];
        if (!equalsNoCase(row.name, name))
            continue;
        if (bytes)
            *bytes = row.bytes;
        if (size)
            *size = row.size;
        return true;
    }
    return false;
}
