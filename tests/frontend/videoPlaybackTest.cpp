// The fifth game's video player on a test clock with recording hooks: frames are due by the sound
// or the frame rate and each is shown at least once, a skip needs the keys of the start released,
// the palette, the clock and the screen flag come back, and the sound is chosen in its order.
#include "menuKit.h"

#include "frontend/videoPlayback.h"

#include "support/logCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace menuKit;

namespace {

// One call of the game-size hook. The pixels are a copy, so tests can still compare them once
// playback has gone on to later frames, and the tick is the game timer at the moment of showing.
struct ShownFrame {
    std::string name;
    int frame;
    int32_t tick;
    std::vector<uint8_t> pixels;
};
// Global because recordFrame is installed as a hook and has no fixture to write to. SetUp empties
// it once per test, so a test that plays several videos must clear it between runs.
std::vector<ShownFrame> shownFrames;
// One call of the own-size hook. Only whether a game picture came along is kept, not its pixels.
struct OwnSizeCall {
    int frame;
    int width, height;
    bool withGamePicture;
};
std::vector<OwnSizeCall> ownSizeCalls;

// Reads screenBytes bytes from the pointer, so the hook must be given a whole game-size picture.
void recordFrame(const char* name, int frame, const uint8_t* pixels) {
    shownFrames.push_back({name, frame, gameTimer, std::vector<uint8_t>(pixels, pixels + screenBytes)});
}
void recordOwnSize(const char*, int number, const uint8_t*, int width, int height, const uint8_t* gamePicture) {
    ownSizeCalls.push_back({number, width, height, gamePicture != nullptr});
}

// `count` frames, frame k due at tick k x `ticksApart`, its pixels all k.
VideoFrameSource countingSource(int count, uint32_t ticksApart) {
    // The counter lives behind a shared pointer so that copies of the returned source go on
    // counting together. It also lets the lambda, whose captures are const, advance it.
    auto next = std::make_shared<int>(0);
    return [=](std::vector<uint8_t>& pixels, std::vector<uint8_t>& palette, bool& changed, uint32_t& due) {
        // False means the video is over. The outputs are left untouched, so a count of 0 ends on
        // the very first call.
        if (*next >= count)
            return false;
        std::fill(pixels.begin(), pixels.end(), uint8_t(*next));
        // Only the first frame reports a palette. Its uniform 77 differs from the pattern the
        // restore test sets up, so a palette that was not given back would show.
        if (*next == 0) {
            std::fill(palette.begin(), palette.end(), uint8_t(77));
            changed = true;
        }
        due = uint32_t(*next) * ticksApart;
        ++*next;
        return true;
    };
}

class VideoPlayback : public MenuTest {
protected:
    // The base class goes first, then the globals are saved before they are overwritten. The
    // custom folder lies in the scratch folder and the option starts off, so no picture or sound
    // from a real installation can affect a test.
    void SetUp() override {
        MenuTest::SetUp();
        useGame(ORVANE);
        sequenceFrameHook = recordFrame;
        pictureAtOwnSizeHook = recordOwnSize;
        shownFrames.clear();
        ownSizeCalls.clear();
        menuScreenOpen = false;
        savedBackgrounds = backgroundsFolder;
        savedCustom = options.customBackgrounds;
        backgroundsFolder = scratch.file("custom") + "/";
        options.customBackgrounds = false;
    }
    // The hooks and the two saved settings are globals that outlive the fixture. Left in place,
    // they would carry over into the next test.
    void TearDown() override {
        sequenceFrameHook = nullptr;
        pictureAtOwnSizeHook = nullptr;
        backgroundsFolder = savedBackgrounds;
        options.customBackgrounds = savedCustom;
        MenuTest::TearDown();
    }
    // Runs `body` as the game thread, each frame `ticks` ticks long, the player holding `inputs`.
    template <class Body> auto playWith(int ticks, const Inputs& inputs, Body body) {
        // The count is widened to 64 bits before it is multiplied into nanoseconds.
        return playAt(uint64_t(ticks) * tickPeriodNs, inputs, body);
    }
    // Frame numbers in the order shown, duplicates included, so comparing with a full list catches
    // a dropped, repeated or misplaced frame alike.
    std::vector<int> shownNumbers() const {
        std::vector<int> numbers;
        for (const ShownFrame& f : shownFrames)
            numbers.push_back(f.frame);
        return numbers;
    }
    std::string savedBackgrounds;
    bool savedCustom = false;
};

// Video frames and game frames are both one tick long here, so the frames shown equal the input
// frames before the skipping press. Esc for one frame and nothing for two, then Enter, gives 3.
// Without a skip all 12 are shown, and the first case holds Enter for 14 frames so that its
// release comes too late to count.
TEST_F(VideoPlayback, OnlyEscEnterOrActionAfterAReleaseSkips) {
    struct Case {
        const char* name;
        Inputs inputs;
        bool skipped;
        int framesShown;
    };
    // A released tail longer than the 12-frame video, so the inputs outlast playback and running
    // out of them signals a real failure.
    const Inputs quiet = repeat(nothing(), 30);
    const std::vector<Case> cases = {
        {"Enter held from the start plays on", repeat(hold(kEnter), 14) + quiet, false, 12},
        {"Enter released, then Esc", repeat(hold(kEnter), 2) + Inputs{nothing()} + repeat(hold(kEsc), 3) + quiet, true, 3},
        {"released, then Enter", Inputs{hold(kEsc), nothing(), nothing()} + repeat(hold(kEnter), 3) + quiet, true, 3},
        {"released, then the action", Inputs{hold(0, 0, 1), nothing(), nothing(), nothing()} + repeat(hold(0, 0, 1), 3) + quiet, true, 4},
        {"a direction never skips", Inputs{nothing()} + repeat(hold(0, kUp), 20) + quiet, false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shownFrames.clear();
        LogCapture log;
        // Calls the player directly with a made-up source. The path is used for the log line, and
        // no such file is created.
        const bool skipped =
            playWith(1, c.inputs, [] { return runVideoPlayback(3, "cd/ORVANE/AN3.MUX", {}, countingSource(12, 1), nullptr); });
        const std::string text = log.text();
        EXPECT_EQ(skipped, c.skipped);
        EXPECT_EQ(int(shownFrames.size()), c.framesShown);
        EXPECT_EQ(countOf(text, std::string("[MAIN] Orvane video cd/ORVANE/AN3.MUX ") + (c.skipped ? "skipped" : "ended") + "\n"), 1)
            << text;
        EXPECT_FALSE(ranOutOfInput) << "it returned once everything was released";
    }
}

// With 15 ticks a game frame and video frames due 1 tick apart, the clock reads 15 when frame 1 is
// due at 1. The player must still show one after the other instead of jumping to the latest.
TEST_F(VideoPlayback, EveryFrameIsShownOnceWhenTheClockRunsAhead) {
    playWith(15, repeat(nothing(), 40), [] { return runVideoPlayback(4, "AN4", {}, countingSource(10, 1), nullptr); });
    EXPECT_EQ(shownNumbers(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The source fills frame k with the value k, so any one pixel tells whether picture and number
    // belong together.
    for (const ShownFrame& f : shownFrames)
        EXPECT_EQ(f.pixels[123], f.frame);
    EXPECT_EQ(shownFrames[0].name, "AN4");
}

TEST_F(VideoPlayback, AVideoWithoutFramesEndsAndRestoresPaletteClockAndScreenFlag) {
    // The cast wraps at 256, so entry 86 becomes 258 - 256 = 2. What matters is that neighbouring
    // entries differ, which a uniform palette cannot imitate.
    for (int i = 0; i < 768; ++i)
        currentPalette[i] = uint8_t(i * 3);
    const std::vector<uint8_t> palette(currentPalette, currentPalette + 768);
    LogCapture log;
    const bool skipped = playWith(1, repeat(nothing(), 10), [] {
        setGameClock(500);
        const bool result = runVideoPlayback(5, "AN5.SMK", {}, countingSource(0, 1), nullptr);
        // Checked inside the body, straight after playback returns and before the harness does
        // anything more.
        EXPECT_EQ(getGameClock(), 500);
        return result;
    });
    EXPECT_FALSE(skipped);
    // Compares the whole log, so any extra message fails the test too.
    EXPECT_EQ(log.text(), "[MAIN] Orvane video AN5.SMK ended\n");
    EXPECT_TRUE(std::vector<uint8_t>(currentPalette, currentPalette + 768) == palette);
    EXPECT_FALSE(menuScreenOpen);
    // Depth 0 means each freeze of the clock during playback was matched by a release.
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
    // A video that changed the palette gives it back as well.
    playWith(1, repeat(nothing(), 10), [] { return runVideoPlayback(5, "AN5.SMK", {}, countingSource(2, 1), nullptr); });
    EXPECT_TRUE(std::vector<uint8_t>(currentPalette, currentPalette + 768) == palette);
}

// First with the option off, then on. The last check uses the fact that video.frame still holds
// frame 5 after playback: screen pixel x 13, y 57 must equal source pixel x 6, y 28.
TEST_F(VideoPlayback, SmackerFramesAreDueByTheFrameRateAndShownAtTheirOwnSize) {
    // Writing a placeholder creates the folder, which the Python script needs for its output file.
    scratch.write("ANIM2D/.keep", std::string());
    scratch.write("spec.json", R"({"width": 160, "height": 100, "frames": 6, "rate": 66, "seed": 4, "sound": "raw", "soundRate": 11025})");
    ASSERT_EQ(runCommand("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/smackerWriter.py") + " " +
                         shellQuoted(scratch.file("spec.json")) + " " + shellQuoted(scratch.file("ANIM2D/AN6.SMK"))),
              0);
    SmackerVideo video;
    std::string path;
    ASSERT_TRUE(openSmackerVideo(6, video, path, false));
    // Replaces the rate read from the file. At 60 ticks a second, 15 frames a second puts the
    // frames exactly 4 ticks apart, so the tick checks below need no rounding.
    video.framesPerSecond = 15;
    OwnSizePicture picture;
    SmackerFrameState state;
    // The state only points at the video and the picture, so both must outlive each playback that
    // uses it.
    state.video = &video;
    state.picture = &picture;
    playWith(1, repeat(nothing(), 40), [&] { return runVideoPlayback(6, path, {}, makeSmackerFrameSource(state), &picture); });
    // With the option off, only frame 0 reaches the game-size hook, while the own-size hook gets
    // all six. Frame 0 arrives there without a game picture and the later ones with one.
    ASSERT_EQ(shownNumbers(), (std::vector<int>{0}));
    ASSERT_EQ(ownSizeCalls.size(), 6u);
    for (const OwnSizeCall& call : ownSizeCalls) {
        EXPECT_EQ(call.width, 160);
        EXPECT_EQ(call.height, 100);
        EXPECT_EQ(call.withGamePicture, call.frame != 0) << "frame " << call.frame;
    }
    // The option on: the game-size hook for every frame; frame 3 is due at tick 12.
    options.customBackgrounds = true;
    shownFrames.clear();
    ownSizeCalls.clear();
    // The first run used up all six frames. Both the source's state and the video itself have to
    // start over, and the fresh state needs its pointers again.
    state = SmackerFrameState{};
    state.video = &video;
    state.picture = &picture;
    video.reset();
    playWith(1, repeat(nothing(), 40), [&] { return runVideoPlayback(6, path, {}, makeSmackerFrameSource(state), &picture); });
    ASSERT_EQ(shownNumbers(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Differences are taken from the first shown frame because the game timer need not start at 0.
    EXPECT_EQ(shownFrames[3].tick - shownFrames[0].tick, 12);
    EXPECT_EQ(shownFrames[1].tick - shownFrames[0].tick, 4);
    // Pixels: nearest source pixel at pixel centres (160 x 100 doubled).
    for (int y : {0, 57, 199})
        for (int x : {0, 13, 319})
            EXPECT_EQ(shownFrames[5].pixels[size_t(y * 320 + x)], video.frame[size_t((y / 2) * 160 + x / 2)]);
}

// Goes through playOrvaneVideo, so finding and opening the file are covered too. The script writes
// the expected frames to AN2.bin and, to AN2.ends, the running sound position after each frame.
TEST_F(VideoPlayback, MuxFramesAreDueOnceTheSoundBeforeThemHasPlayed) {
    scratch.write("spec.json", R"({"frames": 5, "seed": 8, "rate": 0})");
    scratch.write("cd/ORVANE/.keep", std::string());
    ASSERT_EQ(runCommand("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/muxWriter.py") + " " +
                         shellQuoted(scratch.file("spec.json")) + " " + shellQuoted(scratch.file("cd/ORVANE/AN2.MUX")) + " " +
                         shellQuoted(scratch.file("AN2.bin")) + " " + shellQuoted(scratch.file("AN2.sound")) + " " +
                         shellQuoted(scratch.file("AN2.ends"))),
              0);
    const std::vector<uint8_t> written = scratch.read("AN2.bin");
    std::istringstream endsText(scratch.readText("AN2.ends"));
    std::vector<uint64_t> ends;
    // Reads numbers separated by white space until a read fails, which is normally the end of the
    // text.
    for (uint64_t e; endsText >> e;)
        ends.push_back(e);
    LogCapture log;
    // Unlike runVideoPlayback, whose result says whether the player skipped, playOrvaneVideo
    // returns true for a video that played to its end.
    EXPECT_TRUE(playWith(1, repeat(nothing(), 400), [] { return playOrvaneVideo(2); }));
    const std::string text = log.text();
    ASSERT_EQ(shownNumbers(), (std::vector<int>{0, 1, 2, 3, 4})) << text;
    // One tick before the first frame, so that the formula in the loop gives 0 for frame 0.
    int32_t previous = shownFrames[0].tick - 1;
    for (size_t k = 0; k < shownFrames.size(); ++k) {
        // Turns a sound position at 11111 samples a second into ticks at 60 a second: a position
        // of 22222 is due at tick 120. Frame k waits for the sound of the frames before it, hence
        // k - 1.
        const int32_t due = k == 0 ? 0 : int32_t(ends[k - 1] * 60 / 11111);
        // A frame whose time has already come still waits one tick after the previous one, because
        // only one is shown per game frame.
        EXPECT_EQ(shownFrames[k].tick - shownFrames[0].tick, std::max(due, previous + 1 - shownFrames[0].tick)) << "frame " << k;
        previous = shownFrames[k].tick;
        // Each record in AN2.bin is 768 bytes followed by 64000 pixels, 64768 in all. The pixels
        // of frame 1 therefore start at 64768 + 768 = 65536.
        EXPECT_TRUE(std::equal(shownFrames[k].pixels.begin(), shownFrames[k].pixels.end(), written.begin() + long(k * 64768 + 768)));
    }
    EXPECT_TRUE(ownSizeCalls.empty());
    EXPECT_EQ(countOf(text, "[MAIN] Orvane video cd/ORVANE/AN2.MUX: 5 frames, "), 1) << text;
    EXPECT_EQ(countOf(text, "[MAIN] Orvane video cd/ORVANE/AN2.MUX ended\n"), 1) << text;
}

TEST_F(VideoPlayback, WhichFileAndWhichSoundPlay) {
    // A MUX file of 320 x 240 is passed over for the Smacker file, silently.
    std::vector<uint8_t> mux(40, 0);
    // The width is stored low byte first: 0x40 + 1 x 256 = 320. The vector starts zeroed, so the
    // height's remaining bytes stay 0.
    mux[0] = 0x07, mux[1] = 0xAA, mux[4] = 32, mux[28] = 0x40, mux[29] = 1, mux[30] = 240;
    scratch.write("cd/ORVANE/AN3.MUX", mux);
    // Not real audio. The test judges the choice of sound by the log alone.
    scratch.write("cd/ORVANE/AN3.ogg", std::vector<uint8_t>(10, 1));
    scratch.write("ANIM2D/.keep", std::string());
    scratch.write("spec.json", R"({"width": 16, "height": 8, "frames": 2, "rate": 100, "seed": 1, "sound": "raw"})");
    ASSERT_EQ(runCommand("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/smackerWriter.py") + " " +
                         shellQuoted(scratch.file("spec.json")) + " " + shellQuoted(scratch.file("ANIM2D/AN3.SMK"))),
              0);
    struct Case {
        const char* name;
        bool customPictures;
        const char* replacement; // file written in custom/sequences/AN3/, or null
        // Matched anywhere in the log. The custom cases give only the tail of the path, since its
        // start depends on the scratch folder.
        const char* line;
    };
    const std::vector<Case> cases = {
        {"the voice-over", false, "sound.ogg", "[MAIN] Orvane video AN3: the language's voice (cd/ORVANE/AN3.ogg)\n"},
        {"sound.ogg beside the custom pictures", true, "sound.ogg", "/sequences/AN3/sound.ogg\n"},
        {"an empty sound.wav is passed over for sound.flac", true, "sound.flac", "/sequences/AN3/sound.flac\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.customBackgrounds = c.customPictures;
        // Without this the sound.ogg of the second case would still be there in the third and
        // could be picked before sound.flac.
        std::filesystem::remove_all(scratch.file("custom"));
        // Present in every case, so an empty file must be passed over each time. In the first case
        // the sound.ogg next to it must be ignored as well, because the option is off.
        scratch.write("custom/sequences/AN3/sound.wav", std::vector<uint8_t>());
        scratch.write(std::string("custom/sequences/AN3/") + c.replacement, std::vector<uint8_t>(20, 2));
        LogCapture log;
        EXPECT_TRUE(playWith(1, repeat(nothing(), 40), [] { return playOrvaneVideo(3); }));
        const std::string text = log.text();
        EXPECT_EQ(countOf(text, c.line), 1) << text;
        EXPECT_EQ(countOf(text, "the language's voice"), c.customPictures ? 0 : 1) << text;
        // The rejected MUX file must not be reported, since the Smacker file takes its place.
        EXPECT_EQ(countOf(text, "not a MUX video"), 0) << text;
        EXPECT_EQ(countOf(text, "[MAIN] Orvane video ANIM2D/AN3.SMK: 2 frames, 0.2 s\n"), 1) << text;
    }
    LogCapture log;
    // Neither file exists for number 9, so the result is false and the log holds just the one line
    // naming both paths tried.
    EXPECT_FALSE(playWith(1, repeat(nothing(), 4), [] { return playOrvaneVideo(9); }));
    EXPECT_EQ(log.text(), "[MAIN] Orvane video AN9 not found (cd/ORVANE/AN9.MUX, ANIM2D/AN9.SMK)\n");
}

// Checks the header with an independent reader, so the soxi command must be installed where the
// test runs.
TEST(VideoSound, WrappedPcmIsAWaveThatSoxReads) {
    ScratchFolder scratch;
    std::vector<uint8_t> pcm(22050 / 2 + 7);
    // 13 is odd, so the wrapped values run through all 256 bytes before repeating, and a changed
    // or shifted byte shows.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = uint8_t(i * 13);
    const std::vector<uint8_t> wave = wrapPcmInWave(pcm, 22050);
    // A 44-byte header and nothing after the samples.
    ASSERT_EQ(wave.size(), 44 + pcm.size());
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), wave.begin() + 44));
    scratch.write("v.wav", wave);
    const std::string file = scratch.file("v.wav");
    EXPECT_EQ(commandOutput("soxi -r " + shellQuoted(file)), "22050\n");
    EXPECT_EQ(commandOutput("soxi -c " + shellQuoted(file)), "1\n");
    EXPECT_EQ(commandOutput("soxi -b " + shellQuoted(file)), "8\n");
    // In 8-bit mono a sample is one byte, so the sample count equals the byte count, 11032.
    EXPECT_EQ(commandOutput("soxi -s " + shellQuoted(file)), std::to_string(pcm.size()) + "\n");
    // 11032 / 22050 is about 0.5003 s. The tolerance allows for the rounding of the printed
    // decimal.
    EXPECT_NEAR(std::stod(commandOutput("soxi -D " + shellQuoted(file))), double(pcm.size()) / 22050, 1e-4);
}

} // namespace
