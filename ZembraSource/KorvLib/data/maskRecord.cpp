// Run-length mask records, read alike by the renderer (camera masks) and the mask export.
#include "data/data.h"

#include <algorithm>

namespace {
constexpr int64_t pictureWidth = 320, pictureBytes = 320 * 200;
} // namespace

MaskRecordRead decodeMaskRecord(const uint8_t* record, size_t size, uint8_t* pixels, MaskRecordHead& head) {
    std::fill(pixels, pixels + pictureBytes, uint8_t(0));
    head = MaskRecordHead{};
    EntryReader in(record, record ? size : 0);
    const uint16_t x1 = in.u16(), y1 = in.u16(), x2 = in.u16(), y2 = in.u16(), word = in.u16(), rows = in.u16();
    if (in.failed)
        return MaskRecordRead::NoHead;
    head = MaskRecordHead{x1, y1, x2, y2, word, rows};
    for (int r = 0; r < rows; ++r) {
        const uint16_t spans = in.u16();
        if (in.failed)
            return MaskRecordRead::Cut;
        int64_t position = (int64_t(y1) + r) * pictureWidth + x1;
        for (int s = 0; s < spans; ++s) {
            const uint8_t skip = in.u8(), length = in.u8();
            if (in.failed)
                return MaskRecordRead::Cut;
            position += skip;
            // Rows past the picture's end are still read: their spans say where the record ends.
            const int64_t from = std::min(position, pictureBytes), to = std::min(position + length, pictureBytes);
            std::fill(pixels + from, pixels + to, uint8_t(255));
            position += length;
        }
    }
    return MaskRecordRead::Whole;
}
