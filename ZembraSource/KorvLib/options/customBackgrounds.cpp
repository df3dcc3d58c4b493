// The two pictures the game shows, the camera background and the last full-screen picture (a
// screen's picture, a frame of a sequence or video), and their replacements of higher resolution.
#include "options/customPictures.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "world/world.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Keeps two records of what the game last showed and gives each a replacement texture when a file
// or the edition set offers one. onFullScreenPicture and onSequenceFrame pass pixels to
// setCurrentPicture, which uploads them as indices and, when the picture differs from the last,
// has installCustomPicture look for a replacement. getShownCustomPicture then picks the record to
// draw. New full-screen pictures clear fullScreenStillShown, so their replacement appears only
// after checkBackgroundShowsPicture has found the picture in the staging buffer.
CurrentPicture currentBackground;
CurrentPicture currentFullScreenPicture;
bool fullScreenStillShown = false;
bool ownSizePictureShown = false;
// One texture reused by successive own-size pictures of equal size.
// currentFullScreenPicture.customTexture may hold the same handle, so code that destroys either
// must check the other.
uint16_t ownSizeTexture = noTexture;
int32_t ownSizeWidth = 0, ownSizeHeight = 0;

namespace {

// Copied and compared without a length check, so a pixel pointer handed to this code must have at
// least this many bytes behind it.
constexpr int pictureBytes = 64000;
// A full-screen entry of this size has a 770-byte head (its palette at bytes 2 to 769).
constexpr int entryWithPaletteBytes = 64770;
// 64770 - 770 leaves exactly the 64000 picture bytes.
constexpr int paletteHeadBytes = 770;
// A little under 4:3: narrower replacements are not used.
constexpr float narrowestRatio = 1.3233334f;

bool hasReplacement(const CurrentPicture& record) { return record.customTexture != noTexture; }

// The record's replacement goes; the own-size texture stays for reuse.
void releaseReplacement(CurrentPicture& record) {
    // Destroying the own-size texture here would leave ownSizeTexture pointing at a dead handle.
    if (record.customTexture != noTexture && record.customTexture != ownSizeTexture)
        customTextureLayer.destroyTexture(record.customTexture);
    // Records are told apart by address, as only the full-screen one can carry an own-size
    // picture.
    if (&record == &currentFullScreenPicture)
        ownSizePictureShown = false;
    record.customTexture = noTexture;
    record.customWidth = record.customHeight = 0;
    record.sixteenByTen = false;
}

// The index texture is made on first use and then kept. If creation fails the handle stays
// noTexture, the record is not drawn, and the next picture tries again.
void uploadGamePicture(CurrentPicture& record) {
    if (record.gameTexture == noTexture)
        record.gameTexture = customTextureLayer.createIndexTexture();
    if (record.gameTexture != noTexture)
        customTextureLayer.uploadIndices(record.gameTexture, record.pixels);
}

int64_t millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// An own-size picture counts by itself, so it is drawn even with the option off and no edition
// set.
bool customPicturesActive() { return options.customBackgrounds || hasEditionPictures() || ownSizePictureShown; }

CurrentPicture* getShownCustomPicture() {
    if (!customPicturesActive())
        return nullptr;
    // Both textures are required, since the caller receives the replacement together with the
    // game's own picture.
    const auto drawable = [](const CurrentPicture& record) {
        return record.customTexture != noTexture && record.gameTexture != noTexture;
    };
    // The full-screen picture comes first because it covers the scene; the background is the
    // fallback, and only in a scene without a menu.
    if (fullScreenStillShown && drawable(currentFullScreenPicture))
        return &currentFullScreenPicture;
    if (drawable(currentBackground) && gameSceneActive() && !menuScreenOpen)
        return &currentBackground;
    return nullptr;
}

bool getCustomBackgroundTexture(CustomBackgroundInfo* out) {
    const CurrentPicture* shown = getShownCustomPicture();
    if (!shown)
        return false;
    *out = CustomBackgroundInfo{shown->customTexture, shown->gameTexture, 0.0f, 1.0f};
    const float width = float(shown->customWidth), height = float(shown->customHeight);
    // Example: 1920x1080 has a 4:3 part 1440 wide, so x = 480 * 0.5 / 1920 = 0.125 and the crop
    // runs from 0.125 to 0.875. A 16:10 picture keeps the full 0 to 1.
    if (width > 0 && height > 0 && !shown->sixteenByTen && height * 4 / 3 < width) {
        // The centred 4:3 part of a wider picture.
        const float x = (width - height * 4 / 3) * 0.5f / width;
        out->cropLeft = x;
        out->cropRight = 1 - x;
    }
    return true;
}

// Returns true only when the record now holds a different picture; null input and a repeat of the
// same picture both give false.
bool setCurrentPicture(CurrentPicture& record, const char* name, int entry, const uint8_t* pixels, bool isSequence) {
    if (!name || !pixels)
        return false;
    // Must be worked out before the fields are overwritten. The record keeps 15 characters of the
    // name, so no more than those are compared.
    const bool same = entry == record.entry && isSequence == record.isSequence && std::strncmp(name, record.name, 15) == 0;
    record.isSequence = isSequence;
    std::snprintf(record.name, sizeof record.name, "%.15s", name);
    record.entry = entry;
    // Done for a repeated picture too, as its pixels may have changed; only the search for a
    // replacement is skipped.
    std::memcpy(record.pixels, pixels, pictureBytes);
    uploadGamePicture(record);
    if (same)
        return false;
    record.lookedUp = false;
    // Both branches drop the previous picture's replacement, since installCustomPicture starts
    // with a release as well.
    if (customPicturesActive())
        installCustomPicture(record);
    else
        releaseReplacement(record);
    return true;
}

// Blocks until decoding ends. Each early return after the release leaves the record without a
// replacement, so the game's own picture stays.
void installCustomPicture(CurrentPicture& record) {
    releaseReplacement(record);
    // Set before the returns below, so a search that finds nothing still counts as made.
    record.lookedUp = true;
    if (record.entry < 0)
        return;
    const CustomFile file = customFileForPicture(record.name, record.entry, record.isSequence);
    if (!file.found)
        return;
    record.stamp = file.stamp;
    const std::shared_ptr<DecodedPicture> picture = requestDecode(file, 4);
    bool doneAtFirstLook;
    {
        // A job worker may be setting done at this moment, hence the lock. The value only chooses
        // the log line.
        std::lock_guard<std::mutex> lock(picture->mutex);
        doneAtFirstLook = picture->done;
    }
    const auto start = std::chrono::steady_clock::now();
    waitForDecode(*picture);
    const int waited = int(millisecondsSince(start));
    if (!picture->pixels) {
        std::printf("[MAIN] Custom background %s could not be read (%s)\n", escapeControlCharacters(file.displayName()).c_str(),
                    escapeControlCharacters(picture->error).c_str());
        return;
    }
    const int width = picture->partWidth, height = picture->partHeight;
    const float ratio = float(width) / float(height);
    // Example: 640x480 gives 1.3333 and passes, 1280x1024 gives 1.25 and is refused.
    if (ratio < narrowestRatio) {
        std::printf("[MAIN] Custom background %s is narrower than 4:3 (%dx%d): not used\n",
                    escapeControlCharacters(file.displayName()).c_str(), width, height);
        return;
    }
    record.customTexture = customTextureLayer.createPictureTexture(picture);
    if (record.customTexture == noTexture)
        return;
    record.customWidth = width;
    record.customHeight = height;
    // The band allows for rounded sizes: 1366x854 gives 1.5995 and counts as 16:10, while
    // 1920x1080 gives 1.78 and is cropped when drawn at 4:3.
    record.sixteenByTen = ratio > 1.59f && ratio < 1.61f;
    const std::string base = pictureBaseName(record.name, record.entry, record.isSequence);
    if (doneAtFirstLook)
        std::printf("[MAIN] Custom background %s%s (%dx%d, decoded ahead)\n", escapeControlCharacters(base).c_str(),
                    escapeControlCharacters(file.displaySuffix()).c_str(), width, height);
    else
        std::printf("[MAIN] Custom background %s%s (%dx%d, waited %d ms)\n", escapeControlCharacters(base).c_str(),
                    escapeControlCharacters(file.displaySuffix()).c_str(), width, height, waited);
}

void recheckCustomPicture(CurrentPicture& record) {
    // An own-size picture has no file behind it, so the check below would release it when none is
    // found.
    if (record.entry < 0 || (&record == &currentFullScreenPicture && ownSizePictureShown))
        return;
    const CustomFile file = customFileForPicture(record.name, record.entry, record.isSequence);
    if (file.found) {
        if (!hasReplacement(record) || record.stamp != file.stamp)
            installCustomPicture(record);
    } else if (hasReplacement(record)) {
        releaseReplacement(record);
    }
}

// The game textures, pixels and names stay, so recheckCustomPicture can install the replacements
// again.
void releaseCustomPictures() {
    for (CurrentPicture* record : {&currentBackground, &currentFullScreenPicture}) {
        releaseReplacement(*record);
        record->lookedUp = false;
    }
    ownSizePictureShown = false;
}

void onFullScreenPicture(const char* name, int entry) {
    if (getPakSize(name, entry) < pictureBytes)
        return;
    int size = 0;
    uint8_t* data = loadPak(name, entry, &size);
    if (!data)
        return;
    // The size loaded decides, not the one asked before: the file may have changed in between.
    const int offset = size == entryWithPaletteBytes ? paletteHeadBytes : 0;
    // Entries of any size but 64770 are read from their first byte, and what follows the picture
    // bytes is ignored.
    if (size - offset >= pictureBytes) {
        setCurrentPicture(currentFullScreenPicture, name, entry, data + offset, false);
        fullScreenStillShown = false;
    }
    // setCurrentPicture has copied the pixels, so the loaded buffer can go.
    std::free(data);
}

void onSequenceFrame(const char* name, int frame, const uint8_t* pixels) {
    setCurrentPicture(currentFullScreenPicture, name, frame, pixels, true);
    fullScreenStillShown = false;
    if (!options.customBackgrounds)
        return;
    // The next four frames' replacements are decoded ahead.
    for (int next = frame + 1; next <= frame + 4; ++next) {
        // At frame 10 this asks for 11 to 14. The next call asks for 12 to 15, of which the first
        // three normally sit in the cache already.
        const CustomFile file = findCustomBackgroundFile(pictureBaseName(name, next, true));
        if (file.found)
            requestDecode(file, 4);
    }
}

void showPictureAtOwnSize(const char* name, int number, const uint8_t* rgba, int width, int height, const uint8_t* gamePicture) {
    if (hasReplacement(currentFullScreenPicture) && currentFullScreenPicture.customTexture != ownSizeTexture)
        return; // a replacement file wins
    // A size no texture can have is not shown.
    if (!rgba || width <= 0 || height <= 0 || width > largestPictureSide() || height > largestPictureSide())
        return;
    // A texture is reused only at its exact size; another size needs a new one.
    if (ownSizeTexture != noTexture && (ownSizeWidth != width || ownSizeHeight != height)) {
        customTextureLayer.destroyTexture(ownSizeTexture);
        // The record must forget the handle as well, or a failed creation below would leave it
        // drawing a destroyed texture.
        if (currentFullScreenPicture.customTexture == ownSizeTexture)
            currentFullScreenPicture.customTexture = noTexture;
        ownSizeTexture = noTexture;
    }
    if (ownSizeTexture == noTexture) {
        ownSizeTexture = customTextureLayer.createRgbaTexture(width, height);
        ownSizeWidth = width;
        ownSizeHeight = height;
        if (ownSizeTexture == noTexture)
            return;
    }
    customTextureLayer.uploadRgba(ownSizeTexture, width, height, rgba);
    // Keeps the stored pixels in step with what the game shows, as checkBackgroundShowsPicture
    // compares against them.
    if (gamePicture && currentFullScreenPicture.entry >= 0 && currentFullScreenPicture.gameTexture != noTexture) {
        std::memcpy(currentFullScreenPicture.pixels, gamePicture, pictureBytes);
        customTextureLayer.uploadIndices(currentFullScreenPicture.gameTexture, currentFullScreenPicture.pixels);
    }
    currentFullScreenPicture.customTexture = ownSizeTexture;
    currentFullScreenPicture.customWidth = width;
    currentFullScreenPicture.customHeight = height;
    // Exact in whole numbers: 640x400 gives 6400 on both sides.
    currentFullScreenPicture.sixteenByTen = width * 10 == height * 16;
    currentFullScreenPicture.lookedUp = true;
    // Logged at number 0 only, and not while an own-size picture is already up, so a running
    // sequence does not fill the log.
    if (!ownSizePictureShown && number == 0)
        std::printf("[MAIN] Picture %s %d at its own size (%dx%d) shown over the screen\n", name, number, width, height);
    ownSizePictureShown = true;
}

void checkBackgroundShowsPicture(const uint8_t* staging) {
    if (currentFullScreenPicture.entry < 0 || !staging)
        return;
    int differing = 0;
    for (int i = 0; i < pictureBytes; ++i)
        differing += staging[i] != currentFullScreenPicture.pixels[i];
    // Shown while at least half of it is there: a cursor or a few texts over it keep the replacement.
    fullScreenStillShown = differing < pictureBytes / 2;
}
