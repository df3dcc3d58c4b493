// The engine's start, volumes, pause of game sounds and quit.
#include "audioFixture.h"
#include "audio/audio.h"
#include "audio/audioEngine.h"
#include "audio/gameSamples.h"
#include "data/data.h"

#include <cmath>

namespace {

using AudioEngine = AudioFixture;

// The curve the mixed output is expected to follow. An input of 0.35355 gives 0.30759 - 0.00442 =
// 0.30317, so even quiet sound comes out below its plain level.
float softClip(float x) { return 0.87f * x - 0.1f * x * x * x; }

// Uses no fixture, because the start itself is under test and its log line must be captured here.
TEST(AudioEngineStart, logsItsOutput) {
    std::string log = captureLog([] { initAudioWithoutDevice(); });
    EXPECT_EQ(log, "[AL] Audio output: none, mixer 44100 Hz 2 channels, device 0 Hz 0 channels\n");
    EXPECT_NE(musicBusHandle, 0u);
    EXPECT_NE(soundBusHandle, 0u);
    EXPECT_EQ(getAudioSampleRate(), 44100u);
    captureLog([] { shutdownAudio(); });
    // Closed, it mixes silence.
    std::vector<float> out(64, 1.0f);
    mixAudioWithoutDevice(out.data(), 32);
    EXPECT_EQ(out, std::vector<float>(64, 0.0f));
}

TEST_F(AudioEngine, volumeCurveOfTheOptions) {
    struct Case {
        int option;
        float volume;
    } cases[] = {{-5, 0.0f}, {0, 0.0f}, {10, 0.01f}, {50, 0.25f}, {100, 1.0f}, {250, 1.0f}};
    for (const Case& c : cases) {
        // The sound bus gets the opposite option, so a mix-up of the two buses shows. Option 10
        // gives music (10 / 100) squared = 0.01 and sound 0.81; -5 and 250 are held to 0 and 1.
        applyAudioVolumes(c.option, 100 - c.option);
        EXPECT_FLOAT_EQ(audioEngine->getVolume(musicBusHandle), c.volume) << c.option;
        EXPECT_FLOAT_EQ(audioEngine->getVolume(soundBusHandle), audioVolumeCurve(100 - c.option)) << c.option;
    }
    // The options are global, so they are put back before the checks and later tests see them
    // unchanged.
    const Options saved = options;
    options.musicVolume = 50;
    options.soundVolume = 100;
    updateAudioVolumes();
    options = saved;
    EXPECT_FLOAT_EQ(audioEngine->getGlobalVolume(), 1.4142135f);
    EXPECT_FLOAT_EQ(audioEngine->getVolume(musicBusHandle), 0.25f);
    EXPECT_FLOAT_EQ(audioEngine->getVolume(soundBusHandle), 1.0f);
}

// Voice pan, bus volume, bus pan and the global volume make the level the games were tuned for.
TEST_F(AudioEngine, soundBusLevelFollowsTheOption) {
    std::vector<float> constant(44100, 0.5f);
    mixer::Wav wav;
    ASSERT_TRUE(wav.loadRawFloat(constant.data(), constant.size(), 1, 44100.0f));
    playOnSoundBus(wav);
    for (int option : {100, 50, 30}) {
        applyAudioVolumes(100, option);
        // The first 1024 frames after a volume change are thrown away, so the check reads a
        // settled level. Three rounds use 3120 of the tone's 44100 frames, so it does not run out.
        mix(1024);
        const auto out = mix(16);
        // Two centre pans of 0.7071 under a global volume of 1.4142 leave a factor of 0.7071. At
        // option 50 that makes 0.5 * 0.7071 * 0.25 = 0.0884 before the clipper.
        const float expected = softClip(0.5f * 0.70710678f * audioVolumeCurve(option));
        EXPECT_NEAR(out[0], expected, 1e-5) << option;
        EXPECT_NEAR(out[1], expected, 1e-5) << option;
    }
}

TEST_F(AudioEngine, cutSceneDropsOneShotsAndPausesLoopsAndMusic) {
    entries[1] = rawTone(20000);
    entries[2] = rawTone(200);
    publish();
    captureLog([] {
        playSample(1);
        playLoopingSample(2);
    });
    std::vector<float> tone(44100, 0.25f);
    mixer::Wav music;
    ASSERT_TRUE(music.loadRawFloat(tone.data(), tone.size(), 1, 44100.0f));
    const mixer::Handle musicVoice = playOnMusicBus(music);
    mix(1000);
    // The one-shot is removed for good, while the loop and the music bus are only paused, so
    // resumeGameSounds has just those two to bring back.
    pauseGameSounds();
    ASSERT_EQ(activeSamples.size(), 1u);
    EXPECT_TRUE(activeSamples[0].looping);
    EXPECT_TRUE(audioEngine->getPause(activeSamples[0].handle));
    EXPECT_TRUE(audioEngine->getPause(musicBusHandle));
    const auto quiet = mix(4096);
    for (float s : quiet)
        ASSERT_EQ(s, 0.0f);
    resumeGameSounds();
    EXPECT_FALSE(audioEngine->getPause(activeSamples[0].handle));
    EXPECT_FALSE(audioEngine->getPause(musicBusHandle));
    EXPECT_TRUE(audioEngine->isValidVoiceHandle(musicVoice));
    // The music continues where it stopped: 1000 + 43100 frames end it, not sooner.
    mix(43000);
    // Only frames mixed while unpaused count: 1000 + 43000 = 44000 of 44100 are used here, and 200
    // more pass the end. The 4096 silent frames must not have moved the music on.
    EXPECT_TRUE(audioEngine->isValidVoiceHandle(musicVoice));
    mix(200);
    EXPECT_FALSE(audioEngine->isValidVoiceHandle(musicVoice));
}

// A sound asked for while the program quits meets a closed engine, never a freed one.
TEST_F(AudioEngine, callsAfterShutdownDoNothing) {
    entries[1] = rawTone(2000);
    publish();
    captureLog([] { playSample(1); });
    // TearDown shuts the audio down again, so in this test a shut-down also meets a closed engine.
    captureLog([] { shutdownAudio(); });
    EXPECT_FALSE(isSamplePlaying());
    std::string log = captureLog([] {
        playSample(1);
        playLoopingSample(1);
        playSequenceSamples({1, 2}, false);
        updateAudioVolumes();
        stopAllSamples();
    });
    EXPECT_EQ(activeSamples.size(), 0u + 0u * log.size());
    EXPECT_EQ(getAudioSampleRate(), 44100u);
    std::vector<float> tone(100, 0.25f);
    mixer::Wav wav;
    wav.loadRawFloat(tone.data(), tone.size(), 1, 44100.0f);
    // A handle of 0 means that nothing was started.
    EXPECT_EQ(playOnSoundBus(wav), 0u);
    EXPECT_EQ(playOnMusicBus(wav), 0u);
}

} // namespace
