// The narration timing table looked for in an outside executable's bytes.
#include "audio/bookNarration.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<NarrationRow> rows;
    size_t offset = 0;
    // Small inputs stand for the start of an executable: the table may lie anywhere in a larger one.
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.size() < 1300)
        bytes.resize(1300, 0);
    const bool found = scanNarrationTable(bytes.data(), bytes.size(), rows, offset);
    if (found != !rows.empty() || (found && (rows.size() < 20 || rows.size() > 40 || offset + 1200 > bytes.size())))
        __builtin_trap();
    for (const NarrationRow& row : rows)
        for (uint16_t entry : row.pages)
            if (entry && ((entry & 0xFF) < 24 || (entry & 0xFF) > 61 || (entry >> 8) < 1 || (entry >> 8) > 120))
                __builtin_trap();
    return 0;
}
