// The preview picture beside each save of the first four games ("SAVE" n ".png"): the last snapshot
// of the game, scaled down to at most 320 pixels wide, as an 8-bit RGB PNG file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PreviewPicture {
    std::vector<uint8_t> rgb; // 3 bytes a pixel, rows from the top
    int width = 0, height = 0;
};

// An RGBA picture (rows from the top) scaled to width x height: each output pixel the integer
// average of the source pixels of columns w x / width .. w (x + 1) / width - 1 and the rows alike.
PreviewPicture boxAverage(const uint8_t* rgba, int w, int h, int width, int height);
// The snapshot (RGBA, rows from the top) at most 320 wide with its proportions kept: each output
// pixel the average of the box of source pixels it covers. Empty for an empty snapshot.
PreviewPicture scaleSnapshotForSave(const uint8_t* rgba, int width, int height);
// Writes an RGB picture as a PNG file over the path (a temporary renamed over it, so that an old
// file stays whole when the write fails); false with a log line when it cannot.
bool writePng(const std::string& path, const uint8_t* rgb, int width, int height);
// The preview step of a save: the last snapshot written beside the slot's save, or, without a
// snapshot or when it cannot be written, the slot's old preview deleted.
void writeSavePreview(int slot);
