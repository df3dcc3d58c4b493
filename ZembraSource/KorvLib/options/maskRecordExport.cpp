// The run-length mask records of games 1 to 4 for the mask export: the MASK entries of games 1 to
// 3 (groups of records) and the fifth game's entries of one record each.
#include "options/exportTools.h"

#include "data/data.h"
#include "render/render.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Caps on the counts and sizes read from the data, so that a damaged entry costs a bounded amount
// of work. The two counts limit the loops of exportMaskPakEntry, and recordHeadBytes is the least
// length a record must have before its head is looked at.
constexpr int maxGroups = 64, maxRecords = 256, maxRows = 200, recordHeadBytes = 12;
// The numbers of a fifth-game mask in its file name come from its place in the list, ten to a
// group: 640 masks make 64 groups, as many as maxGroups allows the other games.
constexpr int maxOrvaneCameras = 100, maxOrvaneMasks = 640, orvaneMasksPerRoom = 10;

// The fifth game's stand-in for a camera without masks: a head of 0, 1, 319, 199, 320.
bool isPlaceholderHead(EntryReader& in) {
    // Reads the first ten bytes, so the caller checks recordHeadBytes before it asks.
    return in.u16At(0) == 0 && in.u16At(2) == 1 && in.u16At(4) == 319 && in.u16At(6) == 199 && in.u16At(8) == 320;
}

// The masks of one of the camera's two pictures.
int exportOrvanePictureMasks(const char* picturePak, const char* maskPak, int camera, bool second, const uint8_t* palette,
                             const std::string& masks, const std::string& guides) {
    // Gives the archive that holds the camera's masks and the run of entries in it. The archive
    // found there, not maskPak, is what the loop below reads from.
    const CameraMaskEntries entries = findCameraMaskEntries(picturePak, maskPak, camera);
    if (entries.count <= 0)
        return 0;
    // Points into the string inside entries, so entries must outlive the loop.
    const char* source = entries.archive.c_str();
    const int first = entries.first, count = entries.count;
    const ExportPicture background = readExportCameraPicture(picturePak, camera);
    // A second picture that is missing or flat gets no masks at all. A missing first picture still
    // does: its masks are written with a null background.
    if (second && (background.empty() || isFlatPicture(background)))
        return 0;
    std::vector<uint8_t> mask(exportPictureBytes);
    int written = 0;
    // The loop counts places in the list, not masks written, so a skipped entry leaves a gap and
    // the later ones keep their numbers. Place 37 is always written as group 3, mask 7.
    for (int c = 0; c < std::min(count, maxOrvaneMasks); ++c) {
        const int entry = first + c;
        if (getPakSize(source, entry) < recordHeadBytes)
            continue;
        int size = 0;
        uint8_t* bytes = loadPak(source, entry, &size);
        // A failed load gives a reader of length 0. Without the test a negative size would turn
        // into a huge length in the cast.
        EntryReader in(bytes, size_t(bytes && size > 0 ? size : 0));
        // The order matters: the length is checked before the head is read, and the mask is drawn
        // before it is written, since writeMaskPng takes what drawMaskRecord left in the buffer.
        if (bytes && size >= recordHeadBytes && !isPlaceholderHead(in) &&
            drawMaskRecord(bytes, size_t(size), mask.data()) &&
            writeMaskPng(masks, guides, picturePak, camera, c / orvaneMasksPerRoom, c % orvaneMasksPerRoom, mask.data(),
                         background.empty() ? nullptr : background.data(), palette))
            ++written;
        // Reached after every load, whichever of the tests above failed; freeing null does
        // nothing.
        std::free(bytes);
    }
    return written;
}

} // namespace

// Decodes one record into a mask buffer of a whole picture. The buffer is meant for use only when
// this returns true: the row limit is checked after the decoding, so a refused record may have
// left pixels in it.
bool drawMaskRecord(const uint8_t* record, size_t size, uint8_t* mask) {
    MaskRecordHead head;
    return decodeMaskRecord(record, size, mask, head) == MaskRecordRead::Whole && head.rowCount <= maxRows;
}

// The entry starts with a table of 4-byte group offsets counted from the entry's start. Each group
// starts with a table of 4-byte record offsets counted from that group's start. Returns how many
// masks were written.
int exportMaskPakEntry(const uint8_t* entry, size_t size, const char* cameraPak, int camera, const uint8_t* background,
                       const uint8_t* palette, const std::string& masks, const std::string& guides) {
    if (!entry || size < 4)
        return 0;
    EntryReader in(entry, size);
    std::vector<uint8_t> mask(exportPictureBytes);
    int written = 0;
    // No count is stored: the first group lies right after the table, so its offset is also the
    // table's length. A first offset of 12 means three groups, and one of 0 means none.
    const uint32_t groups = std::min<uint32_t>(in.u32At(0) / 4, maxGroups);
    for (uint32_t i = 0; i < groups && in.holds(size_t(i) * 4, 4); ++i) {
        const uint32_t group = in.u32At(size_t(i) * 4);
        // A group outside the entry is passed over without ending the loop, so the groups after it
        // are still exported under their own numbers.
        if (!in.holds(group, 4))
            continue;
        const uint32_t records = std::min<uint32_t>(in.u32At(group) / 4, maxRecords);
        for (uint32_t r = 0; r < records && in.holds(size_t(group) + size_t(r) * 4, 4); ++r) {
            // Added in 64 bits, because two 32-bit offsets can pass the 32-bit range: 0x100 +
            // 0xFFFFFFF0 would wrap to 0xF0 and look like a valid place.
            const uint64_t record = uint64_t(group) + in.u32At(size_t(group) + size_t(r) * 4);
            // Also keeps the subtraction below from going under zero: at least 12 bytes remain
            // from here to the entry's end.
            if (record + recordHeadBytes > size)
                continue;
            // The tables give only where a record starts, so the decoder gets everything up to the
            // entry's end as its limit.
            if (drawMaskRecord(entry + record, size - size_t(record), mask.data()) &&
                writeMaskPng(masks, guides, cameraPak, camera, int(i), int(r), mask.data(), background, palette))
                ++written;
        }
    }
    return written;
}

// Goes through one floor's cameras, each with two pictures and a mask archive for each. Floor 3,
// camera 7 pairs CAMERA03 with MK030700 and CYMERA03 with NK030700. Returns 0 when the floor has
// no camera archive.
int exportOrvaneCameraMasks(int floor, const uint8_t* palette, const std::string& masks, const std::string& guides) {
    char cameraPak[32], secondPak[32];
    std::snprintf(cameraPak, sizeof cameraPak, "CAMERA%02d", floor);
    std::snprintf(secondPak, sizeof secondPak, "CYMERA%02d", floor);
    if (!dataFileExists((std::string(cameraPak) + ".PAK").c_str()))
        return 0;
    int written = 0;
    // The limit of 100 keeps camera numbers at 99 or below, so that they fill exactly the two
    // digits of the mask archive names.
    const int cameras = std::min(getCameraCount(cameraPak), maxOrvaneCameras);
    for (int n = 0; n < cameras; ++n) {
        char maskPak[32], secondMaskPak[32];
        std::snprintf(maskPak, sizeof maskPak, "MK%02d%02d00", floor, n);
        std::snprintf(secondMaskPak, sizeof secondMaskPak, "NK%02d%02d00", floor, n);
        written += exportOrvanePictureMasks(cameraPak, maskPak, n, false, palette, masks, guides);
        // The second archive is not looked for beforehand: the call returns 0 when it finds no
        // masks or no usable picture.
        written += exportOrvanePictureMasks(secondPak, secondMaskPak, n, true, palette, masks, guides);
    }
    return written;
}
