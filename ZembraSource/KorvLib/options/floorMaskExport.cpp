// The first game's masks for the mask export: polygons kept in the floor's camera records, filled
// into 320 x 200 bitmaps.
#include "options/exportTools.h"

#include "data/data.h"
#include "render/render.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int maxViews = 64, maxMasks = 256, maxPolygons = 256, maxPoints = 64;
constexpr size_t viewCountAt = 18, viewsAt = 22, viewBytes = 12;

// Walks the masks of a camera record. With a mask buffer, each mask's polygons are filled into it
// and `complete` (view, mask) runs for each mask drawn whole; without one, it only reads. False
// as soon as a read reaches past the record's bytes.
template <class Complete> bool walkCameraMasks(EntryReader& in, uint8_t* mask, Complete complete) {
    const int views = std::min<int>(in.u16At(viewCountAt), maxViews);
    for (int v = 0; v < views && !in.failed; ++v) {
        const size_t block = in.u16At(viewsAt + size_t(v) * viewBytes);
        const uint16_t masks = in.u16At(block);
        if (in.failed)
            return false;
        if (masks == 0 || masks > maxMasks)
            continue;
        size_t header = block + 2;
        for (int m = 0; m < masks; ++m) {
            const uint16_t zones = in.u16At(header);
            size_t polygon = block + in.u16At(header + 2);
            header += 4 + size_t(zones) * 8;
            const uint16_t polygons = in.u16At(polygon);
            polygon += 2;
            if (in.failed)
                return false;
            if (polygons > maxPolygons)
                continue;
            if (mask)
                std::memset(mask, 0, exportPictureBytes);
            bool whole = true;
            for (int p = 0; p < polygons && whole; ++p) {
                const uint16_t pointCount = in.u16At(polygon);
                if (in.failed)
                    return false;
                if (pointCount > maxPoints) {
                    whole = false; // the polygons before it stay drawn, but the mask is not written
                    break;
                }
                const uint8_t* bytes = in.bytesAt(polygon + 2, size_t(pointCount) * 4);
                if (in.failed)
                    return false;
                polygon += 2 + size_t(pointCount) * 4;
                if (!mask)
                    continue;
                int16_t points[maxPoints * 2];
                for (int i = 0; i < pointCount * 2; ++i)
                    points[i] = int16_t(bytes[i * 2] | bytes[i * 2 + 1] << 8);
                fillMaskPolygon(points, pointCount, 255);
            }
            if (whole && mask)
                complete(v, m);
        }
    }
    return !in.failed;
}

} // namespace

int exportFloorCameraMasks(const uint8_t* record, const uint8_t* end, const std::vector<MaskBackground>& backgrounds,
                           const uint8_t* palette, const std::string& masks, const std::string& guides) {
    if (!record || !end || end <= record)
        return 0;
    const size_t size = size_t(end - record);
    // A camera whose record reaches past the floor's data is left out whole rather than in part.
    EntryReader check(record, size);
    if (!walkCameraMasks(check, nullptr, [](int, int) {}))
        return 0;
    std::vector<uint8_t> mask(exportPictureBytes);
    uint8_t* const previous = maskRasterTarget;
    maskRasterTarget = mask.data();
    int written = 0;
    EntryReader in(record, size);
    walkCameraMasks(in, mask.data(), [&](int view, int number) {
        for (const MaskBackground& background : backgrounds)
            if (writeMaskPng(masks, guides, background.pak, background.picture, view, number, mask.data(),
                             background.pixels.empty() ? nullptr : background.pixels.data(), palette))
                ++written;
    });
    maskRasterTarget = previous;
    return written;
}
