// The game thread's driver calls against the audio thread's render: the driver's lock keeps each
// tick whole, so a song swapped in mid-render never plays half-loaded.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "adlibTestKit.h"
#include "audio/audio.h"
#include "audio/adlibDriver.h"
#include "support/adlibSongWriter.h"

TEST(AdlibThreads, SongsSwapWhileTheAudioThreadRenders) {
    std::vector<std::vector<uint8_t>> songs;
    for (int variant = 0; variant < 3; ++variant) {
        AdlibSongWriter w;
        w.setMelodic(variant != 1);
        w.addInstrument(sineInstrument());
        for (int ch = 0; ch < 11; ch += variant + 1) {
            w.instrument(ch, 0);
            w.step(ch, 1);
            for (int n = 0; n < 8; ++n)
                w.note(ch, (n + ch) % 12, 3 + variant);
            w.end(ch);
        }
        songs.push_back(w.bytes());
    }
    initAdlib();
    std::atomic<bool> done{false};
    std::atomic<int> rendered{0};
    std::thread audio([&] {
        std::vector<int16_t> block(512);
        while (!done) {
            renderAdlib(block.data(), block.size() * 2);
            ++rendered;
        }
    });
    for (int round = 0; round < 60; ++round) {
        const auto& song = songs[round % songs.size()];
        AdlibSong entry{song.data(), song.size()};
        adlibControl(0, 0, adlibControlStop);
        adlibCall(3, &entry);
        adlibCall(2, nullptr);
        adlibControl(127, 0, adlibControlStart);
        while (rendered < round * 4) // let the audio thread play a little of each song
            std::this_thread::yield();
        EXPECT_GE(adlibControl(0, 0, adlibControlQuery), -1);
    }
    done = true;
    audio.join();
    EXPECT_GE(rendered.load(), 236);
}
