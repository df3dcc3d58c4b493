// CD audio: track files found without regard to case, CD image tracks played sample for sample,
// the read-ahead of long tracks, damaged images, the game CD among the mounted volumes, and the
// tracks of a disc in a drive read through the device-control seam.
#include "audio/audio.h"
#include "audio/audioEngine.h"
#include "audio/cdAudio.h"
#include "audio/cdTrackSource.h"
#include "audio/gameCdDrive.h"
#include "audio/voicePlayback.h"
#include "data/data.h"
#include "platform/platform.h"
#include "support/fixtureTool.h"
#include "support/logCapture.h"
#include "support/machinePace.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>
#include <linux/cdrom.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// Raw 16-bit stereo 44100 Hz samples made by sox: a tone of `seconds` at `frequency`.
std::vector<uint8_t> soxRawTone(const ScratchFolder& scratch, const std::string& name, double seconds, int frequency) {
    // The right channel sounds at one and a half times the left one's frequency, 660 Hz beside 440
    // Hz, so swapped or merged channels show up in a sample-for-sample comparison. The output has
    // no header and is little-endian, as audio sectors on a CD are.
    const std::string path = scratch.file(name);
    EXPECT_EQ(runCommand("sox -n -r 44100 -c 2 -b 16 -e signed-integer -L -t raw " + shellQuoted(path) + " synth " +
                         std::to_string(seconds) + " sine " + std::to_string(frequency) + " sine " +
                         std::to_string(frequency * 3 / 2) + " vol 0.8"),
              0);
    return scratch.read(name);
}

// Every frame of an instance, waiting for the read-ahead where it lags; interleaved 16-bit.
std::vector<int16_t> pullAll(CdTrackInstance& instance) {
    std::vector<int16_t> out;
    std::vector<float> block(2 * 512);
    // The limit keeps a stalled reader from hanging the tests: the loop gives up and the caller's
    // comparison fails on the missing samples.
    PacedLimit limit(std::chrono::seconds(20));
    while (!instance.hasEnded() && !limit.expired()) {
        const unsigned got = instance.getAudio(block.data(), 512, 512);
        for (unsigned i = 0; i < got; ++i) {
            // The instance fills one channel after the other, left from index 0 and right from
            // index 512, and the samples are interleaved again here. Scaling by 32768 gives back
            // the 16-bit value exactly: 0.5 becomes 16384.
            out.push_back(int16_t(block[i] * 32768.0f));
            out.push_back(int16_t(block[512 + i] * 32768.0f));
        }
        // No frames from an instance that has not ended means that its reading thread is behind,
        // so the loop gives it time instead of spinning.
        if (got == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
}

// Takes the bytes in the machine's own order, which matches sox's little-endian output on a
// little-endian host. An odd last byte is dropped.
std::vector<int16_t> asSamples(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Base of the CD tests: a scratch folder that is also the current directory, and an engine without
// a device. Tests may therefore name track files relatively. The folder is declared before the
// directory guard, so the guard is destroyed first.
struct CdAudio : testing::Test {
    ScratchFolder scratch;
    std::unique_ptr<CurrentDirectory> here;
    void SetUp() override {
        here = std::make_unique<CurrentDirectory>(scratch.path());
        captureLog([] { initAudioWithoutDevice(); });
    }
    void TearDown() override {
        captureLog([] {
            // Music and voice are stopped while the engine they play on still exists; only then is
            // the engine closed.
            stopCdAudioAndVoice();
            shutdownAudio();
            resetFileLayerForTests();
        });
        // Puts back the 2 MiB limit, because several tests set it to 0 and it is global.
        cdTrackMemoryLimit = int64_t(2) << 20;
        here.reset();
    }
    // A raw image with a data track and two audio tracks (0.2 s and 0.4 s, whole sectors).
    void makeTwoTrackImage() {
        scratch.write("iso/KESTOV/README.TXT", std::string("disc"));
        ASSERT_TRUE(fixtureToolRan("xorriso -as mkisofs -quiet -o " + shellQuoted(scratch.file("data.iso")) + " " +
                                   shellQuoted(scratch.file("iso"))));
        track2 = soxRawTone(scratch, "t2.raw", 0.2, 440);
        track3 = soxRawTone(scratch, "t3.raw", 0.4, 660);
        // A cue sheet places tracks on sector boundaries, so a partial sector would need padding
        // and the comparison with sox would fail. 0.2 s is 8820 frames of 4 bytes, 35280 bytes or
        // exactly 15 sectors; 0.4 s makes 30.
        ASSERT_EQ(track2.size() % 2352, 0u);
        ASSERT_EQ(runCommand("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/rawCdImage.py") + " " +
                             shellQuoted(scratch.file("data.iso")) + " " + shellQuoted(scratch.file("Game.bin")) +
                             " --mode 1 --cue " + shellQuoted(scratch.file("Game.cue")) + " --audio " +
                             shellQuoted(scratch.file("t2.raw")) + " --audio " + shellQuoted(scratch.file("t3.raw"))),
                  0);
        ASSERT_TRUE(image.open(scratch.file("Game.bin"), scratch.file("Game.cue")));
    }
    CdImage image;
    std::vector<uint8_t> track2, track3;
};

TEST_F(CdAudio, TrackFilesAreFoundWithoutRegardToCaseInTheirOrder) {
    // The files carry the track number less one, so 04 is track 5, while the long name uses the
    // number itself, as in TRACK05. The mixed upper and lower case is deliberate: the lookup has
    // to ignore it.
    for (const char* name : {"04.OGG", "04.wav", "Languages/English/TRACK05.Ogg"})
        ASSERT_EQ(runCommand(std::string("mkdir -p Languages/English && sox -n -r 44100 -c 2 '") + name + "' synth 0.3 sine 300"),
                  0);
    struct Case {
        const char* what;
        std::string prefix;
        int track;
        bool longNames;
        bool found;
    } cases[] = {
        {"04.OGG before 04.wav for track 5", "", 5, false, true},
        {"no 05 file for track 6", "", 6, false, false},
        {"Track05 only with the long names", "Languages/English/", 5, true, true},
        {"not without them", "Languages/English/", 5, false, false},
    };
    for (const Case& c : cases) {
        std::FILE* file = openTrackFile(c.prefix, c.track, c.longNames);
        EXPECT_EQ(file != nullptr, c.found) << c.what;
        if (file) {
            // An Ogg stream begins with these four letters and a WAVE file with RIFF, so the first
            // bytes tell which of the two 04 files was opened.
            char head[4] = {};
            EXPECT_EQ(std::fread(head, 1, 4, file), 4u);
            EXPECT_EQ(std::string(head, 4), "OggS") << c.what; // the Ogg file wins over the WAVE
            std::fclose(file);
        }
    }
    // Track 1 and below are never looked for; a language pack's long name serves as music.
    EXPECT_EQ(findCdTrack(1).file, nullptr);
    languagePackPrefix = "Languages/English/";
    CdTrackFind found = findCdTrack(5);
    ASSERT_NE(found.file, nullptr);
    // The caller owns the file that the lookup opened and has to close it.
    std::fclose(found.file);
    const std::string log = captureLog([] { EXPECT_TRUE(playCdTrack(5)); });
    EXPECT_NE(log.find("[AL] Music: CD track 5 from its file (04.ogg, .wav or .mp3)"), std::string::npos) << log;
    EXPECT_TRUE(isCdMusicPlaying());
    stopCdMusic();
    EXPECT_FALSE(isCdMusicPlaying());
    captureLog([] { EXPECT_FALSE(playCdTrack(9)); }); // nowhere: the request falls back to AdLib
}

TEST_F(CdAudio, ImageTracksPlaySampleForSampleAgainstSoxInMemoryAndReadAhead) {
    makeTwoTrackImage();
    for (int64_t limit : {int64_t(2) << 20, int64_t(0)}) {
        // Both audio tracks, 35280 and 70560 bytes, fit under 2 MiB and are held whole in the
        // first round. The second round sends the same tracks through the reading thread, and the
        // samples must not differ.
        cdTrackMemoryLimit = limit; // 0: every track read ahead by its thread
        for (int track : {2, 3}) {
            std::unique_ptr<CdTrackSource> source = createTrackSource(image, track);
            ASSERT_NE(source, nullptr);
            std::unique_ptr<mixer::AudioSourceInstance> instance(source->createInstance());
            const std::vector<int16_t> got = pullAll(static_cast<CdTrackInstance&>(*instance));
            EXPECT_EQ(got, asSamples(track == 2 ? track2 : track3)) << "track " << track << " limit " << limit;
        }
    }
    EXPECT_EQ(createTrackSource(image, 1), nullptr); // the data track
    EXPECT_EQ(createTrackSource(image, 4), nullptr);
}

TEST_F(CdAudio, LanguageImageTrackPlaysOnTheMusicBusUntilItsEnd) {
    makeTwoTrackImage();
    // The named folder does not exist and no track file was written, so only the image can supply
    // track 2.
    languagePackPrefix = "Languages/None/";
    languageCdImageInUse = true;
    languageCdImage = image;
    const std::string log = captureLog([] { EXPECT_TRUE(playCdTrack(2)); });
    EXPECT_NE(log.find("[AL] Music: CD track 2 from the language CD image"), std::string::npos) << log;
    EXPECT_TRUE(isCdMusicPlaying());
    // A tenth of a second of stereo: 4410 frames, two floats per frame.
    std::vector<float> out(2 * 4410);
    for (int i = 0; i < 4; ++i) // 0.4 s: the 0.2 s track is over
        audioEngine->mix(out.data(), 4410);
    EXPECT_FALSE(isCdMusicPlaying());
}

TEST_F(CdAudio, ATrackWhoseImageCannotBeReadHasEndedAtOnce) {
    // Byte ranges within an image that leave nothing to play. short.bin has 1000 bytes, so a range
    // from 10000 starts past its end, and 400 to 400 or 400 to 100 holds no bytes.
    struct Case {
        const char* what;
        std::string file;
        int64_t first, end;
    } cases[] = {
        {"missing image", "nowhere.bin", 0, 4000},
        {"a folder as the image", "folder", 0, 4000},
        {"range past the end of the file", "short.bin", 10000, 20000},
        {"empty range", "short.bin", 400, 400},
        {"reversed range", "short.bin", 400, 100},
    };
    scratch.write("short.bin", std::vector<uint8_t>(1000, 7));
    std::filesystem::create_directory(scratch.path() / "folder");
    for (int64_t limit : {int64_t(2) << 20, int64_t(0)}) {
        cdTrackMemoryLimit = limit;
        for (const Case& c : cases) {
            CdTrackSource source(c.file, c.first, c.end);
            std::unique_ptr<mixer::AudioSourceInstance> instance(source.createInstance());
            ASSERT_NE(instance, nullptr) << c.what;
            CdTrackInstance& track = static_cast<CdTrackInstance&>(*instance);
            EXPECT_EQ(track.bytesHeld(), 0) << c.what << ": nothing set aside for bytes that are not there";
            // The track must report its end before a first pull, so that the mixer is not left
            // waiting for data that cannot come.
            EXPECT_TRUE(track.hasEnded()) << c.what;
            EXPECT_TRUE(pullAll(track).empty()) << c.what;
        }
    }
    // A track cut short by its file ends where the bytes end.
    CdTrackSource cut("short.bin", 600, 4000);
    // Bytes 600 to 999 remain of the claimed 3400: 400 bytes are 100 stereo frames, or 200
    // samples.
    std::unique_ptr<mixer::AudioSourceInstance> instance(cut.createInstance());
    EXPECT_EQ(pullAll(static_cast<CdTrackInstance&>(*instance)).size(), 200u);
}

TEST_F(CdAudio, ATrackClaimedPastTheEndOfItsImageHoldsAndPlaysOnlyWhatTheImageHas) {
    std::vector<uint8_t> held(2 * 2352);
    // The term i / 256 changes the pattern from one 256-byte stretch to the next: byte 0 is 0 and
    // byte 256 is 1. Without it, data read from an offset wrong by a multiple of 256 would look
    // right.
    for (size_t i = 0; i < held.size(); ++i)
        held[i] = uint8_t(i * 7 + i / 256);
    scratch.write("tiny.bin", held);
    // Track 2 runs until track 3 starts: about a gigabyte (read ahead), then 1.7 MB (read whole).
    for (const char* next : {"99:00:00", "00:10:00"}) {
        // An index is minutes, seconds and sectors, with 75 sectors to a second. 99:00:00 is
        // sector 445500, or 1047816000 bytes; 00:10:00 is sector 750, or 1764000 bytes, which is
        // still under the 2 MiB limit.
        const std::string cue = std::string("FILE \"tiny.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"
                                            "  TRACK 03 AUDIO\n    INDEX 01 ") + next + "\n";
        CdImage claimed;
        claimed.path = scratch.file("tiny.bin");
        claimed.parseCueText(cue, scratch.path());
        for (int64_t limit : {int64_t(2) << 20, int64_t(0)}) {
            cdTrackMemoryLimit = limit;
            std::unique_ptr<CdTrackSource> source = createTrackSource(claimed, 2);
            ASSERT_NE(source, nullptr) << next;
            // The source keeps the end that the cue sheet claims. The cut to the file's real size
            // comes when an instance is created, which is why the log is captured around
            // createInstance.
            EXPECT_GT(source->end, int64_t(1) << 20) << next;
            std::unique_ptr<mixer::AudioSourceInstance> instance;
            const std::string log = captureLog([&] { instance.reset(source->createInstance()); });
            // The end is rounded down to whole 4-byte frames, as the message gives it.
            EXPECT_NE(log.find("[AL] CD image: the track's bytes 0 to " + std::to_string(source->end / 4 * 4) + " lie past the end of"),
                      std::string::npos) << log;
            EXPECT_NE(log.find("(4704 bytes): it ends after 4704 bytes"), std::string::npos) << log;
            CdTrackInstance& track = static_cast<CdTrackInstance&>(*instance);
            // Memory is bounded by the two sectors present, 4704 bytes, and not by the claimed
            // length, which could be a gigabyte.
            EXPECT_LE(track.bytesHeld(), 4704) << next << " limit " << limit;
            EXPECT_EQ(pullAll(track), asSamples(held)) << next << " limit " << limit;
        }
        EXPECT_EQ(createTrackSource(claimed, 3), nullptr); // starts past the image's end
    }
}

TEST_F(CdAudio, VoiceTrackStopsAfterItsSeconds) {
    ASSERT_EQ(runCommand("sox -n -r 44100 -c 2 07.wav synth 3 sine 300"), 0); // track 8
    // The voice is limited to 1 second of a 3 second file. After 22050 frames, half a second, it
    // still plays; after 66150, one and a half seconds, it must be gone although the file has
    // more.
    captureLog([] { playCdTrackVoice(8, 1); });
    EXPECT_NE(voiceHandle, 0u);
    std::vector<float> out(2 * 44100);
    audioEngine->mix(out.data(), 22050);
    EXPECT_TRUE(audioEngine->isValidVoiceHandle(voiceHandle));
    audioEngine->mix(out.data(), 44100);
    EXPECT_FALSE(audioEngine->isValidVoiceHandle(voiceHandle));
    const std::string log = captureLog([] { playCdTrackVoice(30, 5); });
    EXPECT_NE(log.find("[VO] No voice: CD track 30 not found"), std::string::npos) << log;
}

// A path as the kernel writes it in a mount table's field: a space, a tab, a line end and a
// backslash as octal escapes.
std::string mountField(const std::string& path) {
    std::string field;
    for (char c : path) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            // Room for the backslash, three octal digits and the closing zero. A space, 32,
            // becomes \040 and a backslash, 92, becomes \134.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", unsigned(uint8_t(c)));
            field += escape;
        } else {
            field += c;
        }
    }
    return field;
}

TEST(GameCdDrive, MountTableVolumesAndTheirLabels) {
    ScratchFolder scratch;
    scratch.write("iso/KESTOV/000000.VOC", std::string("x"));
    ASSERT_TRUE(fixtureToolRan("xorriso -as mkisofs -quiet -V VeldrCD -o " + shellQuoted(scratch.file("veld.iso")) + " " +
                               shellQuoted(scratch.file("iso"))));
    ASSERT_TRUE(fixtureToolRan("xorriso -as mkisofs -quiet -V OTHER -o " + shellQuoted(scratch.file("other.iso")) + " " +
                               shellQuoted(scratch.file("iso"))));
    EXPECT_EQ(readVolumeLabel(scratch.file("veld.iso")), "VeldrCD");
    EXPECT_EQ(readVolumeLabel(scratch.file("nothing")), "");
    // Image files stand in the device column, so their labels can be read without a drive. The
    // other disc comes first and the game's mount folder has an unrelated name, which leaves the
    // label as the only thing that can pick the right row.
    const std::string table = "/dev/sda1 / ext4 rw 0 0\n" + mountField(scratch.file("other.iso")) +
                              " /media/other iso9660 ro 0 0\n" + mountField(scratch.file("veld.iso")) +
                              " /media/my\\040cd udf ro 0 0\n";
    const std::vector<MountedVolume> volumes = parseMountTable(table);
    // The ext4 row is left out, as its file system is not one of a disc; iso9660 and udf both
    // count.
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[1].folder, "/media/my cd");
    EXPECT_EQ(findGameCdInMountTable(table).folder, "/media/my cd"); // by the descriptor's label
    EXPECT_EQ(findGameCdInMountTable(table).device, scratch.file("veld.iso"));
    // An unreadable device is known by its mount folder's name.
    const MountedVolume unread = findGameCdInMountTable("/dev/sr7 /run/media/me/veldrcd iso9660 ro 0 0\n");
    // The folder's last part, veldrcd, matches the label VeldrCD without regard to case.
    EXPECT_EQ(unread.folder, "/run/media/me/veldrcd");
    EXPECT_EQ(unread.device, "/dev/sr7");
    // The same device and folder on an ext4 row are not taken for a CD; an empty folder means that
    // none was found.
    EXPECT_EQ(findGameCdInMountTable("/dev/sr7 /run/media/me/veldrcd ext4 rw 0 0\n").folder, "");
}

// A disc in a drive, answered through the device-control seam: a data track of 16 sectors, then
// the two sox tones as audio tracks; reads of more than a second at a time, in another address
// form or past the lead-out are refused as the system refuses them, and reads from `failFrom` on fail.
struct DiscInDrive {
    // Raw sectors of 2352 bytes, one after another from sector 0. With the tones used here the
    // starts are 0, 16, 31 and 61: 16 data sectors, then 15 and 30 audio sectors.
    std::vector<uint8_t> sectors;
    std::vector<int32_t> starts; // of tracks 1, 2, 3, then the lead-out
    int32_t failFrom = INT32_MAX;
    int biggestRead = 0;
};
// Global because the control seam is a plain function pointer and has no place for a context;
// SetUp resets it for each test.
DiscInDrive disc;

// Stands in for the system's ioctl call: 0 on success, -1 with errno set on failure. The
// descriptor is ignored, so the answers depend on the disc alone.
int discControl(int, unsigned long request, void* argument) {
    if (request == CDROMREADTOCHDR) {
        auto* header = static_cast<cdrom_tochdr*>(argument);
        header->cdth_trk0 = 1;
        header->cdth_trk1 = uint8_t(disc.starts.size() - 1);
        return 0;
    }
    if (request == CDROMREADTOCENTRY) {
        auto* entry = static_cast<cdrom_tocentry*>(argument);
        const int last = int(disc.starts.size()) - 1;
        // The lead-out has its own track number in the request and lies in the last slot of the
        // starts; track n lies in slot n - 1.
        const int index = entry->cdte_track == CDROM_LEADOUT ? last : entry->cdte_track - 1;
        if (entry->cdte_format != CDROM_LBA || index < 0 || index > last) {
            errno = EINVAL;
            return -1;
        }
        // Only the first track is marked as data, and that flag is how a reader can tell that it
        // is not music.
        entry->cdte_ctrl = index == 0 ? CDROM_DATA_TRACK : 0;
        entry->cdte_addr.lba = disc.starts[size_t(index)];
        return 0;
    }
    if (request == CDROMREADAUDIO) {
        auto* read = static_cast<cdrom_read_audio*>(argument);
        const int32_t first = read->addr.lba;
        // At most 75 sectors, one second of sound, may be read at once, and the read may reach the
        // lead-out but not cross it.
        if (read->addr_format != CDROM_LBA || read->nframes < 1 || read->nframes > CD_FRAMES || first < 0 ||
            first + read->nframes > disc.starts.back()) {
            errno = EINVAL;
            return -1;
        }
        // A request that touches a bad sector fails as a whole and delivers nothing, not even the
        // good sectors before it. To get all of those, a reader has to ask for less.
        if (first + read->nframes > disc.failFrom) {
            errno = EIO;
            return -1;
        }
        disc.biggestRead = std::max(disc.biggestRead, read->nframes);
        std::memcpy(read->buf, disc.sectors.data() + size_t(first) * CD_FRAMESIZE_RAW, size_t(read->nframes) * CD_FRAMESIZE_RAW);
        return 0;
    }
    // The error the system gives for a request that a device does not know.
    errno = ENOTTY;
    return -1;
}

// Adds a made-up disc in a drive to the CD fixture. The base SetUp runs first, because the tones
// and the device file are written into its scratch folder.
struct CdInDrive : CdAudio {
    void SetUp() override {
        CdAudio::SetUp();
        track2 = soxRawTone(scratch, "t2.raw", 0.2, 440);
        track3 = soxRawTone(scratch, "t3.raw", 0.4, 660);
        disc = {};
        disc.sectors.assign(16 * CD_FRAMESIZE_RAW, 0xAB);
        for (const std::vector<uint8_t>* track : {&track2, &track3}) {
            ASSERT_EQ(track->size() % CD_FRAMESIZE_RAW, 0u);
            // The start is noted before the track's bytes are appended, so it is the sector where
            // they will begin. The data track's start, 0, is put in front after the loop, and the
            // lead-out goes last.
            disc.starts.push_back(int32_t(disc.sectors.size() / CD_FRAMESIZE_RAW));
            disc.sectors.insert(disc.sectors.end(), track->begin(), track->end());
        }
        disc.starts.insert(disc.starts.begin(), 0);
        disc.starts.push_back(int32_t(disc.sectors.size() / CD_FRAMESIZE_RAW));
        // The device path has to open, so an empty file takes its place; its contents do not
        // matter, as the answers come from discControl.
        scratch.write("sr0", std::string());
        device = scratch.file("sr0");
        cdDriveControl = discControl;
    }
    void TearDown() override {
        cdDriveControl = savedControl;
        CdAudio::TearDown();
    }
    std::string device;
    // Initialised when the fixture is built, before SetUp replaces the function, so it holds the
    // real control that TearDown puts back.
    int (*savedControl)(int, unsigned long, void*) = cdDriveControl;
};

TEST_F(CdInDrive, TheDrivesAudioTracksPlaySampleForSampleAgainstSox) {
    for (int64_t limit : {int64_t(2) << 20, int64_t(0)}) {
        cdTrackMemoryLimit = limit; // 0: read ahead by the track's thread
        for (int track : {2, 3}) {
            std::unique_ptr<CdTrackSource> source = createDriveTrackSource(device, track);
            ASSERT_NE(source, nullptr);
            std::unique_ptr<mixer::AudioSourceInstance> instance(source->createInstance());
            EXPECT_EQ(pullAll(static_cast<CdTrackInstance&>(*instance)), asSamples(track == 2 ? track2 : track3))
                << "track " << track << " limit " << limit;
        }
    }
    EXPECT_LE(disc.biggestRead, CD_FRAMES);
    struct Case {
        const char* what;
        // Hides the fixture's device, so that one case can name a drive that does not exist and
        // fail at opening, before any control request.
        std::string device;
        int track;
        std::string line;
    } cases[] = {
        {"the data track", device, 1, "[AL] CD drive " + device + ": no audio track 1 on its disc of 3 tracks"},
        {"past the last track", device, 4, "no audio track 4"},
        {"no such device", scratch.file("sr9"), 2, "cannot be opened"},
    };
    for (const Case& c : cases) {
        const std::string log = captureLog([&] { EXPECT_EQ(createDriveTrackSource(c.device, c.track), nullptr) << c.what; });
        EXPECT_NE(log.find(c.line), std::string::npos) << c.what << ": " << log;
    }
    // A drive without a disc answers no table of contents.
    cdDriveControl = [](int, unsigned long, void*) {
        // The error for an empty drive. The device file still opens, so the refusal comes from the
        // table of contents and is logged differently from a missing device.
        errno = ENOMEDIUM;
        return -1;
    };
    const std::string log = captureLog([&] { EXPECT_EQ(createDriveTrackSource(device, 2), nullptr); });
    EXPECT_NE(log.find("no table of contents"), std::string::npos) << log;
}

TEST_F(CdInDrive, ATrackOfTheDrivePlaysAsTheMusicUntilItsEnd) {
    const std::string log = captureLog([&] { EXPECT_TRUE(playDriveTrack(device, 2)); });
    EXPECT_NE(log.find("[AL] Playing CD audio track 2 from drive " + device), std::string::npos) << log;
    EXPECT_TRUE(isCdMusicPlaying());
    std::vector<float> out(2 * 4410);
    for (int i = 0; i < 4; ++i) // 0.4 s: the 0.2 s track is over
        audioEngine->mix(out.data(), 4410);
    EXPECT_FALSE(isCdMusicPlaying());
    captureLog([&] { EXPECT_FALSE(playDriveTrack(device, 1)); }); // a data track is not music
}

TEST_F(CdInDrive, ATrackEndsWhereTheDriveStopsReading) {
    // Track 3 starts at sector 31, so reads that reach sector 41 or beyond fail.
    disc.failFrom = disc.starts[2] + 10; // sectors 10 on of track 3 cannot be read
    for (int64_t limit : {int64_t(2) << 20, int64_t(0)}) {
        cdTrackMemoryLimit = limit;
        std::unique_ptr<CdTrackSource> source = createDriveTrackSource(device, 3);
        ASSERT_NE(source, nullptr);
        std::unique_ptr<mixer::AudioSourceInstance> instance;
        std::vector<int16_t> got;
        // Both the creation and the pulling are captured, because the failed read may happen in
        // either: at once when the track is read whole, or later in its thread.
        const std::string log = captureLog([&] {
            instance.reset(source->createInstance());
            got = pullAll(static_cast<CdTrackInstance&>(*instance));
        });
        const std::vector<int16_t> whole = asSamples(track3);
        // Ten sectors of 2352 bytes are 11760 samples. They must all arrive, so a track may not
        // lose good sectors that shared a request with a bad one.
        EXPECT_EQ(got, std::vector<int16_t>(whole.begin(), whole.begin() + 10 * CD_FRAMESIZE_RAW / 2)) << "limit " << limit;
        EXPECT_NE(log.find("cannot be read"), std::string::npos) << log;
    }
}

} // namespace
