// A save made from the fifth game's in-game menu, as the player makes it: the game's last frame
// captured on offscreen OpenGL, then the menu, its save entry and the drum's first slot. The file
// holds the game's palette, not the palette of the screens shown meanwhile, and its thumbnail is
// the captured frame in that palette's scene colours, as python3 computes it from the frame's
// blocks. A suite of its own: the rendering library runs only while the frame is captured.
#include "orvaneKit.h"

#include "gpu/gpu.h"
#include "../render/goldenPicture.h" // the render back end's reset
#include "support/gpuWindow.h"
#include "support/logCapture.h"
#include "support/machinePace.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <sstream>
#include <thread>

using namespace orvaneKit;

namespace {

constexpr int kSceneWidth = 330, kSceneHeight = 210;
// The frame: blocks of solid colours between these column and row edges, none on a thumbnail box's
// edge, so that most boxes average two or four colours.
constexpr int kColumns[] = {0, 47, 121, 200, 262, kSceneWidth};
constexpr int kRows[] = {0, 37, 101, 160, kSceneHeight};
constexpr size_t kColumnCount = std::size(kColumns) - 1, kRowCount = std::size(kRows) - 1;

uint32_t blockColour(size_t column, size_t row) {
    const uint32_t r = uint32_t(40 + 53 * column + 31 * row) % 256, g = uint32_t(200 - 37 * row + 11 * column) % 256,
                   b = uint32_t(90 + 71 * (column * row)) % 256;
    return r << 24 | g << 16 | b << 8 | 0xFF;
}

class OrvaneGameMenuSave : public OrvaneTest {
protected:
    void SetUp() override {
        OrvaneTest::SetUp();
        entries[1] = backgroundEntry(16); // the menu and the drum's screen: grey palettes
        entries[4] = backgroundEntry(40);
        entries[52] = bodyEntryBytes(FixtureBody{});
        entries[57] = std::vector<uint8_t>(256 * 770, 3);
        entries[58] = std::vector<uint8_t>(256 * 256, 9);
        writeOrvaneResources();
        orvaneScreenCalls.writeSave = writeOrvaneSave;
        previousSavesFolder = savesFolder;
        savesFolder = scratch.path().string() + "/Saves/";
        resetSnapshotForTests();
    }
    void TearDown() override {
        resetSnapshotForTests();
        savesFolder = previousSavesFolder;
        gameOver = 0;
        OrvaneTest::TearDown();
    }
    // The game's frame drawn into the scene target, captured and read back as the game loop does
    // when the player presses Esc; then the rendering library stops.
    static void captureGameFrame() {
        GpuWindow gl;
        ASSERT_TRUE(gl.open(32, 32)) << gl.error;
        resetRenderBackendForTests(); // an earlier test's handles belonged to its own rendering library
        startScreenEffects(kSceneWidth, kSceneHeight);
        uint16_t frameBuffer = 0xFFFF, colour = 0xFFFF, copy = 0xFFFF;
        ASSERT_TRUE(getGlassTargets(&frameBuffer, &colour, &copy));
        gpu::ViewId view = 10;
        for (size_t row = 0; row < kRowCount; ++row)
            for (size_t column = 0; column < kColumnCount; ++column, ++view) {
                gpu::setViewFrameBuffer(view, gpu::FrameBufferHandle{frameBuffer});
                gpu::setViewRect(view, uint16_t(kColumns[column]), uint16_t(kRows[row]),
                                 uint16_t(kColumns[column + 1] - kColumns[column]), uint16_t(kRows[row + 1] - kRows[row]));
                gpu::setViewClear(view, gpu::ClearColor, blockColour(column, row));
                gpu::touch(view);
            }
        requestSnapshot();
        takeSnapshot();
        gpu::frame();
        readSnapshot();
        // The GPU finishes the read on its own time: frames spaced out, within a limit at the
        // machine's pace.
        const bool read = waitPaced(std::chrono::seconds(5), [] {
            if (finishSnapshotRead())
                return true;
            gpu::frame();
            return false;
        }, std::chrono::milliseconds(1));
        ASSERT_TRUE(read);
        ASSERT_EQ(getSnapshotWidth(), kSceneWidth);
    }
    // python3's thumbnail of the frame's blocks: 160 x 100 box averages (integer division), each
    // the nearest of the palette's entries 16 to 143, the lowest of equal ones.
    std::vector<uint8_t> pythonThumbnail(const std::vector<uint8_t>& palette) const {
        std::ostringstream blocks;
        for (size_t row = 0; row < kRowCount; ++row)
            for (size_t column = 0; column < kColumnCount; ++column) {
                const uint32_t c = blockColour(column, row);
                blocks << kColumns[column] << " " << kColumns[column + 1] << " " << kRows[row] << " " << kRows[row + 1] << " "
                       << (c >> 24) << " " << (c >> 16 & 0xFF) << " " << (c >> 8 & 0xFF) << "\n";
            }
        scratch.write("blocks.txt", blocks.str());
        scratch.write("palette.bin", palette);
        scratch.write(
            "thumbnail.py",
            "import sys\n"
            "w, h = int(sys.argv[4]), int(sys.argv[5])\n"
            "scene = [[(0, 0, 0)] * w for _ in range(h)]\n"
            "for line in open(sys.argv[1]):\n"
            "    x0, x1, y0, y1, r, g, b = map(int, line.split())\n"
            "    for y in range(y0, y1):\n"
            "        for x in range(x0, x1):\n"
            "            scene[y][x] = (r, g, b)\n"
            "pal = open(sys.argv[2], 'rb').read()\n"
            "known = {}\n"
            "def nearest(c):\n"
            "    if c not in known:\n"
            "        known[c] = min(range(16, 144), key=lambda e: (sum((c[k] - pal[3 * e + k]) ** 2 for k in range(3)), e))\n"
            "    return known[c]\n"
            "out = bytearray()\n"
            "for y in range(100):\n"
            "    rows = range(h * y // 100, h * (y + 1) // 100)\n"
            "    for x in range(160):\n"
            "        cols = range(w * x // 160, w * (x + 1) // 160)\n"
            "        n = len(rows) * len(cols)\n"
            "        out.append(nearest(tuple(sum(scene[r][k][c] for r in rows for k in cols) // n for c in range(3))))\n"
            "open(sys.argv[3], 'wb').write(out)\n");
        EXPECT_EQ(runCommand("python3 " + shellQuoted(scratch.file("thumbnail.py")) + " " +
                             shellQuoted(scratch.file("blocks.txt")) + " " + shellQuoted(scratch.file("palette.bin")) + " " +
                             shellQuoted(scratch.file("thumbnail.bin")) + " " + std::to_string(kSceneWidth) + " " +
                             std::to_string(kSceneHeight)),
                  0);
        return scratch.read("thumbnail.bin");
    }

private:
    std::string previousSavesFolder;
};

} // namespace

TEST_F(OrvaneGameMenuSave, TheSaveHoldsTheGamesPaletteAndTheFrameInItsColours) {
    std::mt19937 random(65);
    std::vector<uint8_t> gamePalette(768);
    for (uint8_t& component : gamePalette)
        component = uint8_t(random());
    std::copy(gamePalette.begin(), gamePalette.end(), currentPalette);
    captureGameFrame();
    ASSERT_FALSE(HasFatalFailure());

    const Inputs toSave = repeat(nothing(), 6) + press(0, kDown) + press(kEnter) + repeat(nothing(), 3);
    const std::string log = captureLog([&] {
        play(toSave + press(kEnter) + settle(), [] {
            runOrvaneGameMenu();
            return 0;
        });
    });
    ASSERT_NE(log.find("[MAIN] Save 0 written (Orvane)"), std::string::npos) << log;
    EXPECT_FALSE(ranOutOfInput);

    const std::vector<uint8_t> save = scratch.read("Saves/SAVE0.OBR");
    ASSERT_GE(save.size(), 16804u);
    const std::vector<uint8_t> storedPalette(save.begin() + 16036, save.begin() + 16804);
    EXPECT_EQ(hex(storedPalette), hex(gamePalette)) << "the game's palette, not the drum screen's";
    const std::vector<uint8_t> thumbnail(save.begin() + 36, save.begin() + 16036);
    EXPECT_EQ(hex(thumbnail), hex(pythonThumbnail(gamePalette)));
    EXPECT_TRUE(std::equal(gamePalette.begin(), gamePalette.end(), currentPalette)) << "the game's palette back in use";
}
