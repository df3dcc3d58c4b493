// Replacement pictures as players and texture packs give them: the first byte chooses the reader,
// the rest is its input. Even: a picture file decoded by stb_image (bit 1: as a grey mask, cut to
// its used part); odd: a Windows-edition run-length mask record filled into a 640 x 400 picture.
#include "fuzzFolder.h"

#include "options/customPictureFiles.h"

#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    ++data, --size;
    if (mode & 1) {
        std::vector<uint8_t> pixels(640 * 400);
        fillEditionMask(data, size, pixels.data());
        return 0;
    }
    // A bound on the decoded size keeps each input quick; the reader's own checks do the rest.
    largestPictureSide = [] { return 1024; };
    CustomFile file;
    file.found = true;
    file.path = (fuzzFolder::root() / "picture.png").string();
    if (std::FILE* out = std::fopen(file.path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    DecodedPicture picture;
    picture.channels = mode & 2 ? 1 : 4;
    decodeCustomFile(file, picture);
    if (!picture.done || (picture.pixels == nullptr) == picture.error.empty())
        __builtin_trap(); // finished, with pixels or a reason
    if (picture.pixels) {
        const bool inside = picture.partX >= 0 && picture.partY >= 0 && picture.partWidth > 0 && picture.partHeight > 0 &&
                            picture.partX + picture.partWidth <= picture.fullWidth &&
                            picture.partY + picture.partHeight <= picture.fullHeight;
        if (!inside)
            __builtin_trap();
        volatile uint8_t last = picture.pixels[size_t(picture.partWidth) * size_t(picture.partHeight) * size_t(picture.channels) - 1];
        (void)last;
    }
    return 0;
}
