// The AdLib output's render: silence before the driver starts, a tick every 1500 bytes whatever
// the size of the requests, counters that do not wrap.
#include <gtest/gtest.h>

#include <algorithm>

#include "adlibTestKit.h"
#include "audio/audio.h"
#include "audio/adlibOutput.h"
#include "support/adlibSongWriter.h"

namespace {

std::vector<uint8_t> melody() {
    AdlibSongWriter w;
    w.addInstrument(sineInstrument());
    w.instrument(0, 0);
    w.step(0, 1);
    for (int i = 0; i < 12; ++i)
        w.note(0, i, 4);
    w.end(0);
    return w.bytes();
}

} // namespace

TEST(AdlibOutput, BeforeTheDriverStartsTheOutputIsSilentAndNothingTicks) {
    shutdownAdlib();
    const uint64_t rendered = adlibRenderedBytes, next = adlibNextTickBytes;
    std::vector<int16_t> out(4096, 123);
    renderAdlib(out.data(), out.size() * 2);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(adlibRenderedBytes, rendered);
    EXPECT_EQ(adlibNextTickBytes, next);
    EXPECT_EQ(initAdlib(), 1);
    EXPECT_TRUE(isAdlibRunning());
}

TEST(AdlibOutput, TicksFallEvery1500BytesWhateverTheRequestSize) {
    startSong(melody());
    const uint64_t first = adlibNextTickBytes;
    // 750 requests of one sample: one tick, after the 750th.
    int16_t one;
    for (int i = 0; i < 749; ++i) {
        renderAdlib(&one, 2);
        ASSERT_EQ(adlibNextTickBytes, first) << "sample " << i;
    }
    renderAdlib(&one, 2);
    EXPECT_EQ(adlibNextTickBytes, first + 1500);

    // 4096 samples right after a tick: five ticks and 692 bytes toward the sixth.
    const uint64_t start = adlibRenderedBytes;
    renderSamples(4096);
    EXPECT_EQ(adlibNextTickBytes, start + 6 * 1500);
    EXPECT_EQ(adlibRenderedBytes - (adlibNextTickBytes - 1500), 692u);
}

TEST(AdlibOutput, SplitRequestsRenderTheSameSoundAsOne) {
    startSong(melody());
    std::vector<int16_t> whole = renderSamples(750 * 14);
    startSong(melody());
    std::vector<int16_t> pieces;
    const size_t sizes[] = {1, 7, 333, 749, 750, 751, 4096, 2};
    size_t i = 0;
    while (pieces.size() < whole.size()) {
        size_t n = std::min(sizes[i++ % 8], whole.size() - pieces.size());
        std::vector<int16_t> part = renderSamples(n);
        pieces.insert(pieces.end(), part.begin(), part.end());
    }
    EXPECT_EQ(pieces, whole);
    EXPECT_GT(*std::max_element(whole.begin(), whole.end()), 1000);
}

TEST(AdlibOutput, CountersGoOnPastFourGigabytes) {
    startSong(melody());
    // Hours of play later: the counters sit just below 2^32 bytes, 100 bytes before a tick.
    adlibRenderedBytes = 0xFFFFFFFFull - 1399 - 100;
    adlibNextTickBytes = adlibRenderedBytes + 100;
    const uint64_t start = adlibRenderedBytes;
    renderSamples(1500); // 3000 bytes
    EXPECT_EQ(adlibRenderedBytes, start + 3000);
    EXPECT_GT(adlibRenderedBytes, 0xFFFFFFFFull);
    EXPECT_EQ(adlibNextTickBytes, start + 100 + 2 * 1500); // ticked at +100 and +1600
}
