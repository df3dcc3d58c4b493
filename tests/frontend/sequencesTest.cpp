// Picture sequences and the first game's ending, played from archives that an independent python3
// writer made out of its own pictures: every frame shows the writer's picture, frames stay their
// game's ticks, a key skips, the samples of each frame are asked for, and a damaged frame is
// applied as far as its data goes with one log line while the sequence goes on.
#include "menuKit.h"

#include "support/logCapture.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace menuKit;

namespace {

using Picture = std::vector<uint8_t>;

// What the hooks below record. playFrames clears all four before it runs a body, so after it
// returns they describe that one run, and a test that plays twice has to compare the first run
// before it starts the second.
std::vector<Picture> hookFrames;
std::vector<int> hookNumbers;
std::vector<Picture> uploads;
std::vector<std::string> fullScreenPictures;

// The picture arrives as a bare pointer, so its bytes are copied out here. The printed line puts
// the frame into the captured log between the program's own lines, which lets
// EachFrameAsksForItsSamples read the order of samples and pictures from one text.
void recordSequenceFrame(const char*, int frame, const uint8_t* picture) {
    hookFrames.emplace_back(picture, picture + screenBytes);
    hookNumbers.push_back(frame);
    std::printf("[TEST] frame %d\n", frame);
}
void recordUpload(const uint8_t* staging) { uploads.emplace_back(staging, staging + screenBytes); }
// Archive name and entry number are joined without a separator: entry 7 of CAMERA06 is kept as
// "CAMERA067".
void recordFullScreenPicture(const char* name, int entry) { fullScreenPictures.push_back(name + std::to_string(entry)); }

// What sequenceWriter.py wrote beside an archive: the palette as shown, then every frame's picture.
struct WrittenSequence {
    // The 768 bytes at the head of the .bin file, compared directly with currentPalette.
    std::vector<uint8_t> palette;
    std::vector<Picture> pictures;
};

struct ArchiveJob {
    const char* mode; // "sequence" or "ending"
    std::string name;
    std::string spec;
};

class Sequences : public MenuTest {
protected:
    // The base fixture is set up first and the hooks go in after it. No samples are asked for
    // unless a test fills the table itself, and menuScreenOpen starts false so that a test can
    // check that playing leaves it so.
    void SetUp() override {
        MenuTest::SetUp();
        sequenceFrameHook = recordSequenceFrame;
        backgroundCopyHook = recordUpload;
        fullScreenPictureHook = recordFullScreenPicture;
        sequenceSampleCount = 0;
        menuScreenOpen = false;
    }
    // The hooks are globals that outlive the fixture. They are taken out before the base class
    // tears down, or later tests would go on filling the vectors above.
    void TearDown() override {
        sequenceFrameHook = nullptr;
        backgroundCopyHook = nullptr;
        fullScreenPictureHook = nullptr;
        sequenceSampleCount = 0;
        MenuTest::TearDown();
    }
    // Runs the writer once for all the archives.
    void writeArchives(const std::vector<ArchiveJob>& jobs) {
        // One command line carries four arguments per job: mode, spec, archive and expected
        // pictures. Starting python once for all the jobs is cheaper than once per archive.
        std::string command = "python3 " + shellQuoted(sourceDir() + "/tools/fixtures/sequenceWriter.py");
        for (const ArchiveJob& job : jobs) {
            scratch.write(job.name + ".json", job.spec);
            command += std::string(" ") + job.mode + " " + shellQuoted(scratch.file(job.name + ".json")) + " " +
                       shellQuoted(scratch.file(job.name + ".PAK")) + " " + shellQuoted(scratch.file(job.name + ".bin"));
        }
        // A failed ASSERT returns from this helper and not from the test that called it, so the
        // test runs on and fails again where it reads the files.
        ASSERT_EQ(runCommand(command), 0);
    }
    // Reads back what the writer expects to be shown. The file must hold at least the 768 palette
    // bytes, since they are taken without a check of the length.
    WrittenSequence written(const std::string& name) {
        const std::vector<uint8_t> bytes = scratch.read(name + ".bin");
        WrittenSequence result;
        result.palette.assign(bytes.begin(), bytes.begin() + 768);
        // Takes whole pictures as long as they fit; a shorter rest at the end is left out. The
        // number of pictures therefore comes from the file's length: 768 + 7 * 64000 bytes give 7.
        for (size_t at = 768; at + screenBytes <= bytes.size(); at += screenBytes)
            result.pictures.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + screenBytes));
        return result;
    }
    // Runs `body` as the game thread while the main side plays `inputs`, `step` apart; the frames
    // it took.
    template <class Body> int playFrames(uint64_t step, const Inputs& inputs, Body body) {
        // Records of an earlier run would otherwise be counted into this one; several tests call
        // playFrames in a loop over their cases.
        hookFrames.clear();
        hookNumbers.clear();
        uploads.clear();
        fullScreenPictures.clear();
        restartFrameHandOver();
        PlayerSide side(step, inputs);
        // Opens the first frame before the body runs. That is why a body that shows nothing still
        // counts 1 frame, and why the expected counts in the tests begin with 1 +.
        beginGameFrame();
        body();
        // Both values are read before finish(), so they tell what happened up to the end of the
        // body. ranOutOfInput tells a body that came to its own end from one that was stopped by a
        // request to quit.
        const int used = side.framesStarted();
        ranOutOfInput = side.askedToQuit();
        side.finish();
        // Input is kept in globals. A key still held when one case ends would skip the sequence of
        // the next.
        key = JoyD = Click = 0;
        return used;
    }
};

// Compares the pictures at two places: as the sequence hands them to the frame hook, and as they
// are uploaded for the screen. The palette, the two log lines and the state left for the caller
// are checked after that.
TEST_F(Sequences, EveryFrameShowsTheWritersPictureInItsPalette) {
    useGame(VELD2);
    writeArchives({{"sequence", "BATL", R"({"frames": 7, "seed": 3, "whole": [3]})"}});
    const WrittenSequence source = written("BATL");
    LogCapture log;
    // Sequence 0 of VELD2 is BATL; no fade flags, played once. Forty inputs are far more than
    // seven pictures need at this step.
    playFrames(kFrameStep, repeat(nothing(), 40), [] { playSequence(0, 0, 1); });
    const std::string text = log.text();
    // Asserted before the loop, because a longer recording would index past the writer's pictures.
    ASSERT_EQ(hookFrames.size(), source.pictures.size()) << text;
    for (size_t i = 0; i < hookFrames.size(); ++i)
        EXPECT_TRUE(hookFrames[i] == source.pictures[i]) << "frame " << i << " differs from the writer's picture";
    EXPECT_TRUE(uploads == source.pictures) << "what reached the screen differs";
    EXPECT_EQ(std::vector<uint8_t>(currentPalette, currentPalette + 768), source.palette);
    EXPECT_EQ(countOf(text, "[SEQ] Playing sequence: BATL (fade 0, times 1)\n"), 1) << text;
    EXPECT_EQ(countOf(text, "[SEQ] Sequence BATL: 7 of 7 frames shown\n"), 1) << text;
    EXPECT_EQ(needCameraRefresh, 2);
    EXPECT_FALSE(menuScreenOpen);
    EXPECT_FALSE(ranOutOfInput);
}

// With a clock step of one tick a frame, the number of frames used gives the ticks a picture
// stays. One archive is written per game, since the games know different sequence names.
TEST_F(Sequences, FramesStayFourTicksAndFiveInTheThirdGame) {
    struct Case {
        GameId game;
        int index;
        const char* name;
        int ticks;
    };
    const std::vector<Case> cases = {{PIMB, 0, "PERE", 4}, {VELD2, 5, "EXPL", 4}, {VELD3, 12, "AN12", 5}};
    std::vector<ArchiveJob> jobs;
    for (const Case& c : cases)
        jobs.push_back({"sequence", c.name, R"({"frames": 3, "seed": 5})"});
    writeArchives(jobs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useGame(c.game);
        const int frames = playFrames(tickPeriodNs, repeat(nothing(), 40), [&] { playSequence(c.index, 0, 1); });
        EXPECT_EQ(hookNumbers, (std::vector<int>{0, 1, 2}));
        // Three pictures of 4 ticks take 12 frames, and with the frame already open that makes 13;
        // the third game's 5 ticks make it 16.
        EXPECT_EQ(frames, 1 + 3 * c.ticks) << "one tick a frame";
    }
}

// Covers how the number of plays, the count in the key frame, the entries in the archive and a key
// together decide which pictures appear. The hook's numbers show the order, and the log line shows
// how the sequence says it ended.
TEST_F(Sequences, PlaysRepeatAndAKeySkips) {
    struct Case {
        const char* name;
        int index;
        int times;
        Inputs inputs;
        std::vector<int> frames;
        const char* logLine;
    };
    useGame(VELD2);
    // Four entries each; the key frame asks for 4, 0, 1 or 9 frames.
    writeArchives({{"sequence", "GREN", R"({"frames": 4, "seed": 7})"},
                   {"sequence", "JEND", R"({"frames": 4, "seed": 8, "count": 0})"},
                   {"sequence", "MANI", R"({"frames": 4, "seed": 9, "count": 1})"},
                   {"sequence", "MER", R"({"frames": 4, "seed": 10, "count": 9})"}});
    // Times 0 plays on until a key. A second play starts from the key frame again, so GREN played
    // twice gives 0 to 3 two times and "8 of 4": the second number is the archive's entries, not
    // the pictures due. Two quiet inputs before Esc let two pictures through, six before Enter let
    // six through, and a key held from the start still lets the key frame be seen.
    const std::vector<Case> cases = {
        {"twice, the key frame again", 9, 2, repeat(nothing(), 40), {0, 1, 2, 3, 0, 1, 2, 3}, "GREN: 8 of 4 frames shown\n"},
        {"a key held from the start", 9, 1, repeat(hold(kEnter), 40), {0}, "GREN: 1 of 4 frames shown, skipped with a key\n"},
        {"a key at the third frame",
         9,
         1,
         repeat(nothing(), 2) + repeat(hold(kEsc), 40),
         {0, 1},
         "GREN: 2 of 4 frames shown, skipped with a key\n"},
        {"endless until a key",
         9,
         0,
         repeat(nothing(), 6) + repeat(hold(kEnter), 40),
         {0, 1, 2, 3, 0, 1},
         "GREN: 6 of 4 frames shown, skipped with a key\n"},
        {"a count of 0: the further plays show nothing", 10, 2, repeat(nothing(), 40), {0}, "JEND: 1 of 4 frames shown\n"},
        {"a count of 0 played endlessly ends", 10, 0, repeat(nothing(), 40), {0}, "JEND: 1 of 4 frames shown\n"},
        {"a count of 1: the key frame alone", 11, 3, repeat(nothing(), 40), {0, 0, 0}, "MANI: 3 of 4 frames shown\n"},
        {"a count past the archive stops at its end", 12, 2, repeat(nothing(), 40), {0, 1, 2, 3}, "MER: 5 of 4 frames shown\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // At this step each picture takes one frame, so positions in the input list can be matched
        // with pictures.
        playFrames(kFrameStep, c.inputs, [&] { playSequence(c.index, 0, c.times); });
        const std::string text = log.text();
        EXPECT_EQ(hookNumbers, c.frames);
        // The expected text ends with the line break. "8 of 4 frames shown" therefore doesn't
        // match a line that goes on with ", skipped with a key".
        EXPECT_EQ(countOf(text, std::string("[SEQ] Sequence ") + c.logLine), 1) << text;
        // Matters most for the endless play with a count of 0: it must end by itself and not
        // because the 40 inputs were used up.
        EXPECT_FALSE(ranOutOfInput);
    }
}

// Measures the fades by the frames they cost, as the pictures shown are the same with and without
// them.
TEST_F(Sequences, FadeFlagsFadeOutBeforeAndInAtTheFirstFrameOnly) {
    // Palette fades at speed 16 and 15 ticks a frame: out in 3 frames (levels 256, 16, 0), in in 2
    // (0, 240). Two plays of two frames, a frame each.
    struct Case {
        int flags;
        int frames;
    };
    // The 1 is the frame already open and the 4 are the pictures. Flag 1 adds the three frames of
    // the fade out; flags 2 and 4 add the same two of the fade in. With all three set the fade in
    // comes once: 1 + 3 + 2 + 4 = 10.
    const std::vector<Case> cases = {{0, 1 + 4}, {1, 1 + 3 + 4}, {2, 1 + 2 + 4}, {4, 1 + 2 + 4}, {7, 1 + 3 + 2 + 4}};
    useGame(VELD2);
    writeArchives({{"sequence", "COOK", R"({"frames": 2, "seed": 6})"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Two plays, so that a fade repeated at the second key frame would show up as extra
        // frames.
        const int frames = playFrames(kFrameStep, repeat(nothing(), 40), [&] { playSequence(4, c.flags, 2); });
        EXPECT_EQ(hookNumbers, (std::vector<int>{0, 1, 0, 1}));
        EXPECT_EQ(frames, c.frames);
    }
}

// A sample that can't be found leaves a log line with its number, and that line stands for the
// request here. Together with the hook's "[TEST] frame" lines it gives the order in which samples
// and pictures came.
TEST_F(Sequences, EachFrameAsksForItsSamples) {
    useGame(VELD2);
    writeArchives({{"sequence", "TORD", R"({"frames": 4, "seed": 11})"}});
    // Pairs of frame and sample number. Frame 2 has two samples, frame 6 lies past the end of this
    // sequence, and frame 3 comes after it in the table, so a search that stopped at the first
    // later frame would miss sample 13.
    const SequenceSample samples[] = {{0, 5}, {2, 7}, {2, 9}, {6, 11}, {3, 13}};
    std::copy(std::begin(samples), std::end(samples), sequenceSampleTable);
    sequenceSampleCount = 5;
    LogCapture log;
    playFrames(kFrameStep, repeat(nothing(), 40), [] { playSequence(13, 0, 1); });
    std::string order;
    std::istringstream lines(log.text());
    // Boils the log down to a short string: s and the number for a sample, f and the number for a
    // picture. Other lines are passed over, because sscanf returns 1 only if the text before the
    // number matches too.
    for (std::string line; std::getline(lines, line);) {
        int n = 0;
        if (std::sscanf(line.c_str(), "[MAIN] [SOUND] Sample missing %d", &n) == 1)
            order += "s" + std::to_string(n) + " ";
        else if (std::sscanf(line.c_str(), "[TEST] frame %d", &n) == 1)
            order += "f" + std::to_string(n) + " ";
    }
    // Samples are asked for before the picture of their frame, two of one frame in table order,
    // and 11 not at all.
    EXPECT_EQ(order, "s5 f0 f1 s7 s9 f2 s13 f3 ");
}

// The writer works out for itself what a damaged frame leaves on the picture, so the comparison
// covers the part that was applied as well as the later frames that build on it.
TEST_F(Sequences, ADamagedFrameIsAppliedAsFarAsItGoesAndTheSequenceGoesOn) {
    struct Case {
        const char* name; // archive
        int index;
        const char* spec;
        const char* logLine; // "" none
    };
    // Each spec damages one frame, named by its number as a string. The log knows two reasons: the
    // data stops before the frame is finished, or a run reaches beyond the last pixel.
    const std::vector<Case> cases = {
        {"PANT", 14, R"({"frames": 4, "seed": 12, "damage": {"2": "noEnd"}})",
         "PANT: frame 2 is damaged (its data ends before the frame does)"},
        {"VERE", 15, R"({"frames": 4, "seed": 13, "damage": {"2": "cutRecord"}})",
         "VERE: frame 2 is damaged (its data ends before the frame does)"},
        {"PL21", 16, R"({"frames": 4, "seed": 14, "damage": {"1": "pastPicture"}})",
         "PL21: frame 1 is damaged (a run goes past the picture's 64000 pixels)"},
        {"PL22", 17, R"({"frames": 4, "seed": 15, "damage": {"3": "shortWhole"}})",
         "PL22: frame 3 is damaged (its data ends before the frame does)"},
        {"ENDX", 18, R"({"frames": 4, "seed": 16, "damage": {"1": "tiny"}})",
         "ENDX: frame 1 is damaged (its data ends before the frame does)"},
    };
    useGame(VELD2);
    std::vector<ArchiveJob> jobs;
    for (const Case& c : cases)
        jobs.push_back({"sequence", c.name, c.spec});
    writeArchives(jobs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WrittenSequence source = written(c.name);
        LogCapture log;
        // Twice: the damaged frame is told of once.
        playFrames(kFrameStep, repeat(nothing(), 80), [&] { playSequence(c.index, 0, 2); });
        const std::string text = log.text();
        // Two plays of four frames. A sequence that stopped at the damage would fall short of 8.
        ASSERT_EQ(hookFrames.size(), 8u) << text;
        // The second play must give the same pictures as the first, hence i % 4; nothing of the
        // first play may be left in them.
        for (size_t i = 0; i < hookFrames.size(); ++i)
            EXPECT_TRUE(hookFrames[i] == source.pictures[i % 4]) << "frame " << i << " differs from what its data gives";
        EXPECT_EQ(countOf(text, std::string("[SEQ] Sequence ") + c.logLine + "; applied as far as it goes\n"), 1) << text;
        // Counts the bare words as well, so that a second report with another frame or reason
        // would be noticed.
        EXPECT_EQ(countOf(text, "is damaged"), 1) << text;
        EXPECT_EQ(countOf(text, "[SEQ] Sequence " + std::string(c.name) + ": 8 of 4 frames shown\n"), 1) << text;
    }
}

// A damaged later frame still has a picture to be applied to, but a short key frame gives none to
// start from. So nothing reaches the hook, and the closing line counts 0 frames.
TEST_F(Sequences, AKeyFrameTooShortStopsTheSequenceWithALine) {
    useGame(VELD2);
    writeArchives({{"sequence", "SORT", R"({"frames": 4, "seed": 17, "damage": {"0": "shortKey"}})"}});
    LogCapture log;
    playFrames(kFrameStep, repeat(nothing(), 40), [&] { playSequence(19, 0, 1); });
    const std::string text = log.text();
    EXPECT_TRUE(hookFrames.empty());
    // 64770 is the 64000 pixels plus the 770 bytes that stand before them in the entry.
    EXPECT_EQ(countOf(text, "[SEQ] Sequence SORT: its key frame holds 64000 bytes, not 64770; the sequence stops\n"), 1) << text;
    EXPECT_EQ(countOf(text, "[SEQ] Sequence SORT: 0 of 4 frames shown\n"), 1) << text;
}

// Checks both ends of each game's range and the first index past it: VELD2 has 0 to 32, VELD3 0 to
// 63, PIMB just 0. VELD1 and ORVANE give null even for 0, and so does a negative index.
TEST_F(Sequences, OnlyTheGamesSequencesHaveNames) {
    struct Case {
        GameId game;
        int index;
        const char* name; // null: none
    };
    const std::vector<Case> cases = {{VELD2, 0, "BATL"},  {VELD2, 32, "LAST"},  {VELD2, 33, nullptr}, {VELD3, 0, "AN0"},
                                     {VELD3, 63, "AN63"}, {VELD3, 64, nullptr}, {PIMB, 0, "PERE"},    {PIMB, 1, nullptr},
                                     {VELD1, 0, nullptr}, {ORVANE, 0, nullptr}, {VELD2, -1, nullptr}};
    for (const Case& c : cases) {
        useGame(c.game);
        const char* name = getSequenceName(c.index);
        // Null is turned into a word on both sides, because a std::string can't be built from a
        // null pointer.
        EXPECT_EQ(name ? std::string(name) : "(none)", c.name ? c.name : "(none)") << int(c.game) << " " << c.index;
    }
    useGame(VELD1);
    LogCapture log;
    // All three fade flags are set, yet one frame is used: the sequence is refused before any fade
    // begins.
    const int frames = playFrames(kFrameStep, repeat(nothing(), 5), [] { playSequence(3, 7, 1); });
    EXPECT_EQ(log.text(), "[SEQ] No sequence 3 in this game\n");
    EXPECT_EQ(frames, 1) << "it takes no frame";
}

// Runs the decoder on bytes written by hand. It writes over a picture that is already there, so
// each case checks pixels that should change and pixels that should stay.
TEST(SequenceFrames, RunLengthRecordsOverThePictureBefore) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        SequenceFrameResult result;
        std::vector<std::pair<int, uint8_t>> pixels; // (position, value) checked afterwards
    };
    // Builds a run with a two-byte count, low byte first: 64000 becomes 0, 250. The operations 5,
    // 7, 9, 40 and 200 in the cases all take this form.
    auto longRun = [](uint8_t op, int count, uint8_t value) {
        return std::vector<uint8_t>{op, uint8_t(count), uint8_t(count >> 8), value};
    };
    // The first vector comes by value, so it can be extended and returned while the caller's stays
    // as it was. Nested calls put the records in reading order.
    auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // In the first case 1 sets one pixel to 9, 2 sets two to 8, and 3 takes a one-byte count, here
    // three pixels of 7. Then 200 reads the count 4 + 1 * 256 = 260 and fills pixels 6 to 265 with
    // 6, and 0 ends the frame. In the "after others" case 63998 pixels are kept, one becomes 6,
    // and of the last two only pixel 63999 is left to take the 3.
    const std::vector<Case> cases = {
        {"each operation",
         {1, 9, 2, 8, 3, 3, 7, 200, 4, 1, 6, 0},
         SequenceFrameResult::Complete,
         {{0, 9}, {1, 8}, {2, 8}, {3, 7}, {5, 7}, {6, 6}, {265, 6}, {266, 1}}},
        {"value 0 keeps the picture before", {3, 4, 0, 2, 5, 0}, SequenceFrameResult::Complete, {{3, 1}, {4, 5}, {5, 5}, {6, 1}}},
        {"runs of length 0", {3, 0, 9, 40, 0, 0, 9, 1, 5, 0}, SequenceFrameResult::Complete, {{0, 5}, {1, 1}}},
        {"a run to the last pixel", join(longRun(5, 64000, 4), {0}), SequenceFrameResult::Complete, {{0, 4}, {63999, 4}}},
        {"a run one past it is cut at the picture's end",
         join(longRun(5, 64001, 4), {0}),
         SequenceFrameResult::PastPicture,
         {{0, 4}, {63999, 4}}},
        {"a run past it after others",
         join(join(join(longRun(5, 63998, 0), {1, 6}), {2, 3}), {0}),
         SequenceFrameResult::PastPicture,
         {{63997, 1}, {63998, 6}, {63999, 3}}},
        {"nothing after the cut run is read", join(join(longRun(5, 63999, 0), {3, 9, 8}), {1, 7, 0}),
         SequenceFrameResult::PastPicture, {{63998, 1}, {63999, 8}}},
        {"no end", {1, 9}, SequenceFrameResult::PastEntry, {{0, 9}}},
        {"a count cut short", {7, 3}, SequenceFrameResult::PastEntry, {{0, 1}}},
        {"a value cut short", {3, 3}, SequenceFrameResult::PastEntry, {{0, 1}}},
        {"no data", {}, SequenceFrameResult::PastEntry, {{0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with 1 and not 0, so that a pixel kept by a run of value 0 differs from one that
        // was overwritten with 0.
        std::vector<uint8_t> picture(screenBytes, 1);
        EXPECT_EQ(decodeSequenceFrame(c.data.data(), c.data.size(), picture.data()), c.result);
        for (const auto& [position, value] : c.pixels)
            EXPECT_EQ(picture[size_t(position)], value) << "pixel " << position;
    }
}

// Amount 0 must give the palette back unchanged and amount 1 the colour itself, without rounding
// errors at either end.
TEST(SequenceFrames, PalettesBlendAllTheWayOrHalfWayTowardAColour) {
    std::vector<uint8_t> palette(768);
    // 7 shares no factor with 256, so the first 256 entries already hold every byte value once.
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = uint8_t(i * 7 % 256);
    const uint8_t yellow[3] = {255, 240, 0};
    std::vector<uint8_t> out(768);
    blendPaletteToward(palette.data(), yellow, 0.0f, out.data());
    EXPECT_EQ(out, palette);
    blendPaletteToward(palette.data(), yellow, 1.0f, out.data());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], yellow[i % 3]) << i;
    // Entry 1 is 7 and its colour part 240: 247 / 2 gives 123, not 124.
    blendPaletteToward(palette.data(), yellow, 0.5f, out.data());
    for (size_t i = 0; i < out.size(); ++i) // the half-way point, cut to an integer
        ASSERT_EQ(out[i], (palette[i] + yellow[i % 3]) / 2) << i;
}

// Adds the room that the first game's ending shows before the tree. It reuses the hooks and
// playFrames of the sequences.
class Ending : public Sequences {
protected:
    // CAMERA06.PAK with a picture in entry 7.
    void writeLastRoom() {
        // Entry i is filled with the byte 40 + i, so the room in entry 7 is a picture of nothing
        // but 47. The entries before it are 16 bytes long and serve to give it its number.
        PakWriter pak;
        for (int i = 0; i < 8; ++i)
            pak.addStored(std::vector<uint8_t>(i == 7 ? screenBytes : 16, uint8_t(40 + i)));
        scratch.writePak("CAMERA06", pak);
    }
};

TEST_F(Ending, TheTreeBurnsInTheWritersFlameFrames) {
    useGame(VELD1);
    writeLastRoom();
    writeArchives({{"ending", "ENDSEQ", R"({"frames": 5, "seed": 21})"}});
    const WrittenSequence flames = written("ENDSEQ");
    // Takes the tree from the archive through the game's own loader. The loaded buffer belongs to
    // the caller, so it is copied and then freed.
    const std::vector<uint8_t> entry0 = [&] {
        int size = 0;
        uint8_t* bytes = loadPak("ENDSEQ", 0, &size);
        std::vector<uint8_t> copy(bytes, bytes + size);
        std::free(bytes);
        return copy;
    }();
    // The picture follows the first 770 bytes of the entry, as in a sequence's key frame.
    const Picture tree(entry0.begin() + 770, entry0.begin() + 770 + screenBytes);
    // Taken before the ending plays, to show afterwards that the archive's palette has not
    // replaced the game's.
    const std::vector<uint8_t> palette(currentPalette, currentPalette + 768);
    LogCapture log;
    playFrames(kFrameStep, repeat(nothing(), 40), [] { playEndingSequence(); });
    const std::string text = log.text();
    // The uploads in order: the room, the tree, then the flame frames from the .bin file, which
    // make six in all.
    std::vector<Picture> expected = {Picture(screenBytes, 47), tree};
    expected.insert(expected.end(), flames.pictures.begin(), flames.pictures.end());
    ASSERT_EQ(uploads.size(), expected.size()) << text;
    EXPECT_TRUE(uploads == expected) << "the room, the tree and its four flame frames";
    EXPECT_EQ(fullScreenPictures, (std::vector<std::string>{"CAMERA067", "ENDSEQ0"}));
    EXPECT_EQ(countOf(text, "[SEQ] Ending: the tree burns (4 flame frames)\n"), 1) << text;
    EXPECT_EQ(std::vector<uint8_t>(currentPalette, currentPalette + 768), palette) << "the game's palette is kept";
    // Whatever froze the game clock while the ending played has been undone again.
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
    EXPECT_EQ(needCameraRefresh, 1);
    EXPECT_FALSE(menuScreenOpen);
    EXPECT_FALSE(ranOutOfInput);
}

// Runs the ending in four states one after the other: a damaged flame frame, no archive, an
// archive whose first entry can't be read, and a game without this ending. Each state is made out
// of the files the one before left behind.
TEST_F(Ending, ADamagedFlameFrameIsAppliedAsFarAsItGoesAndAMissingArchiveEndsItSafely) {
    useGame(VELD1);
    writeLastRoom();
    writeArchives({{"ending", "ENDSEQ", R"({"frames": 5, "seed": 22, "damage": {"3": "pastPicture"}})"}});
    const WrittenSequence flames = written("ENDSEQ");
    LogCapture log;
    playFrames(kFrameStep, repeat(nothing(), 40), [] { playEndingSequence(); });
    std::string text = log.text();
    ASSERT_EQ(uploads.size(), 6u) << text;
    // The first two uploads are the room and the tree. Flame frame 3 is therefore pictures[2] and
    // uploads[4], and the frames after it must be right as well.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(uploads[2 + i] == flames.pictures[i]) << "flame frame " << i + 1 << ", the damaged one as far as it goes";
    EXPECT_EQ(countOf(text, "[SEQ] Ending: flame frame 3 is damaged (a run goes past the picture's 64000 pixels); applied as far "
                            "as it goes\n"),
              1)
        << text;
    EXPECT_EQ(countOf(text, "is damaged"), 1) << text;

    // CAMERA06 stays in place, so the missing ENDSEQ is the one thing that can end the run here.
    std::filesystem::remove(scratch.path() / "ENDSEQ.PAK");
    LogCapture missing;
    int frames = playFrames(kFrameStep, repeat(nothing(), 5), [] { playEndingSequence(); });
    EXPECT_EQ(countOf(missing.text(), "[SEQ] Ending: ENDSEQ.PAK missing\n"), 1);
    EXPECT_EQ(frames, 1);

    // Entry 0 there but unreadable (its header states more bytes than the file holds), the flame
    // frames whole.
    PakWriterEntry entry0;
    // The data has the full length of a key frame; what keeps it from being read is the size
    // stated on the next line, 1048576 bytes.
    entry0.data = std::vector<uint8_t>(64770, 1);
    entry0.packedSize = 0x100000;
    PakWriter unreadable;
    unreadable.add(entry0);
    unreadable.addStored(std::vector<uint8_t>(4, 0));
    scratch.writePak("ENDSEQ", unreadable);
    LogCapture damaged;
    frames = playFrames(kFrameStep, repeat(nothing(), 5), [] { playEndingSequence(); });
    EXPECT_EQ(countOf(damaged.text(), "[SEQ] Ending: entry 0 of ENDSEQ could not be read: no ending\n"), 1) << damaged.text();
    // A file that is there but can't be read must not be reported as missing.
    EXPECT_EQ(countOf(damaged.text(), "ENDSEQ.PAK missing"), 0) << damaged.text();
    EXPECT_EQ(frames, 1);

    useGame(VELD2);
    frames = playFrames(kFrameStep, repeat(nothing(), 5), [] { playEndingSequence(); });
    EXPECT_EQ(frames, 1) << "only the first game has the ending";
}

} // namespace
