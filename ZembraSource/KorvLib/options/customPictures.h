// Custom pictures: replacements of higher resolution for the camera backgrounds, the full-screen
// pictures, the sequence frames, the masks and the backdrop, reached by the renderer and the
// screens through the engine's hooks (platform/engineHooks.h), which installCustomPictureHooks fills.
// Everything here runs on the game thread; only decoding runs on the job workers.
#pragma once
#include "options/customPictureFiles.h"

#include <cstdint>
#include <memory>
#include <vector>

struct CustomBackgroundInfo;

constexpr uint16_t noTexture = 0xFFFF;

// The texture calls of the custom pictures; tests put a recording layer of their own in place.
struct CustomTextureLayer {
    // A 320 x 200 texture of colour indices (unsigned, point sampled), without data.
    uint16_t (*createIndexTexture)();
    // Uploads 320 x 200 indices (copied now) into such a texture.
    void (*uploadIndices)(uint16_t texture, const uint8_t* indices);
    // A clamped texture of a decoded picture's part, RGBA for 4 channels and grey for 1, whose data
    // refers to the picture's pixels: the texture holds the picture until the pixels are uploaded.
    uint16_t (*createPictureTexture)(const std::shared_ptr<DecodedPicture>& picture);
    // A clamped RGBA texture without data.
    uint16_t (*createRgbaTexture)(int width, int height);
    // Uploads width x height RGBA texels (copied now) into the whole texture.
    void (*uploadRgba)(uint16_t texture, int width, int height, const uint8_t* rgba);
    void (*destroyTexture)(uint16_t texture);
};
extern CustomTextureLayer customTextureLayer;
// Seconds of a monotonic clock, for the half-second re-check; tests point it at their own.
extern double (*customPictureClock)();

// ---- Backgrounds and full-screen pictures ----
// A picture the game shows, followed for its replacement.
struct CurrentPicture {
    char name[16] = {};   // archive name (CAMERA07, OBR_RESS) or sequence name
    int32_t entry = -1;   // entry, camera or frame number; -1: nothing recorded
    bool isSequence = false;
    uint8_t pixels[64000] = {};
    uint16_t gameTexture = noTexture;   // the 320 x 200 indices
    uint16_t customTexture = noTexture; // the replacement
    int32_t customWidth = 0, customHeight = 0;
    bool sixteenByTen = false; // covers exactly what the 320 x 200 picture covers: never cropped
    int64_t stamp = 0;         // of the file last installed
    bool lookedUp = false;     // the replacement of the recorded picture has been looked for
};
extern CurrentPicture currentBackground;
extern CurrentPicture currentFullScreenPicture;
// The background staging buffer still holds the recorded full-screen picture.
extern bool fullScreenStillShown;
// A picture at its own size is the full-screen picture's replacement.
extern bool ownSizePictureShown;
extern uint16_t ownSizeTexture;
extern int32_t ownSizeWidth, ownSizeHeight;

// Replacements in use at all: the option, the fifth game's own set, or a picture at its own size.
bool customPicturesActive();
// The record whose replacement is drawn now, or null.
CurrentPicture* getShownCustomPicture();
// Records a picture (and refreshes its game texture); true when it differs from the one before.
bool setCurrentPicture(CurrentPicture& record, const char* name, int entry, const uint8_t* pixels, bool isSequence);
// Looks up, decodes (waiting when needed) and installs the record's replacement.
void installCustomPicture(CurrentPicture& record);
// The half-second re-check of one record: a replaced or added file is installed, a removed one released.
void recheckCustomPicture(CurrentPicture& record);
// Drops both records' replacements (the own-size texture stays for reuse).
void releaseCustomPictures();

// Hook functions.
void onFullScreenPicture(const char* name, int entry);
void onSequenceFrame(const char* name, int frame, const uint8_t* pixels);
void showPictureAtOwnSize(const char* name, int number, const uint8_t* rgba, int width, int height, const uint8_t* gamePicture);
bool getCustomBackgroundTexture(CustomBackgroundInfo* out);
void checkBackgroundShowsPicture(const uint8_t* staging);

// ---- Masks ----
// A mask of the current background and its replacement: the part of the full replacement picture
// that holds mask pixels, as fractions of its size.
struct CustomMask {
    int32_t room = 0, mask = 0;
    uint16_t texture = noTexture;
    int64_t stamp = 0;
    bool loaded = false;       // a replacement was found at the last installation
    bool sixteenByTen = false; // covers the 320 x 200 picture exactly: not mapped through the crop
    float left = 0, top = 0, right = 1, bottom = 1;
};
extern std::vector<CustomMask> customMasks;

void onMaskLoaded(int room, int mask, const uint8_t* bitmap, int x0, int y0, int x1, int y1);
uint16_t getCustomMaskTexture(int room, int mask, bool* sixteenByTen, float rect[4]);
// "CAMERA07_003_mask_0_2.png" for the current background's room and mask.
std::string customMaskFileName(int room, int mask);
CustomFile customFileForMask(int room, int mask);
void installCustomMask(CustomMask& entry);
// Decodes ahead every mask replacement of a background found in the masks folder and the packs.
void decodeMasksAhead(const char* name, int entry);
// A new background: its masks' replacements go, the list and the mask cache empty.
void resetCustomMasks(const char* name, int entry);
void releaseCustomMasks();
void installCustomMasks();
void recheckCustomMasks();

// ---- Hooks ----
// Camera pictures: a new background, whose room's camera replacements are decoded ahead.
void onCameraPictureLoaded(const char* name, int entry, const uint8_t* pixels);
// For tests that start the renderer again: every record and cache as at the program's start, the
// textures of the renderer gone forgotten (not destroyed: they went with it).
void resetCustomPicturesForTests();

// The backdrop around the game picture (backdropTextureHook): its texture and the picture's
// width / height in *aspect, or 0xFFFF when there is none to draw.
uint16_t getBackdropTexture(float* aspect);
