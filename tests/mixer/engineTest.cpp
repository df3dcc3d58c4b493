// The engine mixed offline: gain chain, clipper, resampling, lengths, handles, limit, buses.
#include "testSources.h"

#include <gtest/gtest.h>

#include <thread>

using namespace mixer;

namespace {

// One over the square root of 2: the equal-power pan gives each side this gain at the centre, and
// the squares of both sides add up to 1.
constexpr float kCentre = 0.70710678f;

struct OfflineEngine : ::testing::Test {
    // The offline backend has no device, so engine time moves on when a test mixes, and frame
    // counts can be checked exactly.
    void SetUp() override { ASSERT_EQ(engine.init(kClipRoundoff, Backend::Offline), kOk); }
    Engine engine;
};

TEST_F(OfflineEngine, startsAt44100StereoWithoutDevice) {
    EXPECT_EQ(engine.getBackendSamplerate(), 44100u);
    EXPECT_EQ(engine.getBackendChannels(), 2u);
    EXPECT_EQ(engine.getBackendString(), nullptr);
    EXPECT_EQ(engine.getMaxActiveVoiceCount(), 16u);
    // An engine without init reports a rate of 0 and gives the handle 0, which stands for no
    // voice.
    Engine stopped;
    EXPECT_EQ(stopped.getBackendSamplerate(), 0u);
    ConstantSource c(0.5f, 10);
    EXPECT_EQ(stopped.play(c), 0u);
}

TEST_F(OfflineEngine, refusesBadParameters) {
    Engine other;
    // The first two calls repeat the flags and backend that SetUp succeeds with, so it is the
    // arguments after them that are refused. In the last call the backend value alone differs.
    EXPECT_EQ(other.init(kClipRoundoff, Backend::Offline, 0, 0, 1), kInvalidParameter);
    EXPECT_EQ(other.init(kClipRoundoff, Backend::Offline, 48000), kInvalidParameter);
    EXPECT_EQ(other.init(kClipRoundoff, static_cast<Backend>(9)), kInvalidParameter);
}

// Each voice is panned to the centre (0.7071 a side) and the sum passes the soft clipper.
TEST_F(OfflineEngine, monoVoiceIsCentredAndSoftClipped) {
    SineSource sine(1000.0, 0.9f, 4410);
    ASSERT_NE(engine.play(sine), 0u);
    auto out = mixFrames(engine, 4410);
    for (size_t i = 0; i < 4410; ++i) {
        // The expected sine starts at phase 0 on frame 0, so a delayed start fails as well as a
        // wrong level. Its peak before the clipper is 0.9 x 0.7071, about 0.636.
        const float x = 0.9f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * i / 44100.0)) * kCentre;
        ASSERT_NEAR(out[2 * i], softClip(x), 2e-5) << i;
        ASSERT_NEAR(out[2 * i + 1], softClip(x), 2e-5) << i;
    }
}

TEST_F(OfflineEngine, clipperFlattensLoudSums) {
    engine.setGlobalVolume(4.0f);
    ConstantSource c(1.0f, 1000);
    engine.play(c);
    auto out = mixFrames(engine, 100);
    EXPECT_FLOAT_EQ(out[0], 0.9862875f); // 4 * 0.7071 = 2.83 > 1.65
    EXPECT_FLOAT_EQ(out[1], 0.9862875f);
}

// The level of a sine on a bus: voice pan x bus volume x bus pan x global volume.
TEST_F(OfflineEngine, busVolumeCurveAndGlobalVolumeSetTheLevel) {
    Bus bus;
    // The bus has to play in the engine before it takes voices: a bus without a playing voice of
    // its own answers play with 0.
    const Handle busVoice = engine.play(bus);
    EXPECT_NE(busVoice, 0u); // no ASSERT while the mixing thread runs: it must be joined
    SineSource sine(441.0, 0.5f);
    ASSERT_NE(bus.play(sine), 0u);
    // This gain makes up for one of the two centre pans: 0.7071 x 0.7071 x 1.4142 is 0.7071, so at
    // option 100 the peak is about 0.354 before the clipper.
    engine.setGlobalVolume(1.4142135f);
    struct Case {
        int option;
        double gain;
    } cases[] = {{100, 1.0}, {50, 0.25}, {20, 0.04}, {0, 0.0}};
    for (const Case& c : cases) {
        // The volume is the square of the option's fraction: 50 gives 0.5 x 0.5 = 0.25 and 20
        // gives 0.04. The ends are set to exactly 0 and 1.
        const float v = c.option <= 0 ? 0.0f : c.option >= 100 ? 1.0f : (c.option / 100.0f) * (c.option / 100.0f);
        engine.setVolume(busVoice, v);
        mixFrames(engine, 1024); // past the ramp
        auto out = mixFrames(engine, 4410);
        const double peak = 0.5 * kCentre * kCentre * 1.4142135 * c.gain;
        double sum = 0;
        for (int i = 0; i < 4410; ++i) {
            // One sine period in 4410 steps gives the expected RMS, which does not depend on the
            // pitch. It is summed after the clipper because clipping bends the wave, so peak /
            // sqrt(2) would be too high.
            const double y = softClip(static_cast<float>(peak * std::sin(2.0 * M_PI * i / 4410.0)));
            sum += y * y;
        }
        // The tolerance follows the peak. The 1e-7 leaves some room at option 0, where the peak is
        // 0.
        EXPECT_NEAR(rms(out, 0), std::sqrt(sum / 4410), 0.002 * peak + 1e-7) << "option " << c.option;
    }
}

TEST_F(OfflineEngine, resamplesLowRateSourcesToTheirPitchAndLength) {
    struct Case {
        float rate;
        double frequency;
    } cases[] = {{8000.0f, 440.0}, {11025.0f, 1000.0}, {22050.0f, 3000.0}, {48000.0f, 5000.0}};
    for (const Case& c : cases) {
        // Half a second at the source's rate must fill about 22050 output frames: 4000 frames at
        // 8000 Hz stretch by 5.5125. One second is mixed, so the voice has ended before the next
        // case starts.
        const size_t frames = static_cast<size_t>(c.rate / 2); // half a second
        SineSource sine(c.frequency, 0.5f, frames, c.rate);
        const Handle h = engine.play(sine);
        auto out = mixFrames(engine, 44100);
        EXPECT_NEAR(frequencyOf(out, 0, 100, 22000), c.frequency, c.frequency * 0.002) << c.rate;
        size_t lastSound = 0;
        for (size_t i = 0; i < 44100; ++i)
            if (out[2 * i] != 0.0f)
                lastSound = i;
        // The end may be off by one source frame, as long as 44100 / rate output frames, plus 2:
        // at 8000 Hz that is about 7.5 frames.
        EXPECT_NEAR(double(lastSound), 22050.0, 44100.0 / c.rate + 2) << c.rate;
        EXPECT_FALSE(engine.isValidVoiceHandle(h)) << c.rate;
    }
}

TEST_F(OfflineEngine, sourceAtEngineRateLastsExactlyItsFrames) {
    ConstantSource c(0.25f, 10000);
    const Handle h = engine.play(c);
    auto out = mixFrames(engine, 12000);
    // Comparing the two conditions catches an error either way: frame 9999 must sound and frame
    // 10000 must be silent.
    for (size_t i = 0; i < 12000; ++i)
        ASSERT_EQ(out[2 * i] != 0.0f, i < 10000) << i;
    EXPECT_FALSE(engine.isValidVoiceHandle(h));
    EXPECT_EQ(engine.getActiveVoiceCount(), 0u);
}

TEST_F(OfflineEngine, stoppedAndReusedHandlesStayInvalid) {
    // A length of 0 makes a ConstantSource that does not end by itself, so a voice here goes away
    // only when it is stopped.
    ConstantSource a(0.1f, 0), b(0.1f, 0);
    const Handle first = engine.play(a);
    ASSERT_TRUE(engine.isValidVoiceHandle(first));
    engine.stop(first);
    EXPECT_FALSE(engine.isValidVoiceHandle(first));
    const Handle second = engine.play(b);
    // A handle must not come back for a later voice, even if that voice takes the place that was
    // freed; otherwise the old holder could stop a sound it does not own.
    EXPECT_NE(second, first);
    EXPECT_TRUE(engine.isValidVoiceHandle(second));
    EXPECT_FALSE(engine.isValidVoiceHandle(first));
    EXPECT_FALSE(engine.isValidVoiceHandle(0));
    engine.stop(first); // a stale stop leaves the new voice alone
    EXPECT_TRUE(engine.isValidVoiceHandle(second));
    auto out = mixFrames(engine, 64);
    // The level is that of one 0.1 voice, so the stopped one no longer adds to the mix.
    EXPECT_NEAR(out[0], softClip(0.1f * kCentre), 1e-6);
}

TEST_F(OfflineEngine, destroyingASourceStopsItsVoices) {
    Handle h;
    {
        // The source dies at the end of this block while its endless voice is still playing. The
        // voice has to go with it, or the mix below would read from a destroyed object.
        ConstantSource c(0.1f, 0);
        h = engine.play(c);
        EXPECT_TRUE(engine.isValidVoiceHandle(h));
    }
    EXPECT_FALSE(engine.isValidVoiceHandle(h));
    auto out = mixFrames(engine, 64);
    EXPECT_EQ(out[0], 0.0f);
}

// Beyond the limit only the loudest voices sound; the others do not advance.
TEST_F(OfflineEngine, onlyTheLoudestVoicesOfTheLimitAreMixed) {
    // Voices refer to their sources, so each source is held by pointer and keeps its address while
    // the vector grows.
    std::vector<std::unique_ptr<ConstantSource>> sources;
    std::vector<Handle> handles;
    // That is one voice more than the limit of 16. Volumes run from 0.1 to 0.26, which leaves
    // voice 0 as the one to drop.
    for (int i = 0; i < 17; ++i) {
        sources.push_back(std::make_unique<ConstantSource>(0.01f, 0));
        handles.push_back(engine.play(*sources.back(), 0.1f + 0.01f * i));
    }
    // The active count takes in the voice over the limit: it is still alive, just not mixed.
    EXPECT_EQ(engine.getActiveVoiceCount(), 17u);
    mixFrames(engine, 1000);
    EXPECT_EQ(sources[0]->pulled.load(), 0u); // the quietest
    for (int i = 1; i < 17; ++i)
        EXPECT_EQ(sources[i]->pulled.load(), 1000u) << i;
    engine.stop(handles[16]);
    mixFrames(engine, 256);
    // Voice 0 moves into the freed place and starts from its own first frame: it has pulled 256
    // frames, not 1256.
    EXPECT_EQ(sources[0]->pulled.load(), 256u);
}

TEST_F(OfflineEngine, pausedBusStopsPullingItsVoicesAndResumes) {
    Bus bus;
    const Handle busVoice = engine.play(bus);
    ConstantSource c(0.2f, 0);
    const Handle h = bus.play(c);
    mixFrames(engine, 512);
    EXPECT_EQ(c.pulled.load(), 512u);
    engine.setPause(busVoice, true);
    EXPECT_TRUE(engine.getPause(busVoice));
    auto silent = mixFrames(engine, 512);
    // The count has not moved since the pause, so the voices on the bus wait where they were
    // instead of playing on unheard.
    EXPECT_EQ(c.pulled.load(), 512u);
    EXPECT_EQ(rms(silent, 0), 0.0);
    EXPECT_TRUE(engine.isValidVoiceHandle(h));
    engine.setPause(busVoice, false);
    auto back = mixFrames(engine, 512);
    EXPECT_EQ(c.pulled.load(), 1024u);
    // The very first frame after the pause is back at full level. The voice's pan and the bus's
    // pan both apply: 0.2 x 0.7071 x 0.7071 = 0.1 before the clipper.
    EXPECT_NEAR(back[0], softClip(0.2f * kCentre * kCentre), 1e-6);
    // Stopping the bus takes its voices along.
    engine.stop(busVoice);
    EXPECT_FALSE(engine.isValidVoiceHandle(h));
    EXPECT_EQ(bus.handle(), 0u);
    EXPECT_EQ(bus.play(c), 0u);
}

TEST_F(OfflineEngine, pausedVoiceHoldsItsPlace) {
    ConstantSource c(0.2f, 1000);
    // The last argument starts the voice paused. Mixing 2000 frames, twice the sound's length,
    // must then use up none of it.
    const Handle h = engine.play(c, 1.0f, 0.0f, true);
    mixFrames(engine, 2000);
    EXPECT_EQ(c.pulled.load(), 0u);
    engine.setPause(h, false);
    mixFrames(engine, 2000);
    EXPECT_EQ(c.pulled.load(), 1000u);
}

TEST_F(OfflineEngine, volumeChangesThroughAShortRamp) {
    ConstantSource c(0.5f, 0);
    const Handle h = engine.play(c, 1.0f);
    mixFrames(engine, 256);
    engine.setVolume(h, 0.0f);
    // getVolume gives the new target at once, while the output below is still on its way down.
    EXPECT_FLOAT_EQ(engine.getVolume(h), 0.0f);
    auto out = mixFrames(engine, 512);
    // The voice stood at about 0.30 before the change. A first frame above 0.21 shows that it did
    // not jump to silence.
    EXPECT_GT(out[0], 0.3f * kCentre);
    // Within the ramp the level may only fall or stay, whatever the curve's shape; from
    // kVolumeRampFrames on it must be silent.
    for (unsigned i = 1; i < Engine::kVolumeRampFrames; ++i)
        ASSERT_LE(out[2 * i], out[2 * (i - 1)]);
    for (unsigned i = Engine::kVolumeRampFrames; i < 512; ++i)
        ASSERT_NEAR(out[2 * i], 0.0f, 1e-6);
}

TEST_F(OfflineEngine, loopingVoicePlaysOnAndCanBeUnlooped) {
    ConstantSource c(0.3f, 100);
    // Looping is set on the source before play, so the voice starts with it. Later the voice's own
    // handle turns it off.
    c.setLooping(true);
    const Handle h = engine.play(c);
    // 1000 frames are ten rounds of the 100-frame sound, and a gap at a seam would show as a zero.
    auto out = mixFrames(engine, 1000);
    for (size_t i = 0; i < 1000; ++i)
        ASSERT_NE(out[2 * i], 0.0f) << i;
    EXPECT_TRUE(engine.isValidVoiceHandle(h));
    engine.setLooping(h, false);
    mixFrames(engine, 1000);
    EXPECT_FALSE(engine.isValidVoiceHandle(h));
}

TEST_F(OfflineEngine, scheduledStopEndsTheVoice) {
    ConstantSource c(0.3f, 0);
    const Handle h = engine.play(c);
    // 0.01 s is 441 frames: the voice must live after 256 mixed frames and be gone after 768. The
    // source is endless, so nothing else ends it.
    engine.scheduleStop(h, 0.01);
    mixFrames(engine, 256);
    EXPECT_TRUE(engine.isValidVoiceHandle(h));
    mixFrames(engine, 512);
    EXPECT_FALSE(engine.isValidVoiceHandle(h));
}

TEST_F(OfflineEngine, signed16OutputFollowsTheFloatMix) {
    ConstantSource c(0.5f, 0);
    engine.play(c);
    std::vector<int16_t> out(200);
    engine.mixSigned16(out.data(), 100);
    EXPECT_EQ(out[0], static_cast<int16_t>(std::lrint(softClip(0.5f * kCentre) * 32767.0f)));
    // Sample 199 is the right side of the last frame, so both the last frame and the second
    // channel are covered.
    EXPECT_EQ(out[199], out[0]);
}

TEST_F(OfflineEngine, deinitStopsEverythingAndLaterCallsAreHarmless) {
    ConstantSource c(0.3f, 0);
    const Handle h = engine.play(c);
    engine.deinit();
    EXPECT_FALSE(engine.isValidVoiceHandle(h));
    EXPECT_EQ(engine.play(c), 0u);
    // Mixing on a stopped engine must still fill the buffer, with silence.
    auto out = mixFrames(engine, 64);
    EXPECT_EQ(out[0], 0.0f);
    engine.stop(h);
    engine.setVolume(h, 1.0f);
}

// Voice calls from another thread while the mix runs (meant for the sanitizer builds): every call
// keeps its meaning, the mix stays within the clipper's range, and no voice is left behind.
TEST_F(OfflineEngine, voiceCallsRaceTheMixSafely) {
    std::atomic<bool> done{false};
    std::atomic<int> mixes{0};
    std::atomic<bool> outOfRange{false};
    std::thread mixing([&] {
        std::vector<float> out(2 * 512);
        while (!done) {
            engine.mix(out.data(), 512);
            for (float v : out)
                if (!(std::fabs(v) <= 0.9862875f))
                    outOfRange = true;
            ++mixes;
        }
    });
    while (mixes == 0)
        std::this_thread::yield(); // the calls below meet a running mix
    Bus bus;
    const Handle busVoice = engine.play(bus);
    EXPECT_NE(busVoice, 0u); // no ASSERT while the mixing thread runs: it must be joined
    for (int i = 0; i < 300; ++i) {
        // The source is destroyed at the end of each round, often while the mixing thread may be
        // reading it. Its 300 frames are fewer than one 512-frame mix, so a voice can also end by
        // itself between two calls; that is why h is not expected to stay valid.
        auto source = std::make_unique<ConstantSource>(0.1f, 300);
        const Handle h = bus.play(*source);
        EXPECT_NE(h, 0u) << i;
        engine.setVolume(h, 0.5f);
        // The bus is paused in rounds 0, 7, 14 and so on. The last round, 299, leaves 5 over 7, so
        // the bus ends unpaused, as the checks after the loop need.
        engine.setPause(busVoice, i % 7 == 0);
        EXPECT_EQ(engine.getPause(busVoice), i % 7 == 0) << i;
        if (i % 3 == 0) {
            engine.stop(h);
            EXPECT_FALSE(engine.isValidVoiceHandle(h)) << i;
        }
    }
    done = true;
    mixing.join();
    EXPECT_GT(mixes, 0);
    EXPECT_FALSE(outOfRange);
    // Each source stopped its voices as it went: only the bus is left, still playing.
    EXPECT_TRUE(engine.isValidVoiceHandle(busVoice));
    EXPECT_EQ(engine.getActiveVoiceCount(), 1u);
}

} // namespace
