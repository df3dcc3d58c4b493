// A started audio engine without a device, a sample archive held in memory, and sample builders.
#pragma once
#include "audio/audio.h"
#include "audio/audioEngine.h"
#include "frontend/frontend.h"
#include "audio/chainedSounds.h"
#include "audio/gameSamples.h"
#include "data/data.h"
#include "platform/platform.h"
#include "support/dataFolder.h"
#include "support/logCapture.h"
#include "support/pakWriter.h"
#include "support/sampleBytes.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A data folder whose sample archives ("LISTSAMP" and "SAMPLES") hold `entries`.
struct AudioFixture : ::testing::Test {
    DataFolder folder;
    std::map<int, std::vector<uint8_t>> entries; // missing numbers become empty entries

    // Writes the archives from `entries`.
    void publish() {
        PakWriter pak;
        // A sample's number is its position in the archive, so gaps must be filled. With entries 1
        // and 2 the loop writes three, number 0 being empty; with no entries, -1 skips the loop.
        const int last = entries.empty() ? -1 : entries.rbegin()->first;
        for (int i = 0; i <= last; ++i)
            pak.addStored(entries.count(i) ? entries[i] : std::vector<uint8_t>{});
        ASSERT_TRUE(pak.writeTo(folder.file("LISTSAMP.PAK")));
        ASSERT_TRUE(pak.writeTo(folder.file("SAMPLES.PAK")));
        // Entries kept from earlier archives would otherwise be served in place of the new ones.
        clearSampleEntryCache();
    }

    void SetUp() override {
        captureLog([] { initAudioWithoutDevice(); });
        gameId = VELD1;
        soundOn = 1;
        setGameClock(0);
        resetSampleState();
        clearSampleEntryCache();
        resetSequenceSamples();
        queuedSample = -1;
    }
    void TearDown() override {
        // Sample and sequence state is reset while the engine is still open, since the voices it
        // refers to belong to that engine.
        captureLog([] {
            resetSampleState();
            resetSequenceSamples();
            shutdownAudio();
        });
        // Drops a priority table that a test may have supplied, before its storage goes away.
        samplePriorities = nullptr;
        samplePriorityCount = 0;
    }
    std::vector<float> mix(unsigned frames) {
        // Two floats per frame, left and right interleaved, so frame n starts at index 2 * n.
        std::vector<float> out(2 * frames);
        mixAudioWithoutDevice(out.data(), frames);
        return out;
    }
    int loopingEntries() const {
        int n = 0;
        for (const SampleVoice& e : activeSamples)
            n += e.looping;
        return n;
    }
};
