// Disc images and ZIP archives for the data tests, made by the real tools (genisoimage, xorriso,
// Info-ZIP zip) and by the independent writers of tools/fixtures; each a success, or a failure
// that says what the tool said (ASSERT_TRUE).
#pragma once
#include "support/fixtureTool.h"
#include "support/scratchFolder.h"

#include <cstdint>
#include <string>
#include <vector>

// Bytes that differ from file to file: a pattern seeded by the name.
std::vector<uint8_t> patternBytes(const std::string& seed, size_t size);

// Makes an ISO image of a folder: tool "genisoimage" (with ISO level 1 or 2) or "xorriso".
::testing::AssertionResult makeIso(const std::string& tool, int level, const std::string& folder, const std::string& iso);
// Wraps an ISO image into raw sectors of mode 1 or 2; with an audio file (raw PCM) and pregap
// frames, appends an audio track; writes a cue sheet when cue is not empty.
::testing::AssertionResult wrapRawImage(const std::string& iso, const std::string& bin, int mode, const std::string& cue = {},
                                        const std::string& audio = {}, int pregapFrames = 0);
// Makes an ISO image of the given files ("FOLDER/NAME" inside the image) with genisoimage.
::testing::AssertionResult makeIsoOf(const ScratchFolder& scratch, const std::string& iso,
                                     const std::vector<std::pair<std::string, std::string>>& files);
// Zips a folder with python's zipfile writer; extra are more arguments of tools/fixtures/zipWriter.py.
::testing::AssertionResult makeZip(const std::string& zip, const std::string& folder, const std::string& extra = {});
