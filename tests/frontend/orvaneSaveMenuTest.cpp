// The fifth game's save drum: its turn, its sounds and its choices through recording fakes of the
// saves, and the slot strip with previews and numbers against the python3 peer's drawing.
#include "orvaneKit.h"

#include "frontend/saveSlots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvaneKit;

namespace {

std::vector<uint8_t> thumbnail(int seed) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kThumbnailBytes));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t((i * 7 + i / 160 * 3 + size_t(seed)) % 256);
    return pixels;
}

// The fakes' preview palette: entry c is (c, c, c).
std::string previewPaletteHex() {
    std::vector<uint8_t> palette(768);
    for (int c = 0; c < 768; ++c)
        palette[size_t(c)] = uint8_t(c / 3);
    return hex(palette);
}

class OrvaneSaveMenuTest : public OrvaneTest {
protected:
    void SetUp() override {
        OrvaneTest::SetUp();
        entries[3] = backgroundEntry(30);
        entries[4] = backgroundEntry(40);
        entries[52] = bodyEntryBytes(FixtureBody{});
        entries[57] = strip(770);
        entries[58] = std::vector<uint8_t>(256 * 256, 9);
        writeOrvaneResources(60);
    }
    static std::vector<uint8_t> strip(int rows) {
        std::vector<uint8_t> bytes(size_t(256 * rows));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i % 251);
        return bytes;
    }
};

} // namespace

TEST_F(OrvaneSaveMenuTest, OneStepDownFromSlotZeroTurnsTheShortWayInSixTicks) {
    std::vector<int> angles;
    for (int angle = 0; angle != 7 * 128;)
        angles.push_back(angle = turnDrumOneTick(angle, 7 * 128));
    EXPECT_EQ(angles, (std::vector<int>{1000, 976, 952, 928, 904, 896}));
    EXPECT_EQ(turnDrumOneTick(0, 512), 1000) << "half a turn goes backward";
    EXPECT_EQ(turnDrumOneTick(1020, 4), 4) << "across the wrap";
}

TEST_F(OrvaneSaveMenuTest, QuickStepsPlayTheStopSoundOnce) {
    const TimedInputs inputs = timed(repeat(nothing(), 3), 1) +
                               timed({hold(0, kDown), nothing(), hold(0, kDown), nothing(), hold(0, kLeft), nothing()}, 1) +
                               timed(repeat(nothing(), 30), 1) + timed(press(kEsc), 1);
    EXPECT_FALSE(playTimed(inputs, [] { return runOrvaneSaveMenu(false); }));
    EXPECT_EQ(calls.samples, (std::vector<int>{55, 55, 55, 56}));
    EXPECT_TRUE(calls.loads.empty());
    EXPECT_FALSE(ranOutOfInput);
}

TEST_F(OrvaneSaveMenuTest, AnEmptySlotCannotBeLoadedButCanBeSaved) {
    calls.saves[1] = thumbnail(1);
    EXPECT_TRUE(play(repeat(nothing(), 2) + press(kEnter) + press(0, kUp) + repeat(nothing(), 3) + press(kEnter) + settle(),
                     [] { return runOrvaneSaveMenu(false); }));
    EXPECT_EQ(calls.samples, (std::vector<int>{56, 55, 56}));
    EXPECT_EQ(calls.loads, (std::vector<int>{1}));

    calls.samples.clear();
    EXPECT_TRUE(play(repeat(nothing(), 2) + press(kEnter) + settle(), [] { return runOrvaneSaveMenu(true); }));
    EXPECT_EQ(calls.writes, (std::vector<int>{0}));
    EXPECT_TRUE(calls.samples.empty());
}

// The drum's screen covers the game's picture: while it shows, the game counts a menu screen as open
// (the camera picture's sharper replacement is not drawn through it), and no longer once it is closed.
TEST_F(OrvaneSaveMenuTest, TheGameCountsItsScreenOpenWhileItShows) {
    EXPECT_TRUE(playCoveringTheGame(repeat(nothing(), 2) + press(kEnter) + settle(), [] { return runOrvaneSaveMenu(true); }));
}

TEST_F(OrvaneSaveMenuTest, AClickChoosesTheSlotInFrontWhereverThePointerIs) {
    calls.saveResult = false;
    EXPECT_FALSE(play(repeat(nothing(), 2) + press(0, kRight) + repeat(nothing(), 2) +
                          Inputs{mouseButton(300, 190, true, true), mouseButton(300, 190, false, false)} + settle(),
                      [] { return runOrvaneSaveMenu(true); }));
    EXPECT_EQ(calls.writes, (std::vector<int>{1})) << "a failed write is the menu's result";
}

// A save that cannot be written does not look like one that was: the slot as the drum shows it and
// "could not be saved" stay on the screen until the player presses something and lets it go.
TEST_F(OrvaneSaveMenuTest, ASaveThatFailsIsToldOnScreenUntilAPress) {
    static std::vector<std::string> texts;
    texts.clear();
    textDrawnHook = [](int, int, const char* text, int) { texts.push_back(text); };
    calls.saveResult = false;
    EXPECT_FALSE(play(repeat(nothing(), 2) + press(0, kRight) + repeat(nothing(), 20) + press(kEnter) + repeat(nothing(), 10) +
                          press(kEnter) + settle(),
                      [] { return runOrvaneSaveMenu(true); }));
    textDrawnHook = nullptr;
    EXPECT_EQ(calls.writes, (std::vector<int>{1}));
    EXPECT_FALSE(ranOutOfInput) << "a press ends the message";
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Slot 2");
    EXPECT_EQ(texts[1], "could not be saved");
    EXPECT_GE(texts.size(), 2u * 10) << "shown frame after frame until the press is let go";
    // The lines in each interface language of the launcher, English for one it does not know.
    const std::vector<std::vector<std::string>> languages = {
        {"en", "Slot %d", "could not be saved", "could not be loaded"},
        {"es", "Ranura %d", "no se pudo guardar", "no se pudo cargar"},
        {"fr", "Emplacement %d", "sauvegarde impossible", "chargement impossible"},
        {"it", "Slot %d", "salvataggio non riuscito", "caricamento non riuscito"},
        {"de", "Platz %d", "Speichern fehlgeschlagen", "Laden fehlgeschlagen"},
        {"xx", "Slot %d", "could not be saved", "could not be loaded"},
    };
    for (const std::vector<std::string>& l : languages) {
        const SaveFailureTexts& t = saveFailureTexts(l[0]);
        EXPECT_EQ(std::vector<std::string>({t.slot, t.notSaved, t.notLoaded}), std::vector<std::string>(l.begin() + 1, l.end()))
            << l[0];
    }
}

// The wheel turned while the options window takes the input neither turns the drum nor sounds; with
// the window closed it turns it one slot.
TEST_F(OrvaneSaveMenuTest, TheWheelBehindTheOptionsWindowLeavesTheDrumAlone) {
    EXPECT_FALSE(play(repeat(nothing(), 2) + repeat(underOptionsWindow(wheel(-1)), 3) + Inputs{optionsWindowClosed()} +
                          repeat(nothing(), 20) + press(kEsc),
                      [] { return runOrvaneSaveMenu(false); }));
    EXPECT_TRUE(calls.samples.empty()) << calls.samples.size() << " drum sounds";
    EXPECT_FALSE(ranOutOfInput);

    calls.samples.clear();
    EXPECT_FALSE(play(repeat(nothing(), 2) + Inputs{wheel(-1), wheel(0)} + repeat(nothing(), 20) + press(kEsc),
                      [] { return runOrvaneSaveMenu(false); }));
    EXPECT_EQ(calls.samples, (std::vector<int>{55, 56}));
}

TEST_F(OrvaneSaveMenuTest, AMissingOrDamagedDrumOrBackgroundEndsTheMenu) {
    const struct {
        const char* name;
        int entry;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no drum", 52, {}},
        {"a drum that does not convert", 52, std::vector<uint8_t>(16, 0xFF)},
        {"a short background", 3, std::vector<uint8_t>(size_t(kOrvaneBackgroundBytes - 1), 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto kept = entries;
        entries[c.entry] = c.bytes;
        writeOrvaneResources(60);
        EXPECT_FALSE(play({}, [] { return runOrvaneSaveMenu(false); }));
        EXPECT_EQ(framesUsed, 1) << "no frame waited for";
        entries = kept;
    }
}

// Pairs of equal menu colours: every preview colour between two of them ties, and the lower wins.
TEST_F(OrvaneSaveMenuTest, TheSlotStripMatchesThePeersDrawing) {
    std::vector<uint8_t> menuPalette(768);
    for (int c = 0; c < 768; ++c)
        menuPalette[size_t(c)] = uint8_t(c / 6 * 2);
    calls.saves[0] = thumbnail(0);
    calls.saves[5] = thumbnail(5);
    calls.saves[7] = thumbnail(7);
    for (const int rows : {770, 700}) {
        SCOPED_TRACE(rows);
        entries[57] = strip(rows);
        writeOrvaneResources(60);
        const OrvaneSlotList list = listOrvaneSaves(menuPalette.data());
        EXPECT_EQ(list.valid, (std::array<bool, 8>{true, false, false, false, false, true, false, true}));
        std::string requests = "strip " + hex(strip(rows)) + "\npalette " + hex(menuPalette) + "\n";
        for (int slot : {0, 5, 7})
            requests += "save " + std::to_string(slot) + " " + hex(thumbnail(slot)) + " " + previewPaletteHex() + "\n";
        scratch.write("strip.txt", requests + "draw\n");
        const std::string drawn = commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/orvaneSlotStrip.py") +
                                                " < " + shellQuoted(scratch.file("strip.txt")));
        EXPECT_EQ(hex(list.strip) + "\n", drawn);
    }
}
