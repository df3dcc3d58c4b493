// The AdLib music as heard: pitch, note timing, and a second chip emulator as a check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "adlibTestKit.h"
#include "audio/audio.h"
#include "audio/adlibDriver.h"
#include "support/adlibSongWriter.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"

extern "C" { // built as C by the library, declared without linkage in its header
#include <adplug/nukedopl.h>
}

namespace {

// Plays the recorded register writes into a second emulator and renders the same number of samples.
std::vector<int16_t> renderWithNuked(const std::vector<RegisterWrite>& writes, size_t samples) {
    auto chip = std::make_unique<opl3_chip>();
    OPL3_Reset(chip.get(), 44100);
    std::vector<int16_t> out(samples);
    size_t next = 0;
    for (size_t i = 0; i < samples; ++i) {
        while (next < writes.size() && writes[next].sample <= i) {
            OPL3_WriteReg(chip.get(), (Bit16u)writes[next].reg, (Bit8u)writes[next].value);
            ++next;
        }
        int16_t frame[2];
        OPL3_GenerateResampled(chip.get(), frame);
        out[i] = frame[0];
    }
    return out;
}

size_t firstSoundFrom(const std::vector<int16_t>& s, size_t from) {
    for (size_t i = from; i < s.size(); ++i)
        if (std::abs(s[i]) > 32)
            return i;
    return s.size();
}

} // namespace

TEST(AdlibMusic, NoteOfSemitone9AtOctave4SoundsAt439Hz) {
    if (!haveTool("sox"))
        SKIP_WITHOUT_TOOL() << "sox is not installed";
    RegisterLog log;
    ASSERT_EQ(startSong(heldNoteSong()), 0);
    std::vector<int16_t> lead = renderSamples(750); // the first tick keys the note at its end
    EXPECT_EQ(*std::max_element(lead.begin(), lead.end()), 0);
    std::vector<int16_t> tone = renderSamples(44100);
    EXPECT_GT(*std::max_element(tone.begin(), tone.end()), 4000);
    int hz = soxFrequency(tone);
    // The table's 579 at octave 4: 579 x 3579545 / 72 / 2^16 = 439.2 Hz.
    EXPECT_NEAR(crossingFrequency(tone), 439.2, 0.3);
    EXPECT_GE(hz, 436);
    EXPECT_LE(hz, 442);
    // F-number 579 of octave 4, keyed on.
    auto a0 = log.to(0xA0);
    auto b0 = log.to(0xB0);
    ASSERT_FALSE(a0.empty());
    ASSERT_FALSE(b0.empty());
    EXPECT_EQ(a0.back().value, 579 & 255);
    EXPECT_EQ(b0.back().value, 0x20 | 4 << 2 | 579 >> 8);
    EXPECT_EQ(adlibControl(0, 0, adlibControlQuery), 1); // one note played, still playing
}

TEST(AdlibMusic, SecondEmulatorFedTheSameWritesGivesTheSamePitch) {
    if (!haveTool("sox"))
        SKIP_WITHOUT_TOOL() << "sox is not installed";
    RegisterLog log;
    startSong(heldNoteSong());
    std::vector<int16_t> ours = renderSamples(750 + 44100);
    // The second chip renders the whole recording, the alignment before the song included.
    std::vector<int16_t> theirsAll = renderWithNuked(log.writes, (size_t)log.samplesSinceStart());
    std::vector<int16_t> theirs(theirsAll.end() - 44100, theirsAll.end());
    std::vector<int16_t> oursTail(ours.end() - 44100, ours.end());
    int ourHz = soxFrequency(oursTail);
    int theirHz = soxFrequency(theirs);
    EXPECT_NEAR(crossingFrequency(oursTail), crossingFrequency(theirs), 0.2);
    EXPECT_GE(theirHz, 436);
    EXPECT_LE(theirHz, 442);
    EXPECT_NEAR(ourHz, theirHz, 1);
    EXPECT_GT(*std::max_element(theirs.begin(), theirs.end()), 1000);
}

TEST(AdlibMusic, NotesWithStepLengthOneStartExactly750SamplesApart) {
    AdlibSongWriter w;
    w.addInstrument(sineInstrument());
    w.instrument(0, 0);
    w.finePitch(0, 0);
    w.step(0, 1);
    for (int i = 0; i < 6; ++i)
        w.note(0, i % 2 ? 0 : 9, 4); // a new note every tick
    w.rest(0, 9, 4);
    for (int i = 0; i < 4; ++i) { // then notes with a rest between them
        w.note(0, 9, 4);
        w.rest(0, 9, 4);
    }
    w.end(0);
    RegisterLog log;
    startSong(w.bytes());
    const uint64_t start = log.samplesSinceStart();
    std::vector<int16_t> out = renderSamples(750 * 16);

    std::vector<uint64_t> keyOns;
    for (const auto& write : log.to(0xB0))
        if (write.value & 0x20)
            keyOns.push_back(write.sample - start);
    ASSERT_EQ(keyOns.size(), 10u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(keyOns[i], 750 * (i + 1)) << "note " << i;
    for (size_t i = 6; i < 10; ++i)
        EXPECT_EQ(keyOns[i], 750 * (8 + 2 * (i - 6))) << "note " << i;

    // In the sound: each note after a rest starts 1500 samples after the one before.
    std::vector<size_t> onsets;
    for (int k = 0; k < 4; ++k)
        onsets.push_back(firstSoundFrom(out, 750 * (8 + 2 * k) - 300));
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(onsets[k] - onsets[k - 1], 1500u) << "note after rest " << k;
    EXPECT_GE(onsets[0], 750u * 8); // the sound starts right at the tick
    EXPECT_LE(onsets[0], 750u * 8 + 4);
}
