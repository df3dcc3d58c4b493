// A game of the first four for the menu and start-routine tests: a resource archive with the
// pictures, palettes and body the screens load, a font and the menus' messages, the screen
// buffers, a 640 x 400 viewport (game units are half the window's), a mouse and a millisecond
// clock of the test's own, and a main side that plays the player's input frame by frame.
#pragma once
#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/frameHandOver.h"
#include "platform/mainThread.h"
#include "platform/platform.h"
#include "render/render.h"
#include "support/bodyAnimationWriter.h"
#include "support/dataFolder.h"
#include "support/fontKit.h"
#include "support/mainSide.h"
#include "support/pakWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace menuKit {

inline MenuMouse testMouse;
inline uint64_t testMs = 0;
inline MenuMouse readTestMouse() { return testMouse; }
inline uint64_t readTestMs() { return testMs; }

using Input = std::function<void()>;
using Inputs = std::vector<Input>;

// The player holds these for a frame (mouse untouched).
inline Input hold(uint8_t k, uint8_t joy = 0, uint8_t click = 0) {
    return [=] {
        key = k, JoyD = joy, Click = click;
        testMouse.clicked = false; // a click lasts one frame
    };
}
inline Input nothing() { return hold(0); }
// The mouse at a window position, clicking in this frame or not; no key held.
inline Input mouseAt(float x, float y, bool clicked = false) {
    return [=] {
        key = 0, JoyD = 0, Click = 0;
        testMouse = {true, x, y, clicked};
    };
}
// `count` frames of the same input.
inline Inputs repeat(const Input& input, int count) { return Inputs(size_t(count), input); }
// A press of two frames and a release of two: one step of a menu.
inline Inputs press(uint8_t k, uint8_t joy = 0, uint8_t click = 0) {
    return {hold(k, joy, click), hold(k, joy, click), nothing(), nothing()};
}
inline Inputs operator+(Inputs a, const Inputs& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Enough quiet frames for any fade of a screen that opens.
inline Inputs settle() { return repeat(nothing(), 24); }
// The title's fade-in (speed 8 at 15 ticks a frame: levels 0, 120 and 240), before it reads keys.
constexpr int kTitleFadeInFrames = 3;
inline Inputs titleFadeIn() { return repeat(nothing(), kTitleFadeInFrames); }

constexpr uint8_t kUp = 0x01, kDown = 0x02, kLeft = 0x04, kRight = 0x08;
constexpr uint8_t kEnter = 28, kEsc = 27;
constexpr uint64_t kFrameStep = 15 * tickPeriodNs; // 15 ticks a frame

// Entry i of the resource archive: a picture for the picture entries, palettes, a body.
inline std::vector<uint8_t> resourceEntry(int i) {
    if (i == 0)
        return bodyEntryBytes(FixtureBody{});
    if (i == 1 || i == 47 || i == 59) { // palettes
        std::vector<uint8_t> palette(768);
        for (size_t c = 0; c < palette.size(); ++c)
            palette[c] = uint8_t((c * 5 + size_t(i)) % 64);
        return palette;
    }
    if (i == 2 || i == 7 || i == 10 || i == 13 || i == 14) { // pictures: a head, then the pixels
        std::vector<uint8_t> picture(770 + 64000);
        for (size_t p = 0; p < picture.size(); ++p)
            picture[p] = uint8_t(16 + (p / 320 + size_t(i)) % 8);
        return picture;
    }
    return std::vector<uint8_t>(16, uint8_t(i));
}

// The menus' messages: 11-14 the main menu, 80-86 the difficulty rows, 93-95 the values.
inline std::string menuMessages() {
    return "@11:AB\r\n@12:BAB\r\n@13:CC\r\n@14:WAC\r\n@80:A\r\n@81:B\r\n@82:C\r\n@83:AA\r\n@84:BB\r\n"
           "@85:CC\r\n@86:W\r\n@93:i\r\n@94:ii\r\n@95:iii\r\n";
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousGame = gameId;
        previousMouse = readMenuMouse;
        previousMs = millisecondClock;
        previousClock = frameClockNs;
        previousCalls = startRoutineCalls;
        readMenuMouse = readTestMouse;
        millisecondClock = readTestMs;
        testMouse = {};
        testMs = 1000;
        menuHighlightStart = 0;
        font = solidBitmapFont();
        gameFont = {font.data(), int32_t(font.size())};
        useFont(gameFont, 15); // the texts' widths are measured in it
        const std::string text = menuMessages();
        ASSERT_GT(buildTextTable(reinterpret_cast<const uint8_t*>(text.data()), text.size(), measureTextWidth), 0);
        allocateAuxScreenBuffer();
        allocatePictureBuffers();
        windowView.pixelWidth = windowView.pixelHeight = 0; // the frame start keeps the test's viewport
        viewport = {0, 0, 640, 400};
        backBufferSize = {640, 400};
        difficultySettings = DifficultySettings{};
        writeResources();
        previousLanguage = gameLanguage;
        gameLanguage = "ENGLISH";
        writeLanguageTexts({"", "AB\x1a"});
    }
    void TearDown() override {
        readMenuMouse = previousMouse;
        millisecondClock = previousMs;
        frameClockNs = previousClock;
        startRoutineCalls = previousCalls;
        textDrawnHook = nullptr;
        gameFont = {};
        useFont({}, 0);
        gameId = previousGame;
        gameLanguage = previousLanguage;
        key = JoyD = Click = 0;
        quitRequested.store(false);
    }
    void useGame(GameId game) {
        gameId = game;
        cvarIdTable = cvarIdTableForGame(game);
        CVars.assign(size_t(cvarCountForGame(game)), 0);
    }
    // The resource archive with entries 0 to 59, some replaced or left out.
    void writeResources(const std::vector<std::pair<int, std::vector<uint8_t>>>& replaced = {}, int count = 60) {
        PakWriter pak;
        for (int i = 0; i < count; ++i) {
            std::vector<uint8_t> bytes = resourceEntry(i);
            for (const auto& [entry, replacement] : replaced)
                if (entry == i)
                    bytes = replacement;
            pak.addStored(bytes);
        }
        scratch.writePak("OBR_RESS", pak);
    }
    // The resource archive with the header of entry `damaged` stating more bytes than the file holds
    // (the one damage that leaves no entry at all).
    void writeResourcesWithOversizedEntry(int damaged, int count = 60) {
        PakWriter pak;
        for (int i = 0; i < count; ++i) {
            PakWriterEntry entry;
            entry.data = resourceEntry(i);
            if (i == damaged)
                entry.packedSize = 0x100000;
            pak.add(entry);
        }
        scratch.writePak("OBR_RESS", pak);
    }
    // The language archive: its texts as entries 0, 1, ... (the books read them).
    void writeLanguageTexts(const std::vector<std::string>& texts) {
        PakWriter pak;
        for (const std::string& text : texts)
            pak.addStored(std::vector<uint8_t>(text.begin(), text.end()));
        scratch.writePak(gameLanguage, pak);
    }
    // Runs `body` on this thread as the game thread while the main side plays `inputs`, a frame
    // each, 15 ticks a frame; then asks the program to quit, so that nothing waits for ever.
    template <class Body> auto play(const Inputs& inputs, Body body) { return playAt(kFrameStep, inputs, body); }
    // The same with frames `step` apart.
    template <class Body> auto playAt(uint64_t step, const Inputs& inputs, Body body) {
        return playAgainst([&] { return std::make_unique<PlayerSide>(step, inputs); }, body);
    }
    // Runs `body` as the game thread against the main side that `makeSide` starts.
    template <class MakeSide, class Body> auto playAgainst(MakeSide makeSide, Body body) {
        testMouse = {}; // off the window until an input puts it somewhere
        restartFrameHandOver();
        const std::unique_ptr<PlayerSide> side = makeSide();
        beginGameFrame();
        auto result = body();
        framesUsed = side->framesStarted();
        ranOutOfInput = side->askedToQuit();
        side->finish();
        key = JoyD = Click = 0;
        return result;
    }

    DataFolder scratch;
    std::vector<uint8_t> font;
    int framesUsed = 0;
    bool ranOutOfInput = false;

private:
    std::string previousLanguage;
    GameId previousGame = VELD1;
    MenuMouse (*previousMouse)() = nullptr;
    uint64_t (*previousMs)() = nullptr;
    uint64_t (*previousClock)() = nullptr;
    StartRoutineCalls previousCalls{};
};

// Window position of a point in game units (the viewport doubles them).
inline float windowX(float gameX) { return gameX * 2 + 1; }
inline float windowY(float gameY) { return gameY * 2 + 1; }

} // namespace menuKit
