// What the export tests share: a game data folder and a working folder of their own (the exports
// write under it), exports run to their end, and the oracles that read what they wrote: python3
// decodes the PNG files and ffprobe tells their size and pixel format.
#pragma once
#include "data/data.h"
#include "options/exportTools.h"
#include "render/render.h"
#include "support/dataFolder.h"
#include "support/machinePace.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace exportKit {

using Bytes = std::vector<uint8_t>;

// Pixels of one decoded PNG.
struct PngPixels {
    int width = 0, height = 0, channels = 0;
    Bytes pixels;
};

// 64 000 palette indices from a seed.
inline Bytes randomPicture(unsigned seed) {
    std::mt19937 random(seed);
    Bytes picture(64000);
    for (uint8_t& p : picture)
        p = uint8_t(random());
    return picture;
}

// A palette of 768 components below `limit` (64 for the 6-bit palettes of games 1 to 3).
inline Bytes randomPalette(unsigned seed, int limit = 256) {
    std::mt19937 random(seed);
    Bytes palette(768);
    for (uint8_t& c : palette)
        c = uint8_t(random() % unsigned(limit));
    palette[3] = 1; // entry 1 is never the second game's marker colour
    return palette;
}

// A 6-bit palette as the program shows it (each component c x 255 / 63).
inline Bytes widenPalette(Bytes palette) {
    for (uint8_t& c : palette)
        c = uint8_t(c * 255 / 63);
    return palette;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The RGB picture that palette indices stand for.
inline Bytes lookUp(const Bytes& indices, const Bytes& palette) {
    Bytes rgb;
    rgb.reserve(indices.size() * 3);
    for (uint8_t index : indices)
        rgb.insert(rgb.end(), palette.begin() + index * 3, palette.begin() + index * 3 + 3);
    return rgb;
}

class ExportTest : public ::testing::Test {
protected:
    DataFolder data;
    ScratchFolder work;
    CurrentDirectory inWork{work.path()};
    GameId savedGame = gameId;

    void SetUp() override {
        resetFileLayerForTests();
        forgetWindowsEditionCameras();
    }
    void TearDown() override {
        setExportStepHookForTests(nullptr);
        gameId = savedGame;
        resetFileLayerForTests();
        forgetWindowsEditionCameras();
    }

    // Where the exports write, as a path of the working folder.
    std::string exported(const std::string& name) const { return work.file(getExportsFolder() + name); }
    bool isExported(const std::string& name) const { return std::filesystem::exists(exported(name)); }

    // Waits until the export has ended (what the options window waits for too) and returns its state.
    static int waitForEnd(int (*state)()) {
        waitPaced(std::chrono::seconds(300), [state] { return state() != ExportRunning; });
        return state();
    }

    // python3's decoding of exported PNG files, in the order given.
    std::vector<PngPixels> decode(const std::vector<std::string>& names) const {
        std::string command = "python3 " + shellQuoted(sourceDir() + "/tools/fixtures/pngPixels.py");
        for (size_t i = 0; i < names.size(); ++i)
            command +=
                " " + shellQuoted(exported(names[i])) + " " + shellQuoted(work.file("decoded" + std::to_string(i) + ".bin"));
        std::istringstream lines(commandOutput(command));
        std::vector<PngPixels> result(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            lines >> result[i].width >> result[i].height >> result[i].channels;
            result[i].pixels = work.read("decoded" + std::to_string(i) + ".bin");
        }
        return result;
    }

    // ffprobe's "width,height,pix_fmt" of an exported picture.
    std::string probePicture(const std::string& name) const {
        std::string text =
            commandOutput("ffprobe -v error -select_streams v:0 -show_entries stream=width,height,pix_fmt -of csv=p=0 " +
                          shellQuoted(exported(name)));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    }
};

} // namespace exportKit
