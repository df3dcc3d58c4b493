// The background and sequence exports over small archives of the test's own: every picture is
// written as a 320 x 200 RGB PNG (ffprobe) whose pixels python3 finds to be palette[index], with
// the palette each game gives it; the exports run on their own threads, count as they write and
// ignore a second start while they run.
#include "exportKit.h"

#include "frontend/frontend.h"
#include "support/logCapture.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace exportKit;

namespace {

// One file an export should have written, with the indices stored in the test's archive and the
// palette it should be looked up in.
struct ExpectedPicture {
    std::string file;
    Bytes indices;
    Bytes palette; // as shown, 8-bit components
};

class BackgroundExport : public ExportTest {
protected:
    // Decodes the whole list in one python3 run, then checks file by file. decode() keeps the
    // order of the names, so decoded[i] belongs to pictures[i].
    void expectPictures(const std::vector<ExpectedPicture>& pictures) {
        std::vector<std::string> names;
        for (const ExpectedPicture& picture : pictures)
            names.push_back(picture.file);
        const std::vector<PngPixels> decoded = decode(names);
        for (size_t i = 0; i < pictures.size(); ++i) {
            SCOPED_TRACE(pictures[i].file);
            EXPECT_EQ(probePicture(pictures[i].file), "320,200,rgb24");
            EXPECT_EQ(decoded[i].width, 320);
            EXPECT_EQ(decoded[i].height, 200);
            EXPECT_EQ(decoded[i].channels, 3);
            // Each index becomes three bytes, so 64 000 indices are compared as 192 000. lookUp()
            // takes the palette as it is, so a 6-bit palette has to go through widenPalette()
            // before it is passed in here.
            EXPECT_TRUE(decoded[i].pixels == lookUp(pictures[i].indices, pictures[i].palette));
        }
    }
};

TEST_F(BackgroundExport, LaterGamesWriteEachPictureWithItsOwnPalette) {
    gameId = VELD2;
    // The limit of 64 keeps components at 0 to 63, which widenPalette() brings to 0 to 255: 63
    // becomes 255, and 32 becomes 8160 / 63 = 129. The three seeds differ, so a picture looked up
    // in the wrong palette does not match.
    const Bytes game = randomPalette(1, 64), own = randomPalette(2, 64), headed = randomPalette(3, 64);
    const Bytes a = randomPicture(10), b = randomPicture(11), c = randomPicture(12), d = randomPicture(13);
    PakWriter cameras;
    // 64 000 + 768 = 64 768 bytes, with the palette from byte 64 000 on.
    cameras.addStored(a + own);                             // its palette after the picture
    cameras.addStored(Bytes{7, 7} + headed + b);            // 64 770 bytes: a head, the palette, the picture
    cameras.addStored(Bytes(c.begin(), c.begin() + 63999)); // too short for a picture
    data.writePak("CAMERA00", cameras);
    PakWriter resources;
    resources.addStored(d);           // the game palette
    resources.addStored(Bytes(100));  // not a picture
    resources.addStored(c + headed);  // its own palette
    // This entry is 768 bytes long, so it serves as a palette and gives no picture of its own.
    resources.addStored(game);        // entry 3: the game palette
    data.writePak("OBR_RESS", resources);

    // The capture starts before the export does, because the summary line is logged while the
    // export runs on its own thread.
    LogCapture log;
    startBackgroundExport();
    ASSERT_EQ(waitForEnd(getBackgroundExportState), ExportDone);
    // Two cameras and resources 0 and 2. The short camera, the 100-byte entry and the palette
    // entry are not counted.
    EXPECT_EQ(getBackgroundExportCount(), 4);
    EXPECT_NE(log.text().find("[MAIN] Background export: 4 pictures in " + std::string(getExportsFolder()) + "\n"),
              std::string::npos)
        << log.text();
    // The number in a file name is the entry's index in its archive, not a running count, so
    // skipped entries leave gaps: OBR_RESS goes from 000 to 002.
    expectPictures({{"CAMERA00_000.png", a, widenPalette(own)},
                    {"CAMERA00_001.png", b, widenPalette(headed)},
                    {"OBR_RESS_000.png", d, widenPalette(game)},
                    {"OBR_RESS_002.png", c, widenPalette(headed)}});
    EXPECT_FALSE(isExported("CAMERA00_002.png"));
    EXPECT_FALSE(isExported("OBR_RESS_001.png"));
    EXPECT_FALSE(isExported("OBR_RESS_003.png"));
}

TEST_F(BackgroundExport, TheFirstGameTakesEntryOnesPaletteForPictureTwoOnly) {
    gameId = VELD1;
    // Without a limit the components use the full 8 bits, and the expected pictures below take
    // these palettes unwidened.
    const Bytes game = randomPalette(4), first = randomPalette(5);
    const Bytes camera = randomPicture(20), two = randomPicture(21), six = randomPicture(22), fifteen = randomPicture(23);
    PakWriter cameras;
    // The stored palette differs from the game palette on purpose: an export that used the one
    // after the picture would fail the comparison.
    cameras.addStored(camera + first); // the first game gives its cameras the game palette
    data.writePak("CAMERA03", cameras);
    PakWriter resources;
    // Entries not named below stay 10 bytes long, too short for a picture or a palette. They are
    // there so that the others land on the indices the export looks at.
    for (int i = 0; i < 20; ++i) {
        Bytes entry(10);
        if (i == 1)
            entry = first;
        else if (i == 2)
            entry = two;
        else if (i == 3)
            entry = game;
        else if (i == 6)
            entry = six;
        else if (i == 15)
            entry = Bytes{1, 2} + first + fifteen; // a head: the picture from byte 770, the game palette
        resources.addStored(entry);
    }
    data.writePak("OBR_RESS", resources);

    startBackgroundExport();
    ASSERT_EQ(waitForEnd(getBackgroundExportState), ExportDone);
    EXPECT_EQ(getBackgroundExportCount(), 4);
    // Entry 1's palette also stands behind the camera's picture and in the head of entry 15, yet
    // just picture 2 may be shown with it.
    expectPictures({{"CAMERA03_000.png", camera, game},
                    {"OBR_RESS_002.png", two, first},
                    {"OBR_RESS_006.png", six, game},
                    {"OBR_RESS_015.png", fifteen, game}});
}

TEST_F(BackgroundExport, AShortPaletteEntryIsAMissingPalette) {
    gameId = VELD1;
    const Bytes game = randomPalette(6), two = randomPicture(24);
    PakWriter resources;
    // 700 bytes is short of the 768 a palette needs, while entry 3 is whole, so the game palette
    // is there to fall back on.
    for (int i = 0; i < 4; ++i)
        resources.addStored(i == 1 ? Bytes(700, 9) : i == 2 ? two : i == 3 ? game : Bytes(10));
    data.writePak("OBR_RESS", resources);
    // Entry 1 shorter than a palette: picture 2 takes the game palette.
    LogCapture one;
    startBackgroundExport();
    ASSERT_EQ(waitForEnd(getBackgroundExportState), ExportDone);
    EXPECT_EQ(getBackgroundExportCount(), 1);
    EXPECT_NE(one.text().find("[MAIN] Background export: 1 picture in " + std::string(getExportsFolder()) + "\n"),
              std::string::npos)
        << one.text();
    expectPictures({{"OBR_RESS_002.png", two, game}});

    // Entry 3 shorter than a palette: no game palette, the export fails.
    PakWriter shortGame;
    // 767 bytes, one short of a palette, tests the limit itself.
    for (int i = 0; i < 4; ++i)
        shortGame.addStored(i == 3 ? Bytes(767, 1) : Bytes(10));
    data.writePak("OBR_RESS", shortGame);
    // OBR_RESS has just been replaced on disk, so the file layer is reset before the next export
    // reads the archive.
    resetFileLayerForTests();
    LogCapture log;
    startBackgroundExport();
    ASSERT_EQ(waitForEnd(getBackgroundExportState), ExportFailed);
    EXPECT_NE(log.text().find("[MAIN] Background export: the game palette (OBR_RESS 3) could not be read"), std::string::npos);
    // The run before left the count at 1, so this also shows that a failing start sets it back to
    // 0.
    EXPECT_EQ(getBackgroundExportCount(), 0);
}

TEST_F(BackgroundExport, TheFifthGameSkipsFlatSecondPicturesAndResourcesOfOtherSizes) {
    gameId = ORVANE;
    const Bytes game = randomPalette(7), picture = randomPicture(30), second = randomPicture(31);
    PakWriter cameras, secondPictures, resources;
    cameras.addStored(picture + game);
    data.writePak("CAMERA01", cameras);
    // The palette is in place and the size is right, so the single colour is the one reason for
    // skipping this entry.
    secondPictures.addStored(Bytes(64000, 5) + game); // one colour: no second picture
    secondPictures.addStored(second + game);
    data.writePak("CYMERA01", secondPictures);
    // 64 768 bytes, picture and palette together, is the size this game's resources must have. The
    // bare 64 000 bytes of the next entry would be a picture in the second game.
    resources.addStored(picture + game);
    resources.addStored(picture); // 64 000 bytes: not one of its pictures
    resources.addStored(Bytes(10));
    resources.addStored(game);
    data.writePak("OBR_RESS", resources);

    startBackgroundExport();
    ASSERT_EQ(waitForEnd(getBackgroundExportState), ExportDone);
    // One from each archive: camera 0, second picture 1 and resource 0.
    EXPECT_EQ(getBackgroundExportCount(), 3);
    EXPECT_FALSE(isExported("CYMERA01_000.png"));
    EXPECT_FALSE(isExported("OBR_RESS_001.png"));
    expectPictures({{"CAMERA01_000.png", picture, game}, {"CYMERA01_001.png", second, game}, {"OBR_RESS_000.png", picture, game}});
}

// The export's thread waits at each counted file until the test lets it go on.
struct StepGate {
    std::mutex mutex;
    // Both sides wait on this one variable, the export for permission and the test for progress,
    // hence notify_all() on every change.
    std::condition_variable changed;
    // `reached` counts the steps begun and `allowed` is the highest step that may pass. Both are
    // guarded by the mutex while an export runs.
    int reached = 0, allowed = 0;

    // Runs on the export's thread as its step hook. It announces the step first and then blocks,
    // so the test can look at the export while it stands still.
    void step() {
        std::unique_lock<std::mutex> lock(mutex);
        ++reached;
        changed.notify_all();
        // With allowed = 1, step 1 passes as 1 >= 1, but step 2 raises reached to 2 and waits
        // until the test allows 2 or more.
        changed.wait(lock, [&] { return allowed >= reached; });
    }
    void waitUntilReached(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return reached >= count; });
    }
    // Sets the limit rather than adding to it: allow(100) opens the gate for a short export, and
    // allow(0) shuts it for the next one.
    void allow(int count) {
        std::lock_guard<std::mutex> lock(mutex);
        allowed = count;
        changed.notify_all();
    }
};

TEST_F(BackgroundExport, CountsGrowWhileItRunsAndASecondStartIsIgnored) {
    gameId = VELD2;
    PakWriter cameras, resources;
    // Three whole pictures, and no resource large enough to be one, so the export makes exactly
    // three steps.
    for (int i = 0; i < 3; ++i)
        cameras.addStored(randomPicture(40 + unsigned(i)) + randomPalette(8, 64));
    data.writePak("CAMERA00", cameras);
    for (int i = 0; i < 4; ++i)
        resources.addStored(i == 3 ? randomPalette(9, 64) : Bytes(10));
    data.writePak("OBR_RESS", resources);
    StepGate gate;
    // The hook holds a reference to the gate, so an export must have ended before the gate goes
    // out of scope.
    setExportStepHookForTests([&] { gate.step(); });

    startBackgroundExport();
    // From here the thread is held inside the hook, so the state and count read below cannot
    // change under the test.
    gate.waitUntilReached(1);
    EXPECT_EQ(getBackgroundExportState(), ExportRunning);
    EXPECT_TRUE(isExportRunning());
    // The count is raised before the hook is called, so it already includes the file the thread is
    // waiting at.
    EXPECT_EQ(getBackgroundExportCount(), 1);
    startBackgroundExport(); // ignored: the count is not set back, no second thread starts
    EXPECT_EQ(getBackgroundExportCount(), 1);
    gate.allow(1);
    gate.waitUntilReached(2);
    EXPECT_EQ(getBackgroundExportCount(), 2);
    EXPECT_EQ(getBackgroundExportState(), ExportRunning);
    gate.allow(100);
    ASSERT_EQ(waitForEnd(getBackgroundExportState), ExportDone);
    EXPECT_FALSE(isExportRunning());
    EXPECT_EQ(getBackgroundExportCount(), 3);
    // A second thread from the ignored start would have stepped through the gate too and pushed
    // this above 3. It can be read without the lock because the export has ended.
    EXPECT_EQ(gate.reached, 3);

    // Started again once done: the count starts from 0.
    gate.allow(0);
    // Both numbers must go back before the restart. With reached still at 3, waitUntilReached(1)
    // would return before the first step, and with allowed still at 100 the export would run on
    // while the count is checked.
    gate.reached = 0;
    startBackgroundExport();
    gate.waitUntilReached(1);
    EXPECT_EQ(getBackgroundExportCount(), 1);
    gate.allow(100);
    ASSERT_EQ(waitForEnd(getBackgroundExportState), ExportDone);
    EXPECT_EQ(getBackgroundExportCount(), 3);
}

TEST_F(BackgroundExport, AFolderThatCannotBeMadeFailsIt) {
    gameId = VELD2;
    PakWriter resources;
    // The game palette is in place, so the export cannot fail for lack of it and the folder is
    // left as the cause.
    for (int i = 0; i < 4; ++i)
        resources.addStored(i == 3 ? randomPalette(9, 64) : Bytes(10));
    data.writePak("OBR_RESS", resources);
    std::string folder = getExportsFolder();
    // getExportsFolder() ends in a slash. Without it the path names a plain file, which then
    // occupies the folder's name.
    folder.pop_back();
    work.write(folder, std::string("a file where the folder goes"));
    LogCapture log;
    startBackgroundExport();
    ASSERT_EQ(waitForEnd(getBackgroundExportState), ExportFailed);
    EXPECT_NE(log.text().find("[MAIN] Background export: cannot create " + std::string(getExportsFolder())), std::string::npos);
}

// ---- Sequences ----

class SequenceExport : public ExportTest {
protected:
    // Writes archives with sequenceWriter.py; gives back what each frame must show.
    struct Written {
        // Already 8-bit as shown: the frames are looked up in it without widening.
        Bytes palette;
        std::vector<Bytes> frames;
    };
    Written writeSequence(const std::string& name, const std::string& spec) {
        data.write(name + ".json", spec);
        // EXPECT and not ASSERT, because googletest's fatal assertions can be used just in
        // functions that return void.
        EXPECT_EQ(runCommand("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/sequenceWriter.py") + " sequence " +
                             shellQuoted(data.file(name + ".json")) + " " + shellQuoted(data.file(name + ".PAK")) + " " +
                             shellQuoted(data.file(name + ".bin"))),
                  0);
        const Bytes bytes = data.read(name + ".bin");
        Written result;
        result.palette.assign(bytes.begin(), bytes.begin() + 768);
        // The .bin file is one palette of 768 bytes followed by frames of 64 000, so frame 1
        // starts at byte 64 768. A remainder shorter than a frame is left out.
        for (size_t at = 768; at + 64000 <= bytes.size(); at += 64000)
            result.frames.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + 64000));
        return result;
    }
};

TEST_F(SequenceExport, EveryFrameOfEverySequenceIsWrittenAndCountedAsItGoes) {
    gameId = VELD2;
    EXPECT_TRUE(hasSequencesToExport());
    const Written batl = writeSequence("BATL", R"({"frames": 4, "seed": 3, "whole": [2]})");
    // A whole frame cut short and run-length records past their entry: applied as far as they go,
    // as the game shows them, and the frames after them go on.
    const Written grap = writeSequence("GRAP", R"({"frames": 5, "seed": 4, "damage": {"2": "shortWhole"}})");
    const Written cle1 = writeSequence("CLE1", R"({"frames": 4, "seed": 5, "damage": {"3": "noEnd"}})");
    writeSequence("CLE2", R"({"frames": 3, "seed": 6, "damage": {"0": "shortKey"}})"); // no key frame: skipped
    const Written cook = writeSequence("COOK", R"({"frames": 1, "seed": 7})");         // the key frame alone
    std::vector<int> counts;
    // Filled on the export's thread and read after waitForEnd(), so the vector needs no lock.
    setExportStepHookForTests([&] { counts.push_back(getSequenceExportCount()); });

    LogCapture log;
    startSequenceExport();
    ASSERT_EQ(waitForEnd(getSequenceExportState), ExportDone);
    const std::string text = log.text();
    // CLE2 adds nothing: without its key frame it has no frames to count and gets no folder.
    EXPECT_EQ(getSequenceExportCount(), 4 + 5 + 4 + 1);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    for (const char* line :
         {"[MAIN] Background export: sequence BATL, 4 frames\n", "[MAIN] Background export: sequence COOK, 1 frame\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    EXPECT_NE(text.find("[MAIN] Sequence export: 14 frames in " + std::string(getExportsFolder()) + "sequences/"),
              std::string::npos);
    EXPECT_NE(text.find("sequence GRAP, frame 2 is damaged (its data ends before the frame does); applied as far as it goes"),
              std::string::npos);
    EXPECT_NE(text.find("sequence CLE1, frame 3 is damaged"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(exported("sequences/CLE2")));

    std::vector<std::string> names;
    std::vector<Bytes> expected;
    // Adds names and expected pictures in step, so that one decode() covers the four sequences.
    // `frames` must not exceed what the writer gave back. Frame 3 of BATL becomes
    // sequences/BATL/003.png.
    auto want = [&](const char* name, const Written& sequence, int frames) {
        for (int i = 0; i < frames; ++i) {
            char file[64];
            std::snprintf(file, sizeof file, "sequences/%s/%03d.png", name, i);
            names.push_back(file);
            expected.push_back(lookUp(sequence.frames[size_t(i)], sequence.palette));
        }
    };
    want("BATL", batl, 4);
    want("GRAP", grap, 5);
    want("CLE1", cle1, 4);
    want("COOK", cook, 1);
    const std::vector<PngPixels> decoded = decode(names);
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(decoded[i].channels, 3);
        // The damaged frames are compared as well, against the writer's own picture of how far
        // their data reaches.
        EXPECT_TRUE(decoded[i].pixels == expected[i]);
    }
    EXPECT_EQ(probePicture(names[0]), "320,200,rgb24");
}

TEST_F(SequenceExport, AGameWithoutSequencesIsNotOfferedAndFailsWithNoFrames) {
    gameId = VELD1;
    EXPECT_FALSE(hasSequencesToExport());
    startSequenceExport();
    EXPECT_EQ(waitForEnd(getSequenceExportState), ExportFailed);
    EXPECT_EQ(getSequenceExportCount(), 0);
    // The game may be switched here because the export has ended.
    gameId = ORVANE;
    EXPECT_TRUE(hasSequencesToExport());
}

TEST_F(SequenceExport, TheFifthGamesVideosGiveTheirFramesAndSound) {
    gameId = ORVANE;
    // The two empty files bring their folders into being before the python writers are given paths
    // inside them.
    data.write("cd/ORVANE/.keep", std::string());
    data.write("ANIM2D/.keep", std::string());
    data.write("mux.json", R"({"frames": 3, "seed": 8, "rate": 22050})");
    // Besides the video, the writer leaves the expected frames in AN2.bin and the expected sound
    // in AN2.sound, which are read back below.
    ASSERT_EQ(runCommand("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/muxWriter.py") + " " +
                         shellQuoted(data.file("mux.json")) + " " + shellQuoted(data.file("cd/ORVANE/AN2.MUX")) + " " +
                         shellQuoted(data.file("AN2.bin")) + " " + shellQuoted(data.file("AN2.sound")) + " " +
                         shellQuoted(data.file("AN2.ends"))),
              0);
    data.write("smk.json", R"({"width": 160, "height": 100, "frames": 4, "rate": 66, "seed": 4, "sound": "raw", "soundRate": 16000})");
    ASSERT_EQ(runCommand("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/smackerWriter.py") + " " +
                         shellQuoted(data.file("smk.json")) + " " + shellQuoted(data.file("ANIM2D/AN5.SMK"))),
              0);
    // A video without sound has no sound file, and its line says nothing of one.
    data.write("silent.json", R"({"width": 160, "height": 100, "frames": 2, "rate": 66, "seed": 6, "sound": "none"})");
    ASSERT_EQ(runCommand("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/smackerWriter.py") + " " +
                         shellQuoted(data.file("silent.json")) + " " + shellQuoted(data.file("ANIM2D/AN7.SMK"))),
              0);
    LogCapture log;
    startSequenceExport();
    ASSERT_EQ(waitForEnd(getSequenceExportState), ExportDone);
    const std::string text = log.text();
    EXPECT_EQ(getSequenceExportCount(), 3 + 4 + 2);
    EXPECT_NE(text.find("[MAIN] Background export: video AN2, 3 frames and its sound\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] Background export: video AN5, 4 frames and its sound\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] Background export: video AN7, 2 frames\n"), std::string::npos) << text;
    EXPECT_TRUE(isExported("sequences/AN7/001.png"));
    EXPECT_FALSE(isExported("sequences/AN7/sound.wav"));

    // The MUX frames as the writer drew them, each with the palette it had then.
    const Bytes written = data.read("AN2.bin");
    const std::vector<PngPixels> decoded = decode({"sequences/AN2/000.png", "sequences/AN2/001.png", "sequences/AN2/002.png"});
    for (size_t i = 0; i < 3; ++i) {
        // Unlike the sequences, each frame here has its own palette in front: a block is 768 + 64
        // 000 = 64 768 bytes, so frame 2 starts at 129 536.
        const size_t at = i * (768 + 64000);
        const Bytes palette(written.begin() + long(at), written.begin() + long(at + 768));
        const Bytes pixels(written.begin() + long(at + 768), written.begin() + long(at + 768 + 64000));
        EXPECT_TRUE(decoded[i].pixels == lookUp(pixels, palette)) << "frame " << i;
    }
    // The video is 160 x 100, but its frames are written at 320 x 200. 003 is the last of its
    // four.
    EXPECT_EQ(probePicture("sequences/AN5/003.png"), "320,200,rgb24");
    EXPECT_FALSE(isExported("sequences/AN5/004.png"));

    // The sounds: 8-bit unsigned mono at the video's rate, every sample (ffprobe: format, rate,
    // channels, samples).
    const size_t muxSamples = data.read("AN2.sound").size();
    struct SoundCase {
        const char* file;
        std::string expected;
    };
    // The second text stops at the comma before the sample count, so the length of AN5's sound is
    // left open.
    for (const SoundCase& sound : {SoundCase{"sequences/AN2/sound.wav", "u8,22050,1," + std::to_string(muxSamples)},
                                   SoundCase{"sequences/AN5/sound.wav", "u8,16000,1,"}}) {
        // The expected texts follow the order in which ffprobe prints the fields, format first,
        // which is not the order they are asked for in.
        std::string probe = commandOutput("ffprobe -v error -show_entries stream=sample_rate,channels,sample_fmt,duration_ts -of "
                                          "csv=p=0 " +
                                          shellQuoted(exported(sound.file)));
        while (!probe.empty() && probe.back() == '\n')
            probe.pop_back();
        // Compares as many characters as are expected. substr() also copes with a shorter or empty
        // probe, which then simply does not match.
        EXPECT_EQ(probe.substr(0, sound.expected.size()), sound.expected) << sound.file;
    }
}

} // namespace
