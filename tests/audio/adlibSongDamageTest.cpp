// Damaged songs: every offset, instrument and table index is checked, and nothing reads past the
// song (the sanitizers watch these tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "adlibTestKit.h"
#include "audio/audio.h"
#include "audio/adlibDriver.h"
#include "support/adlibSongWriter.h"

namespace {

std::vector<uint8_t> oneNote(uint8_t instrument = 0) {
    AdlibSongWriter w;
    w.addInstrument(sineInstrument());
    w.instrument(0, instrument);
    w.step(0, 50);
    w.note(0, 9, 4);
    w.end(0);
    return w.bytes();
}

int peak(const std::vector<int16_t>& s) {
    int p = 0;
    for (int16_t v : s)
        p = std::max(p, std::abs((int)v));
    return p;
}

void setLong(std::vector<uint8_t>& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = (uint8_t)(v >> (8 * i));
}

} // namespace

TEST(AdlibSongDamage, DamagedSongsPlaySilenceOrStopInsteadOfReadingPastTheEnd) {
    struct Case {
        const char* name;
        std::vector<uint8_t> song;
        int loadResult;
        bool sounds;    // whether channel 0's note is heard
        int queryAfter; // the query after 8 ticks
    };
    std::vector<Case> cases;
    cases.push_back({"intact", oneNote(), 0, true, 1});
    {
        auto s = oneNote();
        s.resize(61);
        cases.push_back({"shorter than its header", s, -1, false, -1});
    }
    cases.push_back({"empty", {}, -1, false, -1});
    {
        auto s = oneNote();
        setLong(s, 8, (uint32_t)s.size() - 1); // a list that starts on the last byte
        cases.push_back({"channel list outside the song", s, 0, false, -1});
    }
    {
        auto s = oneNote();
        setLong(s, 8, 0xFFFFFFF0u);
        cases.push_back({"channel offset near 4 GB", s, 0, false, -1});
    }
    {
        auto s = oneNote();
        s[52] = 0xFF;
        s[53] = 0xFF;
        cases.push_back({"instrument table outside the song", s, 0, false, 1});
    }
    cases.push_back({"instrument beyond the table", oneNote(200), 0, false, 1});
    {
        AdlibSongWriter w; // no end event: the list runs into the end of the song
        w.addInstrument(sineInstrument());
        w.instrument(0, 0);
        w.step(0, 1);
        w.note(0, 9, 4);
        w.note(0, 9, 4);
        cases.push_back({"list without an end", w.bytes(), 0, true, -1});
    }
    {
        AdlibSongWriter w; // the step event's second byte is missing
        w.addInstrument(sineInstrument());
        w.instrument(0, 0);
        w.note(0, 9, 4, false);
        w.raw(0, {0x01, 0x05});
        cases.push_back({"step event cut off", w.bytes(), 0, false, -1});
    }
    {
        AdlibSongWriter w; // an end event without the last-event bit ends the step all the same
        w.addInstrument(sineInstrument());
        w.instrument(0, 0);
        w.event(0, 0, 0, false);
        w.note(0, 9, 4);
        cases.push_back({"end without the last bit", w.bytes(), 0, false, -1});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(startSong(c.song), c.loadResult);
        std::vector<int16_t> out = renderSamples(750 * 8);
        EXPECT_EQ(peak(out) > 1000, c.sounds);
        EXPECT_EQ(adlibControl(0, 0, adlibControlQuery), c.queryAfter);
    }
}

TEST(AdlibSongDamage, PitchesBeyondTheTableTakeItsLastEntry) {
    AdlibSongWriter w;
    w.addInstrument(sineInstrument());
    w.instrument(0, 0);
    w.finePitch(0, 255);
    w.step(0, 5);
    w.event(0, 2, 0x4F, true); // semitone 15
    w.end(0);
    startSong(w.bytes());
    RegisterLog log;
    renderSamples(750);
    ASSERT_FALSE(log.to(0xA0).empty());
    EXPECT_EQ(log.to(0xA0).back().value, 688 & 255);
    EXPECT_EQ(log.to(0xB0).back().value, 0x20 | 4 << 2 | 688 >> 8);
}

TEST(AdlibSongDamage, ANewSongReplacesTheOldOneWhateverItsShape) {
    // A song with lists on every channel, then one with a single channel: the old lists are gone.
    AdlibSongWriter full;
    full.addInstrument(sineInstrument());
    for (int ch = 0; ch < 11; ++ch) {
        full.instrument(ch, 0);
        full.step(ch, 100);
        full.note(ch, ch % 12, 3);
    }
    startSong(full.bytes());
    renderSamples(1500);
    EXPECT_EQ(adlibControl(0, 0, adlibControlQuery), 1);
    std::vector<uint8_t> single = oneNote();
    startSong(single);
    single.assign(single.size(), 0xEE); // the caller's bytes may go: the driver holds its own copy
    renderSamples(1500);
    EXPECT_EQ(adlibControl(0, 0, adlibControlQuery), 1);
    for (int ch = 1; ch < 11; ++ch)
        EXPECT_NE(adlibChannels[ch].flags & adlibStoppedFlag, 0) << "channel " << ch;
}
