// The options file veld_remaster.cfg: defaults, clamps, the parse rules and the exact saved text.
#include "data/data.h"
#include "data/dataFolders.h"
#include "support/endedProcess.h"
#include "support/runningWriter.h"
#include "support/logCapture.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Each test gets its own folder as the options file's folder.
class OptionsFile : public ::testing::Test {
protected:
    // The folder needs its closing slash because the path is the folder and the file name joined
    // as they are. The options are global and outlive a test, so they start from the defaults
    // here.
    void SetUp() override {
        userFolder = scratch.path().string() + "/";
        resetOptionsToDefaults();
    }
    // Clears the global folder so that later tests do not use this test's scratch folder.
    void TearDown() override { userFolder.clear(); }

    std::string golden(const char* name) const { return sourceDir() + "/tests/data/golden/" + name; }
    std::string path() const { return getOptionsFilePath(); }
    void writeFile(const std::string& text) const { scratch.write("veld_remaster.cfg", text); }
    // Feeds the parser directly, without a file, a log line or the reset that a load brings.
    static void parse(const std::string& text) { parseOptionsText(text.data(), text.size()); }
    std::string readFile() const {
        std::vector<uint8_t> bytes = scratch.read("veld_remaster.cfg");
        return std::string(bytes.begin(), bytes.end());
    }
    // Names in the folder other than the options file itself (temporaries, copies).
    std::vector<std::string> otherFiles() const {
        // The names come in the order of the directory, which is unspecified, so a test that
        // compares several must sort them first.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
            if (entry.path().filename() != "veld_remaster.cfg")
                names.push_back(entry.path().filename().string());
        return names;
    }

    ScratchFolder scratch;
};

// The code is an SDL scancode, for example 40 for Return and 225 for Left Shift.
InputBinding key(int code) { return {BINDING_KEY, code, true}; }
// The code is an SDL controller button, for example 3 for Y and 11 for up on the directional pad.
InputBinding button(int code) { return {BINDING_PAD_BUTTON, code, true}; }

} // namespace

TEST_F(OptionsFile, PathIsTheUserFolderAndTheFileName) {
    EXPECT_EQ(path(), scratch.path().string() + "/veld_remaster.cfg");
    // With no folder set the bare file name is left, which is relative to the working directory.
    userFolder.clear();
    EXPECT_EQ(getOptionsFilePath(), "veld_remaster.cfg");
}

TEST_F(OptionsFile, MissingFileGivesTheDefaultsAndCreatesNothing) {
    // These values differ from the defaults, so the checks below show that a load without a file
    // resets the settings instead of leaving them alone.
    options.frameLimit = 7;
    setActionBindings(ACTION_MAP, {key(16)});
    getControllerSettings().vibration = false;
    EXPECT_EQ(captureLog([&] { loadOptionsFile(); }), "[CFG] No config file found, using defaults\n");
    EXPECT_EQ(options.frameLimit, 60);
    EXPECT_TRUE(getActionBindingList(ACTION_MAP).empty());
    EXPECT_TRUE(getControllerSettings().vibration);
    EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(OptionsFile, DefaultsAreSavedInTheExactLayoutWithCrLf) {
    loadOptionsFile();
    // Capturing starts after the load, so the log holds just the line of the save.
    LogCapture capture;
    ASSERT_TRUE(saveOptionsFile());
    EXPECT_EQ(capture.text(), "[CFG] Settings saved\n");
    // diff compares the bytes, so a line end without its CR fails here as well.
    EXPECT_EQ(runCommand("diff " + shellQuoted(golden("defaults.cfg")) + " " + shellQuoted(path())), 0);
    EXPECT_TRUE(otherFiles().empty());
    // The file tool is optional on a developer's machine; its absence is a failure only where
    // toolsRequired says so.
    if (haveTool("file"))
        EXPECT_NE(commandOutput("file -b " + shellQuoted(path())).find("with CRLF line terminators"), std::string::npos);
    else
        EXPECT_FALSE(toolsRequired()) << "file missing";
    EXPECT_FALSE(std::filesystem::exists(path() + ".tmp"));
}

// A kill while the launcher or the game saved the file leaves the save's temporary beside it: the
// game's next load removes it when nobody writes it any more, and leaves one being written alone.
TEST_F(OptionsFile, WhatAKilledSaveLeftIsRemovedAtTheNextLoad) {
    // The id of a process that has already ended, so no living writer stands behind the temporary
    // named after it.
    const pid_t ended = endedProcessId();
    ASSERT_GT(ended, 0);
    const std::string gone = "veld_remaster.cfg.tmp." + std::to_string(ended) + ".0";
    writeFile("graphics.frameLimit = 90\r\n");
    RunningWriter writer(path()); // a save of the launcher's, still being written
    ASSERT_TRUE(writer.started()) << writer.failure;
    const std::string running = writer.name();
    // The second name has "x" where the process id belongs. It cannot be tied to an ended process
    // and must stay.
    for (const std::string& name : {gone, std::string("veld_remaster.cfg.tmp.x")})
        scratch.write(name, "graphics.frame");
    // The whole log is compared, so a removal line for either of the two files that stay would
    // fail too.
    EXPECT_EQ(captureLog([&] { loadOptionsFile(); }),
              "[CFG] Removed " + gone + ", left by a save that was cut off\n[CFG] Settings loaded\n");
    EXPECT_EQ(options.frameLimit, 90);
    std::vector<std::string> left = otherFiles();
    // Directory order is unspecified; sorting makes the comparison below stable.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{running, "veld_remaster.cfg.tmp.x"}));
}

TEST_F(OptionsFile, EverySettingSurvivesALoadAndASave) {
    std::filesystem::copy_file(golden("custom.cfg"), path());
    EXPECT_EQ(captureLog([&] { loadOptionsFile(); }), "[CFG] Settings loaded\n");

    EXPECT_TRUE(options.fullscreen);
    EXPECT_EQ(options.frameLimit, 0);
    EXPECT_EQ(options.integerScale, -1);
    // The literal is split because the "a" of "ais" is a hex digit and would be taken into the
    // escape before it.
    EXPECT_STREQ(options.voices, "Narrateur Fran\xc3\xa7"
                                 "ais");
    EXPECT_STREQ(options.soundFont, "Grand Piano (2024) v2.sf2");
    EXPECT_STREQ(options.language, "FRANCAIS");
    EXPECT_STREQ(options.renderer, "opengl");
    EXPECT_FALSE(getControllerSettings().modernStick);
    EXPECT_EQ(getActionBindingList(ACTION_RUN), (std::vector<InputBinding>{key(225), button(11)}));
    EXPECT_TRUE(getActionBindingList(ACTION_DOWN).empty());
    // SDL names this key ",", the same sign that separates the bindings in a list, so the list
    // must not be cut at it.
    EXPECT_EQ(getActionBindingList(ACTION_UP)[1], key(SDL_SCANCODE_COMMA));
    EXPECT_EQ(getActionBindingList(ACTION_RIGHT)[1], key(firstForeignScancode + 273));
    const TouchPartPlacement& stick = options.touchParts[TOUCH_STICK];
    EXPECT_TRUE(stick.placed);
    EXPECT_FLOAT_EQ(stick.x, 0.25f);
    EXPECT_FLOAT_EQ(stick.y, 0.75f);
    EXPECT_EQ(stick.size, 150);
    EXPECT_FALSE(options.touchParts[TOUCH_DPAD].placed);
    // The size is kept apart from the place: a part left to the layout can still have its own
    // size.
    EXPECT_EQ(options.touchParts[TOUCH_DPAD].size, 80);
    EXPECT_EQ(options.touchOpacity, 60);

    ASSERT_TRUE(saveOptionsFile());
    // The golden file must already be in the exact saved layout, with values inside their ranges,
    // or the save would change it and the diff would fail.
    EXPECT_EQ(runCommand("diff " + shellQuoted(golden("custom.cfg")) + " " + shellQuoted(path())), 0);
}

TEST_F(OptionsFile, NumbersAreClampedAsDocumented) {
    struct Case {
        const char* line;
        // Points into the global options, which are reset and parsed in place, so the pointer
        // stays good for each case.
        const int32_t* field;
        int32_t expected;
    };
    // Two kinds of rule are covered. Frame limit, volumes, scanline level, opacity and touch size
    // go to the nearest bound, so 5 becomes 15 and 5000 becomes 1000, while a frame limit of 0
    // stays 0. Aspect, resolution, the integer settings and antialiasing fall back to 0 when out
    // of range, so 3841 gives 0 and not 3840. Leading digits count and the rest is ignored, as in
    // "144fps"; a word without digits reads as 0. Opacity drops its fraction, so 99.9 gives 99.
    const Case cases[] = {
        {"graphics.frameLimit = 0", &options.frameLimit, 0},
        {"graphics.frameLimit = 5", &options.frameLimit, 15},
        {"graphics.frameLimit = -3", &options.frameLimit, 15},
        {"graphics.frameLimit = 5000", &options.frameLimit, 1000},
        {"graphics.frameLimit = 99999999999999999999", &options.frameLimit, 1000},
        {"graphics.frameLimit = 144fps", &options.frameLimit, 144},
        {"graphics.frameLimit = fast", &options.frameLimit, 0},
        {"graphics.aspect = -1", &options.aspect, 0},
        {"graphics.aspect = 4", &options.aspect, 4},
        {"graphics.aspect = 5", &options.aspect, 0},
        {"graphics.resolution = 100", &options.resolution, 0},
        {"graphics.resolution = 320", &options.resolution, 320},
        {"graphics.resolution = 3840", &options.resolution, 3840},
        {"graphics.resolution = 3841", &options.resolution, 0},
        {"graphics.integerScale = -1", &options.integerScale, -1},
        {"graphics.integerScale = -2", &options.integerScale, 0},
        {"graphics.integerScale = 22", &options.integerScale, 0},
        {"graphics.integerResolution = -1", &options.integerResolution, 0},
        {"graphics.integerResolution = 21", &options.integerResolution, 21},
        {"postprocessing.antialiasing = 2", &options.antialiasing, 0},
        {"postprocessing.antialiasing = 1", &options.antialiasing, 1},
        {"postprocessing.scanlineLevel = 0", &options.scanlineLevel, 1},
        {"postprocessing.scanlineLevel = 9", &options.scanlineLevel, 4},
        {"audio.musicVolume = 150", &options.musicVolume, 100},
        {"audio.soundVolume = -5", &options.soundVolume, 0},
        {"touch.opacity = 10", &options.touchOpacity, 25},
        {"touch.opacity = 99.9", &options.touchOpacity, 99},
        {"touch.opacity = 1e30", &options.touchOpacity, 200},
        {"touch.opacity = nan", &options.touchOpacity, 25},
        {"touch.opacity = ", &options.touchOpacity, 100},
        {"touch.stick = 0.2 -1 150", &options.touchParts[TOUCH_STICK].size, 150},
        {"touch.stick = 0.2 0.2 10", &options.touchParts[TOUCH_STICK].size, 50},
        {"touch.stick = 0.2 0.2 999999999999", &options.touchParts[TOUCH_STICK].size, 200},
        {"touch.stick = 0.2", &options.touchParts[TOUCH_STICK].size, 100},
    };
    for (const Case& c : cases) {
        // Keeps a case from seeing the one before. The empty opacity expects 100 and follows the
        // nan case, which leaves 25.
        resetOptionsToDefaults();
        parse(std::string(c.line) + "\r\n");
        EXPECT_EQ(*c.field, c.expected) << c.line;
    }
}

TEST_F(OptionsFile, BooleansAreTrueOnlyForTrueAndOne) {
    const std::pair<const char*, bool> cases[] = {
        {"true", true}, {"1", true}, {"yes", false}, {"TRUE", false}, {"0", false}, {"true  ", true}, {"10", false},
    };
    for (const auto& [value, expected] : cases) {
        // Starts from the opposite value, so a line that is skipped cannot pass by accident.
        options.bloom = !expected;
        parse(std::string("postprocessing.bloom = ") + value + "\n");
        EXPECT_EQ(options.bloom, expected) << value;
    }
}

TEST_F(OptionsFile, TouchLinesPlaceThePartsOrLeaveThemToTheLayout) {
    // The stick has a negative y and is therefore not placed, though its x and size are kept. The
    // buttons give no size and get 100, and their x of 1.5 is clamped to 1. A nan leaves the start
    // part unplaced at 0. The unknown wheel and the line without "=" must not disturb the others.
    parse("touch.stick = 0.2 -1 150\n"
          "touch.dpad=0.5 0.5 70\n"
          "touch.buttons = 1.5 -0.0\n"
          "touch.start = nan 0.5 100\n"
          "touch.wheel = 0.1 0.1 60\n"
          "touch.back\n");
    const TouchPartPlacement* p = options.touchParts;
    EXPECT_FALSE(p[TOUCH_STICK].placed);
    EXPECT_FLOAT_EQ(p[TOUCH_STICK].x, 0.2f);
    EXPECT_FLOAT_EQ(p[TOUCH_STICK].y, 0.0f);
    EXPECT_TRUE(p[TOUCH_DPAD].placed);
    EXPECT_EQ(p[TOUCH_DPAD].size, 70);
    EXPECT_TRUE(p[TOUCH_BUTTONS].placed);
    EXPECT_FLOAT_EQ(p[TOUCH_BUTTONS].x, 1.0f);
    EXPECT_EQ(p[TOUCH_BUTTONS].size, 100);
    EXPECT_FALSE(p[TOUCH_START].placed);
    EXPECT_EQ(p[TOUCH_START].x, 0.0f);
    EXPECT_FALSE(p[TOUCH_BACK].placed);

    std::string text = formatOptionsFile();
    // An unplaced part is written with -1 for both coordinates, so it is read back as unplaced;
    // its x of 0.2 is not saved, but its size of 150 is.
    EXPECT_NE(text.find("\r\ntouch.stick = -1.0000 -1.0000 150\r\n"), std::string::npos);
    // The y was given as -0.0 and is written without the minus sign.
    EXPECT_NE(text.find("\r\ntouch.buttons = 1.0000 0.0000 100\r\n"), std::string::npos);
    // Resets sizes as well as places: the directional pad goes from 70 back to 100.
    resetTouchLayout();
    EXPECT_FALSE(options.touchParts[TOUCH_DPAD].placed);
    EXPECT_EQ(options.touchParts[TOUCH_DPAD].size, 100);
}

// Unknown keys, blanks, quotes, comments, glued "=" and long lines in one hand-edited file.
TEST_F(OptionsFile, HandEditedFileIsReadByTheRules) {
    const std::string longFont(200, 'f');
    std::string longControls = "controls.action = ";
    // The 40 unknown names take 520 bytes and are skipped when read. They push the two real
    // bindings to the end of a 555-byte line.
    for (int i = 0; i < 40; ++i)
        longControls += "key:Nothing, ";
    longControls += "key:Return, pad:y";
    // Guards the test itself: the line must be longer than 255 bytes, or it would not show that
    // the bindings at its end survive a long line.
    ASSERT_GT(longControls.size(), 255u);

    // One line per rule. Where a key occurs twice, as audio.voices does, the later line counts.
    // The last line has no line end and must still be read.
    writeFile("# a comment = graphics.vsync = false\r\n"
              "\r\n"
              "unknown.key = 12\r\n"
              "graphics.fullscreen=true\r\n"
              "graphics.enhancedText= true\r\n"
              "graphics.customBackgrounds =true\r\n"
              "   graphics.vsync\t=\tfalse   \r\n"
              "Graphics.ssao = true\r\n"
              "audio.voices = \"\"\r\n"
              "audio.soundFont =   \"My Sound Font.sf2\"   \r\n"
              "gamedata.language = \"ENG\r\n"
              "graphics.renderer =\r\n"
              "graphics.renderer\r\n"
              "cheats.enabled = true # not a comment\r\n"
              "audio.musicVolume = 40 percent\r\n" +
              longControls + "\r\n" +
              "controls.run = key:Left Shift, pad:dpup\r\n"
              "controls.map =\r\n"
              "controls.jump = key:J\r\n"
              "controls.cancel = key:Nothing, pad:nothing\r\n"
              "controls.lookUp \t= key:Q\r\n"
              "controls.options\r\n" +
              "postprocessing.bloom = true\n" // a line end without the CR
              "audio.voices = \"" +
              longFont + "\"");
    loadOptionsFile();

    // An "=" glued to the key leaves these graphics lines unread, while a missing blank after it
    // does no harm, as customBackgrounds shows. Touch lines differ: "touch.dpad=0.5 0.5 70" is
    // read.
    EXPECT_FALSE(options.fullscreen);
    EXPECT_FALSE(options.enhancedText);
    EXPECT_TRUE(options.customBackgrounds);
    EXPECT_FALSE(options.vsync);
    // Keys are case-sensitive, so "Graphics.ssao" is an unknown key.
    EXPECT_FALSE(options.ssao);
    EXPECT_STREQ(options.soundFont, "My Sound Font.sf2");
    // The closing quote is missing in the file; the text then runs to the end of the line, without
    // the CR.
    EXPECT_STREQ(options.language, "ENG");
    // Neither the empty value nor the line without "=" replaces the default name.
    EXPECT_STREQ(options.renderer, "auto");
    // A # starts a comment only at the beginning of a line. Here the first word of the value,
    // "true", decides.
    EXPECT_TRUE(options.cheatsEnabled);
    EXPECT_EQ(options.musicVolume, 40);
    EXPECT_EQ(options.scanlineLevel, 2); // missing from the file: the default
    EXPECT_TRUE(options.bloom);
    // 63 of the 200 characters are kept.
    EXPECT_EQ(std::string(options.voices), longFont.substr(0, 63));
    EXPECT_EQ(getActionBindingList(ACTION_ACTION), (std::vector<InputBinding>{key(40), button(3)}));
    EXPECT_EQ(getActionBindingList(ACTION_RUN), (std::vector<InputBinding>{key(225), button(11)}));
    // An "=" with nothing after it unbinds the action, and so does a list of nothing but unknown
    // names, as for cancel below.
    EXPECT_TRUE(getActionBindingList(ACTION_MAP).empty());
    EXPECT_TRUE(getActionBindingList(ACTION_CANCEL).empty());
    EXPECT_EQ(getActionBindingList(ACTION_LOOK_UP), std::vector<InputBinding>{key(SDL_SCANCODE_Q)});
    // Without an "=" the line is ignored and the default bindings stay, unlike the empty list of
    // controls.map.
    EXPECT_EQ(getActionBindingList(ACTION_OPTIONS), makeDefaultActionBindings(ACTION_OPTIONS));
    EXPECT_EQ(getActionBindingList(ACTION_UP), makeDefaultActionBindings(ACTION_UP));
}

TEST_F(OptionsFile, TextsAreCutWithoutSplittingACharacter) {
    // 14 ASCII bytes, then a two-byte character across the 15-byte limit of the language.
    parse("gamedata.language = \"ABCDEFGHIJKLMN\xc3\xa9Z\"\n");
    // Only the first byte of the two-byte character would fit as byte 15, so the character is
    // dropped whole. The Z after it is not moved up into the free byte.
    EXPECT_STREQ(options.language, "ABCDEFGHIJKLMN");
    parse("gamedata.language = \"ABCDEFGHIJKLMNOPQRS\"\n");
    // With ASCII alone the full 15 of the 19 bytes are used.
    EXPECT_STREQ(options.language, "ABCDEFGHIJKLMNO");
}

TEST_F(OptionsFile, LineBreaksInTextsCannotStartNewSettings) {
    // Written straight into the field, since text that comes through the parser is already split
    // at line ends.
    std::strcpy(options.voices, "a\r\ncheats.enabled = true");
    std::string text = formatOptionsFile();
    // The CR and LF are left out and the rest is joined, so the would-be setting stays inside the
    // quotes on one line.
    EXPECT_NE(text.find("\r\naudio.voices = \"acheats.enabled = true\"\r\n"), std::string::npos);
    parse(text);
    EXPECT_FALSE(options.cheatsEnabled);
}

TEST_F(OptionsFile, AFailedSaveKeepsTheOldFileAndSaysSo) {
    writeFile("graphics.frameLimit = 30\r\n");
    // A disk that fills up after 100 bytes: the new file cannot be written whole.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error that the save can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be restored
    // without special rights.
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    options.frameLimit = 90;
    LogCapture capture;
    EXPECT_FALSE(saveOptionsFile());
    // The limit holds for the whole process, so it is lifted right after the save, before anything
    // else needs to write.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    std::string log = capture.text();
    // The half-written temporary must be gone too, not just the old file kept.
    EXPECT_TRUE(otherFiles().empty());
    EXPECT_NE(log.find("[CFG] Failed to save config file\n"), std::string::npos);
    EXPECT_EQ(log.find("Settings saved"), std::string::npos);
    EXPECT_EQ(readFile(), "graphics.frameLimit = 30\r\n");
    // A failed save does not roll back the settings in memory: the 90 stays in use while the file
    // still says 30.
    EXPECT_EQ(options.frameLimit, 90);
}

TEST_F(OptionsFile, AFolderInThePlaceOfTheFileIsNotReplaced) {
    std::filesystem::create_directory(path());
    // Gives the folder some content, so that a save which emptied or replaced it would be noticed
    // below.
    std::filesystem::create_directory(path() + "/inside");
    LogCapture capture;
    EXPECT_FALSE(saveOptionsFile());
    EXPECT_NE(capture.text().find("[CFG] Failed to save config file"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(path() + "/inside"));
    EXPECT_TRUE(otherFiles().empty());
}

TEST_F(OptionsFile, AMissingFolderIsAFailedSave) {
    // The save is expected to fail here and not to create the missing folders.
    userFolder = scratch.path().string() + "/no/such/folder/";
    LogCapture capture;
    EXPECT_FALSE(saveOptionsFile());
    EXPECT_NE(capture.text().find("[CFG] Failed to save config file"), std::string::npos);
}

TEST_F(OptionsFile, SavingReplacesALongerOldFileWhole) {
    // Far longer than a saved file. Writing over it in place without cutting it would leave a tail
    // of # signs.
    writeFile(std::string(100000, '#') + "\r\n");
    ASSERT_TRUE(saveOptionsFile());
    EXPECT_EQ(readFile(), formatOptionsFile());
}

TEST_F(OptionsFile, AHugeFileIsReadOnlyAsFarAsTheLimit) {
    std::string text = "graphics.frameLimit = 30\n";
    // Two MiB of # signs form one comment line that reaches past the size limit. The setting after
    // it is never seen, so the 30 before it stands; reading the whole file would give 90.
    text += std::string(2 << 20, '#');
    text += "\ngraphics.frameLimit = 90\n";
    writeFile(text);
    std::string log = captureLog([&] { loadOptionsFile(); });
    EXPECT_NE(log.find("[CFG] WARNING:"), std::string::npos);
    EXPECT_EQ(options.frameLimit, 30);
}

TEST_F(OptionsFile, TheRendererNameIsWrittenSoThatItReadsBack) {
    // The quotes keep the outer blanks in memory, but the name is saved without quotes and so
    // without those blanks.
    parse("graphics.renderer = \" vulkan \"\n");
    EXPECT_STREQ(options.renderer, " vulkan ");
    EXPECT_NE(formatOptionsFile().find("\r\ngraphics.renderer = vulkan\r\n"), std::string::npos);
    parse("graphics.renderer = \"\"\n");
    EXPECT_STREQ(options.renderer, "");
    std::string text = formatOptionsFile();
    // An empty name is written as "auto". Reading it back therefore gives "auto", not the empty
    // text that was in memory.
    EXPECT_NE(text.find("\r\ngraphics.renderer = auto\r\n"), std::string::npos);
    parse(text);
    EXPECT_STREQ(options.renderer, "auto");
}

TEST_F(OptionsFile, AnUnreadableFileGivesTheDefaults) {
    // A folder under the file's name exists but cannot be read as a file, which must be told apart
    // from a missing file.
    std::filesystem::create_directory(path());
    options.frameLimit = 7;
    std::string log = captureLog([&] { loadOptionsFile(); });
    EXPECT_NE(log.find("[CFG] ERROR: cannot read"), std::string::npos) << log;
    EXPECT_EQ(log.find("Settings loaded"), std::string::npos);
    EXPECT_EQ(options.frameLimit, 60);
}

TEST_F(OptionsFile, SavesFromTwoThreadsLeaveOneWholeFile) {
    // Both threads count here, so the counter has to be atomic.
    std::atomic<int> failures{0};
    auto saveMany = [&failures] {
        for (int i = 0; i < 20; ++i)
            if (!saveOptionsFile())
                ++failures;
    };
    LogCapture capture;
    std::thread other(saveMany);
    // Runs on the test's own thread while the other one saves, 20 saves on each side. The settings
    // do not change meanwhile, so any whole save equals formatOptionsFile.
    saveMany();
    other.join();
    capture.text();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(readFile(), formatOptionsFile());
    EXPECT_TRUE(otherFiles().empty());
}

// A file that is there but cannot be read or is no text belongs to the player: it is reported as
// such (not as missing), and the next save moves it to a dated copy instead of overwriting it.
TEST_F(OptionsFile, AnUnreadableFileSurvivesARunThatSaves) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* reason;
        std::function<bool(const std::filesystem::path&)> isKept; // the dated copy is the file
    };
    // The length is passed because the zero byte would otherwise end the string. The 30 bytes are
    // 24 of text, the line end, the three control bytes and the literal's own closing zero.
    const std::string binary("graphics.frameLimit = 30\r\n\0\x01\x02", 30);
    // Opening a named pipe for reading normally waits for a writer, so the load has to notice the
    // kind of file first or this case would hang. The checks on the copies look at the pipe and
    // the link themselves, since is_symlink does not follow links.
    const Case cases[] = {
        {"binary", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << binary; }, "not a text file",
         [&](const std::filesystem::path& copy) {
             std::ifstream in(copy, std::ios::binary);
             return std::string(std::istreambuf_iterator<char>(in), {}) == binary;
         }},
        {"named pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "a named pipe, not a regular file",
         [](const std::filesystem::path& copy) { return std::filesystem::is_fifo(copy); }},
        {"link to itself", [](const std::string& p) { ASSERT_EQ(symlink(p.c_str(), p.c_str()), 0); },
         "Too many levels of symbolic links",
         [](const std::filesystem::path& copy) { return std::filesystem::is_symlink(copy); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, both the options file and the dated copy. An old
        // copy would break the count of one below.
        std::filesystem::remove_all(path());
        for (const std::string& name : otherFiles())
            std::filesystem::remove(scratch.path() / name);
        c.make(path());
        std::string log = captureLog([&] { loadOptionsFile(); });
        EXPECT_NE(log.find("[CFG] ERROR: cannot read " + path() + " (" + c.reason + "): kept as it is, using defaults\n"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("No config file found"), std::string::npos);
        EXPECT_EQ(options.frameLimit, 60);

        // Differs from the default of 60, so the later load shows that the new file was really
        // written and read.
        options.frameLimit = 90;
        bool saved = false;
        log = captureLog([&] { saved = saveOptionsFile(); });
        ASSERT_TRUE(saved);
        std::vector<std::string> copies = otherFiles();
        // Exactly one other file: the copy that was moved aside, and no temporary of the save.
        ASSERT_EQ(copies.size(), 1u);
        const std::string& copy = copies[0];
        // The name starts with the options file's name and a dot and ends in ".bad"; the part
        // between is not checked.
        EXPECT_EQ(copy.rfind("veld_remaster.cfg.", 0), 0u) << copy;
        EXPECT_EQ(copy.substr(copy.size() - 4), ".bad");
        EXPECT_NE(log.find("[CFG] The unreadable " + path() + " is kept as " + scratch.file(copy) + "\n"), std::string::npos)
            << log;
        // The original itself was moved, not its content copied: a pipe is still a pipe and a link
        // still a link.
        EXPECT_TRUE(c.isKept(scratch.path() / copy));
        loadOptionsFile();
        EXPECT_EQ(options.frameLimit, 90);
        // Once replaced, the file is ours: the next save moves nothing aside.
        ASSERT_TRUE(saveOptionsFile());
        EXPECT_EQ(otherFiles().size(), 1u);
    }
}

// The launcher and the game may save at the same moment: each writes its own temporary, so the
// file is always one whole save.
TEST_F(OptionsFile, TwoProcessesSavingAtOnceLeaveAFileThatParses) {
    // The children inherit this value through fork, so their saves and the parent's
    // formatOptionsFile give the same text.
    options.frameLimit = 75;
    // Output still buffered at the fork would be held by the children as well and could be written
    // more than once.
    std::fflush(stdout);
    pid_t children[2];
    for (pid_t& child : children) {
        child = fork();
        if (child == 0) {
            // Keeps the children's log lines, one per save, out of the test output.
            std::freopen("/dev/null", "w", stdout);
            int failures = 0;
            for (int i = 0; i < 200; ++i)
                failures += saveOptionsFile() ? 0 : 1;
            // Leaves without running destructors or exit handlers. A normal end would let the
            // child clean up the scratch folder that the parent and the other child still use.
            _exit(failures == 0 ? 0 : 1);
        }
        ASSERT_GT(child, 0);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // WIFEXITED comes first because the exit code means something only when the child ended by
        // itself and not by a signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(readFile(), formatOptionsFile());
    EXPECT_TRUE(otherFiles().empty());
    // Puts the frame limit back to 60, so the 75 checked below can only come from the file.
    resetOptionsToDefaults();
    EXPECT_EQ(captureLog([&] { loadOptionsFile(); }), "[CFG] Settings loaded\n");
    EXPECT_EQ(options.frameLimit, 75);
}

// The touch editor and the controls window change settings on other threads while the file is
// written: each line holds one whole value, old or new (run under ThreadSanitizer too).
TEST_F(OptionsFile, SavingWhileTheTouchSettingsAndControlsChangeElsewhere) {
    std::atomic<bool> done{false};
    std::thread editor([&] {
        // One binding list per action, empty except for the one set below. Storing this set
        // therefore unbinds the other actions.
        ActionBindingSet moved(GAME_ACTION_COUNT);
        // Scancode 10 is G, the "key:G" looked for in the saved text below.
        moved[ACTION_ACTION] = {key(10)};
        for (int i = 0; i < 300; ++i) {
            {
                // Place, size and opacity change under this one lock. Writing them without it
                // would race with the thread that formats the file.
                std::lock_guard<std::mutex> hold(touchOptionsMutex);
                // The size runs from 50 to 199, inside the range the parser accepts.
                options.touchParts[TOUCH_DPAD] = {true, 0.25f, 0.75f, 50 + i % 150};
                options.touchOpacity = i % 2 ? 25 : 200;
            }
            // The vibration setting is not under the touch lock and is stored through the
            // shared-option helper instead.
            storeSharedOption(getControllerSettings().vibration, i % 2 != 0);
            // Switches between two complete sets, so a saved action line shows either G alone or
            // the default pair.
            if (i % 2)
                setAllActionBindings(moved);
            else
                resetActionBindings();
        }
        done = true;
    });
    while (!done) {
        const std::string text = formatOptionsFile();
        // Besides the 25 and 200 of the editor, 100 is accepted: it is the default, seen until the
        // editor's first change.
        EXPECT_TRUE(text.find("\r\ntouch.opacity = 25\r\n") != std::string::npos ||
                    text.find("\r\ntouch.opacity = 200\r\n") != std::string::npos ||
                    text.find("\r\ntouch.opacity = 100\r\n") != std::string::npos);
        EXPECT_TRUE(text.find("\r\ncontrols.action = key:G\r\n") != std::string::npos ||
                    text.find("\r\ncontrols.action = key:Space, pad:a\r\n") != std::string::npos);
    }
    editor.join();
    // Done after the join, when nobody else touches the settings, so that the editor's last values
    // do not remain in the globals.
    resetOptionsToDefaults();
}
