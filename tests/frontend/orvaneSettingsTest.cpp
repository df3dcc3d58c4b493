// The fifth game's soundfont, difficulty and volume menus, played frame by frame: the list of
// soundfonts and its labels, the choices that reach the options, and the volumes' bars.
#include "orvaneKit.h"

#include "audio/audio.h"
#include "support/logCapture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orvaneKit;

namespace {

class OrvaneSettingsTest : public OrvaneTest {
protected:
    void SetUp() override {
        OrvaneTest::SetUp();
        for (int entry : {116, 117, 123})
            entries[entry] = backgroundEntry(20);
        for (int entry : {91, 105, 96, 97, 98, 99, 100, 101})
            entries[entry] = solidPicture(40, 30, uint8_t(entry));
        writeOrvaneResources();
        keptOptions = options;
        std::memset(options.soundFont, 0, sizeof options.soundFont);
    }
    void TearDown() override {
        options = keptOptions;
        OrvaneTest::TearDown();
    }
    // A "SoundFonts" folder with these files in a folder that becomes the current one.
    void soundFontFiles(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            fonts.write("SoundFonts/" + name, std::string("not read"));
    }
    ScratchFolder fonts;
    Options keptOptions{};
};

const float kBarX0 = 81, kMusicRow = 64, kSoundRow = 118;

} // namespace

TEST_F(OrvaneSettingsTest, WithoutSoundFontFilesOnlyTheBuiltInOneIsListed) {
    CurrentDirectory inFonts{fonts.path()};
    currentMusic = 7;
    LogCapture log;
    play(repeat(nothing(), 2) + press(0, kDown) + press(0, kUp) + press(kEnter) + press(kEsc), [] {
        runOrvaneSoundFontMenu();
        return 0;
    });
    EXPECT_EQ(currentMusic, 7) << "the music heard while choosing gives way to the one before";
    currentMusic = -1;
    EXPECT_NE(log.text().find("[MAIN] Orvane soundfont: VeskGM6mb\n"), std::string::npos);
    EXPECT_TRUE(calls.soundFonts.empty()) << "the built-in one is already active";
    EXPECT_EQ(calls.optionSaves, 0);
    EXPECT_FALSE(ranOutOfInput);
}

TEST_F(OrvaneSettingsTest, AChosenSoundFontIsSavedAndAFailingOneChangesNothing) {
    soundFontFiles({"Alpha.sf2", "Beta.SF2"});
    CurrentDirectory inFonts{fonts.path()};
    const Inputs chooseSecond = repeat(nothing(), 2) + press(0, kDown) + press(0, kDown) + press(kEnter) + press(kEsc);
    calls.soundFontResult = false;
    play(chooseSecond, [] {
        runOrvaneSoundFontMenu();
        return 0;
    });
    EXPECT_EQ(calls.soundFonts, (std::vector<std::string>{"Beta.SF2"}));
    EXPECT_STREQ(options.soundFont, "");
    EXPECT_EQ(calls.optionSaves, 0);

    calls.soundFontResult = true;
    LogCapture log;
    play(chooseSecond, [] {
        runOrvaneSoundFontMenu();
        return 0;
    });
    EXPECT_STREQ(options.soundFont, "Beta.SF2");
    EXPECT_EQ(calls.optionSaves, 1);
    EXPECT_NE(log.text().find("[MAIN] Orvane soundfont: Beta.SF2\n"), std::string::npos);
    EXPECT_FALSE(ranOutOfInput);
}

// The wheel turned while the options window takes the input moves nothing in the list behind it.
TEST_F(OrvaneSettingsTest, TheWheelBehindTheOptionsWindowLeavesTheListAlone) {
    soundFontFiles({"Alpha.sf2", "Beta.SF2"});
    CurrentDirectory inFonts{fonts.path()};
    LogCapture log;
    play(repeat(nothing(), 2) + repeat(underOptionsWindow(wheel(-1)), 3) + Inputs{optionsWindowClosed()} + press(kEnter) +
             press(kEsc),
         [] {
             runOrvaneSoundFontMenu();
             return 0;
         });
    EXPECT_TRUE(calls.soundFonts.empty()) << "Enter took the entry the wheel had reached: " << calls.soundFonts.front();
    EXPECT_NE(log.text().find("[MAIN] Orvane soundfont: VeskGM6mb\n"), std::string::npos) << log.text();
    EXPECT_FALSE(ranOutOfInput);

    // The same wheel with the window closed moves the choice: the first file is taken.
    calls.soundFonts.clear();
    play(repeat(nothing(), 2) + Inputs{wheel(-1), wheel(0)} + press(kEnter) + press(kEsc), [] {
        runOrvaneSoundFontMenu();
        return 0;
    });
    EXPECT_EQ(calls.soundFonts, (std::vector<std::string>{"Alpha.sf2"}));
}

TEST_F(OrvaneSettingsTest, SoundFontLabelsLoseTheirExtensionAndFitTheirRow) {
    const std::string longName = std::string(60, 'W') + ".sf2";
    const std::string cut = fitSoundFontLabel(longName);
    ASSERT_GE(cut.size(), 4u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    EXPECT_LE(measureTextWidth(cut.c_str()), 223);
    EXPECT_GT(measureTextWidth((cut.substr(0, cut.size() - 3) + "W...").c_str()), 223) << "cut no more than needed";
    EXPECT_EQ(fitSoundFontLabel("Grand \xC3\xA9t\xE9.sf2"), "Grand ??t?");
    EXPECT_EQ(fitSoundFontLabel("Short.sf2"), "Short");
}

TEST_F(OrvaneSettingsTest, TheDifficultyGoesIntoAllThreeSettings) {
    struct Case {
        const char* name;
        Inputs inputs;
        const char* logged;
        int16_t level;
    } cases[] = {
        {"right twice, from normal", repeat(nothing(), 2) + press(0, kRight) + press(0, kRight) + press(kEnter), "easy", 0},
        {"cancel takes the highlighted one", repeat(nothing(), 2) + press(0, kLeft) + press(kEsc), "easy", 0},
        {"a click takes its choice at once",
         repeat(nothing(), 2) + Inputs{mouseButton(210, 80, true, true), mouseButton(210, 80, false, false)}, "hard", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        difficultySettings = {1, 1, 1};
        LogCapture log;
        play(c.inputs + settle(), [] {
            runOrvaneDifficultyMenu();
            return 0;
        });
        EXPECT_NE(log.text().find(std::string("[MAIN] Orvane difficulty: ") + c.logged), std::string::npos);
        EXPECT_EQ(difficultySettings.lifeLevel, c.level);
        EXPECT_EQ(difficultySettings.heroHitsLevel, c.level);
        EXPECT_EQ(difficultySettings.villainHitsLevel, c.level);
    }
}

// Held right: +5 at once, then +5 whenever more than 5 ticks have passed since the last step.
TEST_F(OrvaneSettingsTest, HoldingRightStepsAtOnceThenEverySixTicks) {
    options.musicVolume = 50;
    options.soundVolume = 50;
    std::vector<int> seen;
    TimedInputs inputs = timed(repeat(nothing(), 3), 1);
    for (int i = 0; i < 14; ++i)
        inputs.push_back({[&seen] {
                              seen.push_back(options.musicVolume);
                              key = 0, JoyD = kRight, Click = 0;
                          },
                          1});
    inputs = inputs + timed({nothing(), nothing()}, 1) + timed(press(kEnter), 1) + timed(settle(), 1);
    playTimed(inputs, [] {
        runOrvaneVolumeMenu();
        return 0;
    });
    // seen[k] is the value before frame k of the hold is read.
    EXPECT_EQ(seen, (std::vector<int>{50, 55, 55, 55, 55, 55, 55, 60, 60, 60, 60, 60, 60, 65}));
    EXPECT_EQ(options.musicVolume, 65);
    EXPECT_EQ(calls.optionSaves, 1);
}

TEST_F(OrvaneSettingsTest, DraggingPastTheEndsGivesZeroOrOneHundred) {
    options.musicVolume = 50;
    options.soundVolume = 50;
    const Inputs drag =
        repeat(nothing(), 2) +
        Inputs{mouseButton(kBarX0 + 77, kMusicRow + 2, true, true),   mouseButton(kBarX0 - 40, kMusicRow + 2, false, true),
               mouseButton(kBarX0 - 40, kMusicRow + 2, false, false), mouseButton(kBarX0 + 20, kSoundRow, true, true),
               mouseButton(kBarX0 + 219, kSoundRow, false, true),     mouseButton(kBarX0 + 219, kSoundRow, false, false)};
    play(drag + press(kEnter) + settle(), [] {
        runOrvaneVolumeMenu();
        return 0;
    });
    EXPECT_EQ(options.musicVolume, 0);
    EXPECT_EQ(options.soundVolume, 100);
}

// Cancel puts both volumes back and leaves the options file as it was; confirm saves it.
TEST_F(OrvaneSettingsTest, CancelRestoresTheVolumesAndConfirmSavesThem) {
    // Each direction held for one frame: one step each.
    const auto tap = [](uint8_t joy) { return Inputs{hold(0, joy), nothing()}; };
    const Inputs changes = repeat(nothing(), 2) + tap(kLeft) + tap(kDown) + tap(kRight) + tap(kRight);
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirm" : "cancel");
        calls = {};
        options.musicVolume = 40;
        options.soundVolume = 70;
        LogCapture log;
        play(changes + press(confirm ? kEnter : kEsc) + settle(), [] {
            runOrvaneVolumeMenu();
            return 0;
        });
        EXPECT_EQ(options.musicVolume, confirm ? 35 : 40);
        EXPECT_EQ(options.soundVolume, confirm ? 80 : 70);
        EXPECT_EQ(calls.optionSaves, confirm ? 1 : 0);
        if (confirm) {
            EXPECT_NE(log.text().find("[MAIN] Orvane volumes: music 35, sound 80\n"), std::string::npos);
        }
    }
}

// A click on cancel released over confirm does nothing; released over cancel, cancels.
TEST_F(OrvaneSettingsTest, AMouseButtonFiresWhereItWasPressed) {
    options.musicVolume = 40;
    const Inputs inputs = repeat(nothing(), 2) + press(0, kRight) +
                          Inputs{mouseButton(20, 170, true, true), mouseButton(290, 170, false, false)} + repeat(nothing(), 2) +
                          Inputs{mouseButton(20, 170, true, true), mouseButton(20, 170, false, false)} + settle();
    LogCapture log;
    play(inputs, [] {
        runOrvaneVolumeMenu();
        return 0;
    });
    EXPECT_EQ(options.musicVolume, 40);
    EXPECT_EQ(countOf(log.text(), "[MAIN] Orvane volumes: left unchanged"), 1);
    EXPECT_FALSE(ranOutOfInput);
}

// The buttons' highlight follows the pointer only while the options window does not take the
// input and no key is held: the pointer brought onto cancel meanwhile lights nothing until it moves
// again with the input free.
TEST_F(OrvaneSettingsTest, TheVolumeButtonsLightOnlyUnderAFreePointer) {
    struct Frame {
        bool cancelLit, inputTaken;
    };
    static std::vector<Frame> frames;
    frames.clear();
    backgroundCopyHook = [](const uint8_t* picture) {
        frames.push_back({picture[160 * 320 + 10] == 91, isGameInputBlocked() || key != 0});
    };
    const Inputs inputs = repeat(nothing(), 2) + Inputs{mouseButton(200, 100, false, false)} +
                          repeat(underOptionsWindow(mouseButton(20, 170, false, false)), 3) + Inputs{optionsWindowClosed()} +
                          repeat(holdWithMouse(1, 0, 30, 176), 3) + repeat(mouseButton(30, 176, false, false), 2) + press(kEsc) +
                          settle();
    LogCapture log;
    play(inputs, [] {
        runOrvaneVolumeMenu();
        return 0;
    });
    backgroundCopyHook = nullptr;
    ASSERT_GE(frames.size(), 2u);
    int litFrames = 0;
    for (size_t k = 1; k < frames.size(); ++k) {
        litFrames += frames[k].cancelLit;
        if (frames[k].inputTaken) {
            EXPECT_EQ(frames[k].cancelLit, frames[k - 1].cancelLit) << "frame " << k << ": the highlight changed";
        }
    }
    EXPECT_GT(litFrames, 0) << "the free pointer over cancel lights it";
    EXPECT_NE(log.text().find("[MAIN] Orvane volumes: left unchanged\n"), std::string::npos) << log.text();
    EXPECT_FALSE(ranOutOfInput);
}

// Each menu covers the game's picture: while it shows, the game counts a menu screen as open (no
// custom background of the room is drawn through it, its fades are its own), and no longer once it
// is closed.
TEST_F(OrvaneSettingsTest, TheGameCountsEachMenuOpenWhileItShows) {
    CurrentDirectory inFonts{fonts.path()};
    const struct {
        const char* name;
        void (*run)();
    } menus[] = {{"soundfont", runOrvaneSoundFontMenu}, {"volume", runOrvaneVolumeMenu}, {"difficulty", runOrvaneDifficultyMenu}};
    for (const auto& menu : menus) {
        SCOPED_TRACE(menu.name);
        playCoveringTheGame(repeat(nothing(), 2) + press(kEsc) + settle(), [&menu] {
            menu.run();
            return 0;
        });
        EXPECT_FALSE(ranOutOfInput);
    }
}
