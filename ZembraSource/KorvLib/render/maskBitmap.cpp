// Run-length masks: decoding a record, and the offset tables of a camera's mask entry.
#include "render/maskBitmap.h"
#include "render/render.h"
#include "render/renderBackend.h"

#include "data/data.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

std::vector<std::vector<MaskBitmap>> maskBitmaps;

// A null or reversed range counts as size 0. The box is taken from the record's head, and textured
// ends up false: a caller that wants a texture has to set it afterwards.
void decodeMaskBitmap(MaskBitmap& out, const uint8_t* data, const uint8_t* end) {
    MaskRecordHead head;
    const size_t size = data && end > data ? size_t(end - data) : 0;
    const bool read = decodeMaskRecord(data, size, out.pixels.data(), head) != MaskRecordRead::NoHead;
    out.x1 = head.x1, out.y1 = head.y1, out.x2 = head.x2, out.y2 = head.y2;
    out.word = read ? head.word : 1; // an empty mask keeps one word and one row
    out.rowCount = read ? head.rowCount : 1;
    out.textured = false;
    const int32_t box[4] = {head.x1, head.y1, head.x2, head.y2};
    std::copy(std::begin(box), std::end(box), std::begin(out.textureBox));
}

namespace {

// The offset table at the start of a block: its entry count (first offset / 4), bounded by the
// bytes that follow the table's start.
uint32_t tableCount(const EntryReader& entry, size_t start) {
    // The first block starts right after the table, so its offset gives the table's length: a
    // first offset of 12 means 3 entries of 4 bytes. The bound keeps a damaged offset from
    // announcing more entries than the bytes could hold.
    EntryReader in(entry.data, entry.size);
    const uint32_t first = in.u32At(start);
    if (in.failed)
        return 0;
    const size_t available = (entry.size - start) / 4;
    return first / 4 < available ? first / 4 : uint32_t(available);
}

} // namespace

void decodeMaskEntry(const uint8_t* entry, int size, const char* archive, int camera) {
    maskBitmaps.clear();
    const EntryReader file(entry, size > 0 ? size_t(size) : 0);
    const uint32_t views = tableCount(file, 0);
    maskBitmaps.resize(views);
    int kept = 0;
    for (uint32_t v = 0; v < views; ++v) {
        EntryReader in(file.data, file.size);
        // View offsets count from the start of the entry. A view that is skipped keeps its empty
        // list, so the later views keep their numbers.
        const uint32_t block = in.u32At(size_t(v) * 4);
        if (block >= file.size) {
            std::printf("[MASK] Warning: %s entry %d: room view %u lies past the entry (offset %u of %zu); no masks\n", archive,
                        camera, v, block, file.size);
            continue;
        }
        const uint32_t masks = tableCount(file, block);
        // Checked before anything of the view is decoded: with 250 masks kept, a view of 10
        // exceeds the 6 left, so it and all later views stay empty while the earlier ones remain.
        if (masks > uint32_t(maxCameraMasks - kept)) {
            std::printf("[MASK] Warning: %s entry %d: room view %u announces %u masks, more than the %d a camera keeps; "
                        "the rest are left out\n",
                        archive, camera, v, masks, maxCameraMasks);
            return;
        }
        kept += int(masks);
        maskBitmaps[v].reserve(masks);
        for (uint32_t m = 0; m < masks; ++m) {
            // Record offsets count from the start of the view's block, not of the entry.
            const uint32_t record = in.u32At(size_t(block) + size_t(m) * 4);
            MaskBitmap& bitmap = maskBitmaps[v].emplace_back();
            bitmap.textured = true; // an empty mask still replaces the texture of the camera before
            // The sum is made in 64 bits so that large offsets cannot wrap round and pass; 12 is
            // the record's header.
            if (uint64_t(block) + record + 12 > file.size) {
                std::printf("[MASK] Warning: %s entry %d: mask %u of room view %u lies past the entry; left empty\n", archive,
                            camera, m, v);
                continue;
            }
            decodeMaskBitmap(bitmap, file.data + block + record, file.data + file.size);
            // Set again because decodeMaskBitmap has just cleared it.
            bitmap.textured = true;
        }
    }
}

// Clears first, so that a camera with fewer masks leaves none of the previous camera's textures
// behind.
void buildMaskTextures() {
    clearMaskTextures();
    for (size_t v = 0; v < maskBitmaps.size(); ++v)
        for (size_t m = 0; m < maskBitmaps[v].size(); ++m) {
            const MaskBitmap& bitmap = maskBitmaps[v][m];
            if (bitmap.textured)
                buildMaskTexture(bitmap.pixels.data(), int(v), int(m), bitmap.textureBox[0], bitmap.textureBox[1],
                                 bitmap.textureBox[2], bitmap.textureBox[3]);
        }
}

// Any view, mask or position out of range counts as not covered, so callers may pass pixels off
// the picture.
bool isMaskPixelSet(int view, int mask, int x, int y) {
    if (view < 0 || view >= int(maskBitmaps.size()) || mask < 0 || mask >= int(maskBitmaps[size_t(view)].size()))
        return false;
    if (x < 0 || x >= screenWidth || y < 0 || y >= screenHeight)
        return false;
    return maskBitmaps[size_t(view)][size_t(mask)].pixels[size_t(y * screenWidth + x)] != 0;
}
