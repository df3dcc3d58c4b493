// Voice-over: voice sets of files or of a CD image, the names the options may give, book pages
// joined and resampled (checked with sox), and their background decoding.
#include "audio/audio.h"
#include "audio/audioEngine.h"
#include "audio/bookPageVoices.h"
#include "audio/narratorVoices.h"
#include "audio/voicePlayback.h"
#include "data/data.h"
#include "support/fixtureTool.h"
#include "support/logCapture.h"
#include "support/machinePace.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A voice file written by sox: a sine of `frequency` Hz for `seconds` at `rate`, 8-bit for VOC.
void soxVoice(const std::string& path, int rate, int frequency, double seconds = 0.5) {
    // Names such as 030200.VOC lie directly in the working folder and have no parent to create.
    if (fs::path(path).has_parent_path())
        fs::create_directories(fs::path(path).parent_path());
    // Just the spellings .voc and .VOC get the explicit format. A .Voc file gets none and is left
    // to sox's own choice by extension.
    const std::string format =
        path.size() > 4 && (path.substr(path.size() - 4) == ".voc" || path.substr(path.size() - 4) == ".VOC")
            ? " -t voc -b 8 -e unsigned-integer"
            : "";
    // A failed ASSERT leaves this helper but not the test that called it: the test counts as
    // failed and still runs on.
    ASSERT_EQ(runCommand("sox -n -r " + std::to_string(rate) + " -c 1" + format + " " + shellQuoted(path) + " synth " +
                         std::to_string(seconds) + " sine " + std::to_string(frequency) + " vol 0.5"),
              0)
        << path;
}

// A value of sox's `stat` report of a file ("Samples read", "Rough   frequency", ...).
double soxStat(const std::string& path, const std::string& key) {
    // sox writes the stat report to the error stream, so it is redirected to be captured. The -n
    // stands for no output file.
    const std::string report = commandOutput("sox " + shellQuoted(path) + " -n stat 2>&1");
    const size_t at = report.find(key);
    // -1 is far from every expected value, so a report without the key fails the caller's
    // comparison.
    if (at == std::string::npos)
        return -1;
    // The number stands after the first colon behind the key, and atof skips the blanks before it.
    return std::atof(report.c_str() + report.find(':', at) + 1);
}

// The option is a fixed array, so snprintf cuts a longer name short and still ends it with a zero.
void setVoicesOption(const std::string& name) { std::snprintf(options.voices, sizeof options.voices, "%s", name.c_str()); }

// Each test runs inside its own scratch folder, so the relative paths "Voices/..." and
// "000013.VOC" refer to files the test wrote itself. The audio is started without a device, and
// the narrator option starts out empty.
struct VoiceOver : testing::Test {
    ScratchFolder scratch;
    std::unique_ptr<CurrentDirectory> here;
    void SetUp() override {
        here = std::make_unique<CurrentDirectory>(scratch.path());
        captureLog([] { initAudioWithoutDevice(); });
        setVoicesOption("");
    }
    void TearDown() override {
        captureLog([] {
            // The voice is stopped while the audio still runs, and the cache is emptied so that no
            // page decoded here is found by the next test.
            stopVoice();
            clearVoiceCache();
            shutdownAudio();
            resetFileLayerForTests();
        });
        setVoicesOption("");
        // The last lookup is remembered between calls, so clearing the option alone is not enough.
        // One call with the empty name makes it let go of this test's narrator, and that has to
        // happen before the working folder is left.
        captureLog([] { getNarratorVoices(); });
        here.reset();
    }
};

TEST_F(VoiceOver, VoiceSetsReadTheirFilesInOrderAndFromTheirImage) {
    soxVoice("Voices/Anna/000000.voc", 11025, 400);
    soxVoice("Voices/Anna/000001.WAV", 22050, 400);
    soxVoice("Voices/Anna/000001.Voc", 11025, 400);
    soxVoice("Voices/Anna/000002.ogg", 22050, 400);
    soxVoice("Voices/bob/000000.wav", 22050, 400);
    soxVoice("Voices/Empty/000003.wav", 22050, 400);
    // An image in a narrator's folder serves every voice, also where loose files lie beside it.
    soxVoice("iso/Kestov/000000.Voc", 11025, 300);
    soxVoice("iso/Kestov/000005.voc", 11025, 300);
    fs::create_directories("Voices/Carl");
    ASSERT_TRUE(fixtureToolRan("xorriso -as mkisofs -quiet -o Voices/Carl/voices.iso iso"));
    soxVoice("Voices/Carl/000007.wav", 22050, 400);

    NarratorVoices anna;
    ASSERT_TRUE(anna.open("Voices/Anna"));
    EXPECT_EQ(anna.name, "Anna");
    // Voice 1 exists as .WAV and as .Voc, and the .voc form wins. The extension comes back in
    // lower case whatever the file's spelling.
    struct Case {
        int number;
        bool has;
        const char* extension;
    } cases[] = {{0, true, ".voc"}, {1, true, ".voc"}, {2, true, ".ogg"}, {3, false, ""}};
    for (const Case& c : cases) {
        ByteBuffer bytes;
        std::string extension;
        EXPECT_EQ(anna.hasVoice(c.number), c.has) << c.number;
        EXPECT_EQ(anna.readVoice(c.number, bytes, extension), c.has) << c.number;
        if (c.has) {
            EXPECT_EQ(extension, c.extension) << c.number;
        }
    }
    NarratorVoices carl;
    ASSERT_TRUE(carl.open("Voices/Carl"));
    ASSERT_NE(carl.cdImage, nullptr);
    EXPECT_TRUE(carl.hasVoice(5));
    EXPECT_FALSE(carl.hasVoice(7)); // the loose file is not read beside the image
    // Empty is not listed, as it holds voice 3 and no voice 0. bob comes last because capital
    // letters sort before small ones.
    EXPECT_EQ(listNarrators(), (std::vector<std::string>{"Anna", "Carl", "bob"}));

    setVoicesOption("Carl");
    std::string log = captureLog([] { EXPECT_NE(getNarratorVoices(), nullptr); });
    EXPECT_NE(log.find("[VO] Narrator: Carl (CD image voices.iso)"), std::string::npos) << log;
    // The image's name stays on the log's line too.
    fs::create_directories("Voices/Dora");
    // The string puts a real carriage return into the file name, and the single quotes carry it
    // through the shell. The log must show it as a backslash and an r.
    ASSERT_TRUE(fixtureToolRan("xorriso -as mkisofs -quiet -o 'Voices/Dora/voi\rces.iso' iso"));
    setVoicesOption("Dora");
    log = captureLog([] { EXPECT_NE(getNarratorVoices(), nullptr); });
    EXPECT_NE(log.find("[VO] Narrator: Dora (CD image voi\\rces.iso)\n"), std::string::npos) << log;
    setVoicesOption("Empty");
    log = captureLog([] { EXPECT_EQ(getNarratorVoices(), nullptr); });
    EXPECT_NE(log.find("[VO] Narrator Empty: no voices in Voices/Empty, the game's narrator is used"), std::string::npos) << log;
    EXPECT_TRUE(captureLog([] { EXPECT_EQ(getNarratorVoices(), nullptr); }).empty()); // not retried
    // A name from the options with a line break stays on the log's line.
    setVoicesOption("Em\rpty");
    log = captureLog([] { EXPECT_EQ(getNarratorVoices(), nullptr); });
    EXPECT_NE(log.find("[VO] Narrator Em\\rpty: no voices in Voices/Em\\rpty, the game's narrator is used\n"), std::string::npos)
        << log;
}

TEST_F(VoiceOver, NamesFromTheOptionsAndUnlistableFoldersAreRefused) {
    soxVoice("Voices/Anna/000000.wav", 22050, 400);
    soxVoice("elsewhere/000000.wav", 22050, 400);
    // "../elsewhere" leads to a folder that does hold a voice 0, so simply joining the paths would
    // find a narrator. ".." and "." contain no separator and must be refused all the same.
    for (const char* name : {"../elsewhere", "Anna/..", "/tmp", "..", "."}) {
        setVoicesOption(name);
        const std::string log = captureLog([] { EXPECT_EQ(getNarratorVoices(), nullptr); });
        EXPECT_NE(log.find("not a plain folder name, the game's narrator is used"), std::string::npos) << name << log;
    }
    // A folder that cannot be listed is no voice set (and no exception): here a file in its place,
    // whose voice 0 a lookup by name would still reach.
    scratch.write("Voices/NotAFolder", std::string("x"));
    NarratorVoices notAFolder;
    EXPECT_FALSE(notAFolder.open("Voices/NotAFolder"));
    EXPECT_EQ(listNarratorFolders("Voices/NotAFolder"), std::vector<std::string>{});
    EXPECT_EQ(listNarratorFolders("missing"), std::vector<std::string>{});
}

TEST_F(VoiceOver, APageJoinsItsVoicesAtTheFirstRateCheckedWithSox) {
    // Voices 30000-30002 at 10 000 Hz, then 20 000 Hz, then 10 000 Hz; 30003 is missing, 30004 is there.
    soxVoice("Voices/Anna/030000.voc", 10000, 500, 0.5);
    soxVoice("Voices/Anna/030001.voc", 20000, 500, 0.5);
    soxVoice("Voices/Anna/030002.voc", 10000, 500, 0.25);
    soxVoice("Voices/Anna/030004.voc", 10000, 500, 0.25);
    // Voice 0 is not part of the page. It is there so that open accepts the folder as a voice set.
    soxVoice("Voices/Anna/000000.voc", 10000, 500, 0.1);
    NarratorVoices anna;
    ASSERT_TRUE(anna.open("Voices/Anna"));
    size_t size = 0;
    uint8_t* wave = decodeVocPage(&anna, 30000, kVoicesPerPage, &size);
    ASSERT_NE(wave, nullptr);
    scratch.write("page.wav", std::vector<uint8_t>(wave, wave + size));
    std::free(wave);
    // 5000 + about 5000 (every second sample of 10 000) + 2500; the rate stays 10 000 Hz and the
    // tone keeps its pitch.
    const double samples = soxStat(scratch.file("page.wav"), "Samples read");
    // A result of 15000 would mean that the 2500 samples of 30004 were joined on past the gap.
    EXPECT_NEAR(samples, 12500, 3);
    // If the second voice were joined without dropping samples, its tone would play at half speed,
    // 250 Hz, and pull the measured frequency down.
    EXPECT_NEAR(soxStat(scratch.file("page.wav"), "Rough   frequency"), 500, 25);
    EXPECT_EQ(runCommand("test \"$(soxi -r page.wav)\" = 10000"), 0);
    // There is no voice 40000, so the page has nothing to start with and the result is null.
    EXPECT_EQ(decodeVocPage(&anna, 40000, kVoicesPerPage, &size), nullptr);
}

TEST_F(VoiceOver, PagesDecodeInTheBackgroundOncePerNarratorAndPlayFromTheCache) {
    soxVoice("Voices/Anna/000000.voc", 11025, 400, 0.1);
    soxVoice("Voices/Anna/030200.voc", 11025, 400, 0.3);
    soxVoice("030200.VOC", 11025, 300, 0.2); // the game's own narrator, in the working folder
    JobSystem& jobs = JobSystem::instance();
    // The fixture does not run the job system, so this test starts it and stops it again at the
    // end.
    jobs.start(1, 1);
    // Book 3 page 2 has the key number 3 * 10000 + 2 = 30002, but its first voice is 3 * 10000 + 2
    // * 100 = 30200. The option is still empty here, which leaves nothing before the slash.
    osystem_preDecodeVocPage(3, 2); // the game's narrator: key /30002
    setVoicesOption("Anna");
    captureLog([] {
        getNarratorVoices();
        osystem_preDecodeVocPage(3, 2); // Anna: key Anna/30002
        osystem_preDecodeVocPage(3, 2); // once per key
    });
    size_t size = 0;
    // Waits for both pages with a time limit. The ASSERTs after it then tell which page did not
    // arrive.
    waitPaced(std::chrono::seconds(20),
              [&] { return findPreDecodedVocPage("Anna/30002", &size) && findPreDecodedVocPage("/30002", &size); });
    ASSERT_NE(findPreDecodedVocPage("/30002", &size), nullptr);
    // 0.2 s at 11025 Hz are 2205 samples of two bytes behind a 44-byte header, 4454 bytes. The
    // 8-bit voice has thus become 16-bit. The tolerance leaves room for a sample or two at the
    // ends.
    EXPECT_NEAR(double(size), 44 + 2 * 2205, 4);
    ASSERT_NE(findPreDecodedVocPage("Anna/30002", &size), nullptr);
    EXPECT_NEAR(double(size), 44 + 2 * 3307.5, 4);
    const size_t annaSize = size;
    std::string log = captureLog([] { playBookPageVoc(3, 2); });
    EXPECT_NE(log.find("[VO] Voice of book 3 page 2: Anna narrator, " + std::to_string(annaSize) +
                       " bytes (decoded in the background)"),
              std::string::npos)
        << log;
    EXPECT_NE(voiceHandle, 0u);
    // Voice 30500 exists neither for Anna nor for the game, so there is nothing to fall back on.
    log = captureLog([] { playBookPageVoc(3, 5); });
    EXPECT_NE(log.find("[VO] No voice for book 3 page 5"), std::string::npos) << log;
    captureLog([] {
        stopVoice();
        clearVoiceCache();
    });
    EXPECT_EQ(findPreDecodedVocPage("/30002", &size), nullptr);
    log = captureLog([] { playBookPageVoc(3, 2); }); // decoded on the spot
    // The size is the same as from the background, and the line now ends right after "bytes",
    // without the note about background decoding.
    EXPECT_NE(log.find("Anna narrator, " + std::to_string(annaSize) + " bytes\n"), std::string::npos) << log;
    jobs.stop();
}

TEST_F(VoiceOver, BookTenOfANarratorWithoutItsPageFourReadsThePageBefore) {
    soxVoice("Voices/Anna/000000.voc", 11025, 400, 0.1);
    soxVoice("Voices/Anna/101000.voc", 11025, 400, 0.1);
    soxVoice("Voices/Anna/100400.voc", 11025, 400, 0.1);
    soxVoice("100400.VOC", 11025, 300, 0.1); // the game's own page 4
    setVoicesOption("Anna");
    // Anna's 100400 is heard on page 5, while page 4 goes to the game's own file of that number.
    // Page 6 finds nothing, since neither 100500 nor 100600 exists.
    struct Case {
        int page;
        const char* narrator;
    } cases[] = {{4, "the game's narrator"}, {5, "Anna narrator"}, {6, "No voice for book 10 page 6"}};
    for (const Case& c : cases) {
        const std::string log = captureLog([&] { playBookPageVoc(10, c.page); });
        EXPECT_NE(log.find(c.narrator), std::string::npos) << c.page << "\n" << log;
    }
}

TEST_F(VoiceOver, VoiceByIndexPrefersTheNarratorThenTheGamesFile) {
    soxVoice("Voices/Anna/000000.voc", 11025, 400, 0.1);
    soxVoice("Voices/Anna/000012.wav", 22050, 400, 0.2);
    soxVoice("000013.VOC", 11025, 300, 0.2);
    setVoicesOption("Anna");
    std::string log = captureLog([] { playVocByIndex(12); });
    // The game has no 000012 in the working folder, so a voice that starts here can come from
    // Anna's .wav alone.
    EXPECT_NE(voiceHandle, 0u) << log;
    EXPECT_EQ(log.find("VO file not found"), std::string::npos) << log;
    log = captureLog([] { playVocByIndex(13); });
    // Anna has no voice 13, so the lookup goes on to the game's file, named by the index padded to
    // six digits.
    EXPECT_NE(log.find("[VO] Playing VO: 000013.VOC (VOC decoded)"), std::string::npos) << log;
    log = captureLog([] { playVocByIndex(14); });
    EXPECT_NE(log.find("[VO] VO file not found: 000014.VOC"), std::string::npos) << log;
}

} // namespace
