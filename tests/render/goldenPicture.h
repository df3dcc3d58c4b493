// What the offscreen frame tests share: a palette in which every index has its own colour, the
// index of a read-back pixel, the exact comparison with a checked-in picture, and the fixture that
// opens the offscreen game view.
#pragma once
#include "gameViewTarget.h"
#include "render/render.h"
#include "render/renderBackend.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Shade (low nibble) in red, ramp (high nibble) in green, and a blue of its own.
inline void fillDistinctPalette(uint8_t palette[768]) {
    for (int i = 0; i < 256; ++i) {
        palette[i * 3] = uint8_t((i & 15) * 17);
        palette[i * 3 + 1] = uint8_t((i >> 4) * 17);
        palette[i * 3 + 2] = uint8_t(96 + (i * 37 & 127));
    }
}

// The colour of an RGBA 320 x 200 picture at a pixel as a palette index (-1 when no entry has it).
inline int paletteIndexAt(const uint8_t palette[768], const std::vector<uint8_t>& pixels, int x, int y) {
    const uint8_t* p = &pixels[(size_t(y) * 320 + size_t(x)) * 4];
    for (int i = 0; i < 256; ++i)
        if (std::memcmp(p, &palette[i * 3], 3) == 0)
            return i;
    return -1;
}

// Comparison of the colours with tests/<folder>/golden/<name>.png, each channel within `tolerance`
// (0: exact); ZEMBRA_WRITE_GOLDENS=1 writes the picture instead (look at it before committing it). A
// difference writes <name>.actual.png.
inline void expectGolden(const std::vector<uint8_t>& pixels, const std::string& name, const std::string& folder = "render",
                         int width = 320, int height = 200, int tolerance = 0) {
    const std::string path = sourceDir() + "/tests/" + folder + "/golden/" + name + ".png";
    if (const char* write = std::getenv("ZEMBRA_WRITE_GOLDENS"); write && *write == '1') {
        ASSERT_TRUE(stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4));
        return;
    }
    int goldenWidth = 0, goldenHeight = 0, channels = 0;
    stbi_uc* golden = stbi_load(path.c_str(), &goldenWidth, &goldenHeight, &channels, 4);
    ASSERT_TRUE(golden) << path;
    if (goldenWidth != width || goldenHeight != height) {
        stbi_image_free(golden);
        FAIL() << path << " is " << goldenWidth << " x " << goldenHeight;
    }
    int differences = 0;
    std::string first;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        bool differs = false;
        for (size_t c = 0; c < 3; ++c)
            differs = differs || std::abs(int(pixels[i + c]) - int(golden[i + c])) > tolerance;
        if (differs && differences++ == 0)
            first = std::to_string(i / 4 % size_t(width)) + "," + std::to_string(i / 4 / size_t(width));
    }
    stbi_image_free(golden);
    if (differences) {
        stbi_write_png((name + ".actual.png").c_str(), width, height, 4, pixels.data(), width * 4);
        ADD_FAILURE() << name << ": " << differences << " pixels differ, the first at " << first << " (written to " << name
                      << ".actual.png)";
    }
}

// A test on the offscreen game view with the distinct palette uploaded; the frame must leave no GL
// error behind. Derived fixtures add their own set-up after openView and clean-up before closeView.
class OffscreenFrameTest : public ::testing::Test {
protected:
    void openView() {
        resetRenderBackendForTests();
        ASSERT_TRUE(target.open()) << target.gl.error;
        fillDistinctPalette(palette);
        beginGameView();
        gpu::frame();
        uploadPaletteTexture(palette);
    }
    void closeView() {
        if (target.gl.isOpen()) {
            EXPECT_EQ(gpu::getStats().glErrors, 0u);
        }
        target.gl.close();
        resetRenderBackendForTests();
    }
    int indexAt(const std::vector<uint8_t>& pixels, int x, int y) const { return paletteIndexAt(palette, pixels, x, y); }
    GameViewTarget target;
    uint8_t palette[768];
};
