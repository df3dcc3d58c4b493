// The picture opcodes: PICTURE held frame by frame until its delay, a key or a click ends it (with
// the third game's escape from its introduction), and READ_ON_PICTURE's book over a picture; the
// picture, its palette and the refusal of an entry larger than the picture buffer.
#include "lifeWorld.h"

#include "frontend/frontend.h"
#include "platform/frameHandOver.h"
#include "render/render.h"
#include "support/mainSide.h"
#include "support/pakWriter.h"
#include "world/floor.h"
#include "world/life/lifeOpcodes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

namespace {

constexpr int kPicture = 0, kOversized = 1;

// Input of the frames: a key or the action button held from one frame to another.
struct Press {
    uint8_t key = 0, click = 0;
    int from = 0, to = -1;
};
Press press;
int framesWaited = 0;
std::vector<bool> coveredAtFrame; // whether the game counted a screen over it, frame by frame
std::vector<std::pair<std::string, int>> picturesAnnounced;

std::vector<uint8_t> pictureEntry() {
    std::vector<uint8_t> bytes(64000 + 768);
    for (int i = 0; i < 64000; ++i)
        bytes[size_t(i)] = uint8_t(i * 7 % 251);
    for (int i = 0; i < 768; ++i)
        bytes[64000 + size_t(i)] = uint8_t(10 + i % 50);
    bytes[64000 + 3] = 2, bytes[64000 + 4] = 1, bytes[64000 + 5] = 2; // colour 1 near black
    bytes[64000 + 6] = 2, bytes[64000 + 7] = 3, bytes[64000 + 8] = 0; // colour 2 not quite
    return bytes;
}

struct PictureWorld : LifeWorld {
    explicit PictureWorld(int game) : LifeWorld(game) {
        addActor(0, 3);
        resetGameState();
        allocatePictureBuffers();
        PakWriter pak;
        pak.addStored(pictureEntry());
        pak.addStored(std::vector<uint8_t>(size_t(pictureBufferBytes) + 1, 0xEE));
        folder.writePak("OBR_RESS", pak);
        writeLanguageTexts(6); // READ_ON_PICTURE's book reads its text from the language archive
        allocateAuxScreenBuffer();
        std::memset(cameraPictureBuffer, 0x55, size_t(pictureBufferBytes));
        press = Press{};
        framesWaited = 0;
        picturesAnnounced.clear();
        key = Click = 0;
        introRunning = false;
        coveredAtFrame.clear();
        menuScreenOpen = false;
        betweenFramesHook = [] {
            coveredAtFrame.push_back(menuScreenOpen);
            ++framesWaited;
            const bool held = framesWaited >= press.from && framesWaited <= press.to;
            key = held ? press.key : 0;
            Click = held ? press.click : 0;
        };
        fullScreenPictureHook = [](const char* archive, int entry) { picturesAnnounced.emplace_back(archive, entry); };
    }
    ~PictureWorld() {
        betweenFramesHook = nullptr;
        fullScreenPictureHook = nullptr;
        key = Click = 0;
        introRunning = false;
        resetGameState();
    }
    // The script, with a main side serving frames while it runs.
    std::string runWithFrames(const std::function<void(LifeAssembler&)>& code) {
        FrameServer frames;
        return runScript(code);
    }
};

void picture(LifeAssembler& a, int game, int entry, int delay, int sample) {
    a.op(LM_PICTURE).word(entry).word(delay);
    if (game == 4)
        a.lit(sample).word(0);
    else
        a.word(sample);
}

TEST(LifePictureOpcodes, APictureIsHeldUntilItsDelayOrAKeyAfterItsMinimum) {
    struct Case {
        const char* what;
        int game;
        int delay;
        Press press;
        int frames; // the frame the picture ends on
    };
    // Every game but the first fades to black (17 frames at 16 a tick) and the picture in (16
    // frames) before holding it, and fades out (17 frames) after: its presses come 33 frames
    // later and it ends 50 frames later.
    constexpr int in = 33, out = 17;
    const Case cases[] = {
        {"delay 0 ends after the first tick", 0, 0, {}, 1},
        {"the delay passes", 1, 10, {}, in + 11 + out},
        {"a key ends it", 2, 100, {28, 0, in + 5, in + 5}, in + 5 + out},
        {"a key during the fades does nothing", 2, 100, {28, 0, 3, in}, in + 101 + out},
        {"a click ends it", 0, 100, {0, 1, 7, 7}, 7},
        {"third game: no key before 60 ticks", 3, 100, {28, 0, in + 5, in + 1000}, in + 60 + out},
        {"third game: a key let go before 60 ticks is missed", 3, 100, {28, 0, in + 5, in + 5}, in + 161 + out},
        {"fifth game: no time-out", 4, 0, {0, 1, in + 200, in + 200}, in + 200 + out},
        {"fifth game: no key before 60 ticks", 4, 30, {28, 0, in + 5, in + 1000}, in + 60 + out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureWorld world(c.game);
        press = c.press;
        const std::string log = world.runWithFrames([&](LifeAssembler& a) { picture(a, c.game, kPicture, c.delay, 5); });
        EXPECT_EQ(framesWaited, c.frames) << log;
        EXPECT_TRUE(world.ranToTheEnd());
        EXPECT_EQ(gameOver, 0);
        EXPECT_EQ(getGameClockFreezeDepth(), 0);
        EXPECT_EQ(gameTimer, 0); // the frames of the picture did not count
        EXPECT_EQ(needCameraRefresh, 1);
        EXPECT_FALSE(menuScreenOpen);
        EXPECT_TRUE(contains(log, "Sample missing 5 by object 0 (life 0)")) << log; // its sample was asked for
    }
}

TEST(LifePictureOpcodes, EscapeEndsTheThirdGamesIntroductionAndTheRun) {
    struct Case {
        const char* what;
        bool intro;
        uint8_t key;
        int frames;
        bool over;
    };
    // The key comes once the picture has faded in (33 frames) and held its 60 ticks, and is held
    // past the fade out that follows (17 frames).
    const Case cases[] = {
        {"escape during the introduction", true, 27, 116, true}, // waits until the key is let go
        {"another key during the introduction", true, 28, 111, false},
        {"escape outside the introduction", false, 27, 111, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureWorld world(3);
        introRunning = c.intro;
        press = {c.key, 0, 94, 115};
        const std::string log = world.runWithFrames([](LifeAssembler& a) { picture(a, 3, kPicture, 500, -1); });
        EXPECT_EQ(framesWaited, c.frames);
        EXPECT_EQ(gameOver, c.over ? 1 : 0);
        EXPECT_EQ(world.ranToTheEnd(), !c.over); // the run stops after the picture
        EXPECT_EQ(contains(log, "[LIFE] Intro ended with Esc\n"), c.over) << log;
        EXPECT_EQ(getGameClockFreezeDepth(), 0);
        EXPECT_FALSE(menuScreenOpen);
    }
}

TEST(LifePictureOpcodes, APictureFillsTheScreenWithItsPalette) {
    struct Case {
        int game;
        bool paletteChanges, nearBlackGoesBlack;
    };
    const Case cases[] = {{0, false, false}, {1, true, false}, {3, true, true}, {4, true, false}};
    const std::vector<uint8_t> entry = pictureEntry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        PictureWorld world(c.game);
        std::memset(currentPalette, 9, sizeof currentPalette);
        std::memset(screenBuffer, 3, sizeof screenBuffer);
        const std::string text = "@9:nine\r\n";
        ASSERT_GT(buildTextTable(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0);
        press = {28, 0, 1, 1000};
        world.runWithFrames([&](LifeAssembler& a) {
            a.op(LM_MESSAGE).word(9);
            picture(a, c.game, kPicture, 100, -1);
        });
        EXPECT_EQ(picturesAnnounced, (std::vector<std::pair<std::string, int>>{{"OBR_RESS", kPicture}}));
        EXPECT_EQ(std::memcmp(composeBuffer, entry.data(), sizeof composeBuffer), 0);
        EXPECT_EQ(messageSlots[0].entry, nullptr); // the messages were taken off the screen
        EXPECT_EQ(screenBuffer[0], 0);
        EXPECT_EQ(screenBuffer[screenBytes - 1], 0);
        if (!c.paletteChanges) {
            EXPECT_EQ(currentPalette[100], 9);
            continue;
        }
        const bool sixBit = c.game != 4; // the fifth game's palettes are stored in 8 bits
        auto converted = [&](uint8_t v) { return sixBit ? uint8_t(v * 255 / 63) : v; };
        for (int i = 9; i < 768; ++i)
            ASSERT_EQ(currentPalette[i], converted(entry[64000 + size_t(i)])) << i;
        EXPECT_EQ(currentPalette[3], c.nearBlackGoesBlack ? 0 : converted(2));
        EXPECT_EQ(currentPalette[4], c.nearBlackGoesBlack ? 0 : converted(1));
        EXPECT_EQ(currentPalette[7], converted(3));
    }
}

TEST(LifePictureOpcodes, AnEntryLargerThanThePictureBufferIsRefused) {
    for (int canonical : {LM_PICTURE, LM_READ_ON_PICTURE}) {
        SCOPED_TRACE(canonical);
        PictureWorld world(2);
        press = {27, 0, 30, 30}; // ends the picture, or closes the book
        const std::string log = world.runWithFrames([&](LifeAssembler& a) {
            if (canonical == LM_PICTURE)
                picture(a, 2, kOversized, 100, -1);
            else
                a.op(LM_READ_ON_PICTURE).word(kOversized).word(4).word(10).word(10).word(300).word(190).word(15).word(-1);
        });
        EXPECT_TRUE(contains(log, "[LIFE] Picture 1 of OBR_RESS not loaded (script 0)")) << log;
        for (int i = 0; i < pictureBufferBytes; ++i)
            ASSERT_EQ(cameraPictureBuffer[i], 0x55) << i;
        EXPECT_TRUE(world.ranToTheEnd());
        EXPECT_EQ(getGameClockFreezeDepth(), 0);
    }
}

TEST(LifePictureOpcodes, ReadOnPictureShowsABookOverThePicture) {
    const std::vector<uint8_t> entry = pictureEntry();
    for (int game : {1, 3, 4}) {
        SCOPED_TRACE(game);
        PictureWorld world(game);
        bookPageTurnAnimation = 1;
        press = {27, 0, 40, 40}; // closes the book
        const std::string log = world.runWithFrames([](LifeAssembler& a) {
            a.op(LM_READ_ON_PICTURE).word(kPicture).word(4).word(10).word(10).word(300).word(190).word(15).word(-1);
        });
        // The fade to black at 32 a tick (levels 256 to 0), then the book until Esc and its release.
        EXPECT_EQ(framesWaited, 41);
        EXPECT_TRUE(contains(log, "[MAIN] Book: closed by ESC on page 0\n")) << log;
        EXPECT_TRUE(world.ranToTheEnd());
        EXPECT_EQ(picturesAnnounced, (std::vector<std::pair<std::string, int>>{{"OBR_RESS", kPicture}}));
        EXPECT_EQ(std::memcmp(cameraPictureBuffer, entry.data(), entry.size()), 0); // the book is drawn over it
        // Past the third game's interface colours: the picture's palette, converted.
        for (int i = 48; i < 768; ++i)
            ASSERT_EQ(currentPalette[i], game == 4 ? entry[64000 + size_t(i)] : uint8_t(entry[64000 + size_t(i)] * 255 / 63))
                << i;
        EXPECT_EQ(bookPageTurnAnimation, 0);
        EXPECT_EQ(needCameraRefresh, 2);
        EXPECT_EQ(getGameClockFreezeDepth(), 0);
        EXPECT_FALSE(menuScreenOpen);
    }
}

// A picture covers the game from its fade-in to the end of its fade-out, and a book over a picture
// while it shows: no custom background of the room is drawn through them and their fades are their
// own. The fade to black before them is still the game's.
TEST(LifePictureOpcodes, TheGameCountsAScreenOpenWhileAPictureShows) {
    struct Case {
        const char* what;
        int game;
        std::function<void(LifeAssembler&)> code;
        Press press;
        size_t sceneFrames; // the fade out of the game before the picture
    };
    const Case cases[] = {
        {"a picture of the first game (no fades)", 0, [](LifeAssembler& a) { picture(a, 0, kPicture, 5, -1); }, {}, 0},
        {"a picture faded in and out", 2, [](LifeAssembler& a) { picture(a, 2, kPicture, 5, -1); }, {}, 17},
        {"a picture of the fifth game", 4, [](LifeAssembler& a) { picture(a, 4, kPicture, 0, -1); }, {28, 0, 100, 100}, 17},
        {"a book over a picture",
         4,
         [](LifeAssembler& a) {
             a.op(LM_READ_ON_PICTURE).word(kPicture).word(4).word(10).word(10).word(300).word(190).word(15).word(-1);
         },
         {27, 0, 40, 40},
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureWorld world(c.game);
        press = c.press;
        world.runWithFrames(c.code);
        EXPECT_TRUE(world.ranToTheEnd());
        ASSERT_GT(coveredAtFrame.size(), c.sceneFrames + 1);
        EXPECT_EQ(std::count(coveredAtFrame.begin(), coveredAtFrame.begin() + long(c.sceneFrames), true), 0);
        EXPECT_EQ(std::count(coveredAtFrame.begin() + long(c.sceneFrames), coveredAtFrame.end(), false), 0);
        EXPECT_FALSE(menuScreenOpen) << "as it was before";
    }
}

} // namespace
