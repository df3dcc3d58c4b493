/*
 * Makes test data and disc or zip files for the tests. patternBytes computes its bytes in memory,
 * while the others build a shell command for an outside tool, quote the paths in it and return
 * what fixtureToolRan reports. makeIsoOf writes a file tree first and then goes through makeIso.
 */
#include "discFixtures.h"

#include <filesystem>

// The seed text fixes the start state, so equal arguments give equal bytes.
std::vector<uint8_t> patternBytes(const std::string& seed, size_t size) {
    uint32_t state = 2166136261u;
    for (char c : seed)
        state = (state ^ uint8_t(c)) * 16777619u;
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        b = uint8_t(state >> 24);
    }
    return bytes;
}

::testing::AssertionResult makeIso(const std::string& tool, int level, const std::string& folder, const std::string& iso) {
    std::string command;
    if (tool == "xorriso")
        command = "xorriso -as mkisofs -quiet -o " + shellQuoted(iso) + " " + shellQuoted(folder);
    else
        command =
            "genisoimage -quiet -iso-level " + std::to_string(level) + " -o " + shellQuoted(iso) + " " + shellQuoted(folder);
    return fixtureToolRan(command);
}

::testing::AssertionResult wrapRawImage(const std::string& iso, const std::string& bin, int mode, const std::string& cue,
                                        const std::string& audio, int pregapFrames) {
    std::string command = "python3 " + shellQuoted(sourceDir() + "/tools/fixtures/rawCdImage.py") + " " + shellQuoted(iso) + " " +
                          shellQuoted(bin) + " --mode " + std::to_string(mode);
    if (!cue.empty())
        command += " --cue " + shellQuoted(cue);
    if (!audio.empty())
        command += " --audio " + shellQuoted(audio) + " --pregap " + std::to_string(pregapFrames);
    return fixtureToolRan(command);
}

::testing::AssertionResult makeIsoOf(const ScratchFolder& scratch, const std::string& iso,
                                     const std::vector<std::pair<std::string, std::string>>& files) {
    // Numbered per call, so files from an earlier call in the same scratch folder do not end up in
    // the next image.
    static int tree = 0;
    const std::string root = "isotree" + std::to_string(++tree);
    for (const auto& [name, text] : files)
        scratch.write(root + "/" + name, text);
    return makeIso("genisoimage", 2, scratch.file(root), iso);
}

::testing::AssertionResult makeZip(const std::string& zip, const std::string& folder, const std::string& extra) {
    // "extra" is not quoted, so it can carry several options.
    return fixtureToolRan("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/zipWriter.py") + " " + shellQuoted(zip) + " " +
                          shellQuoted(folder) + " " + extra);
}
