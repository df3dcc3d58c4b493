// Game fonts against fonts and pictures made by an independent python3 writer.
#include "data/data.h"
#include "platform/engineHooks.h"
#include "render/gameFont.h"
#include "render/render.h"
#include "support/logCapture.h"
#include "support/pakWriter.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One string to lay out, with its position, the width of a character without a glyph and the gap
// between glyphs. `kind` only tells the writer which font to use, while the tests choose by
// `game`, so the two have to agree: "fifth" goes with ORVANE and "bitmap" with the others.
struct TextCase {
    GameId game;
    const char* kind;
    const char* text;
    int x, y, space, spacing;
};

// Both fonts and, for each case, the picture and width the independent writer gives.
struct MadeFonts {
    std::vector<uint8_t> bitmap, fifth;
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<int> widths;
};

// Runs the script once for all cases, each passed as one argument "kind|text|x|y|9|space|spacing".
// The fixed 9 is the colour the picture tests must also give to useFont. The arguments stand in
// single quotes and are split by bars, so a case text can contain neither character. With no cases
// only the two fonts are of use.
MadeFonts makeFonts(const ScratchFolder& scratch, const std::vector<TextCase>& cases) {
    MadeFonts made;
    std::string command =
        "python3 " + shellQuoted(sourceDir() + "/tools/fixtures/makeGameFont.py") + " " + shellQuoted(scratch.path().string());
    for (const TextCase& c : cases)
        command += " '" + std::string(c.kind) + "|" + c.text + "|" + std::to_string(c.x) + "|" + std::to_string(c.y) + "|9|" +
                   std::to_string(c.space) + "|" + std::to_string(c.spacing) + "'";
    std::istringstream widths(commandOutput(command));
    // Reading stops at the first word that is not a number, so a failed script shows up as too few
    // widths. Callers with cases compare the count before they index.
    for (int w; widths >> w;)
        made.widths.push_back(w);
    made.bitmap = scratch.read("bitmap.bin");
    made.fifth = scratch.read("fifth.bin");
    for (size_t i = 0; i < cases.size(); ++i)
        made.pictures.push_back(scratch.read("picture" + std::to_string(i) + ".bin"));
    return made;
}

class GameFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousGame = gameId;
        std::memset(screenBuffer, 0, sizeof(screenBuffer));
    }
    // The font, the hook and the game number are globals, so they are put back here for the tests
    // that follow.
    void TearDown() override {
        gameId = previousGame;
        textDrawnHook = nullptr;
        useFont({}, 0);
    }
    // The block carries only the address and length of the vector's bytes, so the vector has to
    // stay alive and unchanged while the font is in use.
    void use(std::vector<uint8_t>& font, int colour) { useFont({font.data(), int32_t(font.size())}, colour); }
    ScratchFolder scratch;
    GameId previousGame = VELD1;
};

TEST_F(GameFontTest, WidthsAndPixelsMatchTheIndependentWriter) {
    // The negative positions start the text left of or above the picture, and those near 320 and
    // 200 put it at the right and bottom edges. The last case has only codes without a glyph in
    // the fifth font.
    const std::vector<TextCase> cases = {
        {VELD1, "bitmap", "AB iW", 10, 20, 2, 0},    {PIMB, "bitmap", "CAB WiC", 100, 50, 2, 1},
        {VELD2, "bitmap", "WWWW", 300, 196, 3, 1},   {VELD3, "bitmap", "AB", 10, -3, 2, 1},
        {VELD3, "bitmap", "BA", -4, 10, 2, 1},       {ORVANE, "fifth", "AB iW", 10, 20, 2, 1},
        {ORVANE, "fifth", "AB iW", -4, 20, 2, 1},    {ORVANE, "fifth", "WWW", 310, 192, 2, 0},
        {ORVANE, "fifth", "\x7f\x7f", 10, 20, 2, 1},
    };
    MadeFonts made = makeFonts(scratch, cases);
    ASSERT_EQ(made.widths.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const TextCase& c = cases[i];
        SCOPED_TRACE(std::string(c.kind) + " '" + c.text + "' at " + std::to_string(c.x) + "," + std::to_string(c.y));
        gameId = c.game;
        use(c.game == ORVANE ? made.fifth : made.bitmap, 9);
        setTextSpacing(c.space, c.spacing);
        EXPECT_EQ(measureTextWidth(c.text), made.widths[i]);
        // Each expected picture holds one text alone, so the pixels of the case before must go
        // first.
        std::memset(screenBuffer, 0, sizeof(screenBuffer));
        drawGameText(c.x, c.y, c.text);
        // The size is asserted because the memcmp below would otherwise read past the end of a
        // missing or short picture.
        ASSERT_EQ(made.pictures[i].size(), sizeof(screenBuffer));
        EXPECT_EQ(std::memcmp(screenBuffer, made.pictures[i].data(), sizeof(screenBuffer)), 0);
        useFont({}, 0);
    }
}

TEST_F(GameFontTest, MeasuresFollowTheTwoFormats) {
    MadeFonts made = makeFonts(scratch, {});
    gameId = VELD1;
    use(made.bitmap, 1);
    setTextSpacing(2, 1);
    // In this format every glyph brings its own spacing: (5 + 1) + (6 + 1) = 13.
    EXPECT_EQ(measureTextWidth("AB"), 13);      // widths 5 and 6, spacing after each
    EXPECT_EQ(measureTextWidth("A B"), 13 + 3); // no glyph: space width and spacing
    EXPECT_EQ(measureTextWidth("\x05"), 3);     // below the first code: no glyph
    EXPECT_EQ(measureTextWidth(""), 0);

    gameId = ORVANE;
    // The spacing of 1 set above stays in force across the change of font, and here it counts only
    // between two glyphs.
    use(made.fifth, 1);
    EXPECT_EQ(measureTextWidth("AB"), 7 + 1 + 8); // advances 7 and 8, no trailing spacing
    // Codes without a glyph add nothing here, unlike the 3 of the other format. Where char is
    // signed, 0x80 and 0xFF are negative, so they also show whether the code is made unsigned
    // before it serves as an index.
    EXPECT_EQ(measureTextWidth("\x7f\x80\xff"), 0);
    EXPECT_EQ(measureTextWidth(""), 0);
}

TEST_F(GameFontTest, EmptyTextStillReachesTheHook) {
    // The hook is a lambda without captures, so it can reach only static variables. These outlive
    // the test, hence the explicit reset of the counter on a repeated run.
    static int calls;
    static int seenColour;
    calls = 0;
    textDrawnHook = [](int, int, const char* text, int colour) {
        ++calls;
        seenColour = colour;
        EXPECT_STREQ(text, "");
    };
    MadeFonts made = makeFonts(scratch, {});
    gameId = VELD1;
    use(made.bitmap, 33);
    drawGameText(5, 5, "");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenColour, 33);
    for (uint8_t byte : screenBuffer)
        ASSERT_EQ(byte, 0);
}

TEST_F(GameFontTest, AFontLoadedFromAnEntryBecomesCurrent) {
    // Both formats as entries of an archive, each used as it comes out of the archive.
    const std::vector<TextCase> cases = {{VELD2, "bitmap", "CAB Wi", 10, 20, 2, 1}, {ORVANE, "fifth", "AB iW", 10, 20, 2, 1}};
    MadeFonts made = makeFonts(scratch, cases);
    ASSERT_EQ(made.widths.size(), cases.size());
    PakWriter pak;
    // The order of the entries has to match `cases`, since one index picks the archive entry, the
    // case, the width and the picture.
    pak.addStored(made.bitmap);
    pak.addStored(made.fifth);
    ASSERT_TRUE(pak.writeTo(scratch.file("FONTS.PAK")));
    const std::string previousFolder = dataFolderPath;
    dataFolderPath = scratch.path().string() + "/";
    for (int entry = 0; entry < 2; ++entry) {
        const TextCase& c = cases[size_t(entry)];
        SCOPED_TRACE(c.kind);
        gameId = c.game;
        FontBlock font;
        font.bytes = loadPak("FONTS", entry, &font.size);
        ASSERT_NE(font.bytes, nullptr);
        // A sound font is taken without a word in the log.
        EXPECT_EQ(captureLog([&] { useFont(font, 9); }), "");
        setTextSpacing(c.space, c.spacing);
        EXPECT_EQ(measureTextWidth(c.text), made.widths[size_t(entry)]);
        std::memset(screenBuffer, 0, sizeof(screenBuffer));
        drawGameText(c.x, c.y, c.text);
        EXPECT_EQ(std::memcmp(screenBuffer, made.pictures[size_t(entry)].data(), sizeof(screenBuffer)), 0);
        // The font is dropped before its bytes are freed, as the current font must not point at
        // released memory.
        useFont({}, 0);
        std::free(font.bytes);
    }
    dataFolderPath = previousFolder;
}

TEST_F(GameFontTest, CutFontsAreReadOnlyInsideTheirBytes) {
    // Every prefix of both fonts: measuring and drawing stay inside the block (the sanitizers watch).
    MadeFonts made = makeFonts(scratch, {});
    for (GameId game : {VELD1, ORVANE}) {
        gameId = game;
        const std::vector<uint8_t>& font = game == ORVANE ? made.fifth : made.bitmap;
        // Sizes up to 64 are tried one by one, then every 37th (64, 101, 138), which keeps the run
        // short.
        for (size_t size = 0; size <= font.size(); size += (size < 64 ? 1 : 37)) {
            // The copy is an allocation of the cut size, so a read past the cut leaves the heap
            // block and the address sanitizer can report it. In the full font the same read would
            // go unnoticed.
            std::vector<uint8_t> cut(font.begin(), font.begin() + long(size));
            cut.shrink_to_fit();
            useFont({cut.empty() ? nullptr : cut.data(), int32_t(size)}, 5);
            measureTextWidth("ABCiW ~");
            drawGameText(0, 0, "ABCiW ~");
            useFont({}, 0);
        }
    }
    // A table offset far outside the block gives no glyphs.
    gameId = VELD1;
    std::vector<uint8_t> wild = {32, 0, 7, 1, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF};
    useFont({wild.data(), int32_t(wild.size())}, 5);
    setTextSpacing(2, 1);
    // Both letters fall back to the space width and spacing: 2 * (2 + 1) = 6.
    EXPECT_EQ(measureTextWidth("AB"), 6);
}

} // namespace
