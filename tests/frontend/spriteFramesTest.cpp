// Sprites of the sprite banks and the older games' frames in the 320 x 200 screens, against an
// independent python3 drawing of the same banks; damaged banks draw nothing and log once.
#include "frontend/frontend.h"

#include "data/data.h"
#include "render/render.h"

#include "support/logCapture.h"
#include "support/scratchFolder.h"
#include "support/spriteBankWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The pattern both writers give pixel (x, y) of sprite i: some bytes are 0, some 11.
uint8_t patternPixel(int i, int x, int y) { return uint8_t((37 * i + 5 * x + 3 * y) % 23); }

// Gives each sprite the bytes patternPixel defines, row by row from the top, so pixel (x, y) sits
// at y * width + x. The sprite's index is part of the pattern, so two sprites of one size still
// differ: pixel (1, 0) is 5 in sprite 0 and (111 + 5) % 23 = 1 in sprite 3. The python writer must
// use the same order and formula, or the byte comparison of the banks fails.
std::vector<SpriteSpec> patternSprites(const std::vector<std::pair<int, int>>& sizes) {
    std::vector<SpriteSpec> sprites;
    for (size_t i = 0; i < sizes.size(); ++i) {
        SpriteSpec s{sizes[i].first, sizes[i].second, {}};
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                s.pixels.push_back(patternPixel(int(i), x, y));
        sprites.push_back(s);
    }
    return sprites;
}

// Two lower-case digits a byte, high half first: 0xFE becomes "fe". The result is compared as text
// with the python dump, so case and digit order matter.
std::string hexOf(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// The pieces of each game's frame (sprites 0 to 8) and a few more.
const std::vector<std::pair<int, int>> tiledPieces = {{20, 12}, {20, 12}, {20, 20}, {20, 20}, {20, 8},
                                                      {20, 8},  {8, 20},  {8, 20},  {40, 8},  {5, 7}};
// Unlike the tiled pieces, opposite pieces here mostly differ in size (12 x 10 against 11 x 9, 5
// wide against 6), so a frame that measures with the wrong piece lands on other pixels.
const std::vector<std::pair<int, int>> veld2Pieces = {{12, 10}, {11, 9}, {12, 10}, {13, 11}, {7, 5},
                                                      {7, 6},   {5, 9},  {6, 9},   {3, 3}};

// Drives the engine through its globals: the two screens, the clip, the inner box, the game and
// the frame bank. A test sets the game and, where needed, the bank, calls fillScreens, draws, then
// inspects the buffers or compares a dump.
class SpriteFrames : public ::testing::Test {
protected:
    void SetUp() override {
        // fillScreens writes to this buffer and dump reads it, so it has to exist before either
        // runs.
        allocateAuxScreenBuffer();
        gameId = VELD1;
    }
    // The bank pointer refers to a vector local to the test body, which is already destroyed here.
    // Clearing the pointer and size keeps a later test from drawing out of freed memory.
    void TearDown() override {
        frameSpriteBank = nullptr;
        frameSpriteBankSize = 0;
        gameId = VELD1;
    }
    // Puts a known background in both screens so that every changed byte shows. The lengths 251
    // and 241 don't divide the 320-byte row, so neighbouring rows differ, and from offset 241 on
    // the two screens drift apart: byte 251 is 0 in one and 10 in the other.
    static void fillScreens() {
        for (int i = 0; i < screenBytes; ++i) {
            screenBuffer[i] = uint8_t(i % 251);
            auxScreenBuffer[i] = uint8_t(i % 241);
        }
        // The clip and the inner box are part of the dump and drawBigFrame can change them, so
        // each case has to start from the same values.
        setScreenClip(0, 0, 319, 119);
        std::memset(frameInnerRect, 0, sizeof frameInnerRect);
    }
    // The whole state a drawing can change, in exactly four lines. reference() counts on that
    // number, and the wording and spacing must equal the python script's since the texts are
    // compared whole.
    static std::string dump() {
        std::ostringstream text;
        text << "screen " << hexOf(screenBuffer, screenBytes) << "\n";
        text << "aux " << hexOf(auxScreenBuffer, screenBytes) << "\n";
        text << "inner " << frameInnerRect[0] << " " << frameInnerRect[1] << " " << frameInnerRect[2] << " " << frameInnerRect[3]
             << "\n";
        text << "clip " << clipLeft << " " << clipTop << " " << clipRight << " " << clipBottom << "\n";
        return text.str();
    }
    // The requests that make spriteBank.py write a bank of these sizes to `bankFile`, set the game
    // and fill the screens, then the case's requests and a dump.
    std::string pythonRequests(const std::vector<std::pair<int, int>>& sizes, const std::string& bankFile, GameId game,
                               const std::string& requests) {
        // The bank line is the path followed by a width and height for each sprite. The game goes
        // out as its GameId number, so the script has to number the games alike. "dump" is
        // appended straight after the requests, which is why each request string must end in a
        // newline.
        std::string bankLine = "bank " + scratch.file(bankFile);
        for (const auto& [w, h] : sizes)
            bankLine += " " + std::to_string(w) + " " + std::to_string(h);
        return bankLine + "\ngame " + std::to_string(int(game)) + "\nfill\n" + requests + "dump\n";
    }
    // The python3 reference's dumps, one per case (four lines each), in one run.
    std::vector<std::string> reference(const std::string& allRequests) {
        // The script also writes the bank files named in the requests, which the test reads back
        // afterwards, so this must run before any bank is compared.
        scratch.write("requests.txt", allRequests);
        std::istringstream lines(commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/spriteBank.py") + " < " +
                                               shellQuoted(scratch.file("requests.txt"))));
        std::vector<std::string> dumps;
        std::string line;
        for (int n = 0; std::getline(lines, line); ++n) {
            if (n % 4 == 0)
                dumps.emplace_back();
            // getline drops the newline; it is put back so that the text can equal dump().
            dumps.back() += line + "\n";
        }
        return dumps;
    }
    ScratchFolder scratch;
};

// One drawing compared with python. veld2Pieces picks which of the two size lists the bank is made
// from, for both writers.
struct DrawCase {
    const char* name;
    GameId game;
    bool veld2Pieces;
    std::string requests; // spriteBank.py requests
};

// Runs spriteBank.py's requests on the engine's functions.
void runRequests(const std::string& requests, const SpriteBank& bank) {
    // The same text drives both sides, so a case can't ask the engine for one thing and python for
    // another. A known word with missing numbers falls through the chain to FAIL too. Only
    // "sprite" and "tiled" get the bank passed in; the other two calls take none, so the test has
    // to set frameSpriteBank first.
    std::istringstream lines(requests);
    std::string op;
    while (lines >> op) {
        int a, b, c, d, e;
        if (op == "sprite" && lines >> a >> b >> c)
            drawSprite(a, b, c, bank);
        else if (op == "tiled" && lines >> a >> b >> c)
            drawTiledFrame(a, b, c, bank);
        else if (op == "clipped" && lines >> a >> b >> c >> d >> e)
            drawSpriteClipped(a, b, c, d, e);
        else if (op == "bigframe" && lines >> a >> b >> c >> d)
            drawBigFrame(a, b, c, d);
        else
            FAIL() << "unknown request " << op;
    }
}

TEST_F(SpriteFrames, ScreensMatchThePythonDrawingOfTheSameBank) {
    const std::vector<DrawCase> cases = {
        {"sprites with 0 transparent, cut at the right and bottom", VELD1, false,
         "sprite 10 10 2\nsprite 319 50 3\nsprite 300 190 2\nsprite 0 0 9\n"},
        {"sprites refused off the screen", VELD2, false, "sprite -1 10 2\nsprite 10 -1 2\nsprite 320 10 2\nsprite 10 200 2\n"},
        {"tiled pieces copy every byte", PIMB, false, "tiled 5 5 4\ntiled 310 195 2\ntiled -3 5 4\n"},
        {"no tiled pieces in the third game", VELD3, false, "tiled 5 5 4\nsprite 20 20 1\n"},
        {"clipped sprites keep 0 and 11 out and stop at the clip", VELD2, false,
         "clipped 100 100 3 110 112\nclipped -4 -3 2 320 200\nclipped 310 190 8 400 400\n"},
        {"nothing at all in the fifth game", ORVANE, false, "sprite 10 10 2\ntiled 5 5 4\nclipped 10 10 3 320 200\n"},
        {"first game's frame", VELD1, false, "bigframe 160 100 200 120\n"},
        {"first game's frame partly off the screen", VELD1, false, "bigframe 20 190 100 60\n"},
        {"spin-off's frame too small for edge pieces", PIMB, false, "bigframe 160 100 61 41\n"},
        {"second game's frame", VELD2, true, "bigframe 160 100 150 90\n"},
        {"second game's frame at the corner of the screen", VELD2, true, "bigframe 310 10 80 60\n"},
        {"third game's borders", VELD3, false, "bigframe 160 100 100 50\n"},
        {"third game's borders cut by the left edge", VELD3, false, "bigframe -10 100 100 51\n"},
        {"fifth game only clears", ORVANE, false, "bigframe 160 100 101 51\n"},
    };
    // All cases go into one script run, each with its own bank file, bank0, bank1 and so on, so
    // that none overwrites another before it is read.
    std::string allRequests;
    for (size_t i = 0; i < cases.size(); ++i)
        allRequests += pythonRequests(cases[i].veld2Pieces ? veld2Pieces : tiledPieces, "bank" + std::to_string(i), cases[i].game,
                                      cases[i].requests);
    const std::vector<std::string> expected = reference(allRequests);
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const DrawCase& c = cases[i];
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bank = writeSpriteBank(patternSprites(c.veld2Pieces ? veld2Pieces : tiledPieces));
        // Checked before drawing: if the two banks differed, a mismatch of the screens would say
        // nothing about the drawing code.
        ASSERT_EQ(bank, scratch.read("bank" + std::to_string(i))) << "the two writers disagree";
        frameSpriteBank = bank.data();
        frameSpriteBankSize = int32_t(bank.size());
        gameId = c.game;
        // Wipes what the previous case drew and puts back the clip and the inner box it may have
        // changed.
        fillScreens();
        runRequests(c.requests, interfaceSprites());
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts on failure, and one
        // 320 x 200 screen alone is 128000 hex digits.
        EXPECT_TRUE(dump() == expected[i]) << "the engine's screens differ from the python drawing";
    }
}

// Pins the borders by hand, apart from the python drawing: rings of colour 8, 4 and 0 from the
// outside in, with both box edges included. Three rings leave the inner box 80 + 3 = 83 to 120 - 3
// = 117 across and 43 to 57 down, and the clip follows it. No bank is set up, as the rings are
// plain colours.
TEST_F(SpriteFrames, ThirdGameBordersAndInnerBox) {
    gameId = VELD3;
    fillScreens();
    drawBigFrame(100, 50, 40, 20); // box 80..120 x 40..60
    EXPECT_EQ(screenBuffer[40 * 320 + 80], 8);
    EXPECT_EQ(auxScreenBuffer[60 * 320 + 120], 8);
    EXPECT_EQ(screenBuffer[41 * 320 + 81], 4);
    EXPECT_EQ(screenBuffer[42 * 320 + 82], 0);
    EXPECT_EQ(screenBuffer[39 * 320 + 80], uint8_t((39 * 320 + 80) % 251)); // outside: untouched
    EXPECT_EQ((std::vector<int>{frameInnerRect[0], frameInnerRect[1], frameInnerRect[2], frameInnerRect[3]}),
              (std::vector<int>{83, 43, 117, 57}));
    EXPECT_EQ((std::vector<int>{clipLeft, clipTop, clipRight, clipBottom}), (std::vector<int>{83, 43, 117, 57}));
}

TEST_F(SpriteFrames, SpriteSizesComeFromTheHead) {
    const std::vector<uint8_t> bank = writeSpriteBank(patternSprites({{3, 4}, {7, 1}}));
    const SpriteBank b{bank.data(), int32_t(bank.size())};
    int w = -1, h = -1;
    getSpriteSize(1, b, w, h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 1);
    // Number 2 is the first past a bank of two. The size must come back as 0 x 0, not keep the 7 x
    // 1 of the call before.
    getSpriteSize(2, b, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// A damaged bank: what is changed in a good one.
struct DamageCase {
    const char* name;
    GameId game;
    int sprite;
    // Changes the good bank in place. It may shorten the vector, so the bank's size must be read
    // after the call.
    void (*damage)(std::vector<uint8_t>& bank);
    bool logs;
};

TEST_F(SpriteFrames, DamagedBanksDrawNothingAndLogOnce) {
    // The bank starts with a two-byte offset per sprite, low byte first, so with two sprites the
    // first head is at byte 4 and its width at bytes 8 and 9. Writing 0xF0, 0x7F moves sprite 1 to
    // offset 32752, far past the end. Cutting at the head plus 5 bytes leaves half of the width.
    const std::vector<DamageCase> cases = {
        {"offset table says more sprites than the bank holds", VELD1, 3, [](auto& b) { b[0] = 0xFE, b[1] = 0xFF; }, true},
        {"a sprite's offset lies past the end", VELD2, 1, [](auto& b) { b[2] = 0xF0, b[3] = 0x7F; }, true},
        {"a sprite's pixels run past the end", PIMB, 1, [](auto& b) { b.resize(b.size() - 1); }, true},
        {"a width that runs past the end", VELD1, 0, [](auto& b) { b[4 + 4] = 0xFF, b[4 + 5] = 0xFF; }, true},
        {"a head cut short", VELD1, 1, [](auto& b) { b.resize(size_t(b[2] | b[3] << 8) + 5); }, true},
        {"a bank of one byte", VELD2, 0, [](auto& b) { b.resize(1); }, true},
        {"a sprite number past the table (first game)", VELD1, 2, [](auto&) {}, true},
        {"a sprite number past the table (third game asks for it)", VELD3, 2, [](auto&) {}, false},
        {"a negative sprite number", VELD1, -1, [](auto&) {}, false},
    };
    std::vector<std::vector<uint8_t>> banks; // all kept, so that no two cases share an address
    banks.reserve(cases.size());
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        gameId = c.game;
        std::vector<uint8_t>& bank = banks.emplace_back(writeSpriteBank(patternSprites({{4, 3}, {6, 5}})));
        c.damage(bank);
        const SpriteBank b{bank.data(), int32_t(bank.size())};
        fillScreens();
        // Taken after the fill and before the drawing; any single byte drawn from a damaged bank
        // breaks the comparison below.
        const std::vector<uint8_t> before(auxScreenBuffer, auxScreenBuffer + screenBytes);
        // Three calls on one bad bank, the tiled one included, may give one message between them.
        // The size query further down is outside the capture, so its messages aren't counted.
        const std::string log = captureLog([&] {
            drawSprite(10, 10, c.sprite, b);
            drawSprite(20, 20, c.sprite, b);
            drawTiledFrame(30, 30, c.sprite, b);
        });
        EXPECT_TRUE(std::equal(before.begin(), before.end(), auxScreenBuffer));
        EXPECT_EQ(countOf(log, "[MENU] Sprite bank"), c.logs ? 1 : 0) << log;
        // Starting at -1 shows that both values are written: left alone they would add up to -2.
        int w = -1, h = -1;
        getSpriteSize(c.sprite, b, w, h);
        EXPECT_EQ(w + h, 0);
    }
}

TEST_F(SpriteFrames, SecondGameFrameWithoutEdgePiecesEnds) {
    // Pieces 4 and 6 of zero size would step the edges by nothing: the frame must still end.
    std::vector<uint8_t> bank = writeSpriteBank(patternSprites({{4, 4}, {4, 4}, {4, 4}, {4, 4}, {0, 0}, {3, 3}, {0, 0}, {3, 3}}));
    frameSpriteBank = bank.data();
    frameSpriteBankSize = int32_t(bank.size());
    gameId = VELD2;
    fillScreens();
    drawBigFrame(160, 100, 60, 40);
    // The box runs from 160 - 30 = 130 across and 100 - 20 = 80 down, so (131, 80) below is pixel
    // (1, 0) of piece 0. That is 5, while the fill had 185 there.
    EXPECT_EQ(frameInnerRect[0], 130);
    EXPECT_EQ(auxScreenBuffer[80 * 320 + 131], patternPixel(0, 1, 0)); // the top left corner is drawn
}

} // namespace
