// The mask export's readers over damaged data: the first byte chooses the reader, the rest is its
// entry, alone in an allocation of its own so that any read past it is caught. 0: a MASK entry of
// games 1 to 3; 1: a camera record of the first game (polygons); 2: one fifth-game mask record.
// The files go to a folder that does not exist: the masks are drawn and encoded, not written.
#include "options/exportTools.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    if (size < 1)
        return 0;
    const int reader = data[0] % 3;
    const size_t length = size - 1;
    uint8_t* entry = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (length)
        std::memcpy(entry, data + 1, length);
    const std::string nowhere = "/nonexistent-zembra-fuzz/";
    std::vector<uint8_t> palette(exportPaletteBytes, 7), background(exportPictureBytes, 3);
    if (reader == 0) {
        exportMaskPakEntry(entry, length, "CAMERA00", 0, background.data(), palette.data(), nowhere, nowhere);
    } else if (reader == 1) {
        std::vector<MaskBackground> backgrounds{{"CAMERA00", 0, background}, {"OBR_RESS", 15, {}}};
        exportFloorCameraMasks(entry, entry + length, backgrounds, palette.data(), nowhere, nowhere);
    } else {
        std::vector<uint8_t> mask(exportPictureBytes);
        drawMaskRecord(entry, length, mask.data());
    }
    std::free(entry);
    return 0;
}
