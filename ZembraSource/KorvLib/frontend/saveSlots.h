// What the save slot screen and the save and load flows share: the saves' calls they make, the
// slots' dates, the previews and the small digit font of the dates.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The saves' calls the flows and the screen make; the saves themselves by default, a test may put
// its own.
struct SaveSlotCalls {
    bool (*saveGame)(int32_t slot);
    bool (*loadGame)(int32_t slot);
    bool (*slotLanguageMatches)(int32_t slot);
};
extern SaveSlotCalls saveSlotCalls;

// Removes the temporaries that saves ended half-way (killed, a power cut) left in the saves folder:
// of one slot, or of every slot for -1. Those of a save still being written stay.
void removeLeftoverSaveTemporaries(int32_t slot);

// The millisecond tick at which the slot screen's selection last moved (0 before the first move).
extern uint64_t slotSelectTime;

// A file's last write time in local time as "%d/%m/%y %H:%M"; empty when it cannot be read.
std::string formatSaveTime(const std::string& path);

// Draws a text of the digits, "/" and ":" in the 3 x 5 digit font into screenBuffer, its top-left
// corner at (x, y), 4 pixels a character (a character without a glyph only advances); pixels
// outside the screen are skipped.
void drawDigitText(int x, int y, const char* text, uint8_t colour);

// A decoded preview: RGBA pixels, rows top-down.
struct SlotPreview {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
};
// PNG bytes to RGBA; false (with the reason) when they are no PNG, are damaged (a chunk past the
// end, a wrong checksum, picture data that do not inflate to the picture's size) or the picture is
// larger than any preview (640 x 640).
bool decodeSlotPreview(const uint8_t* bytes, size_t size, SlotPreview& preview, std::string* reason);
// The preview file of a slot, decoded; false when it is missing, and also, with a log line, when it
// cannot be read or decoded.
bool loadSlotPreview(const std::string& path, SlotPreview& preview);
// The picture scaled to a box of boxWidth x boxHeight pixels in entries 16-255 of currentPalette:
// each pixel sampled bilinearly, then the nearest entry (the lowest on ties). Empty when the box or
// the picture is empty.
std::vector<uint8_t> mapThumbnail(int boxWidth, int boxHeight, const uint8_t* rgba, int width, int height);
// Copies mapped thumbnail pixels into the inclusive box (x1, y1)-(x2, y2) of screenBuffer; pixels
// outside the screen are not written.
void drawThumbnailPixels(int x1, int y1, int x2, int y2, const std::vector<uint8_t>& pixels);
// mapThumbnail into the inclusive box of screenBuffer, then drawn; nothing for an empty box or picture.
void scaleThumbnail(int x1, int y1, int x2, int y2, const uint8_t* rgba, int width, int height);

// What the player reads when a save or a load failed: the slot ("%d" its number as the screen
// shows it) and what failed.
struct SaveFailureTexts {
    const char* code; // the interface language's code in launcher.cfg
    const char* slot;
    const char* notSaved;
    const char* notLoaded;
};
// The texts in an interface language (English for an unknown one), and in the player's.
const SaveFailureTexts& saveFailureTexts(const std::string& languageCode);
const SaveFailureTexts& saveFailureTexts();

// The slot screens' frame step: the screen picture to the background, the text layer, the next
// frame, then both screen buffers cleared.
void presentSlotScreen();
