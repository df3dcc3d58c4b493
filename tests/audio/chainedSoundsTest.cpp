// The fifth game's chained sounds, frame by frame on an engine mixed offline.
#include "audioFixture.h"
#include "audio/audio.h"
#include "audio/audioEngine.h"
#include "audio/chainedSounds.h"
#include "audio/gameSamples.h"

namespace {

// Runs a chained list under the fifth game with three short entries that exist before a test
// starts. Starting a list plays its first readable entry at once; later entries start from the
// step inside frame(), after the mix has let the current voice run out.
struct ChainedSounds : AudioFixture {
    void SetUp() override {
        AudioFixture::SetUp();
        gameId = ORVANE;
        for (int i = 1; i <= 3; ++i)
            entries[i] = waveBytes(441); // 20 ms each
        publish();
    }
    // One frame: the mix advances a 60th of a second, then the list is stepped.
    std::string frame() {
        mix(735);
        return captureLog([] { updateSequenceSamples(); });
    }
};

TEST_F(ChainedSounds, threeEntriesPlayInTurnThenFinish) {
    std::string log = captureLog([] { playSequenceSamples({1, 2, 3}, false); });
    EXPECT_EQ(log, "[MAIN] [SOUND] Orvane chained sound 1 (1 of 3)\n");
    EXPECT_FALSE(areSequenceSamplesFinished());
    EXPECT_TRUE(isSequenceSamplePlaying());
    log.clear();
    // An entry lasts 882 output samples and a frame mixes 735, so each entry ends during its
    // second frame. Six frames finish the list and two are spare.
    for (int i = 0; i < 8; ++i)
        log += frame();
    EXPECT_EQ(log, "[MAIN] [SOUND] Orvane chained sound 2 (2 of 3)\n[MAIN] [SOUND] Orvane chained sound 3 (3 of 3)\n");
    EXPECT_TRUE(areSequenceSamplesFinished());
    EXPECT_FALSE(sequenceSamples.active);
}

TEST_F(ChainedSounds, emptyListsAndFinishedFlag) {
    sequenceSamplesFinished = false;
    playSequenceSamples({}, false);
    EXPECT_TRUE(areSequenceSamplesFinished());
    EXPECT_FALSE(sequenceSamples.active);
    EXPECT_EQ(sequenceSampleSource, nullptr);
    sequenceSamplesFinished = false;
    // Unlike the plain empty list above, an empty looping list leaves the finished flag as it was.
    playSequenceSamples({}, true);
    EXPECT_FALSE(areSequenceSamplesFinished());
    EXPECT_FALSE(sequenceSamples.active);
    // A looping list started while finished stays "finished" for the scripts.
    sequenceSamplesFinished = true;
    captureLog([] { playSequenceSamples({1, 2}, true); });
    EXPECT_TRUE(areSequenceSamplesFinished());
    std::string log;
    for (int i = 0; i < 6; ++i)
        log += frame();
    // The start message was captured apart and dropped, so this text proves the wrap: entry 2
    // starts in frame 2, entry 1 again in frame 4.
    EXPECT_NE(log.find("chained sound 1 (1 of 2), looping\n"), std::string::npos) << log;
    EXPECT_TRUE(sequenceSamples.active);
    stopSequenceSamples();
    EXPECT_TRUE(areSequenceSamplesFinished());
    EXPECT_FALSE(sequenceSamples.active);
    EXPECT_FALSE(isSequenceSamplePlaying());
}

TEST_F(ChainedSounds, pausedListDoesNotAdvance) {
    captureLog([] { playSequenceSamples({1, 2}, false); });
    pauseSequenceSamples(true);
    EXPECT_TRUE(audioEngine->getPause(sequenceSampleHandle));
    // Four frames are 67 ms, well past the 20 ms entry, so an unpaused list would have moved on.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame(), "");
    pauseSequenceSamples(false);
    frame(); // the first entry finishes now
    EXPECT_EQ(frame(), "[MAIN] [SOUND] Orvane chained sound 2 (2 of 2)\n");
}

TEST_F(ChainedSounds, unreadableEntryIsSkippedNextFrame) {
    entries[2] = std::vector<uint8_t>(50, 0x11);
    publish();
    // Each step tries one entry and leaves the list active when it fails, so two bad entries delay
    // entry 3 to the second frame.
    captureLog([] { playSequenceSamples({2, 7, 3}, false); });
    EXPECT_FALSE(isSequenceSamplePlaying());
    EXPECT_EQ(frame().find("chained sound"), std::string::npos); // entry 7 is missing
    EXPECT_EQ(frame(), "[MAIN] [SOUND] Orvane chained sound 3 (3 of 3)\n");
}

TEST_F(ChainedSounds, cutSceneKeepsTheListGoing) {
    entries[9] = waveBytes(20000);
    publish();
    captureLog([] {
        playSequenceSamples({1, 2, 3}, false);
        playChannelSample(9, 0, false, 0x7FFF);
        playChannelSample(9, 1, true, 0x7FFF);
    });
    pauseGameSounds();
    EXPECT_EQ(sequenceSampleSource, nullptr);
    ASSERT_EQ(activeSamples.size(), 1u);
    EXPECT_TRUE(activeSamples[0].looping);
    EXPECT_TRUE(sequenceSamples.active);
    resumeGameSounds();
    EXPECT_TRUE(isLoopingSamplePlaying());
    // One frame is enough although entry 1 had 20 ms to play: its voice was dropped by the pause,
    // so the step goes straight to entry 2.
    EXPECT_EQ(frame(), "[MAIN] [SOUND] Orvane chained sound 2 (2 of 3)\n");
}

} // namespace
