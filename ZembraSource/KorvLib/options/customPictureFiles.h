// Replacement pictures: which file replaces a game picture or mask (the custom folders, the texture
// packs, the fifth game's Windows-edition 640 x 400 set) and its decoding into shared pixels, ahead
// of need on the job workers. Used by the custom backgrounds, masks and backdrop of this folder.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Where a replacement lies. The source is read in this order: editionEntry >= 0 is a
// Windows-edition picture or mask, else a non-empty path a folder file, else a pack entry.
struct CustomFile {
    bool found = false;       // the other fields mean something only when true
    std::string path;         // folder file, UTF-8 path
    std::string packPath;     // texture-pack entry, e.g. VELD1/Backgrounds/CAMERA07_003.png
    int64_t stamp = 0;        // changes when the content is replaced (ns write time; 0 for the edition)
    std::string editionPak;   // Windows-edition archive without extension, e.g. CAMERX07
    int32_t editionEntry = -1;

    // The decode caches' key: "edition:CAMERX07:12", the path, or "pack:" + packPath.
    std::string cacheKey() const;
    // For log lines: the path, packPath + " (texture pack)", or "CAMERX07 12 (640x400 of the game)".
    std::string displayName() const;
    // Appended to a picture's base name in log lines: the file's extension, or " (640x400 of the game)".
    std::string displaySuffix() const;
};

// -1 until first needed, then 1 when the game is the fifth and its data holds "CAMERX00.PAK".
extern int32_t editionPicturesProbe;
// The probe, computed on first use.
bool hasEditionPictures();

// "CAMERA07_003", or "sequences/INTRO/012" for frame 12 of the sequence INTRO.
std::string pictureBaseName(const char* name, int number, bool isSequence);
// folder + baseName + each extension in order (the first that exists wins), then each in the
// texture packs under <game folder>/<folderName>/ (any case).
CustomFile findCustomFile(const std::string& folder, const char* folderName, const std::string& baseName,
                          const std::vector<const char*>& extensions);
// The backgrounds folder and the packs' "Backgrounds", with the picture extensions; nothing while
// graphics.customBackgrounds is off.
CustomFile findCustomBackgroundFile(const std::string& baseName);
// The masks folder and the packs' "Masks" (the name holds its ".png"); nothing while the option is off.
CustomFile findCustomMaskFile(const std::string& fileName);
// CAMERA07 -> CAMERX07, CYMERA07 -> CYMERX07; empty for any other name.
std::string toEditionPakName(const std::string& name);
// The Windows-edition picture of a camera (never for sequences): a 256 768-byte entry.
CustomFile findEditionPicture(const char* name, int camera, bool isSequence);
// The Windows-edition mask of a camera's room and mask (mask below 10).
CustomFile findEditionMask(const char* name, int camera, int room, int mask);
// The replacement of a game picture: folders and packs first, then the Windows edition.
CustomFile customFileForPicture(const char* name, int number, bool isSequence);
// Creates the backgrounds folder, and with a user folder the masks and exports folders.
void createCustomFolders();

// A decoded replacement, shared by the caches, its decode job, its callers and the textures that
// refer to its pixels. The decoder fills it once under the mutex, then sets done.
struct DecodedPicture {
    int64_t stamp = 0;
    uint8_t* pixels = nullptr; // partHeight rows of partWidth x channels bytes (malloc'd); null: failed
    int32_t channels = 4;      // 4 (RGBA) or 1 (grey mask)
    int32_t partX = 0, partY = 0;
    int32_t fullWidth = 0, fullHeight = 0;
    int32_t partWidth = 0, partHeight = 0;
    std::string error; // why decoding failed
    bool done = false;
    std::mutex mutex;
    std::condition_variable doneCondition;

    DecodedPicture() = default;
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;
    ~DecodedPicture();
};

// The caches (game thread): pictures (4 channels) and masks (1) by cache key; decodedAheadKeys
// holds the keys that entered decodedPictures, at most 8.
extern std::map<std::string, std::shared_ptr<DecodedPicture>> decodedPictures;
extern std::map<std::string, std::shared_ptr<DecodedPicture>> decodedMasks;
extern std::deque<std::string> decodedAheadKeys;
constexpr size_t maxDecodedAhead = 8;

// The cached picture of a found file with the same stamp, else a new one whose decoding is queued
// on the job workers (tag 2, queue 1), or done at once while they do not run. Never null.
std::shared_ptr<DecodedPicture> requestDecode(const CustomFile& file, int channels);
// Blocks until the picture's decoding has finished; its fields no longer change afterwards.
void waitForDecode(DecodedPicture& picture);
// Decodes the file into the picture (masks cut to their used part plus 2 pixels) and marks it done.
void decodeCustomFile(const CustomFile& file, DecodedPicture& picture);
// Reads and decodes a replacement: width x height x channels bytes (free with std::free), or null
// with the reason in lastCustomPictureFailure. A folder file that is not a regular file fails as
// "can't fopen"; a picture wider or higher than largestPictureSide() is refused undecoded.
uint8_t* loadCustomFilePixels(const CustomFile& file, int* width, int* height, int channels);
// The fifth game's Windows-edition pictures (4 channels) and run-length masks (1) as 640 x 400.
uint8_t* loadEditionPixels(const CustomFile& file, int* width, int* height, int channels);
// Fills a 640 x 400 grey buffer from a Windows-edition mask record (255 where covered); rows whose
// data ends early are left out with all that follow.
void fillEditionMask(const uint8_t* record, size_t size, uint8_t* pixels);
// The reason the last loadCustomFilePixels of this thread failed; empty when it gave none.
const std::string& lastCustomPictureFailure();
// The largest width or height of a replacement: the GPU's largest texture (16384 while no GPU says).
// Tests point it at their own.
extern int (*largestPictureSide)();
