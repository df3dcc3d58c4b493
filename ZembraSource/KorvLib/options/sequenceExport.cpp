// The sequence export: every frame of the game's picture sequences as a PNG, in a folder named
// after the sequence; the fifth game's videos instead (videoExport.cpp).
#include "options/exportTools.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "render/render.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Writes the game's picture sequences out as numbered PNG files, one folder for each sequence.
// exportSequences starts the run and reports its result, exportAllSequences goes through the names
// or hands over to the video export, and exportSequence rebuilds the frames one after another.
// Entry 0 holds a palette and a whole picture; each later entry is applied to that same picture,
// so the frames must be taken in order.
constexpr int maxSequenceFrames = 4096;

// One sequence's frames into folder; the number written.
int exportSequence(const std::string& folder, const char* name) {
    const int frames = getPakNumFiles(name);
    if (frames < 1 || frames > maxSequenceFrames || getPakSize(name, 0) < exportPaletteBytes + exportPictureBytes)
        return 0;
    int size = 0;
    uint8_t* key = loadPak(name, 0, &size);
    // The loaded size is checked as well, because the palette and picture below are read at fixed
    // lengths from key.
    if (!key || size < exportPaletteBytes + exportPictureBytes) {
        std::free(key);
        return 0;
    }
    ExportPalette palette(key, key + exportPaletteBytes);
    convertGamePalette(palette.data());
    ExportPicture frame(key + exportPaletteBytes, key + exportPaletteBytes + exportPictureBytes);
    std::free(key);

    const std::string sequenceFolder = folder + "sequences/" + name + "/";
    if (!createExportFolder(sequenceFolder)) {
        std::printf("[MAIN] Sequence export: cannot create %s\n", escapeControlCharacters(sequenceFolder).c_str());
        return 0;
    }
    int written = 0;
    // Frame 0 is already in the buffer and is written as it stands. A later entry that cannot be
    // loaded ends the sequence, since the frames after it build on its picture.
    for (int i = 0; i < frames; ++i) {
        if (i > 0) {
            uint8_t* entry = loadPak(name, i, &size);
            if (!entry)
                break;
            // The frame's size bounds what it is read for: a whole picture, or the records after
            // its first word.
            const SequenceFrameResult result = applySequenceEntry(entry, size_t(size > 0 ? size : 0), frame.data());
            std::free(entry);
            // A damaged frame is still written, with whatever part of it could be applied.
            if (result != SequenceFrameResult::Complete)
                std::printf("[MAIN] Sequence export: sequence %s, frame %d is damaged (%s); applied as far as it goes\n",
                            name, i, describeSequenceFrameResult(result));
        }
        char file[16];
        // Three digits are the least, not the limit: frame 7 becomes "007.png" and frame 1234
        // "1234.png".
        std::snprintf(file, sizeof file, "%03d.png", i);
        // A file that fails to write is left out of the count, but the loop goes on.
        if (writeIndexedPng(sequenceFolder + file, frame.data(), palette.data())) {
            ++written;
            countSequenceFrame();
        }
    }
    std::printf("[MAIN] Background export: sequence %s, %s\n", name, countedWords(frames, "frame", "frames").c_str());
    return written;
}

} // namespace

// Returns the frames written; for the videos too, their sound files are not counted.
int exportAllSequences(const std::string& folder) {
    if (gameId == ORVANE)
        return exportOrvaneVideos(folder);
    int total = 0;
    for (int k = 0; const char* name = getSequenceName(k); ++k)
        total += exportSequence(folder, name);
    return total;
}

void exportSequences() {
    const std::string folder = getExportsFolder();
    const int frames = exportAllSequences(folder);
    std::printf("[MAIN] Sequence export: %s in %ssequences/\n", countedWords(frames, "frame", "frames").c_str(),
                escapeControlCharacters(folder).c_str());
    // One written frame is enough for the export to count as successful.
    finishSequenceExport(frames >= 1);
}
