#include "audio/audio.h"
#include "audio/soundFont.h"
#include "audio/synthChannel.h"
#include "audio/synthRecords.h"
#include "audio/synthVoice.h"
#include "data/entryReader.h"
#include "midiOracle.h"
#include "sf2Builder.h"
#include "support/fixtureTool.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"
#include "support/soundAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

namespace {

SynthPtr load(const Sf2Builder& b) {
    SynthPtr synth = loadSynth(b);
    EXPECT_NE(synth, nullptr);
    return synth;
}

Sf2Sample loopedTone(size_t length = 2000) {
    Sf2Sample s{"tone", std::vector<int16_t>(length), 100, uint32_t(length - 100)};
    for (size_t i = 0; i < length; ++i)
        s.pcm[i] = int16_t(10000 * std::sin(double(i) * 0.1));
    return s;
}

// A font whose preset (0, 0) plays one region of `gens` over a looped tone, with more presets
// when asked.
Sf2Builder oneInstrument(std::vector<Sf2Gen> gens) {
    Sf2Builder b;
    b.samples.push_back(loopedTone());
    gens.push_back({53, 0});
    b.instruments.push_back({"inst", {{gens}}});
    b.presets.push_back({"p", 0, 0, {{{{41, 0}}}}});
    return b;
}

std::vector<float> render(SoundFontSynth* synth, int frames) {
    std::vector<float> out(size_t(frames) * 2);
    synthRender(synth, out.data(), frames);
    return out;
}

int voicesInRelease(const SoundFontSynth& s) {
    int n = 0;
    for (const SynthVoice& v : s.voices)
        n += v.preset != -1 && v.volumeEnvelope.segment >= SegRelease;
    return n;
}

} // namespace

TEST(SynthVoices, VelocityZeroReleasesWithoutANewVoice) {
    SynthPtr synth = load(oneInstrument({}));
    ASSERT_EQ(synthNoteOn(synth.get(), 0, 60, 1.0f), 1);
    EXPECT_EQ(synthActiveVoiceCount(synth.get()), 1);
    ASSERT_EQ(synthNoteOn(synth.get(), 0, 60, 0.0f), 1);
    EXPECT_EQ(synthActiveVoiceCount(synth.get()), 1);
    EXPECT_EQ(voicesInRelease(*synth), 1);
}

TEST(SynthVoices, NoteOffReleasesOnlyTheOldestNote) {
    SynthPtr synth = load(oneInstrument({}));
    synthNoteOn(synth.get(), 0, 60, 1.0f);
    synthNoteOn(synth.get(), 0, 60, 1.0f);
    synthPresetNoteOff(synth.get(), 0, 60);
    EXPECT_GE(synth->voices[0].volumeEnvelope.segment, SegRelease);
    EXPECT_LT(synth->voices[1].volumeEnvelope.segment, SegRelease);
    synthPresetNoteOff(synth.get(), 0, 60);
    EXPECT_EQ(voicesInRelease(*synth), 2);
}

TEST(SynthVoices, ExclusiveGroupCutsTheRingingNoteQuickly) {
    Sf2Builder b;
    b.samples.push_back(loopedTone());
    b.instruments.push_back({"hats",
                             {{{{43, int16_t(42 | 42 << 8)}, {57, 1}, {38, 2400}, {53, 0}}},
                              {{{43, int16_t(46 | 46 << 8)}, {57, 1}, {38, 2400}, {53, 0}}}}});
    b.presets.push_back({"kit", 0, 128, {{{{41, 0}}}}});
    SynthPtr synth = load(b);
    synthNoteOn(synth.get(), 0, 46, 1.0f);
    render(synth.get(), 64);
    synthNoteOn(synth.get(), 0, 42, 1.0f);
    const SynthVoice& open = synth->voices[0];
    EXPECT_EQ(open.volumeEnvelope.segment, SegRelease);
    EXPECT_EQ(open.volumeEnvelope.samplesLeft, 441);
    EXPECT_EQ(synth->voices[1].preset, 0);
    EXPECT_EQ(synth->voices[1].key, 42);
    render(synth.get(), 512);
    EXPECT_EQ(synth->voices[0].preset, -1);
    EXPECT_EQ(synth->voices[1].preset, 0);
}

TEST(SynthVoices, LoopUntilReleasePlaysToTheSampleEndAfterTheNoteOff) {
    SynthPtr synth = load(oneInstrument({{54, 3}, {38, 4800}}));
    synthNoteOn(synth.get(), 0, 60, 1.0f);
    render(synth.get(), 20000); // ten times the sample's length: still looping
    EXPECT_EQ(synthActiveVoiceCount(synth.get()), 1);
    synthPresetNoteOff(synth.get(), 0, 60);
    render(synth.get(), 2200); // the long release would last 16 s; the sample ends first
    EXPECT_EQ(synthActiveVoiceCount(synth.get()), 0);

    SynthPtr continuous = load(oneInstrument({{54, 1}, {38, 4800}}));
    synthNoteOn(continuous.get(), 0, 60, 1.0f);
    synthPresetNoteOff(continuous.get(), 0, 60);
    render(continuous.get(), 20000);
    EXPECT_EQ(synthActiveVoiceCount(continuous.get()), 1);
}

TEST(SynthVoices, VelocityGivesTheNoteGain) {
    struct Case {
        float velocity;
        int attenuation;
        float decibels;
    } cases[] = {{1.0f, 0, 0.0f}, {0.5f, 0, -6.0206f}, {1.0f, 960, -9.6f}, {0.25f, 100, -13.041f}};
    for (const Case& c : cases) {
        SynthPtr synth = load(oneInstrument({{48, int16_t(c.attenuation)}}));
        synthNoteOn(synth.get(), 0, 60, c.velocity);
        EXPECT_NEAR(synth->voices[0].noteGainDb, c.decibels, 0.01) << c.velocity;
    }
}

TEST(SynthVoices, SilentSustainKeepsTheFullDecay) {
    SynthPtr synth = load(oneInstrument({{37, 1000}, {36, 0}}));
    synthNoteOn(synth.get(), 0, 60, 1.0f);
    const SynthEnvelope& e = synth->voices[0].volumeEnvelope;
    EXPECT_EQ(e.segment, SegDecay);
    EXPECT_EQ(e.samplesLeft, 44100);
    EXPECT_EQ(e.parameters.sustain, 0.0f);
}

TEST(SynthVoices, TenVoiceChordGrowsTheArrayToTwelve) {
    Sf2Builder b;
    b.samples.push_back(loopedTone());
    Sf2Instrument inst{"layers", {}};
    for (int i = 0; i < 10; ++i)
        inst.zones.push_back({{{53, 0}}});
    b.instruments.push_back(inst);
    b.presets.push_back({"p", 0, 0, {{{{41, 0}}}}});
    SynthPtr synth = load(b);
    synthNoteOn(synth.get(), 0, 60, 1.0f);
    EXPECT_EQ(synth->voices.size(), 12u);
    EXPECT_EQ(synthActiveVoiceCount(synth.get()), 10);
}

TEST(SynthVoices, VoicesBeyondTheReservedOnesAreDroppedNotAllocated) {
    SynthPtr synth = load(oneInstrument({}));
    const float* before = nullptr;
    for (int i = 0; i < kSynthMaxVoices; ++i)
        ASSERT_EQ(synthNoteOn(synth.get(), 0, 60, 1.0f), 1);
    before = &synth->voices[0].noteGainDb;
    EXPECT_EQ(synthNoteOn(synth.get(), 0, 60, 1.0f), 0);
    EXPECT_EQ(&synth->voices[0].noteGainDb, before);
    EXPECT_EQ(int(synth->voices.size()), kSynthMaxVoices);
}

TEST(SynthVoices, ANoteStartsAllItsRegionsOrNone) {
    // Preset 0 plays one region, preset 1 a stereo pair of two regions panned apart.
    Sf2Builder b;
    b.samples.push_back(loopedTone());
    b.instruments.push_back({"mono", {{{{53, 0}}}}});
    b.instruments.push_back({"pair", {{{{17, -500}, {53, 0}}}, {{{17, 500}, {53, 0}}}}});
    b.presets.push_back({"mono", 0, 0, {{{{41, 0}}}}});
    b.presets.push_back({"pair", 1, 0, {{{{41, 1}}}}});
    SynthPtr synth = load(b);
    // Real songs with the large soundfonts hold a few hundred voices at once.
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(synthNoteOn(synth.get(), 0, 60, 1.0f), 1) << i;
    while (synthNoteOn(synth.get(), 0, 60, 1.0f) == 1 && synthActiveVoiceCount(synth.get()) < kSynthMaxVoices - 1) {
    }
    ASSERT_EQ(synthActiveVoiceCount(synth.get()), kSynthMaxVoices - 1);
    EXPECT_EQ(synthNoteOn(synth.get(), 1, 64, 1.0f), 0); // one voice left: neither side starts
    EXPECT_EQ(synthActiveVoiceCount(synth.get()), kSynthMaxVoices - 1);
    EXPECT_EQ(synthNoteOn(synth.get(), 0, 64, 1.0f), 1); // a one-region note still fits
    EXPECT_EQ(synthActiveVoiceCount(synth.get()), kSynthMaxVoices);
}

TEST(SynthChannels, ProgramChangesFollowTheDrumRules) {
    Sf2Builder b = oneInstrument({});
    b.presets = {{"kit", 0, 128, {{{{41, 0}}}}}, {"brush", 25, 128, {{{{41, 0}}}}}, {"piano", 0, 0, {{{{41, 0}}}}}};
    SynthPtr synth = load(b);
    EXPECT_EQ(synthSetProgram(synth.get(), 9, 5, true), 1);
    EXPECT_EQ(synth->channels.channels[9].presetIndex, synthFindPreset(synth.get(), 128, 0));
    EXPECT_EQ(synthSetProgram(synth.get(), 9, 25, true), 1);
    EXPECT_EQ(synth->channels.channels[9].presetIndex, synthFindPreset(synth.get(), 128, 25));
    synthChannel(synth.get(), 3)->presetIndex = 1;
    EXPECT_EQ(synthSetProgram(synth.get(), 3, 5, false), 0);
    EXPECT_EQ(synth->channels.channels[3].presetIndex, 1);
    EXPECT_EQ(synthChannel(synth.get(), 16), nullptr);
}

TEST(SynthChannels, ControllerTable) {
    SynthPtr synth = load(oneInstrument({}));
    SoundFontSynth* s = synth.get();
    synthControl(s, 0, 0, 1);
    synthControl(s, 0, 32, 2);
    EXPECT_EQ(synthChannel(s, 0)->bank, 130);
    synthControl(s, 1, 32, 2);
    EXPECT_EQ(synthChannel(s, 1)->bank, 2);

    synthControl(s, 2, 7, 64);
    EXPECT_EQ(synthChannel(s, 2)->midiVolume, 8319);
    EXPECT_EQ(synthChannel(s, 2)->midiExpression, 16383);
    EXPECT_NEAR(synthChannel(s, 2)->gainDb, 20 * std::log10(std::pow(8319.0 / 16383, 3)), 0.01);
    EXPECT_NEAR(synthDecibelsToGain(synthChannel(s, 2)->gainDb), 0.131, 0.001);

    // Pitch-bend range 12 through registered parameter 0, then the wheel at both ends.
    synthControl(s, 3, 101, 0);
    synthControl(s, 3, 100, 0);
    synthControl(s, 3, 6, 12);
    EXPECT_FLOAT_EQ(synthChannel(s, 3)->pitchRange, 12);
    s->channels.activeChannel = 3;
    synthNoteOn(s, 0, 60, 1.0f);
    SynthVoice& v = s->voices[0];
    ASSERT_EQ(v.channel, 3);
    EXPECT_NEAR(v.pitchInputCents, 6000, 0.01);
    synthPitchWheel(s, 3, 16383);
    EXPECT_NEAR(v.pitchInputCents, 7200, 0.01);
    synthPitchWheel(s, 3, 0);
    EXPECT_NEAR(v.pitchInputCents, 4800, 0.01);
    // Coarse tuning (parameter 2) moves by semitones; fine tuning (1) keeps the coarse part.
    synthControl(s, 3, 100, 2);
    synthControl(s, 3, 6, 66);
    EXPECT_FLOAT_EQ(synthChannel(s, 3)->tuning, 2);
    synthControl(s, 3, 100, 1);
    synthControl(s, 3, 6, 96);
    synthControl(s, 3, 38, 0);
    EXPECT_FLOAT_EQ(synthChannel(s, 3)->tuning, 2.5f);
    // A non-registered parameter turns data entry off.
    synthControl(s, 3, 99, 1);
    synthControl(s, 3, 6, 10);
    EXPECT_FLOAT_EQ(synthChannel(s, 3)->tuning, 2.5f);

    // Pan follows the controller; reset all controllers restores the defaults.
    synthControl(s, 3, 10, 0);
    EXPECT_NEAR(v.panLeft, 1.0f, 1e-5);
    EXPECT_NEAR(v.panRight, 0.0f, 1e-5);
    synthControl(s, 3, 7, 0);
    EXPECT_LT(v.noteGainDb, -90);
    synthControl(s, 3, 121, 0);
    EXPECT_NEAR(v.noteGainDb, 0, 1e-4);
    EXPECT_NEAR(v.panLeft, std::sqrt(0.5f), 1e-5);
    EXPECT_EQ(synthChannel(s, 3)->pitchRange, 2);
    EXPECT_EQ(synthChannel(s, 3)->tuning, 0);
    EXPECT_NEAR(v.pitchInputCents, 5800, 0.01); // the wheel stays at 0, now with range 2

    // All notes off releases; all sound off cuts.
    synthControl(s, 3, 123, 0);
    EXPECT_EQ(v.volumeEnvelope.segment, SegRelease);
}

TEST(SynthChannels, SustainPedalHoldsNotesUntilReleased) {
    SynthPtr synth = load(oneInstrument({}));
    SoundFontSynth* s = synth.get();
    synthSetProgram(s, 0, 0, false);
    synthControl(s, 0, 64, 127);
    synthChannelNoteOn(s, 0, 60, 100);
    synthNoteOff(s, 0, 60);
    EXPECT_EQ(s->voices[0].heldByPedal, 1);
    EXPECT_LT(s->voices[0].volumeEnvelope.segment, SegRelease);
    synthControl(s, 0, 121, 0);  // reset all controllers keeps the pedal down
    synthControl(s, 0, 64, 100); // no change of state
    EXPECT_LT(s->voices[0].volumeEnvelope.segment, SegRelease);
    synthControl(s, 0, 64, 0);
    EXPECT_EQ(s->voices[0].volumeEnvelope.segment, SegRelease);
}

TEST(SynthRendering, VoicesRenderedTogetherSoundAsEachAlone) {
    // One note of this instrument starts a voice of every kind the renderer tells apart: lowpass
    // still, or moved by the modulation envelope or LFO, or none; pitch and volume moved by LFOs;
    // looping, looping until release, ending inside a block, and pitched so high that one step
    // jumps the whole loop.
    Sf2Builder b;
    b.samples.push_back(loopedTone());
    Sf2Sample shortTone{"short", std::vector<int16_t>(300)};
    for (size_t i = 0; i < shortTone.pcm.size(); ++i)
        shortTone.pcm[i] = int16_t(8000 * std::sin(double(i) * 0.3));
    b.samples.push_back(shortTone);
    const std::vector<std::vector<Sf2Gen>> kinds = {
        {{8, 4000}, {54, 1}},
        {{8, 3000}, {9, 120}, {11, 4000}, {26, -1200}, {28, -1500}, {29, 400}, {54, 1}},
        {{8, 5000}, {10, 2400}, {22, 1200}, {54, 1}},
        {{54, 1}},
        {{6, 60}, {24, 800}, {54, 1}},
        {{13, 120}, {22, 300}, {8, 7000}, {54, 1}},
        {{54, 3}, {8, 6000}},
        {{54, 1}, {51, 72}, {8, 9000}},
        {{8, 4500}, {53, 1}},
        {{8, 2500}},
    };
    Sf2Instrument layers{"layers", {}};
    for (const std::vector<Sf2Gen>& kind : kinds) {
        std::vector<Sf2Gen> gens = kind;
        if (std::none_of(gens.begin(), gens.end(), [](const Sf2Gen& g) { return g.number == 53; }))
            gens.push_back({53, 0});
        layers.zones.push_back({gens});
    }
    b.instruments.push_back(layers);
    b.presets.push_back({"p", 0, 0, {{{{41, 0}}}}});
    SynthPtr together = load(b);
    for (int key : {40, 55, 60, 67, 72, 90})
        ASSERT_EQ(synthNoteOn(together.get(), 0, key, 0.8f), 1);
    SoundFontSynth alone = *together; // the same voices, each rendered on its own below
    ASSERT_EQ(synthActiveVoiceCount(&alone), 60);

    float loudest = 0;
    int chunk = 0;
    for (int frames : {1000, 64, 77, 3000, 5, 700, 12000, 129}) {
        SCOPED_TRACE(chunk++);
        if (chunk == 5)
            for (SoundFontSynth* s : {together.get(), &alone})
                for (int key : {55, 72, 90})
                    synthPresetNoteOff(s, 0, key);
        std::vector<float> mixed(size_t(frames) * 2), oneByOne(size_t(frames) * 2);
        synthRender(together.get(), mixed.data(), frames);
        for (SynthVoice& v : alone.voices)
            if (v.preset != -1)
                synthRenderVoice(&alone, v, oneByOne.data(), frames);
        ASSERT_EQ(std::memcmp(mixed.data(), oneByOne.data(), mixed.size() * sizeof(float)), 0);
        for (float v : mixed)
            loudest = std::max(loudest, std::fabs(v));
    }
    EXPECT_GT(loudest, 0.1f);
    EXPECT_LT(synthActiveVoiceCount(together.get()), 60); // the short samples ended on the way
    EXPECT_EQ(synthActiveVoiceCount(together.get()), synthActiveVoiceCount(&alone));
}

TEST(SynthRendering, DamagedPositionsNeverReadPastThePool) {
    // Offsets and loop points pushed to the pool's edge and beyond, at a very high pitch.
    SynthPtr synth = load(oneInstrument({{54, 1}, {2, 32000}, {45, 10}, {3, 32000}, {50, 10}, {51, 127}, {52, 99}}));
    SynthPtr edge = load(oneInstrument({{0, 1999}, {54, 1}}));
    ASSERT_NE(synth, nullptr);
    ASSERT_NE(edge, nullptr);
    const struct Case {
        const char* what;
        SoundFontSynth* synth;
        int key;
    } cases[] = {{"loop points beyond the pool", synth.get(), 127}, {"start on the last sample", edge.get(), 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t count = c.synth->sampleCount;
        for (const SoundFontRegion& r : c.synth->presets.at(0).regions) {
            EXPECT_LE(r.end, count);
            EXPECT_LT(r.offset, count);
            EXPECT_LE(r.loopStart, count);
            EXPECT_LE(r.loopEnd, count);
        }
        synthNoteOn(c.synth, 0, c.key, 1.0f);
        ASSERT_EQ(c.synth->voices.at(0).preset, 0);
        // Every sample comes from the tone (peak 10000 / 32767, a little more where the low-pass
        // filter rings) or the silent guard after the pool: memory read beyond would show as noise
        // or as values that are not numbers.
        for (float v : render(c.synth, 4096)) {
            ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 0.4f) << v;
        }
        for (const SynthVoice& v : c.synth->voices) {
            if (v.preset != -1) {
                EXPECT_LT(v.samplePosition, double(v.region->end));
            }
        }
    }
}

TEST(SynthRendering, OneNoteMatchesTheReferenceSynthesiser) {
    const std::string font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!haveTool("fluidsynth") || !haveTool("sox") || !haveTool("csvmidi"))
        SKIP_WITHOUT_TOOL() << "fluidsynth, sox or csvmidi is missing";
    SynthPtr synth(loadSoundFontFile(font));
    ASSERT_NE(synth, nullptr);
    ScratchFolder folder;
    struct Case {
        int program, key;
        double hertz;
    } cases[] = {{73, 69, 440.0}, {0, 57, 220.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // One second of the note, then its release (1.6 s in all).
        folder.write("note.csv", "0, 0, Header, 0, 1, 480\n1, 0, Start_track\n1, 0, Tempo, 500000\n"
                                 "1, 0, Program_c, 0, " +
                                     std::to_string(c.program) + "\n1, 0, Note_on_c, 0, " + std::to_string(c.key) +
                                     ", 127\n1, 960, Note_off_c, 0, " + std::to_string(c.key) +
                                     ", 0\n1, 1536, End_track\n0, 0, End_of_file\n");
        ASSERT_EQ(runCommand("csvmidi " + shellQuoted(folder.file("note.csv")) + " " + shellQuoted(folder.file("note.mid"))), 0);
        ASSERT_TRUE(fixtureToolRan("fluidsynth -ni -g 1 -R 0 -C 0 -r 44100 -F " + shellQuoted(folder.file("ref.wav")) + " " +
                                   shellQuoted(font) + " " + shellQuoted(folder.file("note.mid"))));

        synthReset(synth.get());
        ASSERT_EQ(synthSetProgram(synth.get(), 0, c.program, false), 1);
        synthChannelNoteOn(synth.get(), 0, c.key, 127);
        std::vector<float> ours = render(synth.get(), 44100);
        synthNoteOff(synth.get(), 0, c.key);
        const std::vector<float> tail = render(synth.get(), 44100 * 6 / 10);
        ours.insert(ours.end(), tail.begin(), tail.end());
        folder.write("ours.wav", wavBytes(ours));

        const double reference = peakFrequency(folder.file("ref.wav"), 0.2, 0.6);
        const double mine = peakFrequency(folder.file("ours.wav"), 0.2, 0.6);
        EXPECT_NEAR(reference, c.hertz, c.hertz * 0.01);
        EXPECT_NEAR(mine, reference, reference * 0.005);

        // The loudness over time, each scaled to its own peak, stays close.
        std::vector<double> a = envelopeOf(ours), b = envelopeOf(readWavSamples(folder.read("ref.wav")));
        ASSERT_GE(b.size(), a.size());
        double worst = 0, sum = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            worst = std::max(worst, std::fabs(a[i] - b[i]));
            sum += std::fabs(a[i] - b[i]);
        }
        EXPECT_LT(sum / double(a.size()), 0.05);
        EXPECT_LT(worst, 0.15);
    }
}

namespace {

// Notes played one after another on channel 0, as tools/fixtures/singleNotes.py writes them for
// FluidSynth: one every kNoteSpacing seconds, held kNoteHeld seconds, then all sound off.
struct SingleNote {
    int program, key, velocity;
};
constexpr int kNoteSpacing = 3, kNoteHeld = 2;

std::string singleNotesScript() { return midoPython() + " " + shellQuoted(sourceDir() + "/tools/fixtures/singleNotes.py") + " "; }

// FluidSynth's rendering of the notes (WAVE file `wav`).
void renderWithFluidSynth(ScratchFolder& folder, const std::string& font, const std::vector<SingleNote>& notes,
                          const std::string& wav) {
    std::string arguments;
    for (const SingleNote& n : notes)
        arguments += " " + std::to_string(n.program) + ":" + std::to_string(n.key) + ":" + std::to_string(n.velocity);
    commandOutput(singleNotesScript() + "midi " + shellQuoted(folder.file("notes.mid")) + " " + std::to_string(kNoteSpacing) +
                  arguments);
    ASSERT_TRUE(fixtureToolRan("fluidsynth -ni -g 1 -R 0 -C 0 -r 44100 -F " + shellQuoted(folder.file(wav)) + " " +
                               shellQuoted(font) + " " + shellQuoted(folder.file("notes.mid"))));
}

// Ours, the same notes and controls, written as a WAVE file.
void renderWithOurs(ScratchFolder& folder, SoundFontSynth* synth, const std::vector<SingleNote>& notes, const std::string& wav) {
    std::vector<float> all;
    for (const SingleNote& n : notes) {
        synthReset(synth);
        synthSetProgram(synth, 0, n.program, false);
        synthControl(synth, 0, 7, 127);
        synthChannelNoteOn(synth, 0, n.key, n.velocity);
        std::vector<float> held = render(synth, 44100 * kNoteHeld);
        synthNoteOff(synth, 0, n.key);
        const std::vector<float> after = render(synth, 44100 * (kNoteSpacing - kNoteHeld));
        all.insert(all.end(), held.begin(), held.end());
        all.insert(all.end(), after.begin(), after.end());
    }
    folder.write(wav, wavBytes(all));
}

struct Heard {
    double pitch, rms;
};

// What python hears of each note between 0.3 s and 1.5 s after it starts: its fundamental (the
// strongest frequency within 6 % of the key's) and its RMS.
std::vector<Heard> hear(ScratchFolder& folder, const std::string& wav, const std::vector<SingleNote>& notes) {
    std::string hertz;
    for (const SingleNote& n : notes)
        hertz += " " + std::to_string(440.0 * std::pow(2.0, (n.key - 69) / 12.0));
    std::istringstream in(commandOutput(singleNotesScript() + "measure " + shellQuoted(folder.file(wav)) + " " +
                                        std::to_string(kNoteSpacing) + " 0.3 1.2" + hertz));
    std::vector<Heard> heard;
    Heard h;
    while (in >> h.pitch >> h.rms)
        heard.push_back(h);
    return heard;
}

} // namespace

// Single notes of a few programs (among them the strings and the flute of the second demo's song)
// over the keyboard at two velocities, played by ours and by FluidSynth with the same soundfont.
// The fundamental's pitch is the same within 1 %. The levels differ by gain laws on which ours and
// FluidSynth part ways, taken out before they are compared:
// - the velocity: ours adds 20 x log10(v) dB, FluidSynth 40 x log10(v) (its default velocity modulator);
// - the attenuation generator: ours 0.01 dB a centibel, FluidSynth 0.04 (0.1, by 0.4 as the EMU chips);
// - FluidSynth's own output level, measured on a plain sine of a soundfont built here.
// A note whose regions carry different attenuations lies between its regions' factors; what the
// filters, the envelopes' shapes and layers adding up leave stays within a factor of 1.4.
TEST(SynthRendering, SingleNotesMatchTheReferenceSynthesiserInPitchAndLevel) {
    const std::string font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!haveTool("fluidsynth") || !haveMido())
        SKIP_WITHOUT_TOOL() << "fluidsynth or python3-mido is missing";
    ScratchFolder folder;

    // FluidSynth's level against ours on a sine without attenuation, at full velocity.
    Sf2Builder sine;
    Sf2Sample tone{"sine", std::vector<int16_t>(4510), 100, 4510};
    for (size_t i = 0; i < tone.pcm.size(); ++i)
        tone.pcm[i] = int16_t(16000 * std::sin(2 * M_PI * 440.0 * double(i) / 44100.0));
    tone.rootKey = 69;
    sine.samples.push_back(tone);
    sine.instruments.push_back({"sine", {{{{54, 1}, {53, 0}}}}});
    sine.presets.push_back({"sine", 0, 0, {{{{41, 0}}}}});
    folder.write("sine.sf2", sine.build());
    const std::vector<SingleNote> calibration = {{0, 69, 127}};
    renderWithFluidSynth(folder, folder.file("sine.sf2"), calibration, "sineReference.wav");
    SynthPtr sineSynth = load(sine);
    renderWithOurs(folder, sineSynth.get(), calibration, "sineOurs.wav");
    const std::vector<Heard> sineReference = hear(folder, "sineReference.wav", calibration);
    const std::vector<Heard> sineOurs = hear(folder, "sineOurs.wav", calibration);
    ASSERT_EQ(sineReference.size(), 1u);
    ASSERT_EQ(sineOurs.size(), 1u);
    EXPECT_NEAR(sineOurs[0].pitch, 440.0, 0.5);
    const double scale = sineOurs[0].rms / sineReference[0].rms;
    EXPECT_NEAR(scale, 1.0, 0.25); // FluidSynth plays it about 1.1 dB louder

    std::vector<SingleNote> notes;
    for (int program : {0, 32, 48, 73})
        for (int key : {36, 41, 45, 60, 84})
            for (int velocity : {127, 70})
                notes.push_back({program, key, velocity});
    SynthPtr synth(loadSoundFontFile(font));
    ASSERT_NE(synth, nullptr);
    renderWithFluidSynth(folder, font, notes, "reference.wav");
    renderWithOurs(folder, synth.get(), notes, "ours.wav");
    const std::vector<Heard> reference = hear(folder, "reference.wav", notes);
    const std::vector<Heard> ours = hear(folder, "ours.wav", notes);
    ASSERT_EQ(reference.size(), notes.size());
    ASSERT_EQ(ours.size(), notes.size());

    for (size_t i = 0; i < notes.size(); ++i) {
        const SingleNote& n = notes[i];
        SCOPED_TRACE("program " + std::to_string(n.program) + " key " + std::to_string(n.key) + " velocity " +
                     std::to_string(n.velocity));
        EXPECT_NEAR(ours[i].pitch, reference[i].pitch, reference[i].pitch * 0.01);
        // The gain laws: velocity, then each sounding region's attenuation.
        ASSERT_EQ(synthSetProgram(synth.get(), 0, n.program, false), 1);
        double least = 1e9, most = 0;
        for (const SoundFontRegion& r : synth->presets[synth->channels.channels[0].presetIndex].regions)
            if (n.key >= r.keyLow && n.key <= r.keyHigh && n.velocity >= r.velocityLow && n.velocity <= r.velocityHigh) {
                const double factor = std::pow(10.0, 3.0 * r.attenuation / 20);
                least = std::min(least, factor);
                most = std::max(most, factor);
            }
        ASSERT_GT(most, 0) << "no region sounds";
        const double ratio = ours[i].rms / reference[i].rms / scale / (127.0 / n.velocity);
        EXPECT_GT(ratio, least / 1.4);
        EXPECT_LT(ratio, most * 1.4);
    }
}
