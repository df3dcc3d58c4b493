// CD image reader on outside bytes: the first byte picks the sector layout (plain, raw Mode 1,
// raw Mode 2), the rest are the user-data bytes from sector 16 (the volume descriptor) on.
#include "data/data.h"
#include "data/cdImage.h"
#include "memoryFile.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const MemoryFile file;
    const std::string& imagePath = file.path;
    const int layout = data[0] % 3;
    const size_t sectorSize = layout == 0 ? 2048 : 2352;
    const size_t dataOffset = layout == 0 ? 0 : layout == 1 ? 16 : 24;

    const size_t userBytes = size - 1;
    const size_t sectors = 16 + (userBytes + 2047) / 2048;
    std::vector<uint8_t> image(sectors * sectorSize, 0);
    for (size_t i = 0; i < userBytes; ++i) {
        const size_t logical = 16 * 2048 + i;
        image[(logical / 2048) * sectorSize + dataOffset + logical % 2048] = data[1 + i];
    }
    file.write(image.data(), image.size());

    CdImage cd;
    if (cd.open(imagePath, {})) {
        ByteBuffer bytes;
        for (const auto& [key, extent] : cd.files) {
            const size_t slash = key.find('/');
            const std::string folder = key.substr(0, slash), name = key.substr(slash + 1);
            if (cd.readFile(folder, name, bytes) && bytes.size() != extent.size)
                __builtin_trap();
            cd.getFileSize(folder, name);
            cd.listFiles(folder);
        }
    }
    return 0;
}
