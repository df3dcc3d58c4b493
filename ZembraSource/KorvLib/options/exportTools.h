// The export tools: three exports that write the game's own pictures to PNG files on threads of
// their own, started from the options window, which shows their state and count. The files are
// named as the custom pictures and masks that replace them are looked up.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// An export's state: 0 idle, 1 running, 2 done, 3 failed.
enum ExportState : int32_t { ExportIdle = 0, ExportRunning = 1, ExportDone = 2, ExportFailed = 3 };

// Each start is ignored while that export runs; otherwise its count goes back to 0 and its thread
// starts (detached).
void startBackgroundExport();
void startMaskExport();
void startSequenceExport();
int getBackgroundExportState();
int getMaskExportState();
int getSequenceExportState();
// Pictures, masks and frames written so far (they grow while the export runs).
int getBackgroundExportCount();
int getMaskExportCount();
int getSequenceExportCount();
// Whether any export runs (the options loop keeps running meanwhile).
bool isExportRunning();
// Whether the game has picture sequences (or, the fifth game, videos) to export.
bool hasSequencesToExport();

// Tests: called on the export's thread after each file it counts (null: nothing), so that a test
// can hold an export while it runs.
void setExportStepHookForTests(std::function<void()> hook);

// ---- Inner operations (export threads) ----
constexpr int exportPictureBytes = 64000;
constexpr int exportPaletteBytes = 768;
// An entry this long holds a 2-byte head, its palette at bytes 2 to 769 and its picture from 770,
// in every game.
constexpr int exportHeadedPictureBytes = 64770;
constexpr int exportHeadedPictureStart = 770;
using ExportPalette = std::vector<uint8_t>; // 768 bytes, 8-bit components
using ExportPicture = std::vector<uint8_t>; // 64 000 palette indices; empty: none

// Adds one to an export's count and runs the tests' step hook.
void countBackgroundPicture();
void countSequenceFrame();
void addMaskCount(int written);
// An export's thread ends by setting its state: done, or failed.
void finishBackgroundExport(bool done);
void finishMaskExport(bool done);
void finishSequenceExport(bool done);

// A palette entry: its first 768 bytes through convertGamePalette; false (out untouched) when the
// entry is missing or shorter than a palette. Raw: the bytes as they are.
bool readExportPalette(const char* pak, int entry, ExportPalette& out, bool raw = false);
// The game palette (entry 3 of OBR_RESS); false when it is missing.
bool readGameExportPalette(ExportPalette& out);
// The entry that holds picture j of a PAK: the camera's picture entry in a camera PAK, else j.
int exportPictureEntry(const char* pak, int picture);
// The 64 000 palette indices of an entry (from byte 770 in an entry of exactly 64 770 bytes) and,
// when `palette` is given (the game palette on entry), its colours: for the games after the first
// the entry's own palette when it holds one (the 768 bytes after the picture, or before it in an
// entry with a head), through convertGamePalette. False, both untouched, when the entry is under
// 64 000 bytes or does not load.
bool readExportPictureEntry(const char* pak, int entry, int game, ExportPicture& indices, ExportPalette* palette);
// Camera j's picture of a camera PAK (or a resource picture of OBR_RESS): empty when the entry is
// under 64 000 bytes or does not load; an entry of exactly 64 770 bytes holds it from byte 770.
ExportPicture readExportCameraPicture(const char* pak, int camera);
// Whether every pixel of a picture has one value (a stand-in, not a picture to export).
bool isFlatPicture(const ExportPicture& picture);
// Creates a folder with its parents; true when it is there.
bool createExportFolder(const std::string& folder);
// Writes bytes to a new file (an existing one is replaced); true when all were written.
bool writeExportFile(const std::string& path, const uint8_t* bytes, size_t size);

// A 320 x 200 RGB PNG of palette indices looked up in the palette.
bool writeIndexedPng(const std::string& path, const uint8_t* indices, const uint8_t* palette);
// A 320 x 200 PNG of `channels` bytes a pixel (1 grey, 3 RGB).
bool writePictureScreenPng(const std::string& path, const uint8_t* pixels, int channels);

// Background export.
bool exportPicture(const std::string& folder, const char* pak, int picture, const ExportPalette& palette, int game);
void exportBackgrounds(int game);

// Sequence export: frames of the sequences (the fifth game: of its videos) under folder.
void exportSequences();
int exportAllSequences(const std::string& folder);
int exportOrvaneVideos(const std::string& folder);
// (frame number, 64 000 palette indices, 768-byte palette), once per video frame.
using VideoFrameWriter = std::function<void(int frame, const uint8_t* indices, const uint8_t* palette)>;
// Video n (MUX, else Smacker) frame by frame into the writer; `sound` gets its sound as a WAVE
// (empty when it has none). False when neither file opens.
bool exportOrvaneVideo(int video, const VideoFrameWriter& writer, std::vector<uint8_t>& sound);

// Mask export.
void exportMasks();
// Writes M + "<pak>_<picture>_mask_<a>_<b>.png" and, with a background, its guide in G (the
// background with the masked pixels tinted red); true when the mask file was written.
bool writeMaskPng(const std::string& masks, const std::string& guides, const std::string& pak, int picture, int a, int b,
                  const uint8_t* mask, const uint8_t* background, const uint8_t* palette);
// One MASK entry of games 1 to 3 (groups of run-length records); the number of masks written.
int exportMaskPakEntry(const uint8_t* entry, size_t size, const char* cameraPak, int camera, const uint8_t* background,
                       const uint8_t* palette, const std::string& masks, const std::string& guides);
// The pictures a first-game camera's masks are written for: its own, and a resource picture for a
// few cameras.
struct MaskBackground {
    std::string pak;
    int picture = 0;
    ExportPicture pixels; // empty: no picture
};
// One camera record of the first game (from `record` to `end`, the end of the floor's camera
// data): the polygons of its views' masks. A camera whose data reaches past `end` is skipped
// whole. The number of masks written.
int exportFloorCameraMasks(const uint8_t* record, const uint8_t* end, const std::vector<MaskBackground>& backgrounds,
                           const uint8_t* palette, const std::string& masks, const std::string& guides);
// The fifth game's masks of floor f (mask PAKs or the Windows edition's camera PAKs).
int exportOrvaneCameraMasks(int floor, const uint8_t* palette, const std::string& masks, const std::string& guides);
// One run-length mask record from offset 0 of `record` (head of 12 bytes, then rows) into a
// cleared 64 000-byte mask; false (mask not to be written) when it has more than 200 rows or a row
// reaches past the record's bytes.
bool drawMaskRecord(const uint8_t* record, size_t size, uint8_t* mask);
