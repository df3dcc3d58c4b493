// The masks of the current background and their replacements: grey pictures of the whole
// background at the replacement's resolution, of which only the part holding mask pixels is kept.
#include "options/customPictures.h"

#include "data/data.h"
#include "platform/platform.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

// Keeps one entry for each room and mask the game has loaded, with its grey replacement texture
// and the fractions of the full picture that the texture covers. resetCustomMasks drops everything
// of the old background and queues the decoding of the new one's mask files. onMaskLoaded then
// adds or finds the entry and installs its replacement, waiting if the decode is not finished, and
// getCustomMaskTexture hands it out. File names come from currentBackground, so that record must
// hold the new picture before masks are installed.
std::vector<CustomMask> customMasks;

namespace {

void dropMaskTexture(CustomMask& entry) {
    if (entry.texture != noTexture)
        customTextureLayer.destroyTexture(entry.texture);
    entry.texture = noTexture;
    // Cleared with the texture so that recheckCustomMasks treats the entry as missing and installs
    // it again.
    entry.loaded = false;
}

std::string maskFileName(const char* name, int entry, int room, int mask) {
    char text[96];
    // CAMERA07, entry 3, room 1, mask 2 gives "CAMERA07_003_mask_1_2.png".
    std::snprintf(text, sizeof text, "%s_%03d_mask_%d_%d.png", name, entry, room, mask);
    return text;
}

// The names of the masks folder's entries that begin with the prefix (any case), then the last
// components of the pack paths that do.
std::vector<std::string> findMaskNames(const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(std::filesystem::path(getMasksFolder()), error), end;
    // A missing folder sets the error instead of throwing, so the loop is skipped and only pack
    // names are returned.
    for (; !error && it != end; it.increment(error)) {
        const std::string fileName = it->path().filename().string();
        // Strictly longer, so something is left after the prefix to read numbers from.
        if (fileName.size() > prefix.size() && startsWithNoCase(fileName, prefix))
            names.push_back(fileName);
    }
    std::vector<std::string> packPaths;
    listTexturePackFiles(std::string(getTexturePackGameFolder()) + "/Masks/" + prefix, packPaths);
    for (const std::string& packPath : packPaths)
        names.push_back(packPath.substr(packPath.rfind('/') + 1));
    return names;
}

// "<room>_<mask>" at the start of the text, each number read whole; a number too large fails.
bool readRoomAndMask(const std::string& text, int* room, int* mask) {
    const char* end = text.data() + text.size();
    const auto first = std::from_chars(text.data(), end, *room);
    // The end is tested before the character is read. "1_12.png" gives room 1 and mask 12; the
    // rest of the text is ignored.
    if (first.ec != std::errc() || first.ptr == end || *first.ptr != '_')
        return false;
    return std::from_chars(first.ptr + 1, end, *mask).ec == std::errc();
}

} // namespace

std::string customMaskFileName(int room, int mask) {
    return maskFileName(currentBackground.name, currentBackground.entry, room, mask);
}

CustomFile customFileForMask(int room, int mask) {
    const CustomFile file = findCustomMaskFile(customMaskFileName(room, mask));
    if (file.found)
        return file;
    return findEditionMask(currentBackground.name, currentBackground.entry, room, mask);
}

void installCustomMask(CustomMask& entry) {
    dropMaskTexture(entry);
    const CustomFile file = customFileForMask(entry.room, entry.mask);
    if (!file.found)
        return;
    // Set before decoding, so a file that cannot be read is not tried again by recheckCustomMasks
    // until its stamp changes.
    entry.loaded = true;
    entry.stamp = file.stamp;
    const std::shared_ptr<DecodedPicture> picture = requestDecode(file, 1);
    const auto start = std::chrono::steady_clock::now();
    waitForDecode(*picture);
    const int waited =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    if (!picture->pixels) {
        std::printf("[MAIN] Custom mask %s could not be read (%s)\n", escapeControlCharacters(file.displayName()).c_str(),
                    escapeControlCharacters(picture->error).c_str());
        return;
    }
    entry.texture = customTextureLayer.createPictureTexture(picture);
    const float fullWidth = float(picture->fullWidth), fullHeight = float(picture->fullHeight);
    const float ratio = fullWidth / fullHeight;
    // Taken from the full picture, as the part kept may have any shape.
    entry.sixteenByTen = ratio > 1.57f && ratio < 1.63f;
    // The part's edges become fractions of the full picture: in 1920x1200, a 960x600 part at (480,
    // 300) gives left and top 0.25, right and bottom 0.75.
    entry.left = float(picture->partX) / fullWidth;
    entry.top = float(picture->partY) / fullHeight;
    entry.right = float(picture->partX + picture->partWidth) / fullWidth;
    entry.bottom = float(picture->partY + picture->partHeight) / fullHeight;
    std::printf("[MAIN] Custom mask %s (%dx%d, part %dx%d, waited %d ms)\n", customMaskFileName(entry.room, entry.mask).c_str(),
                picture->fullWidth, picture->fullHeight, picture->partWidth, picture->partHeight, waited);
}

void onMaskLoaded(int room, int mask, const uint8_t*, int, int, int, int) {
    for (CustomMask& entry : customMasks) {
        if (entry.room != room || entry.mask != mask)
            continue;
        // The game may load the same mask again; a texture already there is kept.
        if (entry.texture != noTexture)
            return;
        entry.loaded = false;
        if (customPicturesActive())
            installCustomMask(entry);
        return;
    }
    // Added even while custom pictures are off, so that installCustomMasks can fill it in later.
    customMasks.push_back(CustomMask{room, mask});
    if (customPicturesActive())
        installCustomMask(customMasks.back());
}

uint16_t getCustomMaskTexture(int room, int mask, bool* sixteenByTen, float rect[4]) {
    *sixteenByTen = false;
    // The masks belong to the background, so none is given while a full-screen picture or no
    // replacement is shown. The rectangle is then left unwritten.
    if (getShownCustomPicture() != &currentBackground)
        return noTexture;
    for (const CustomMask& entry : customMasks) {
        if (entry.room != room || entry.mask != mask)
            continue;
        *sixteenByTen = entry.sixteenByTen;
        rect[0] = entry.left;
        rect[1] = entry.top;
        rect[2] = entry.right;
        rect[3] = entry.bottom;
        // Still noTexture when the entry has no replacement or its decoding failed.
        return entry.texture;
    }
    return noTexture;
}

void decodeMasksAhead(const char* name, int entry) {
    if (!options.customBackgrounds)
        return;
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%s_%03d_mask_", name, entry);
    const size_t prefixLength = std::strlen(prefix);
    for (const std::string& fileName : findMaskNames(prefix)) {
        int room = 0, mask = 0;
        if (!readRoomAndMask(fileName.substr(prefixLength), &room, &mask))
            continue;
        // The name is rebuilt from the numbers just as installCustomMask will build it, so both
        // reach the same cache entry. A file ending in "_mask_01_2.png" is therefore looked up as
        // "_mask_1_2.png".
        const CustomFile file = findCustomMaskFile(maskFileName(name, entry, room, mask));
        if (file.found)
            requestDecode(file, 1);
    }
}

void resetCustomMasks(const char* name, int entry) {
    // Must come before the clear, which would lose the handles of textures still alive.
    releaseCustomMasks();
    customMasks.clear();
    // Emptied before decoding ahead, or the new background's masks would be thrown out with the
    // old ones.
    decodedMasks.clear();
    decodeMasksAhead(name, entry);
}

// The entries stay in the list, so installCustomMasks can load their textures again.
void releaseCustomMasks() {
    for (CustomMask& entry : customMasks)
        dropMaskTexture(entry);
}

void installCustomMasks() {
    for (CustomMask& entry : customMasks)
        installCustomMask(entry);
}

void recheckCustomMasks() {
    for (CustomMask& entry : customMasks) {
        const CustomFile file = customFileForMask(entry.room, entry.mask);
        // Covers both a file that has appeared and one whose content was replaced; the branch
        // below covers one that has gone.
        if (file.found && (!entry.loaded || entry.stamp != file.stamp))
            installCustomMask(entry);
        else if (!file.found && entry.loaded)
            dropMaskTexture(entry);
    }
}
