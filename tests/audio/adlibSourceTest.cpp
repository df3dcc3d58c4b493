// The AdLib source on the mixer: the chip's samples scaled by 3/16384, rendered in blocks made in
// advance, and mixed as a tone of the note's pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "adlibTestKit.h"
#include "audio/audio.h"
#include "audio/adlibSource.h"
#include "audio/audioEngine.h"
#include "audio/adlibOutput.h"
#include "support/adlibSongWriter.h"
#include "support/logCapture.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"

TEST(AdlibSource, InstanceGivesTheChipSamplesTimesThreeOver16384) {
    AdlibSource source;
    EXPECT_EQ(source.channels, 1u);
    EXPECT_EQ(source.baseSampleRate, (float)getAudioSampleRate());
    std::unique_ptr<mixer::AudioSourceInstance> instance(source.createInstance());
    ASSERT_TRUE(instance);
    EXPECT_FALSE(instance->hasEnded());

    startSong(heldNoteSong());
    std::vector<int16_t> chip = renderSamples(750 * 6);
    startSong(heldNoteSong());
    std::vector<float> mixed(chip.size());
    // One request far larger than the instance's block: rendered a block at a time, same sound.
    ASSERT_EQ(instance->getAudio(mixed.data(), (unsigned)mixed.size(), (unsigned)mixed.size()), mixed.size());
    int loud = 0;
    for (size_t i = 0; i < chip.size(); ++i) {
        ASSERT_EQ(mixed[i], chip[i] * 3.0f / 16384.0f) << "sample " << i;
        loud += chip[i] > 8000;
    }
    EXPECT_GT(loud, 100);
    EXPECT_FALSE(instance->hasEnded());
    EXPECT_EQ(16384 * 3.0f / 16384.0f, 3.0f);
}

TEST(AdlibSource, PlaysAsAToneOnTheMixer) {
    if (!haveTool("sox"))
        SKIP_WITHOUT_TOOL() << "sox is not installed";
    mixer::Engine engine;
    ASSERT_EQ(engine.init(0, mixer::Backend::Offline), mixer::kOk);
    AdlibSource source;
    startSong(heldNoteSong());
    mixer::Handle voice = engine.play(source, 0.1f); // well below the clipper
    ASSERT_NE(voice, 0u);
    std::vector<float> stereo(2 * (750 + 44100));
    engine.mix(stereo.data(), 750 + 44100);
    EXPECT_TRUE(engine.isValidVoiceHandle(voice)); // the source never ends
    std::vector<int16_t> left;
    for (size_t i = 2 * 750; i < stereo.size(); i += 2)
        left.push_back((int16_t)(stereo[i] * 32767.0f));
    int hz = soxFrequency(left);
    EXPECT_GE(hz, 436);
    EXPECT_LE(hz, 442);
    engine.stop(voice);
    engine.deinit();
}

TEST(AdlibSource, OutputStartsOnceOnTheMusicBusAndStopsWithTheEngine) {
    startAdlibOutput(); // no running engine: nothing
    EXPECT_EQ(adlibSource, nullptr);

    initAudioWithoutDevice();
    startSong(heldNoteSong());
    EXPECT_EQ(captureLog([&] { startAdlibOutput(); }), "[MUSIC] AdLib output started (44100 Hz)\n");
    ASSERT_NE(adlibSource, nullptr);
    const mixer::Handle voice = adlibVoice;
    EXPECT_TRUE(audioEngine->isValidVoiceHandle(voice));

    // Playing already: nothing changes and nothing is logged.
    EXPECT_EQ(captureLog([&] { startAdlibOutput(); }), "");
    EXPECT_EQ(adlibVoice, voice);

    // The mixer's pulls run the driver: ten ticks in 7500 frames.
    const uint64_t next = adlibNextTickBytes;
    std::vector<float> mix(2 * 7500);
    audioEngine->mix(mix.data(), 7500);
    EXPECT_EQ(adlibNextTickBytes, next + 10 * 1500);
    float peak = 0;
    for (float v : mix)
        peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.1f);

    // A voice that has gone is played again with a new handle.
    audioEngine->stop(voice);
    startAdlibOutput();
    EXPECT_NE(adlibVoice, voice);
    EXPECT_TRUE(audioEngine->isValidVoiceHandle(adlibVoice));

    shutdownAudio(); // stops the AdLib output with the rest
    EXPECT_EQ(adlibSource, nullptr);
    EXPECT_EQ(adlibVoice, 0u);

    // After the shut-down a late AdLib start finds no running engine: nothing, and nothing logged.
    EXPECT_EQ(captureLog([&] { startAdlibOutput(); }), "");
    EXPECT_EQ(adlibSource, nullptr);
    EXPECT_EQ(adlibVoice, 0u);
}
