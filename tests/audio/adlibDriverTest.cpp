// The driver's register traffic: reset, key-on, drums, and what each event does to a channel.
#include <gtest/gtest.h>

#include <algorithm>

#include "adlibTestKit.h"
#include "audio/audio.h"
#include "audio/adlibDriver.h"
#include "support/adlibSongWriter.h"

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Runs `count` ticks through the output (750 samples each).
void ticks(int count) {
    for (int i = 0; i < count; ++i) {
        alignToTick();
    }
}

bool keyedOn(const RegisterWrite& w) { return (w.value & 0x20) != 0; }

} // namespace

TEST(AdlibDriver, ResetSilencesEveryOperatorAndChannelInOrder) {
    AdlibSongWriter w;
    w.setDepthBits(0xC0 | 0x15); // only bits 6 and 7 reach register 0xBD
    w.note(0, 0, 4);
    startSong(w.bytes());
    RegisterLog log;
    adlibCall(2, nullptr);
    Pairs expected = {{0x01, 0x20}, {0x08, 0x00}, {0xBD, 0xC0}};
    for (int op : {0, 3, 1, 4, 2, 5, 8, 11, 9, 12, 10, 13, 16, 19, 17, 20, 18, 21}) {
        expected.push_back({0x60 + op, 0xFF});
        expected.push_back({0x80 + op, 0xFF});
    }
    for (int ch = 0; ch < 9; ++ch) {
        expected.push_back({0xA0 + ch, 0});
        expected.push_back({0xB0 + ch, 0});
    }
    EXPECT_EQ(log.pairs(), expected);

    // Rhythm mode: 0xBD also gets the rhythm bit, and the drums get their fixed pitches:
    // F-number 343 for the bass drum and the tom-tom, 515 (semitone 7) for the snare.
    AdlibSongWriter r;
    r.setMelodic(false);
    r.note(0, 0, 4);
    startSong(r.bytes());
    RegisterLog rhythmLog;
    adlibCall(2, nullptr);
    Pairs got = rhythmLog.pairs();
    ASSERT_EQ(got.size(), expected.size() + 15);
    EXPECT_EQ(got[2], std::make_pair(0xBD, 0x20));
    Pairs drums(got.end() - 15, got.end());
    Pairs expectedDrums = {
        {0xA6, 0}, {0xB6, 0}, {0xB6, 0}, {0xA6, 343 & 255}, {0xB6, 343 >> 8},
        {0xA7, 0}, {0xB7, 0}, {0xB7, 0}, {0xA7, 515 & 255}, {0xB7, 515 >> 8},
        {0xA8, 0}, {0xB8, 0}, {0xB8, 0}, {0xA8, 343 & 255}, {0xB8, 343 >> 8},
    };
    EXPECT_EQ(drums, expectedDrums);
}

TEST(AdlibDriver, KeyOnWritesInstrumentLevelsAndTheFrequencyOfTheTable) {
    AdlibSongWriter w;
    AdlibSongInstrument ins;
    //               level 0x20  0xC0  0xE0  0x60  0x80
    ins.modulator = {0x2A, 0x31, 0x0E, 0x01, 0xF2, 0x43};
    ins.carrier = {0x7F, 0x22, 0x99, 0x02, 0xA4, 0x25};
    w.addInstrument(sineInstrument());
    w.addInstrument(ins);
    w.instrument(3, 1);
    w.attenuation(3, 27);
    w.finePitch(3, 3);
    w.step(3, 10);
    w.note(3, 9, 4);
    w.end(3);
    startSong(w.bytes());
    RegisterLog log;
    ticks(1);
    // Channel 3 is operators 8 and 11. Levels: the modulator at volume 127, the carrier at
    // 127 - 27 = 100: 63 - (2 * 100 * 63 + 127) / 254 = 13, with the carrier's scaling bits 0x40.
    // Frequency: entry 25 * 9 + 3 = 583 = 0x247, octave 4, key on.
    Pairs expected = {
        {0xC3, 0x0E}, {0x68, 0xF2}, {0x88, 0x43},    {0x28, 0x31},      {0xE8, 0x01}, {0x6B, 0xA4}, {0x8B, 0x25},
        {0x2B, 0x22}, {0xEB, 0x02}, {0x48, 63 - 42}, {0x4B, 0x40 | 13}, {0xB3, 0x00}, {0xA3, 0x47}, {0xB3, 0x20 | 4 << 2 | 0x02},
    };
    EXPECT_EQ(log.pairs(), expected);
    // Nothing changed on the next ticks: nothing is written.
    RegisterLog quiet;
    ticks(3);
    EXPECT_TRUE(quiet.writes.empty());
}

TEST(AdlibDriver, EventsChangeOnlyWhatMoved) {
    struct Case {
        const char* name;
        void (*second)(AdlibSongWriter&); // the events of the second step of channel 0
        Pairs expected;                   // the writes of the second step
    };
    const Case cases[] = {
        {"the same note again is keyed again",
         [](AdlibSongWriter& w) { w.note(0, 9, 4); },
         {{0xB0, 0}, {0xA0, 579 & 255}, {0xB0, 0x32}}},
        {"a rest writes the frequency with the key-on bit clear",
         [](AdlibSongWriter& w) { w.rest(0, 9, 4); },
         {{0xB0, 0}, {0xA0, 579 & 255}, {0xB0, 0x12}}},
        {"a fine-pitch change on a held note has no key-off",
         [](AdlibSongWriter& w) { w.finePitch(0, 4, true); },
         {{0xA0, 584 & 255}, {0xB0, 0x32}}},
        {"an attenuation change rewrites the levels",
         [](AdlibSongWriter& w) { w.attenuation(0, 127, true); },
         {{0x40, 63}, {0x43, 63}}},
        {"event codes beyond the table do nothing",
         [](AdlibSongWriter& w) {
             w.event(0, 7, 1, false);
             w.event(0, 0x7F, 2, true);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdlibSongWriter w;
        w.addInstrument(sineInstrument());
        w.instrument(0, 0);
        w.finePitch(0, 0); // channels keep their fine pitch from song to song
        w.step(0, 1);
        w.note(0, 9, 4);
        c.second(w);
        w.end(0);
        startSong(w.bytes());
        ticks(1);
        RegisterLog log;
        ticks(1);
        EXPECT_EQ(log.pairs(), c.expected);
    }
}

TEST(AdlibDriver, QueryFollowsTheChannelsUntilTheSongEnds) {
    AdlibSongWriter w;
    w.addInstrument(sineInstrument());
    w.step(0, 2);
    w.instrument(0, 0, true); // a first step with no note
    w.note(0, 9, 4);
    w.note(0, 4, 4);
    w.end(0);
    w.step(5, 1);
    w.note(5, 2, 3);
    w.end(5); // channel 5 ends first; channel 3 has no list at all
    startSong(w.bytes());
    ticks(1);
    EXPECT_EQ(adlibControl(0, 0, adlibControlQuery), 1); // channel 5's note; channel 0 has none yet
    ticks(2);
    EXPECT_EQ(adlibControl(0, 0, adlibControlQuery), 1); // channel 0 has played its first note
    ticks(2);
    EXPECT_EQ(adlibControl(0, 0, adlibControlQuery), 2);
    RegisterLog log;
    ticks(2);
    EXPECT_EQ(adlibControl(0, 0, adlibControlQuery), -1); // every channel with a list has ended
    // The end keys channel 0 off: key-off, then the frequency without key-on.
    auto b0 = log.to(0xB0);
    ASSERT_FALSE(b0.empty());
    EXPECT_FALSE(keyedOn(b0.back()));
    EXPECT_TRUE(log.to(0xB3).empty()); // no list, never written
    EXPECT_TRUE(log.to(0x4B).empty());

    // Stop: every channel stops and the next tick keys the notes off; start plays it again.
    startSong(w.bytes());
    ticks(3);
    EXPECT_GE(adlibControl(0, 0, adlibControlQuery), 0);
    adlibControl(0, 0, adlibControlStop);
    EXPECT_EQ(adlibControl(0, 0, adlibControlQuery), -1);
    RegisterLog stopLog;
    ticks(1);
    ASSERT_FALSE(stopLog.to(0xB0).empty());
    EXPECT_FALSE(keyedOn(stopLog.to(0xB0).back()));
    adlibControl(0, 0, adlibControlFade); // stores a target only
    EXPECT_EQ(adlibControl(0, 0, adlibControlQuery), -1);

    // Started, but no note played yet: 0, not -1.
    AdlibSongWriter quiet;
    quiet.step(2, 5);
    quiet.attenuation(2, 0, true);
    quiet.note(2, 0, 4);
    startSong(quiet.bytes());
    ticks(1);
    EXPECT_EQ(adlibControl(0, 0, adlibControlQuery), 0);
}

TEST(AdlibDriver, RhythmModeKeysTheDrumsThroughRegisterBD) {
    AdlibSongWriter w;
    w.setMelodic(false);
    w.addInstrument(sineInstrument());
    for (int ch : {6, 8, 9}) {
        w.instrument(ch, 0);
        w.finePitch(ch, 0);
        w.step(ch, 100);
        w.note(ch, 2, 3);
    }
    startSong(w.bytes());
    RegisterLog log;
    ticks(1);
    // Bass drum: its frequency without key-on, then its key bit. Tom-tom: its own frequency and
    // the snare's a fifth above at octave 0. Cymbal: the key bit only.
    int f2 = 385; // semitone 2
    int f9 = 579; // (2 + 7) mod 12
    EXPECT_EQ(log.to(0xA6).back().value, f2 & 255);
    EXPECT_EQ(log.to(0xB6).back().value, 3 << 2 | f2 >> 8);
    EXPECT_EQ(log.to(0xA8).back().value, f2 & 255);
    EXPECT_EQ(log.to(0xB8).back().value, 3 << 2 | f2 >> 8);
    EXPECT_EQ(log.to(0xA7).back().value, f9 & 255);
    EXPECT_EQ(log.to(0xB7).back().value, f9 >> 8);
    auto bd = log.to(0xBD);
    ASSERT_FALSE(bd.empty());
    EXPECT_EQ(bd.back().value, 0x20 | 0x10 | 0x04 | 0x02);
    EXPECT_TRUE(log.to(0xA9).empty());
    // Single-operator drums: the snare's, tom-tom's and cymbal's own operators only.
    EXPECT_FALSE(log.to(0x40 + 18).empty()); // tom-tom
    EXPECT_FALSE(log.to(0x40 + 21).empty()); // cymbal
    EXPECT_TRUE(log.to(0x40 + 20).empty());  // snare has no list

    // Nine melodic channels: channels 9 and 10 are never written, not even when they end.
    AdlibSongWriter m;
    m.addInstrument(sineInstrument());
    for (int ch : {9, 10}) {
        m.instrument(ch, 0);
        m.step(ch, 1);
        m.note(ch, 2, 3);
        m.end(ch);
    }
    startSong(m.bytes());
    RegisterLog melodicLog;
    ticks(4);
    EXPECT_TRUE(melodicLog.writes.empty());
    EXPECT_EQ(adlibControl(0, 0, adlibControlQuery), -1);
}
