// The message table reader: any bytes give entries whose texts end inside the table's own copy.
#include "data/data.h"

#include <cstdlib>
#include <cstring>

// Builds the table from the input, then aborts unless filled entries come first, free of control
// bytes and findable by number.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int filled = buildTextTable(data, size);
    if (filled < 0 || filled > textEntryCount)
        std::abort();
    for (int i = 0; i < textEntryCount; ++i) {
        const TextEntry& e = TabTextes[i];
        if (i >= filled) {
            if (e.number != -1 || e.text)
                std::abort();
            continue;
        }
        if (e.text < textData || e.text > textData + size)
            std::abort();
        // The end may equal textData + size: a terminator just after the last input byte passes.
        if (e.text + std::strlen(e.text) > textData + size)
            std::abort();
        for (const char* p = e.text; *p; ++p)
            if (uint8_t(*p) < 32)
                std::abort();
        // Only null fails, so with duplicate numbers either entry may be returned.
        if (findTextEntry(e.number) == nullptr)
            std::abort();
    }
    return 0;
}
