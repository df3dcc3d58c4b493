#include "audio/audio.h"
#include "audio/soundFont.h"
#include "audio/synthRecords.h"
#include "sf2Builder.h"
#include "support/logCapture.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

namespace {

// One instrument with one zone of `gens` over one short sample, under preset (0, 0).
Sf2Builder oneRegion(std::vector<Sf2Gen> instrumentGens, std::vector<Sf2Gen> presetGens = {}) {
    Sf2Builder b;
    b.samples.push_back({"tone", std::vector<int16_t>(200, 1000), 10, 150});
    instrumentGens.push_back({53, 0});
    b.instruments.push_back({"inst", {{instrumentGens}}});
    presetGens.push_back({41, 0});
    b.presets.push_back({"preset", 0, 0, {{presetGens}}});
    return b;
}

std::string presetList(const SoundFontSynth& synth) {
    std::string out;
    char line[64];
    for (const SoundFontPreset& p : synth.presets) {
        std::snprintf(line, sizeof line, "%03d-%03d %s\n", p.bank, p.preset, p.name);
        out += line;
    }
    return out;
}

// The preset list as the reference synthesiser prints it with its "inst 1" command.
std::string referencePresetList(const std::string& font) {
    const std::string raw = commandOutput("printf 'inst 1\\nquit\\n' | fluidsynth -a file -o audio.file.name=/dev/null -n " +
                                          shellQuoted(font) + " 2>/dev/null");
    std::istringstream in(raw);
    std::string line, out;
    while (std::getline(in, line))
        if (line.size() > 8 && line[3] == '-' && line[7] == ' ' && isdigit(static_cast<unsigned char>(line[0])))
            out += line + "\n";
    return out;
}

} // namespace

TEST(SoundFontLoading, PresetListsEqualTheReferenceSynthesiser) {
    if (!haveTool("fluidsynth"))
        SKIP_WITHOUT_TOOL() << "fluidsynth is not installed";
    for (const char* font : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GS.sf2"}) {
        SCOPED_TRACE(font);
        SynthPtr synth(loadSoundFontFile(font));
        ASSERT_NE(synth, nullptr);
        const std::string expected = referencePresetList(font);
        ASSERT_GT(expected.size(), 100u);
        EXPECT_EQ(presetList(*synth), expected);
        EXPECT_EQ(synth->outputRate, 44100);
        for (const SoundFontPreset& p : synth->presets)
            for (const SoundFontRegion& r : p.regions) {
                ASSERT_LE(r.end, synth->sampleCount);
                ASSERT_LE(r.loopEnd, synth->sampleCount);
                ASSERT_LE(r.offset, synth->sampleCount);
            }
    }
}

TEST(SoundFontLoading, SamePresetNumbersStayInFileOrder) {
    Sf2Builder b = oneRegion({});
    b.presets.insert(b.presets.begin(), {"later bank", 3, 1, {{{{41, 0}}}}});
    b.presets.push_back({"second", 0, 0, {{{{41, 0}}}}});
    SynthPtr synth = loadSynth(b);
    ASSERT_NE(synth, nullptr);
    ASSERT_EQ(synth->presets.size(), 3u);
    EXPECT_STREQ(synth->presets[0].name, "preset");
    EXPECT_STREQ(synth->presets[1].name, "second");
    EXPECT_STREQ(synth->presets[2].name, "later bank");
    EXPECT_EQ(synthFindPreset(synth.get(), 0, 0), 0);
    EXPECT_EQ(synthFindPreset(synth.get(), 1, 3), 2);
    EXPECT_EQ(synthFindPreset(synth.get(), 1, 4), -1);
}

TEST(SoundFontLoading, KeyRangesIntersect) {
    struct Case {
        uint8_t instLow, instHigh;
        int regions, low, high;
    } cases[] = {{50, 80, 1, 50, 60}, {61, 80, 0, 0, 0}, {0, 127, 1, 40, 60}, {30, 45, 1, 40, 45}};
    for (const Case& c : cases) {
        SynthPtr synth = loadSynth(oneRegion({sf2Range(43, c.instLow, c.instHigh)}, {sf2Range(43, 40, 60)}));
        ASSERT_NE(synth, nullptr);
        const auto& regions = synth->presets[0].regions;
        ASSERT_EQ(int(regions.size()), c.regions) << int(c.instLow);
        if (c.regions == 1) {
            EXPECT_EQ(regions[0].keyLow, c.low);
            EXPECT_EQ(regions[0].keyHigh, c.high);
        }
    }
}

TEST(SoundFontLoading, OnlyAFirstZoneWithoutSampleIsTheInstrumentDefault) {
    Sf2Builder b;
    b.samples.push_back({"tone", std::vector<int16_t>(100, 0)});
    // A global zone first (pan 200), then a zone with a sample, then a sample-less zone at a later
    // place (pan -300) that must be ignored, then one more zone with a sample.
    b.instruments.push_back({"inst", {{{{17, 200}}}, {{{53, 0}}}, {{{17, -300}}}, {{{53, 0}}}}});
    b.presets.push_back({"p", 0, 0, {{{{41, 0}}}}});
    SynthPtr synth = loadSynth(b);
    ASSERT_NE(synth, nullptr);
    ASSERT_EQ(synth->presets[0].regions.size(), 2u);
    EXPECT_FLOAT_EQ(synth->presets[0].regions[0].pan, 0.2f);
    EXPECT_FLOAT_EQ(synth->presets[0].regions[1].pan, 0.2f);
}

TEST(SoundFontLoading, GeneratorConversionsAndLimits) {
    struct Case {
        const char* what;
        std::vector<Sf2Gen> inst, preset;
        float SoundFontRegion::*field; // a top-level float field, or null for the envelope checks
        float expected;
    } cases[] = {
        {"attenuation 960", {{48, 960}}, {}, &SoundFontRegion::attenuation, 9.6f},
        {"attenuation limit", {{48, 1440}}, {{48, 500}}, &SoundFontRegion::attenuation, 14.4f},
        {"pan limit", {{17, 400}}, {{17, 400}}, &SoundFontRegion::pan, 0.5f},
    };
    for (const Case& c : cases) {
        SynthPtr synth = loadSynth(oneRegion(c.inst, c.preset));
        ASSERT_NE(synth, nullptr) << c.what;
        EXPECT_NEAR(synth->presets[0].regions[0].*c.field, c.expected, 1e-5) << c.what;
    }
    struct EnvelopeCase {
        int16_t attack, sustain;
        float seconds, level;
    } envelopes[] = {{-12000, 1000, 0.0f, 0.0f}, {0, 200, 1.0f, 0.1f}, {1200, 0, 2.0f, 1.0f}};
    for (const EnvelopeCase& e : envelopes) {
        SynthPtr synth = loadSynth(oneRegion({{34, e.attack}, {37, e.sustain}}));
        ASSERT_NE(synth, nullptr);
        const SoundFontRegion& r = synth->presets[0].regions[0];
        EXPECT_NEAR(r.volumeEnvelope.attack, e.seconds, 1e-5) << e.attack;
        EXPECT_NEAR(r.volumeEnvelope.sustain, e.level, 1e-5) << e.sustain;
    }
    // Modulation envelope sustain in tenths of a percent; preset values add to the instrument's.
    SynthPtr synth = loadSynth(oneRegion({{29, 250}, {51, 2}, {52, 30}}, {{51, 1}, {52, 5}, {8, -20000}}));
    ASSERT_NE(synth, nullptr);
    const SoundFontRegion& r = synth->presets[0].regions[0];
    EXPECT_NEAR(r.modEnvelope.sustain, 0.75f, 1e-5);
    EXPECT_EQ(r.transpose, 3);
    EXPECT_EQ(r.tune, 35);
    EXPECT_EQ(r.filterCutoff, 1500);
    EXPECT_EQ(r.pitchKeyCenter, 60);
    EXPECT_EQ(r.keyTracking, 100);
}

TEST(SoundFontLoading, SamplePositionsComeFromTheHeaderAndStayInsideThePool) {
    SynthPtr synth = loadSynth(oneRegion({{54, 1}}));
    ASSERT_NE(synth, nullptr);
    const SoundFontRegion& r = synth->presets[0].regions[0];
    EXPECT_EQ(r.offset, 0u);
    EXPECT_EQ(r.end, 201u);
    EXPECT_EQ(r.loopStart, 10u);
    EXPECT_EQ(r.loopEnd, 149u);
    EXPECT_EQ(r.loopMode, 1);
    // Offsets pushing past the pool, or before it, are kept inside it.
    SynthPtr far = loadSynth(oneRegion({{12, 100}, {45, 100}, {50, 100}, {4, -5}}));
    ASSERT_NE(far, nullptr);
    const SoundFontRegion& f = far->presets[0].regions[0];
    EXPECT_EQ(f.end, far->sampleCount);
    EXPECT_EQ(f.loopStart, far->sampleCount);
    EXPECT_EQ(f.loopEnd, far->sampleCount);
    EXPECT_EQ(f.offset, 0u);
}

// A player's soundfont with a stray reference still plays: an instrument or sample named past its
// table is ignored (no region), and a span of bags that goes back holds nothing.
TEST(SoundFontLoading, StrayReferencesAreIgnored) {
    struct Case {
        const char* what;
        void (*change)(Sf2Builder&);
        size_t firstRegions, secondRegions;
    } cases[] = {
        {"as built", [](Sf2Builder&) {}, 1, 1},
        {"an instrument past the table",
         [](Sf2Builder& b) {
             b.presets[0].zones.push_back({{{41, 7}}});
             b.presets[1].zones[0].gens.back().amount = 1; // the terminal record
         },
         1, 0},
        {"a sample past the table",
         [](Sf2Builder& b) {
             b.instruments[0].zones.push_back({{{53, 3}}});
             b.instruments[0].zones.push_back({{{53, 1}}}); // the terminal record
         },
         1, 1},
        {"preset bags going back", [](Sf2Builder& b) { b.presetBagOverrides = {{1, 2}, {2, 1}}; }, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sf2Builder b = oneRegion({});
        b.presets.push_back({"second", 1, 0, {{{{41, 0}}}}});
        c.change(b);
        SynthPtr synth = loadSynth(b);
        ASSERT_NE(synth, nullptr);
        ASSERT_EQ(synth->presets.size(), 2u);
        EXPECT_EQ(synth->presets[0].regions.size(), c.firstRegions);
        EXPECT_EQ(synth->presets[1].regions.size(), c.secondRegions);
    }
}

TEST(SoundFontLoading, DamagedOrUnsupportedFilesAreRefused) {
    struct Case {
        const char* what;
        void (*damage)(Sf2Builder&);
    } cases[] = {
        {"preset bag past the table",
         [](Sf2Builder& b) {
             b.presetBagOverrides = {{2, 40}};
         }},
        {"generator index past the table",
         [](Sf2Builder& b) {
             b.pbagGeneratorOverrides = {{2, 90}};
         }},
        {"compressed format version", [](Sf2Builder& b) { b.versionMajor = 3; }},
        {"compressed sample", [](Sf2Builder& b) { b.samples[0].kind = 0x11; }},
        {"missing sample headers", [](Sf2Builder& b) { b.dropShdr = true; }},
    };
    {
        Sf2Builder b = oneRegion({});
        b.presets.push_back({"second", 1, 0, {{{{41, 0}}}}});
        ASSERT_NE(loadSynth(b), nullptr);
    }
    for (const Case& c : cases) {
        Sf2Builder b = oneRegion({});
        b.presets.push_back({"second", 1, 0, {{{{41, 0}}}}});
        c.damage(b);
        EXPECT_EQ(loadSynth(b), nullptr) << c.what;
    }
    // Truncated files, a wrong form and an empty file.
    const std::vector<uint8_t> good = oneRegion({}).build();
    for (size_t cut : {size_t(0), size_t(11), size_t(100), good.size() / 2, good.size() - 1})
        EXPECT_EQ(loadSoundFontFromMemory(good.data(), cut), nullptr) << cut;
    std::vector<uint8_t> wrongForm = good;
    wrongForm[8] = 'x';
    EXPECT_EQ(loadSoundFontFromMemory(wrongForm.data(), wrongForm.size()), nullptr);
    EXPECT_EQ(loadSoundFontFile("/nonexistent/font.sf2"), nullptr);
}

namespace {

// One preset whose one zone names instrument 0 `references` times; the instrument's one zone names
// sample 0 `samples` times, or holds `samples` attenuation generators and no sample at all.
Sf2Builder repeatedReferences(int references, int samples, bool withSamples = true) {
    Sf2Builder b;
    b.samples.push_back({"tone", std::vector<int16_t>(64, 1000), 0, 0});
    b.instruments.push_back({"inst", {{std::vector<Sf2Gen>(size_t(samples), withSamples ? Sf2Gen{53, 0} : Sf2Gen{48, 10})}}});
    b.presets.push_back({"many", 0, 0, {{std::vector<Sf2Gen>(size_t(references), Sf2Gen{41, 0})}}});
    return b;
}

} // namespace

// Presets that name an instrument over and over ask for the product of two table sizes: the regions
// made and the zones visited stay within limits that grow with the file, and a file past them is
// refused with a log line instead of taking minutes and gigabytes.
TEST(SoundFontLoading, RepeatedReferencesStayWithinBoundsOfTheFileSize) {
    struct Case {
        const char* what;
        int references, samples;
        bool withSamples;
        size_t regions; // 0: refused
        const char* logged;
    } cases[] = {
        {"a drum kit's worth", 16, 128, true, 16 * 128, ""},
        {"just within the regions' limit", 256, 256, true, 65536, ""},
        {"one region past it", 257, 256, true, 0, "would need more regions than its "},
        {"9 million regions from 24 KB", 3000, 3000, true, 0, "would need more regions than its "},
        {"9 million zone steps without a sample", 3000, 3000, false, 0, "would need more zone steps than its "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = repeatedReferences(c.references, c.samples, c.withSamples).build();
        ASSERT_LT(bytes.size(), 64u * 65536u); // the limits' floor applies
        SoundFontSynth* loaded = nullptr;
        const std::string log = captureLog([&] { loaded = loadSoundFontFromMemory(bytes.data(), bytes.size()); });
        SynthPtr synth(loaded);
        if (c.regions == 0) {
            EXPECT_EQ(synth, nullptr);
            const std::string line = std::string("[MUSIC] The soundfont's presets ") + c.logged +
                                     std::to_string(bytes.size()) + " bytes allow: it is not used\n";
            EXPECT_NE(log.find(line), std::string::npos) << log;
            continue;
        }
        ASSERT_NE(synth, nullptr);
        ASSERT_EQ(synth->presets.size(), 1u);
        EXPECT_EQ(synth->presets[0].regions.size(), c.regions);
        EXPECT_EQ(log, "");
    }
}

// A font whose 128 presets all play one instrument of 88 keys (a valid file that shares one
// instrument widely) loads whole: every preset gets all 88 regions, as the reference lists them.
TEST(SoundFontLoading, AnInstrumentSharedByEveryPresetLoadsWhole) {
    Sf2Builder b;
    b.samples.push_back({"tone", std::vector<int16_t>(64, 1000), 0, 0});
    Sf2Instrument piano{"piano", {}};
    for (int key = 21; key <= 108; ++key)
        piano.zones.push_back({{sf2Range(43, uint8_t(key), uint8_t(key)), {58, int16_t(key)}, {53, 0}}});
    b.instruments.push_back(piano);
    for (int program = 0; program < 128; ++program)
        b.presets.push_back({"program " + std::to_string(program), uint16_t(program), 0, {{{{41, 0}}}}});
    SynthPtr synth = loadSynth(b);
    ASSERT_NE(synth, nullptr);
    ASSERT_EQ(synth->presets.size(), 128u);
    for (const SoundFontPreset& p : synth->presets) {
        ASSERT_EQ(p.regions.size(), 88u) << p.name;
        EXPECT_EQ(p.regions.front().keyLow, 21);
        EXPECT_EQ(p.regions.back().pitchKeyCenter, 108);
    }
    if (!haveTool("fluidsynth"))
        SKIP_WITHOUT_TOOL() << "fluidsynth is not installed";
    ScratchFolder folder;
    folder.write("shared.sf2", b.build());
    EXPECT_EQ(presetList(*synth), referencePresetList(folder.file("shared.sf2")));
}

// RIFF pads a chunk of odd size with one byte that its size does not count: the walk of every list
// steps over it, so that the next chunk's header is read where it starts.
TEST(SoundFontLoading, OddSizedChunksAreFollowedByTheirPadByte) {
    const std::vector<uint8_t> odd = {'a', 'b', 'c', 'd', 0};
    struct Case {
        const char* what;
        std::vector<Sf2ExtraChunk> extra;
        uint16_t versionMajor;
        bool loads;
    } cases[] = {
        {"INFO: a name of 5 bytes, then isng", {{"INFO", "INAM", odd}, {"INFO", "isng", {'E', 'M', 'U', '8', '0', '0', '0', 0}}}, 2, true},
        // The entry after the pad is read: here it names the compressed format.
        {"INFO: the version after an odd entry", {{"INFO", "ICMT", odd}}, 3, false},
        {"INFO: a damaged entry ends its walk only", {{"INFO", "ICMT", odd}, {"INFO", std::string("\0bad", 4), {1, 2}}}, 2, true},
        {"sdta: an odd chunk before the samples", {{"sdta", "xtra", odd}}, 2, true},
        {"pdta: an odd chunk before the tables", {{"pdta", "xtra", odd}}, 2, true},
        {"the file's top level: an odd list", {{"sfbk", "LIST", {'x', 't', 'r', 'a', 1, 2, 3}}}, 2, true},
    };
    const Sf2Builder plain = oneRegion({});
    const SynthPtr expected = loadSynth(plain);
    ASSERT_NE(expected, nullptr);
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sf2Builder b = plain;
        b.extraChunks = c.extra;
        b.versionMajor = c.versionMajor;
        const std::vector<uint8_t> bytes = b.build();
        SynthPtr synth(loadSoundFontFromMemory(bytes.data(), bytes.size()));
        // The file reader skips by seeking: the same result.
        folder.write("font.sf2", bytes);
        SynthPtr fromFile(loadSoundFontFile(folder.file("font.sf2")));
        EXPECT_EQ(fromFile != nullptr, c.loads);
        EXPECT_EQ(synth != nullptr, c.loads);
        if (synth == nullptr || !c.loads)
            continue;
        EXPECT_EQ(synth->sampleCount, expected->sampleCount);
        EXPECT_EQ(synth->samples, expected->samples);
        if (synth->presets.size() != 1u || synth->presets[0].regions.size() != 1u) {
            ADD_FAILURE() << synth->presets.size() << " presets";
            continue;
        }
        EXPECT_EQ(synth->presets[0].regions[0].end, expected->presets[0].regions[0].end);
    }
}
