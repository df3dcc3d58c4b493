// Game samples on an engine mixed offline: the script rules, channels, loops, queue and limits.
#include "audio/obrAudioSource.h"
#include "audio/audio.h"
#include "audio/audioEngine.h"
#include "audio/gameSamples.h"
#include "audioFixture.h"
#include "support/missingTools.h"
#include "support/rawDeflate.h"
#include "support/scratchFolder.h"

#include <cmath>

namespace {

using GameSamples = AudioFixture;

// Reads a mono source to its end in one call, outside the engine, so the values come back without
// resampling, volume or pan. The source must be shorter than 100000 samples: a longer one would
// fill the buffer and fail the hasEnded check.
std::vector<float> pullAll(mixer::AudioSource& source) {
    std::unique_ptr<mixer::AudioSourceInstance> instance(source.createInstance());
    std::vector<float> out(100000);
    const unsigned n = instance->getAudio(out.data(), 100000, 100000);
    out.resize(n);
    EXPECT_TRUE(instance->hasEnded());
    return out;
}

TEST_F(GameSamples, rawLayoutGivesRateLengthAndValues) {
    // The rate byte r means 1000000 / (256 - r): 131 gives 8000 Hz and 156 gives 10000 Hz. The
    // block length counts two bytes besides the values, so 10 stands for eight samples and 2 for
    // none. lastIndex is inclusive, which makes it 7 for eight samples.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool plays;
        float rate;
        int lastIndex;
    } cases[] = {
        {"rate 131, length 10", rawSample(131, {0, 64, 128, 192, 255, 1, 2, 3}), true, 8000.0f, 7},
        {"rate 156", rawSample(156, {128, 128}), true, 10000.0f, 1},
        {"block past the entry is cut", rawSample(131, {10, 20, 30}, 50), true, 8000.0f, 2},
        {"block length 2", rawSample(131, {10, 20}, 2), false, 0, 0},
        {"block length 0", rawSample(131, {}, 0), false, 0, 0},
        {"shorter than the head", std::vector<uint8_t>(31, 0), false, 0, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<OBR_AudioSource> source;
        captureLog([&] { source = OBR_AudioSource::fromEntry(c.bytes.data(), int(c.bytes.size())); });
        ASSERT_EQ(source != nullptr, c.plays) << c.name;
        if (!source)
            continue;
        EXPECT_EQ(source->baseSampleRate, c.rate) << c.name;
        EXPECT_EQ(source->lastIndex, c.lastIndex) << c.name;
        EXPECT_EQ(source->channels, 1u);
        const auto values = pullAll(*source);
        ASSERT_EQ(values.size(), size_t(c.lastIndex + 1)) << c.name;
        // Values start after the 32-byte head and are centred on 128: 0 becomes -1, 64 becomes
        // -0.5 and 255 becomes 127/128. Dividing by 128 is exact in a float, so plain equality is
        // right here.
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(values[i], (c.bytes[32 + i] - 128) / 128.0f) << c.name;
    }
}

// An 8-bit VOC written by sox is, past its signature, the games' raw layout.
TEST_F(GameSamples, soxVocPlaysAsRawSampleAtItsRateWithExactValues) {
    if (!haveTool("sox"))
        SKIP_WITHOUT_TOOL() << "sox missing";
    ScratchFolder folder;
    ASSERT_EQ(runCommand("sox -n -r 8000 -c 1 -b 8 -e unsigned " + shellQuoted(folder.file("s.voc")) +
                         " synth 0.25 sine 440 gain -1 2>/dev/null"),
              0);
    // sox decodes its own VOC to bare bytes, which gives the expected values without relying on
    // the reader under test.
    ASSERT_EQ(runCommand("sox " + shellQuoted(folder.file("s.voc")) + " -t u8 " + shellQuoted(folder.file("s.u8"))), 0);
    auto bytes = folder.read("s.voc");
    const auto expected = folder.read("s.u8");
    ASSERT_EQ(bytes[26], 1); // one type 1 block
    bytes[0] = 'X';          // no Creative signature: read as stored
    auto source = OBR_AudioSource::fromEntry(bytes.data(), int(bytes.size()));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->baseSampleRate, 8000.0f);
    const auto values = pullAll(*source);
    ASSERT_EQ(values.size(), expected.size());
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(values[i], (expected[i] - 128) / 128.0f) << i;

    playSampleBuffer(bytes.data(), int(bytes.size()));
    ASSERT_EQ(activeSamples.size(), 1u);
    // Half a second is mixed for a quarter-second sample, so both its end and the silence after it
    // fall inside the output.
    const auto out = mix(44100 / 2);
    size_t last = 0;
    int crossings = 0;
    size_t first = 0, lastCrossing = 0;
    // The output interleaves two channels, so index 2 * i is the left one. One pass finds the last
    // sounding frame, and the first and last upward zero crossings.
    for (size_t i = 1; i < out.size() / 2; ++i) {
        if (out[2 * i] != 0.0f)
            last = i;
        if (out[2 * (i - 1)] <= 0 && out[2 * i] > 0) {
            if (!crossings)
                first = i;
            lastCrossing = i;
            ++crossings;
        }
    }
    // 2000 samples at 8000 Hz become 11025 output frames at 44100 Hz; the eight-frame margin
    // leaves room for resampling at the edges.
    EXPECT_NEAR(double(last), expected.size() * 44100.0 / 8000.0, 8.0);
    // n crossings enclose n - 1 whole periods, hence the subtraction.
    EXPECT_NEAR((crossings - 1) * 44100.0 / double(lastCrossing - first), 440.0, 2.0);
    EXPECT_FALSE(isSamplePlaying());
}

TEST_F(GameSamples, sameSampleIsSkippedWhileAnySamplePlays) {
    entries[1] = rawTone(4000);
    entries[2] = rawTone(4000);
    publish();
    std::string log = captureLog([] {
        playSample(1);
        playSample(1);
        playSample(1);
    });
    EXPECT_EQ(countOf(log, "[MAIN] [SOUND] Sample 1 by object 0 (life -1), floor 0 room 0, tick 0\n"), 1) << log;
    // Two of the three calls were refused but only one is told: a skip of the same sample is
    // logged once, so a script asking every tick does not flood the log.
    EXPECT_EQ(countOf(log, "Sample skipped (still playing) 1"), 1) << log;
    EXPECT_EQ(activeSamples.size(), 1u);
    log = captureLog([] {
        playSample(2);
        playSample(2);
    });
    EXPECT_EQ(countOf(log, "Sample skipped (still playing) 2"), 1) << log;
    log = captureLog([] {
        playSample(1);
        playSample(1);
    });
    // Sample 2 came in between, so a skip of sample 1 is told anew.
    EXPECT_EQ(countOf(log, "Sample skipped (still playing) 1"), 1) << log;
    // Once nothing plays the same sample starts again.
    mix(44100);
    EXPECT_FALSE(isSamplePlaying());
    log = captureLog([] { playSample(1); });
    EXPECT_EQ(countOf(log, "] Sample 1 by"), 1) << log;
    EXPECT_EQ(activeSamples.size(), 1u); // the finished ones were pruned
}

TEST_F(GameSamples, missingSamplesAndSoundOffStartNothing) {
    std::string log = captureLog([] { playSample(7); });
    EXPECT_NE(log.find("[MAIN] [SOUND] Sample missing 7 by object 0 (life -1), floor 0 room 0, tick 0\n"), std::string::npos)
        << log;
    entries[7] = rawTone(100);
    publish();
    soundOn = 0;
    // Entry 7 exists by now, so the silence comes from soundOn and not from a missing entry. With
    // sound off not even a log line is written.
    log = captureLog([] {
        playSample(7);
        playLoopingSample(7);
        playSample(-1);
    });
    EXPECT_EQ(log, "");
    EXPECT_TRUE(activeSamples.empty());
}

TEST_F(GameSamples, thirdGamePriorityStopsTheLoop) {
    gameId = VELD3;
    // The table is indexed by sample number and kept by pointer, so it is static to outlive this
    // function.
    static uint8_t priorities[] = {0, 4, 5, 5};
    samplePriorities = priorities;
    samplePriorityCount = 4;
    for (int i = 1; i <= 3; ++i)
        entries[i] = rawTone(20000);
    publish();
    // The loop takes priority 5 from its table entry. A later sample stops it when its own
    // priority is equal or higher, so sample 1 with 4 leaves it and sample 2 with 5 ends it, which
    // sets loopingPriority back to -1.
    captureLog([] { playLoopingSample(3); });
    EXPECT_EQ(loopingPriority, 5);
    captureLog([] { playSample(1); }); // priority 4 < 5
    EXPECT_TRUE(isLoopingSamplePlaying());
    std::string log = captureLog([] { playSample(2); }); // priority 5 >= 5
    EXPECT_NE(log.find("[AL] [SOUND] Stopped 1 looping sound\n"), std::string::npos) << log;
    EXPECT_FALSE(isLoopingSamplePlaying());
    EXPECT_EQ(loopingPriority, -1);
    captureLog([] { playSample(1); }); // no loop: nothing compared
    EXPECT_EQ(loopingPriority, -1);
}

TEST_F(GameSamples, repeatedSampleLoopsWhileAskedFor) {
    entries[3] = rawTone(500);
    publish();
    std::string log = captureLog([this] {
        // At 8000 Hz the 500 values last 62.5 ms, about 2756 output frames. The four mixes add up
        // to 8000 frames, so a sound played once would have ended during the second pass.
        for (int pass = 0; pass < 4; ++pass) {
            repeatSample(3);
            checkRepeatSample();
            mix(2000); // longer than the sample: only a loop keeps it
        }
    });
    EXPECT_EQ(countOf(log, "Looping sample 3"), 1) << log;
    EXPECT_EQ(loopingEntries(), 1);
    EXPECT_TRUE(isLoopingSamplePlaying());
    // This check has no request before it, unlike the four passes above, and that is what ends the
    // loop.
    log = captureLog([] { checkRepeatSample(); });
    EXPECT_EQ(log, "[MAIN] [SOUND] Looping sample no longer asked for: stopped\n[AL] [SOUND] Stopped 1 looping sound\n");
    EXPECT_FALSE(isLoopingSamplePlaying());
    // Asked for in one pass only: it keeps looping.
    captureLog([] {
        repeatSample(3);
        checkRepeatSample();
        checkRepeatSample();
        checkRepeatSample();
    });
    EXPECT_TRUE(isLoopingSamplePlaying());
}

TEST_F(GameSamples, newLoopReplacesTheOldOne) {
    entries[3] = rawTone(500);
    entries[4] = rawTone(500);
    publish();
    captureLog([] { playLoopingSample(3); });
    std::string log = captureLog([] { playLoopingSample(4); });
    EXPECT_NE(log.find("[AL] [SOUND] New looping sound replaces 1\n"), std::string::npos) << log;
    EXPECT_EQ(loopingEntries(), 1);
    // Only one loop started this way is held at a time: the newer takes the place of the older,
    // voice and number alike.
    EXPECT_EQ(currentLoopingSample, 4);
}

TEST_F(GameSamples, firstGameLoudLoopAndRawLoopsSound) {
    entries[90] = rawTone(100);
    publish();
    captureLog([] { playLoopingSample(90); });
    ASSERT_EQ(activeSamples.size(), 1u);
    // In the first game sample 90 loops at twice the normal volume.
    EXPECT_FLOAT_EQ(audioEngine->getVolume(activeSamples[0].handle), 2.0f);
    const auto out = mix(44100);
    size_t silent = 0;
    // Looks only at the last 4100 frames, long after the roughly 551 frames that one run of the
    // sample lasts. A few exact zeros are allowed, since a tone may touch zero as it crosses.
    for (size_t i = 40000; i < 44100; ++i)
        silent += out[2 * i] == 0.0f;
    EXPECT_LT(silent, 100u); // still sounding long after its 100 samples
    EXPECT_TRUE(isLoopingSamplePlaying());
}

TEST_F(GameSamples, channelSamplesOfTheFifthGame) {
    gameId = ORVANE;
    entries[5] = waveBytes(2000);
    entries[6] = waveBytes(2000);
    publish();
    std::string log = captureLog([] {
        // Nothing is mixed in this test, so no voice ends by itself and each change comes from a
        // call. The second request in the same tick on the same channel is dropped.
        playChannelSample(5, 2, false, 0x7FFF);
        playChannelSample(5, 2, false, 0x7FFF);
    });
    EXPECT_EQ(countOf(log, "[MAIN] [SOUND] Sample (channel 2) 5 by"), 1) << log;
    ASSERT_EQ(activeSamples.size(), 1u);
    const mixer::Handle first = activeSamples[0].handle;
    // One tick later the same request is accepted: it replaces the voice on channel 2 and records
    // the new start tick.
    setGameClock(1);
    captureLog([] { playChannelSample(5, 2, false, 0x7FFF); });
    ASSERT_EQ(activeSamples.size(), 1u);
    EXPECT_FALSE(audioEngine->isValidVoiceHandle(first));
    EXPECT_EQ(channelStartTick[2], 1u);

    // Channel numbers above 7 are taken as 7, here 9 and below 200. The volume runs to 32767, so
    // 16384 gives about 0.5.
    log = captureLog([] { playChannelSample(6, 9, true, 16384); });
    EXPECT_NE(log.find("Looping sample (channel 7) 6 by"), std::string::npos) << log;
    EXPECT_EQ(activeSamples.back().channel, 7);
    EXPECT_NEAR(audioEngine->getVolume(activeSamples.back().handle), 16384 / 32767.0f, 1e-6);
    EXPECT_EQ(getChannelSample(7), 6);
    // getChannelSample reports loops only, so -1 does not mean that the channel is quiet: channel
    // 2 still plays its one-shot.
    EXPECT_EQ(getChannelSample(2), -1); // one-shot
    captureLog([] { playChannelSample(6, 7, true, 0x7FFF); });
    EXPECT_EQ(activeSamples.size(), 2u); // the loop goes on, not restarted
    setChannelVolume(200, 0);
    EXPECT_EQ(audioEngine->getVolume(activeSamples.back().handle), 0.0f);
    // 40000 is above the 32767 maximum and is held to full volume.
    setChannelVolume(7, 40000);
    EXPECT_EQ(audioEngine->getVolume(activeSamples.back().handle), 1.0f);
    // A sample number of -1 stops the channel it names and leaves the others playing.
    playChannelSample(-1, 7, false, 0);
    EXPECT_EQ(getChannelSample(7), -1);
    EXPECT_FALSE(isChannelPlaying(7));
    EXPECT_TRUE(isChannelPlaying(2));
    stopChannelSample(2);
    EXPECT_TRUE(activeSamples.empty());
    log = captureLog([] { playChannelSample(40, 1, false, 100); });
    EXPECT_NE(log.find("Sample missing 40"), std::string::npos);
}

TEST_F(GameSamples, sampleThenStartsTheQueuedLoopWhenNothingPlays) {
    entries[5] = rawTone(800);
    entries[12] = rawTone(800);
    publish();
    // Adding 0x4000 to the number marks the queued sample as looping; the log and
    // currentLoopingSample show the bare 12.
    std::string log = captureLog([] { playSampleThen(5, 0x4000 + 12); });
    EXPECT_NE(log.find("[MAIN] Sound: sample 5, then 12 (looping)\n"), std::string::npos) << log;
    EXPECT_EQ(queuedSample, 0x4000 + 12);
    // startQueuedSample has to be called repeatedly: it does nothing while a sample plays, and
    // later starts the queued one and sets queuedSample to -1. The 800 values last 100 ms, so the
    // half-second mix below is long enough.
    captureLog([] { startQueuedSample(); });
    EXPECT_EQ(queuedSample, 0x4000 + 12); // sample 5 still plays
    mix(44100 / 2);
    log = captureLog([] { startQueuedSample(); });
    EXPECT_NE(log.find("[MAIN] Sound: queued sample 12 starts (looping)\n"), std::string::npos) << log;
    EXPECT_EQ(queuedSample, -1);
    EXPECT_EQ(loopingEntries(), 1);
    EXPECT_EQ(currentLoopingSample, 12);
}

TEST_F(GameSamples, seventeenSoundsReachTheVoiceLimit) {
    const auto tone = rawTone(5000);
    std::string log = captureLog([&] {
        for (int i = 0; i < 17; ++i)
            playSampleBuffer(tone.data(), int(tone.size()));
    });
    // Two bus voices and fourteen sounds fill the sixteen; the next three are told.
    EXPECT_EQ(countOf(log, "[AL] [SOUND] Voice limit reached ("), 3) << log;
    EXPECT_NE(log.find("[AL] [SOUND] Voice limit reached (16 active): a sound may be cut\n"), std::string::npos);
    // The count is taken before each new sound: the fifteenth finds 16 active, the sixteenth 17
    // and the seventeenth 18.
    EXPECT_NE(log.find("(18 active)"), std::string::npos);
    EXPECT_EQ(activeSamples.size(), 17u);
    for (const SampleVoice& e : activeSamples)
        EXPECT_TRUE(samplePlays(e)); // all still start
    log = captureLog([] { stopAllSamples(); });
    // The two bus voices count toward the limit but are not in activeSamples, so 17 sounds are
    // stopped and not 19.
    EXPECT_EQ(log, "[AL] [SOUND] Stopped 17 sounds\n");
}

TEST_F(GameSamples, stopLastLeavesLoopsAlone) {
    entries[1] = rawTone(3000);
    entries[2] = rawTone(3000);
    publish();
    captureLog([] {
        playSample(1);
        playLoopingSample(2);
    });
    stopLastSample(); // the last entry loops: nothing
    EXPECT_EQ(activeSamples.size(), 2u);
    // Replaying stops only a last entry that does not loop; here the loop is last, so a second
    // copy of sample 1 starts beside the first.
    captureLog([] { replaySample(1); });
    // The order is now sample 1, the loop, sample 1 again. The new copy is last and does not loop,
    // so stopLastSample can remove it and leave the first two.
    ASSERT_EQ(activeSamples.size(), 3u);
    stopLastSample();
    ASSERT_EQ(activeSamples.size(), 2u);
    EXPECT_FALSE(activeSamples[0].looping);
    EXPECT_TRUE(activeSamples[1].looping);
    captureLog([] { replaySample(2); }); // not the last sample started: just plays
    EXPECT_EQ(lastSample, 2);
}

TEST_F(GameSamples, uiSoundsReplaceEachOther) {
    ScratchFolder folder;
    folder.write("Select.wav", waveBytes(3000));
    playUiSound(folder.file("Select.wav").c_str());
    const mixer::Handle first = uiSoundHandle;
    EXPECT_TRUE(audioEngine->isValidVoiceHandle(first));
    // Even the same file gets a new voice, and the earlier one is stopped first.
    playUiSound(folder.file("Select.wav").c_str());
    EXPECT_FALSE(audioEngine->isValidVoiceHandle(first));
    EXPECT_TRUE(audioEngine->isValidVoiceHandle(uiSoundHandle));
    // A file that cannot be loaded leaves no UI sound behind: the handle goes to 0 and the source
    // is released.
    playUiSound(folder.file("Missing.wav").c_str());
    EXPECT_EQ(uiSoundHandle, 0u);
    EXPECT_EQ(uiSoundSource, nullptr);
}

TEST_F(GameSamples, damagedEntriesAreDroppedWithALogLine) {
    // A complete 26-byte VOC header with no data block after it. The signature sends it to the VOC
    // decoder and not to the raw reader, and the one-shot and looping paths each log the failure
    // in their own words.
    const std::vector<uint8_t> badVoc = {'C', 'r', 'e', 'a', 't', 'i', 'v',  'e', ' ', 'V', 'o', 'i', 'c',
                                         'e', ' ', 'F', 'i', 'l', 'e', 0x1A, 26,  0,   0,   0,   0,   0};
    std::string log = captureLog([&] { playSampleBuffer(badVoc.data(), int(badVoc.size())); });
    EXPECT_NE(log.find("[VO] Failed to decode VOC sample (26 bytes)\n"), std::string::npos) << log;
    log = captureLog([&] { playLoopingSampleData(badVoc.data(), int(badVoc.size()), 1.0f); });
    EXPECT_NE(log.find("[VO] Failed to decode VOC sample for looping (26 bytes)\n"), std::string::npos) << log;
    gameId = ORVANE;
    const std::vector<uint8_t> junk(100, 0x55);
    log = captureLog([&] { playSampleBuffer(junk.data(), int(junk.size())); });
    // Nothing may be left in the list by any of the three failed starts.
    EXPECT_TRUE(activeSamples.empty());
}

// The start of a game makes the one sample cache; the samples are played from it.
TEST_F(GameSamples, samplesPlayFromTheStartOfGameCache) {
    entries[1] = rawTone(3000);
    publish();
    createSoundCaches();
    ASSERT_TRUE(listSamp && listMus);
    EXPECT_EQ(listSamp->name, "LISTSAMP");
    EXPECT_EQ(listSamp->budget, 64000);
    // Kept to show below that playing a sample uses this cache and does not put another in its
    // place.
    HqrCache* startCache = listSamp.get();
    captureLog([] { playSample(1); });
    ASSERT_EQ(activeSamples.size(), 1u);
    EXPECT_EQ(listSamp.get(), startCache);
    EXPECT_NE(startCache->find(1), nullptr); // the entry is held by the start-of-game cache
    listMus.reset();
}

// The event's whole road: a compressed archive entry, the entry cache, the raw reader.
TEST_F(GameSamples, compressedEntryPlaysThroughTheCache) {
    const auto sample = rawTone(3000);
    PakWriter pak;
    // The empty entry takes index 0, so the sample added next is the one that playSample(1) asks
    // for.
    pak.addStored({});
    PakWriterEntry entry;
    entry.data = rawDeflate(sample);
    entry.method = 4;
    // The stored data is compressed, so the size to unpack to must be given separately.
    entry.unpackedSize = uint32_t(sample.size());
    pak.add(entry);
    ASSERT_TRUE(pak.writeTo(folder.file("LISTSAMP.PAK")));
    // Forgets entries already held, so that the sample is read from the archive just written.
    clearSampleEntryCache();
    std::string log = captureLog([] { playSample(1); });
    EXPECT_NE(log.find("[MAIN] [SOUND] Sample 1 by"), std::string::npos) << log;
    ASSERT_EQ(activeSamples.size(), 1u);
    // The cast succeeds only if the raw reader made the source. Its samples must equal the input
    // without the 32-byte head, which shows that unpacking and caching changed nothing.
    auto* source = dynamic_cast<OBR_AudioSource*>(activeSamples[0].source.get());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->samples, std::vector<uint8_t>(sample.begin() + 32, sample.end()));
    EXPECT_EQ(source->baseSampleRate, 8000.0f);
}

} // namespace

// The fifth game plays sound files from memory: a video's replacement sound in any of the four
// formats that sox and ffmpeg write plays at its pitch.
TEST_F(GameSamples, soundFilesInEveryFormatPlayFromMemory) {
    if (!haveTool("sox") || !haveTool("ffmpeg"))
        SKIP_WITHOUT_TOOL() << "sox or ffmpeg missing";
    ScratchFolder folder;
    const GameId previous = gameId;
    gameId = ORVANE;
    // Rates and channel counts differ from file to file, so a decoder that passed on a wrong rate
    // would shift the measured pitch.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"s.wav", "sox -n -r 22050 -c 1 -b 8 -e unsigned %s synth 0.3 sine 440"},
        {"s.ogg", "sox -n -r 44100 -c 2 %s synth 0.3 sine 440"},
        {"s.flac", "sox -n -r 48000 -c 1 %s synth 0.3 sine 440"},
        {"s.mp3", "ffmpeg -v error -f lavfi -i sine=frequency=440:duration=0.3 -ar 44100 %s"},
    };
    for (const auto& [name, command] : files) {
        SCOPED_TRACE(name);
        std::string text = command;
        text.replace(text.find("%s"), 2, shellQuoted(folder.file(name)));
        ASSERT_EQ(runCommand(text + " 2>/dev/null"), 0);
        const auto bytes = folder.read(name);
        playSampleBuffer(bytes.data(), int(bytes.size()));
        ASSERT_EQ(activeSamples.size(), 1u);
        // Only 200 ms of the 300 ms are mixed, so the tone sounds up to the end of the window: at
        // 440 Hz that is about 88 periods.
        const auto out = mix(44100 / 5);
        int crossings = 0;
        size_t first = 0, lastCrossing = 0;
        for (size_t i = 1; i < out.size() / 2; ++i)
            if (out[2 * (i - 1)] <= 0 && out[2 * i] > 0) {
                if (!crossings)
                    first = i;
                lastCrossing = i;
                ++crossings;
            }
        // Enough crossings are required first, since the next line divides by the distance between
        // the first and the last.
        ASSERT_GT(crossings, 20);
        EXPECT_NEAR((crossings - 1) * 44100.0 / double(lastCrossing - first), 440.0, 3.0);
        // About 100 ms are still unplayed, and the next format expects to find its own sound alone
        // in the list.
        stopAllSamples();
    }
    gameId = previous;
}
