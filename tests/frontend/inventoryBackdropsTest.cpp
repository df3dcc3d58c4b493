// The second and third games' inventory backdrops: the picture over the dimmed scene and the
// sprites, against tools/fixtures/inventoryBackdrop.py; the nearest colours of the snapshot's
// dimmed copy against tools/fixtures/nearestColour.py; boxes restored from the backdrop; and the
// entries they read, missing or short.
#include "menuKit.h"

#include "frontend/inventoryBackdrops.h"
#include "frontend/startRoutines.h"
#include "support/hex.h"
#include "support/logCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace menuKit;

namespace {

std::vector<uint8_t> auxScreen() { return {auxScreenBuffer, auxScreenBuffer + screenBytes}; }

// Where two screens first differ, for the failure message.
std::string firstDifference(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
    for (size_t i = 0; i < actual.size() && i < expected.size(); ++i)
        if (actual[i] != expected[i])
            return "first at x " + std::to_string(i % 320) + ", y " + std::to_string(i / 320) + ": " + std::to_string(actual[i]) +
                   " instead of " + std::to_string(expected[i]);
    return actual.size() == expected.size() ? "none" : "sizes differ";
}

class InventoryBackdrops : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        forgetInventorySprites();
        savedSprites = veld2InventorySprites; // the second game's own bank comes back in TearDown
        savedSpritesSize = veld2InventorySpritesSize;
    }
    void TearDown() override {
        freeDimmedScreen();
        forgetInventorySprites();
        veld2InventorySprites = savedSprites;
        veld2InventorySpritesSize = savedSpritesSize;
        MenuTest::TearDown();
    }
    uint8_t* savedSprites = nullptr;
    int32_t savedSpritesSize = 0;
    // The python3 drawings' files for games and kinds, in one run.
    struct Drawing {
        std::vector<uint8_t> scene, picture, bank, backdrop, expected;
    };
    std::vector<Drawing> pythonDrawings(const std::vector<std::pair<GameId, int>>& drawn) {
        std::string command = "python3 " + shellQuoted(sourceDir() + "/tools/fixtures/inventoryBackdrop.py") + " " +
                              shellQuoted(scratch.file("drawings"));
        for (const auto& [game, kind] : drawn)
            command += " " + std::to_string(int(game)) + " " + std::to_string(kind);
        EXPECT_EQ(runCommand(command), 0);
        std::vector<Drawing> drawings;
        for (const auto& [game, kind] : drawn) {
            const std::string folder = "drawings/" + std::to_string(int(game)) + "-" + std::to_string(kind) + "/";
            drawings.push_back({scratch.read(folder + "scene.bin"), scratch.read(folder + "picture.bin"),
                                scratch.read(folder + "bank.bin"), scratch.read(folder + "backdrop.bin"),
                                scratch.read(folder + "expected.bin")});
        }
        return drawings;
    }
    void useKind(GameId game, int kind) {
        useGame(game);
        ASSERT_TRUE(hasCVar(25));
        setGameConstant(25, kind);
    }
};

TEST_F(InventoryBackdrops, PictureAndSpritesMatchThePythonDrawing) {
    struct Case {
        const char* name;
        GameId game;
        int kind, pictureEntry, bankEntry; // bankEntry -1: the second game's bank of the start routine
    };
    const std::vector<Case> cases = {
        {"third game, kind 0: its last sprite cut at the right edge", VELD3, 0, 15, 19},
        {"third game, kind 2", VELD3, 2, 16, 20},
        {"second game, kind 1", VELD2, 1, 15, -1},
    };
    const std::vector<uint8_t> otherPicture(64768, 250), otherBank = {2, 0};
    std::vector<std::pair<GameId, int>> drawn;
    for (const Case& c : cases)
        drawn.push_back({c.game, c.kind});
    const std::vector<Drawing> drawings = pythonDrawings(drawn);
    ASSERT_EQ(drawings.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Drawing& d = drawings[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(d.expected.size(), size_t(screenBytes));
        // Every other inventory picture and bank entry holds something else.
        std::vector<std::pair<int, std::vector<uint8_t>>> entries;
        for (int entry = 14; entry <= 20; ++entry)
            entries.push_back({entry, entry == c.pictureEntry ? d.picture
                                      : entry == c.bankEntry  ? d.bank
                                      : entry <= 16           ? otherPicture
                                                              : otherBank});
        writeResources(entries);
        useKind(c.game, c.kind);
        std::copy(d.scene.begin(), d.scene.end(), auxScreenBuffer);
        setProjectionParameters(1, 2, 3, 4, 5);
        if (c.game == VELD3) {
            buildDimmedScreen();
            loadInventoryPictureVeld3();
        } else {
            veld2InventorySprites = const_cast<uint8_t*>(d.bank.data());
            veld2InventorySpritesSize = int32_t(d.bank.size());
            loadInventoryPictureVeld2();
        }
        EXPECT_EQ(auxScreen(), d.backdrop) << firstDifference(auxScreen(), d.backdrop);
        c.game == VELD3 ? drawInventorySpritesVeld3() : drawInventorySpriteVeld2();
        EXPECT_EQ(auxScreen(), d.expected) << firstDifference(auxScreen(), d.expected);
        EXPECT_EQ(std::vector<int32_t>(inventoryObjectBox, inventoryObjectBox + 4), (std::vector<int32_t>{27, 100, 159, 174}));
        const CameraView view = getCameraView();
        EXPECT_EQ((std::vector<int32_t>{view.centreX, view.centreY, view.distance, view.focalX, view.focalY}),
                  (std::vector<int32_t>{93, 137, 128, 400, 390}));
        freeDimmedScreen();
    }
}

TEST_F(InventoryBackdrops, TheThirdGameKeepsItsSpriteBankWhileTheKindStays) {
    const Drawing d = pythonDrawings({{VELD3, 1}}).at(0);
    writeResources({{14, d.picture}, {18, d.bank}});
    useKind(VELD3, 1);
    std::copy(d.scene.begin(), d.scene.end(), auxScreenBuffer);
    loadInventoryPictureVeld3();
    // The bank's entry changes on disk: the same kind keeps the bank it loaded.
    writeResources({{14, d.picture}, {18, {2, 0}}, {15, d.picture}, {19, {2, 0}}});
    std::copy(d.scene.begin(), d.scene.end(), auxScreenBuffer);
    freeDimmedScreen();
    buildDimmedScreen();
    loadInventoryPictureVeld3();
    drawInventorySpritesVeld3();
    EXPECT_EQ(auxScreen(), d.expected) << firstDifference(auxScreen(), d.expected);
    // Another kind (7 counts as 0) loads its own bank, here one without sprites.
    setGameConstant(25, 7);
    loadInventoryPictureVeld3();
    const std::vector<uint8_t> before = auxScreen();
    drawInventorySpritesVeld3();
    EXPECT_EQ(auxScreen(), before);
}

TEST_F(InventoryBackdrops, TheSecondGameIgnoresKindsItHasNoPictureFor) {
    useKind(VELD2, 3);
    std::fill(auxScreenBuffer, auxScreenBuffer + screenBytes, 77);
    inventoryObjectBox[0] = -5;
    int calls = 0;
    static int* hookCalls = nullptr;
    hookCalls = &calls;
    fullScreenPictureHook = [](const char*, int) { ++*hookCalls; };
    loadInventoryPictureVeld2();
    drawInventorySpriteVeld2();
    fullScreenPictureHook = nullptr;
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(inventoryObjectBox[0], -5);
    EXPECT_EQ(auxScreen(), std::vector<uint8_t>(screenBytes, 77));
}

TEST_F(InventoryBackdrops, RestoredBoxesAreClampedToTheScreen) {
    struct Case {
        int x1, y1, x2, y2;
        int left, top, right, bottom; // what is restored; right < left: nothing
    };
    const std::vector<Case> cases = {
        {27, 100, 159, 174, 27, 100, 159, 174}, {-10, -4, 5, 3, 0, 0, 5, 3},      {300, 190, 400, 250, 300, 190, 319, 199},
        {50, 50, 40, 60, 0, 0, -1, -1},         {320, 10, 330, 20, 0, 0, -1, -1},
    };
    const Drawing d = pythonDrawings({{VELD3, 0}}).at(0);
    writeResources({{15, d.picture}, {19, d.bank}});
    useKind(VELD3, 0);
    std::copy(d.scene.begin(), d.scene.end(), auxScreenBuffer);
    buildDimmedScreen();
    loadInventoryPictureVeld3();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2);
        std::fill(auxScreenBuffer, auxScreenBuffer + screenBytes, 3);
        std::fill(screenBuffer, screenBuffer + screenBytes, 9);
        restoreDimmedRect(c.x1, c.y1, c.x2, c.y2);
        int wrong = 0;
        for (int y = 0; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x) {
                const size_t i = size_t(y * screenWidth + x);
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                wrong += auxScreenBuffer[i] != (inside ? d.backdrop[i] : 3);
                wrong += screenBuffer[i] != (inside ? 0 : 9);
            }
        EXPECT_EQ(wrong, 0);
    }
    // Once freed, nothing is restored.
    freeDimmedScreen();
    std::fill(auxScreenBuffer, auxScreenBuffer + screenBytes, 3);
    restoreDimmedRect(0, 0, 319, 199);
    EXPECT_EQ(auxScreen(), std::vector<uint8_t>(screenBytes, 3));
}

TEST_F(InventoryBackdrops, TheSnapshotIsTakenOnTheFourthFrameOnly) {
    // Without a snapshot the dimmed scene stays the one made from the 8-bit picture.
    useKind(VELD3, 0);
    std::fill(auxScreenBuffer, auxScreenBuffer + screenBytes, 6);
    buildDimmedScreen();
    std::vector<bool> answers;
    for (int frame = 0; frame < 6; ++frame)
        answers.push_back(updateDimmedScreen());
    EXPECT_EQ(answers, std::vector<bool>(6, false));
    EXPECT_EQ(dimmedRefreshCountdown, 0);
    EXPECT_EQ(dimmedScreen, std::vector<uint8_t>(screenBytes, 123));
}

// Nearest entries of single colours, and whole snapshots made dim, as python3 picks them.
TEST_F(InventoryBackdrops, NearestColoursMatchPython) {
    std::vector<std::vector<uint8_t>> palettes;
    // A spread of colours; one whose low entries match exactly (they are the interface's and never
    // chosen) and whose later entries repeat (the lowest wins); one of greys.
    std::vector<uint8_t> spread(768), repeats(768), greys(768);
    for (size_t i = 0; i < 768; ++i) {
        spread[i] = uint8_t((i * 97 + i / 3 * 31) % 256);
        repeats[i] = uint8_t(i < 48 ? (i % 3) * 100 : ((i / 3) % 5) * 60 + (i % 3) * 7);
        greys[i] = uint8_t(i / 3);
    }
    palettes = {spread, repeats, greys};
    // Colours, some sharing a cache cell (same top five bits) with different nearest entries.
    const std::vector<std::array<int, 3>> colours = {{0, 0, 0},     {255, 255, 255}, {100, 0, 200}, {7, 7, 7},
                                                     {0, 100, 200}, {60, 7, 14},     {61, 6, 15},   {128, 64, 32},
                                                     {2, 5, 1},     {200, 200, 0},   {15, 16, 17},  {16, 15, 17}};
    // Snapshots smaller and larger than the screen.
    struct Snapshot {
        int width, height;
        std::vector<uint8_t> rgba;
    };
    std::vector<Snapshot> snapshots;
    for (const auto& [w, h] : {std::pair{37, 23}, std::pair{400, 260}}) {
        Snapshot s{w, h, std::vector<uint8_t>(size_t(w * h * 4))};
        for (size_t i = 0; i < s.rgba.size(); ++i)
            s.rgba[i] = uint8_t((i * 13 + i / 4 * 7 + i / size_t(4 * w) * 29) % 256);
        snapshots.push_back(std::move(s));
    }
    std::ostringstream requests;
    for (const auto& palette : palettes) {
        requests << "palette " << hex(palette) << "\n";
        for (const auto& c : colours)
            requests << "nearest " << c[0] << " " << c[1] << " " << c[2] << "\n";
        for (const Snapshot& s : snapshots)
            requests << "snapshot " << s.width << " " << s.height << " " << hex(s.rgba) << "\n";
    }
    scratch.write("requests.txt", requests.str());
    std::istringstream answers(commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/nearestColour.py") + " < " +
                                             shellQuoted(scratch.file("requests.txt"))));
    for (size_t p = 0; p < palettes.size(); ++p) {
        SCOPED_TRACE(p);
        PaletteCache cache(palettes[p].data());
        for (const auto& c : colours) {
            int expected = -1;
            answers >> expected;
            EXPECT_EQ(cache.nearest(c[0], c[1], c[2]), expected) << c[0] << " " << c[1] << " " << c[2];
        }
        for (const Snapshot& s : snapshots) {
            std::string expected;
            answers >> expected;
            std::vector<uint8_t> dimmed(screenBytes);
            ASSERT_TRUE(dimSnapshot(s.rgba.data(), s.width, s.height, palettes[p].data(), dimmed.data()));
            EXPECT_EQ(hex(dimmed), expected) << s.width << " x " << s.height;
        }
    }
    std::vector<uint8_t> untouched(screenBytes, 1);
    EXPECT_FALSE(dimSnapshot(nullptr, 320, 200, greys.data(), untouched.data()));
    EXPECT_FALSE(dimSnapshot(snapshots[0].rgba.data(), 0, 200, greys.data(), untouched.data()));
    EXPECT_EQ(untouched, std::vector<uint8_t>(screenBytes, 1));
}

// The second game's picture missing or short: a line and a black backdrop. Its bank damaged: no
// sprite. Nothing is read past an entry (the sanitizer would stop the test). An archive that ends
// before entry 15 reads a slot beyond its table as the entry, which loads as an empty buffer.
TEST_F(InventoryBackdrops, TheSecondGamesDamagedEntriesDrawNothing) {
    enum class Picture { Given, PastTheEnd, SizeBeyondTheFile };
    struct Case {
        const char* name;
        Picture kind;
        std::vector<uint8_t> picture;
        std::vector<uint8_t> bank;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"short picture", Picture::Given, std::vector<uint8_t>(63999, 5), {}, "[INV] Entry 15 of OBR_RESS is shorter than a picture"},
        {"picture past the archive's end", Picture::PastTheEnd, {}, {}, "[INV] Entry 15 of OBR_RESS is shorter than a picture"},
        {"missing picture", Picture::SizeBeyondTheFile, {}, {}, "[INV] Entry 15 of OBR_RESS is missing"},
        {"bank whose sprite runs past its end",
         Picture::Given,
         std::vector<uint8_t>(64000, 0),
         {4, 0, 4, 0, 0, 0, 0, 0, 9, 0, 9, 0, 1},
         "runs past the bank's end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kind == Picture::PastTheEnd)
            writeResources({}, 15);
        else if (c.kind == Picture::SizeBeyondTheFile)
            writeResourcesWithOversizedEntry(15);
        else
            writeResources({{15, c.picture}});
        useKind(VELD2, 1);
        veld2InventorySprites = c.bank.empty() ? nullptr : const_cast<uint8_t*>(c.bank.data());
        veld2InventorySpritesSize = int32_t(c.bank.size());
        std::fill(auxScreenBuffer, auxScreenBuffer + screenBytes, 3);
        LogCapture log;
        loadInventoryPictureVeld2();
        drawInventorySpriteVeld2();
        EXPECT_NE(log.text().find(c.line), std::string::npos) << log.text();
        EXPECT_EQ(auxScreen(), std::vector<uint8_t>(screenBytes, 0));
    }
}

// The third game cannot show its inventory without its picture and bank: the file error.
TEST_F(InventoryBackdrops, TheThirdGamesMissingEntriesEndThroughTheFileError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        int entry;
        std::vector<uint8_t> bytes; // empty: the archive ends before the entry
    };
    const std::vector<Case> cases = {
        {"short picture", 15, std::vector<uint8_t>(63999, 5)},
        {"missing picture", 15, {}},
        {"missing sprite bank", 19, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes.empty())
            writeResources({{15, std::vector<uint8_t>(64000, 1)}}, c.entry);
        else
            writeResources({{c.entry, c.bytes}});
        useKind(VELD3, 0);
        EXPECT_EXIT(
            {
                std::fflush(stdout);
                dup2(2, 1); // the log line, where the death test reads
                loadInventoryPictureVeld3();
                std::exit(0);
            },
            testing::ExitedWithCode(1), "\\[FILE\\] Error: OBR_RESS");
    }
}

} // namespace
