// Decoded and streamed sources against files that sox wrote, and the SDL2 output measured by sox.
#include "support/machinePace.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"
#include "testSources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

using namespace mixer;

namespace {

std::vector<float> readFloats(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // Bytes after the last whole float are dropped, and a file that cannot be opened gives an
    // empty vector.
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

// Pulls a whole source through one instance, interleaved.
std::vector<float> pullAll(AudioSource& source) {
    std::unique_ptr<AudioSourceInstance> instance(source.createInstance());
    instance->channels = source.channels;
    std::vector<float> out, block(2 * 300);
    while (!instance->hasEnded()) {
        // The block is planar: each channel has its own run of 300 floats, so frame i of channel c
        // is at c * 300 + i. The buffer has room for two channels.
        const unsigned n = instance->getAudio(block.data(), 300, 300);
        // A source that gives no frames yet does not report its end would otherwise keep this loop
        // running forever.
        if (n == 0)
            break;
        for (unsigned i = 0; i < n; ++i)
            for (unsigned c = 0; c < source.channels; ++c)
                out.push_back(block[c * 300 + i]);
    }
    return out;
}

struct SoxFiles : ::testing::Test {
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running at all.
        if (!haveTool("sox"))
            SKIP_WITHOUT_TOOL() << "sox missing";
    }
    ScratchFolder folder;
    // The arguments stand before the output path, so sox takes them as that file's format. The
    // effects after it make a quarter of a second of sound, lowered by 3 dB to keep clear of full
    // scale.
    std::string make(const std::string& name, const std::string& args) {
        const std::string path = folder.file(name);
        EXPECT_EQ(runCommand("sox -n " + args + " " + shellQuoted(path) + " synth 0.25 sine 700 sine 1300 gain -3 2>/dev/null"),
                  0);
        return path;
    }
    // Only the sample type is given for the raw output, so sox keeps the file's own rate and
    // channels and does not resample.
    std::vector<float> soxFloats(const std::string& path) {
        const std::string raw = path + ".f32";
        EXPECT_EQ(runCommand("sox " + shellQuoted(path) + " -t raw -e floating-point -b 32 " + shellQuoted(raw) + " 2>/dev/null"),
                  0);
        return readFloats(raw);
    }
};

// Lossless files decode to the same samples sox reads from them.
TEST_F(SoxFiles, decodedSamplesMatchSox) {
    struct Case {
        const char* name;
        const char* args;
        unsigned channels;
        float rate;
    } cases[] = {{"a.wav", "-r 22050 -c 1 -b 16", 1, 22050},
                 {"b.wav", "-r 44100 -c 2 -b 8", 2, 44100},
                 {"c.flac", "-r 48000 -c 2 -b 16", 2, 48000},
                 {"d.wav", "-r 11025 -c 1 -b 24", 1, 11025}};
    for (const Case& c : cases) {
        const std::string path = make(c.name, c.args);
        // The reference is read back from the finished file, so the rounding and dither sox
        // applied when writing it are in both sides of the comparison.
        const auto expected = soxFloats(path);
        Wav fromFile;
        ASSERT_TRUE(fromFile.load(path.c_str())) << c.name;
        EXPECT_EQ(fromFile.channels, c.channels);
        EXPECT_EQ(fromFile.baseSampleRate, c.rate);
        const auto bytes = folder.read(c.name);
        Wav fromMemory;
        ASSERT_TRUE(fromMemory.loadMem(bytes.data(), bytes.size())) << c.name;
        WavStream stream;
        ASSERT_TRUE(stream.load(path.c_str())) << c.name;
        // Loading from a file, loading from memory and streaming must all give the same samples.
        for (AudioSource* s : std::initializer_list<AudioSource*>{&fromFile, &fromMemory, &stream}) {
            const auto got = pullAll(*s);
            // Checked with ASSERT because the loop below indexes expected by the size of got.
            ASSERT_EQ(got.size(), expected.size()) << c.name;
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_NEAR(got[i], expected[i], 1e-6) << c.name << " " << i;
        }
    }
}

TEST_F(SoxFiles, compressedFilesDecodeToTheirLength) {
    for (const char* name : {"e.ogg", "e.mp3"}) {
        const std::string path = make(name, "-r 44100 -c 2");
        Wav wav;
        ASSERT_TRUE(wav.load(path.c_str())) << name;
        EXPECT_EQ(wav.channels, 2u) << name;
        EXPECT_EQ(wav.baseSampleRate, 44100.0f) << name;
        // Lossy coding changes the samples, so just the length is checked. 0.06 s is 2646 frames,
        // a little over two mp3 frames of 1152.
        EXPECT_NEAR(wav.lengthSeconds(), 0.25, 0.06) << name; // mp3 adds its coder's padding
        WavStream stream;
        ASSERT_TRUE(stream.load(path.c_str())) << name;
        // The length in the file is not exact, but streaming must give the same number of frames
        // as loading it whole; the 2 is for the channels.
        EXPECT_EQ(pullAll(stream).size(), 2 * wav.frameCount()) << name;
    }
}

TEST_F(SoxFiles, streamFromAnOpenFileAndFromMemoryInPlace) {
    const std::string path = make("f.wav", "-r 8000 -c 1 -b 16");
    const auto expected = soxFloats(path);
    // The stream starts at the file's current position: put 5 junk bytes before the sound.
    auto bytes = folder.read("f.wav");
    std::vector<uint8_t> shifted(bytes.size() + 5, 0xEE);
    std::copy(bytes.begin(), bytes.end(), shifted.begin() + 5);
    folder.write("g.bin", shifted);
    std::FILE* file = std::fopen(folder.file("g.bin").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 5, SEEK_SET);
    WavStream fromFile;
    ASSERT_TRUE(fromFile.loadFile(file));
    EXPECT_NEAR(fromFile.lengthSeconds(), 0.25, 1e-3);
    // Two instances of one stream read independently.
    auto first = pullAll(fromFile), second = pullAll(fromFile);
    ASSERT_EQ(first.size(), expected.size());
    // The first pull has read to the end of the file, so the second matches only if its instance
    // goes back to the start of the sound, past the junk bytes.
    EXPECT_EQ(first, second);
    uint8_t* owned = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(owned, bytes.data(), bytes.size());
    WavStream fromMemory;
    ASSERT_TRUE(fromMemory.loadMem(owned, bytes.size(), true));
    // The memory holds the file without the junk bytes and must still give the samples the shifted
    // file gave.
    EXPECT_EQ(pullAll(fromMemory), first);
}

TEST(Sources, unreadableBytesAreRefused) {
    // The RIFF and WAVE marks are in place, but three bytes follow where a chunk header needs
    // eight. The refusal has to come from reading the chunks, not from the marks.
    const std::vector<uint8_t> junk = {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E', 0, 0, 0};
    Wav wav;
    EXPECT_FALSE(wav.loadMem(junk.data(), junk.size()));
    // A null pointer with a length above 0 must be refused before the bytes are read.
    EXPECT_FALSE(wav.loadMem(nullptr, 10));
    EXPECT_FALSE(wav.load("/nonexistent/file.wav"));
    // A source with nothing loaded has no instance to give, and so play answers 0 below.
    EXPECT_EQ(wav.createInstance(), nullptr);
    WavStream stream;
    EXPECT_FALSE(stream.loadMem(junk.data(), junk.size()));
    EXPECT_FALSE(stream.load("/nonexistent/file.wav"));
    EXPECT_EQ(stream.createInstance(), nullptr);
    Engine engine;
    engine.init(kClipRoundoff, Backend::Offline);
    EXPECT_EQ(engine.play(wav), 0u);
}

TEST(Sources, rawFloatsPlayAtTheirRate) {
    // 800 samples at 8000 Hz are 0.1 s: ten periods of 100 Hz, or 4410 frames at the engine's
    // rate. The 256 extra frames mixed below let the voice reach its end.
    std::vector<float> samples(800);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(std::sin(2 * M_PI * 100 * i / 8000.0)) * 0.5f;
    Wav wav;
    ASSERT_TRUE(wav.loadRawFloat(samples.data(), samples.size(), 1, 8000.0f));
    Engine engine;
    engine.init(kClipRoundoff, Backend::Offline);
    const Handle h = engine.play(wav);
    auto out = mixFrames(engine, 4410 + 256);
    EXPECT_NEAR(frequencyOf(out, 0, 0, 4400), 100.0, 0.5);
    EXPECT_FALSE(engine.isValidVoiceHandle(h));
}

// The whole path through SDL2: the disk driver writes what the device took, sox measures it.
class DiskOutput : public ::testing::TestWithParam<Backend> {};

TEST_P(DiskOutput, diskDriverReceivesTheMixAt44100) {
    if (!haveTool("sox"))
        SKIP_WITHOUT_TOOL() << "sox missing";
    ScratchFolder folder;
    const std::string out = folder.file("out.raw");
    // SDL reads these when audio is started, so they must be set before init. The delay of 1 ms
    // lets the driver take blocks faster than real time. The settings last for the whole process,
    // which is why the test of the missing device names a driver of its own.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    Engine engine;
    if (engine.init(kClipRoundoff, GetParam()) != kOk)
        SKIP_WITHOUT_TOOL() << "no disk audio driver in this SDL";
    EXPECT_EQ(engine.deviceIsFloat(), GetParam() != Backend::Sdl2Signed16);
    EXPECT_STREQ(engine.getBackendString(), "SDL2");
    EXPECT_EQ(engine.getBackendSamplerate(), 44100u);
    SineSource sine(1000.0, 0.5f);
    engine.play(sine);
    // Waits for one second of the source to be pulled rather than for a span of time, so a slow
    // machine still records enough to measure.
    while (sine.pulled < 44100u)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The device must have stopped writing before sox reads the file.
    engine.deinit();
    // Raw data has no header, so sox must be told the sample format. deviceIsFloat is asked after
    // deinit here and has to keep its answer.
    const std::string format = engine.deviceIsFloat() ? "-e floating-point -b 32" : "-e signed-integer -b 16";
    // stat prints its figures to the error stream, hence the 2>&1. remix 1 measures the left
    // channel alone.
    const std::string stat =
        commandOutput("sox -t raw -r 44100 -c 2 " + format + " " + shellQuoted(out) + " -n remix 1 stat 2>&1");
    double frequency = 0, peakLevel = 0;
    std::istringstream lines(stat);
    for (std::string line; std::getline(lines, line);) {
        // Both labels are 18 characters long, so the number is read from there; atof skips the
        // spaces. If a line is missing, its value stays 0 and the check below fails with sox's
        // text.
        if (line.rfind("Rough   frequency:", 0) == 0)
            frequency = std::atof(line.c_str() + 18);
        if (line.rfind("Maximum amplitude:", 0) == 0)
            peakLevel = std::atof(line.c_str() + 18);
    }
    EXPECT_NEAR(frequency, 1000.0, 10.0) << stat;
    // 0.5 x 0.7071 through the clipper: about 0.3034 peak. (The device may have taken silence
    // before the voice started, so the average level depends on the machine's load; the peak not.)
    EXPECT_NEAR(peakLevel, 0.3034, 0.005) << stat;
}

INSTANTIATE_TEST_SUITE_P(Formats, DiskOutput, ::testing::Values(Backend::Sdl2, Backend::Sdl2Signed16),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             // The names replace the plain indexes 0 and 1 in the test's name;
                             // gtest allows letters, digits and underscores there.
                             return std::string(info.param == Backend::Sdl2 ? "float" : "signed16");
                         });

} // namespace

namespace {

// With no usable device the engine is silent but time goes on: a sound still ends.
TEST(DeviceOutput, withoutADeviceSoundsStillEnd) {
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    Engine engine;
    // init reports the failure, yet the engine goes on at 44100 Hz and takes voices, as the checks
    // below need.
    EXPECT_EQ(engine.init(), kUnknownError);
    EXPECT_EQ(engine.getBackendString(), nullptr);
    EXPECT_EQ(engine.getBackendSamplerate(), 44100u);
    ConstantSource c(0.5f, 2205); // 50 ms
    const Handle h = engine.play(c);
    EXPECT_NE(h, 0u);
    // The voice must end with nobody calling mix. The wait's own result is not used; the check
    // after it decides.
    waitPaced(std::chrono::seconds(5), [&] { return !engine.isValidVoiceHandle(h); });
    EXPECT_FALSE(engine.isValidVoiceHandle(h));
    engine.deinit();
}

} // namespace
