/*
 * Loads a SoundFont 2 file, from disk or from memory, into a synth whose presets hold finished
 * regions. A forward-only stream is walked chunk by chunk: the sample pool goes straight into the
 * synth, while the preset, instrument and sample tables are kept aside until the whole file is
 * read, so the order of the lists does not matter. The presets are then built twice, first only to
 * count the cost against a budget and then for real. Any failure on the way drops the half-built
 * synth and gives null.
 */
#include "audio/soundFont.h"
#include "audio/audio.h"
#include "audio/synthRecords.h"
#include "data/data.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// ---- Reading chunks -------------------------------------------------------------------------

struct Chunk {
    // For RIFF and LIST chunks readChunk replaces this with the type that follows the header, such
    // as "sfbk" or "pdta", and takes those 4 bytes off the size.
    char id[4] = {};
    uint32_t size = 0;
    uint32_t pad = 0; // the byte after an odd-sized chunk, when its parent holds it
    bool list = false;
    bool is(const char* name) const { return std::memcmp(id, name, 4) == 0; }
};

bool validIdChar(char c) { return c >= 33 && c <= 121; }

// Counts bytes as asked for, even when a read falls short. The total serves two users: readInfo
// finds the end of its list with it, and loadSoundFont sizes the build budget by it.
struct Input {
    const SoundFontStream& stream;
    uint64_t passed = 0; // bytes read or skipped so far
    bool readBytes(void* dest, size_t count) {
        passed += count;
        return stream.read(stream.user, dest, count) == count;
    }
    bool skipBytes(size_t count) {
        passed += count;
        return count == 0 || stream.skip(stream.user, count);
    }
};

// Reads a chunk header inside a parent with `remaining` bytes left (SIZE_MAX for the top chunk).
// RIFF pads a chunk of odd size to an even one; the pad byte is not in the chunk's size and is
// skipped after its body (skipPad).
bool readChunk(Input& in, Chunk& chunk, uint64_t& remaining, bool topLevel) {
    if (remaining < 8)
        return false;
    uint8_t header[8];
    if (!in.readBytes(header, 8))
        return false;
    std::memcpy(chunk.id, header, 4);
    chunk.size = EntryReader(header, sizeof header).u32At(4);
    // Added in 64 bits, because a size close to 4 GB plus 8 would wrap in 32 bits and pass the
    // test.
    if (!validIdChar(chunk.id[0]) || uint64_t(chunk.size) + 8 > remaining)
        return false;
    // The parent is charged for the whole chunk at once, so the caller must consume exactly the
    // body and then the pad. In a parent with 20 bytes left, a chunk of size 5 leaves 7, and 6
    // after its pad byte.
    remaining -= uint64_t(chunk.size) + 8;
    if ((chunk.size & 1) && remaining > 0 && !topLevel) {
        chunk.pad = 1;
        remaining--;
    }
    if (chunk.is("RIFF") && !topLevel)
        return false;
    if (chunk.is("RIFF") || chunk.is("LIST")) {
        if (chunk.size < 4 || !in.readBytes(chunk.id, 4) || !validIdChar(chunk.id[0]))
            return false;
        // What is left is the size of the sub-chunks alone, which the list readers use as their
        // own `remaining`.
        chunk.size -= 4;
        chunk.list = true;
    }
    return true;
}

bool skipPad(Input& in, const Chunk& chunk) { return in.skipBytes(chunk.pad); }

// ---- File tables ----------------------------------------------------------------------------

struct PresetHeader {
    char name[20];
    uint16_t preset, bank, bag;
};
// A bag holds only where its generators start; they end where the next bag's start. That is why
// the last bag of a table serves as an end mark and has no generators of its own.
struct Bag {
    uint16_t generator;
};
// The amount and the low and high bytes are the same two bytes of the file, read as a signed
// number or as a range. Which reading counts depends on the generator number.
struct Generator {
    uint16_t number;
    int16_t amount;
    uint8_t low, high;
};
struct InstrumentHeader {
    uint16_t bag;
};
struct SampleHeader {
    uint32_t start, end, loopStart, loopEnd, sampleRate;
    uint8_t rootKey;
    int8_t correction;
    uint16_t link, kind;
};

// The raw tables as the file orders them. The last record of phdr, inst and shdr is an end mark,
// not a real entry. Modulators are not kept: only the presence of their two chunks is noted, since
// a complete file must have them.
struct Tables {
    std::vector<PresetHeader> phdr;
    std::vector<Bag> pbag, ibag;
    std::vector<Generator> pgen, igen;
    std::vector<InstrumentHeader> inst;
    std::vector<SampleHeader> shdr;
    bool havePmod = false, haveImod = false;
    bool compressed = false;
};

bool readTable(Input& in, const Chunk& chunk, Tables& t) {
    struct Kind {
        const char* id;
        uint32_t recordSize;
    };
    static const Kind kinds[] = {{"phdr", 38}, {"pbag", 4},  {"pmod", 10}, {"pgen", 4}, {"inst", 22},
                                 {"ibag", 4},  {"imod", 10}, {"igen", 4},  {"shdr", 46}};
    const Kind* kind = nullptr;
    for (const Kind& k : kinds)
        if (chunk.is(k.id))
            kind = &k;
    // An unknown table, or one whose size is not a whole number of records, is skipped without
    // failing. If a required table is lost this way, the completeness check in loadSoundFont
    // refuses the file.
    if (kind == nullptr || chunk.size % kind->recordSize != 0)
        return in.skipBytes(chunk.size);
    std::vector<uint8_t> bytes(chunk.size);
    if (!in.readBytes(bytes.data(), bytes.size()))
        return false;
    // A phdr chunk of 76 bytes gives 76 / 38 = 2 records: one preset and the end mark.
    const size_t count = chunk.size / kind->recordSize;
    EntryReader records(bytes.data(), bytes.size());
    if (chunk.is("phdr")) {
        t.phdr.resize(count);
        for (size_t i = 0; i < count; ++i) {
            records.copy(t.phdr[i].name, 20);
            t.phdr[i].preset = records.u16();
            t.phdr[i].bank = records.u16();
            t.phdr[i].bag = records.u16();
            records.skip(12);
        }
    } else if (chunk.is("pbag") || chunk.is("ibag")) {
        auto& bags = chunk.is("pbag") ? t.pbag : t.ibag;
        bags.resize(count);
        for (size_t i = 0; i < count; ++i) {
            bags[i].generator = records.u16();
            records.skip(2);
        }
    } else if (chunk.is("pgen") || chunk.is("igen")) {
        auto& gens = chunk.is("pgen") ? t.pgen : t.igen;
        gens.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const uint16_t number = records.u16();
            // These reads do not advance the reader, so s16 below takes the same two bytes again.
            // Bytes 36 and 60 give the range 36 to 60 and the amount 36 + 60 * 256 = 15396.
            const uint8_t low = records.u8At(records.position), high = records.u8At(records.position + 1); // a range's two ends
            gens[i] = Generator{number, records.s16(), low, high};
        }
    } else if (chunk.is("inst")) {
        t.inst.resize(count);
        for (size_t i = 0; i < count; ++i) {
            records.skip(20);
            t.inst[i].bag = records.u16();
        }
    } else if (chunk.is("shdr")) {
        t.shdr.resize(count);
        for (size_t i = 0; i < count; ++i) {
            SampleHeader& s = t.shdr[i];
            records.skip(20);
            s.start = records.u32();
            s.end = records.u32();
            s.loopStart = records.u32();
            s.loopEnd = records.u32();
            s.sampleRate = records.u32();
            s.rootKey = records.u8();
            s.correction = int8_t(records.u8());
            s.link = records.u16();
            s.kind = records.u16();
            // Compressed samples (bit 4) are not 16-bit PCM: playing them would be noise.
            if (i + 1 < count && (s.kind & 0x10))
                t.compressed = true;
        }
    } else if (chunk.is("pmod")) {
        t.havePmod = true;
    } else {
        t.haveImod = true;
    }
    return true;
}

// Reads the sample pool: size / 2 samples as floats, with guard samples after the end so that
// interpolation at the last sample reads silence. Converted in place, from the last backwards.
bool readSamples(Input& in, const Chunk& chunk, SoundFontSynth& synth) {
    // An odd last byte cannot form a sample; it is left out here and skipped after the read.
    const size_t count = chunk.size / 2;
    constexpr size_t kGuard = 4;
    try {
        synth.samples.assign(count + kGuard, 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The 16-bit data is read into the first half of the float array, so no second buffer of the
    // pool's size is needed.
    auto* raw = reinterpret_cast<uint8_t*>(synth.samples.data());
    if (!in.readBytes(raw, count * 2) || !in.skipBytes(chunk.size - count * 2))
        return false;
    EntryReader pcm(raw, count * 2);
    // Going backwards keeps unread input intact: float 3 fills bytes 12 to 15, where the raw
    // samples 6 and 7 were, and those are already converted. Going forwards, float 0 would
    // overwrite raw sample 1 before it was read.
    for (size_t i = count; i-- > 0;)
        synth.samples[i] = float(pcm.s16At(2 * i)) / 32767.0f;
    synth.sampleCount = uint32_t(count);
    return true;
}

// ---- Generators -----------------------------------------------------------------------------

constexpr int kGeneratorCount = 61;

// Generator values of one zone while the regions are built: plain amounts by generator number,
// sample offsets summed, key and velocity ranges.
struct Zone {
    int32_t value[kGeneratorCount] = {};
    // Sums in 64 bits, since many generators may add to one offset and a coarse step alone can
    // reach 32768 * 32768.
    int64_t offset = 0, end = 0, loopStart = 0, loopEnd = 0;
    uint8_t keyLow = 0, keyHigh = 127, velocityLow = 0, velocityHigh = 127;
    int loopMode = 0;
};

// Preset amounts are added to the instrument's in makeRegion, so the ones it sums start at 0 and
// an empty preset zone changes nothing.
Zone presetGlobalZone() {
    Zone z;
    z.value[58] = 60;
    return z;
}

Zone instrumentGlobalZone() {
    Zone z;
    // -12000 timecents stands for no time at all: timecentsToSeconds turns it into 0 seconds.
    for (int g : {25, 26, 27, 28, 30, 33, 34, 35, 36, 38, 21, 23})
        z.value[g] = -12000;
    // These defaults apply when the file is silent: the filter fully open at 13500, 100 cents per
    // key, and -1 for the root key, which makes makeRegion take the sample header's.
    z.value[8] = 13500;
    z.value[56] = 100;
    z.value[58] = -1;
    return z;
}

// Plain amounts overwrite, so a zone's own generator replaces the value copied from the global
// zone, while sample offsets add to what is there. A fine offset of 100 and a coarse one of 2 make
// 100 + 2 * 32768 = 65636 samples.
void applyGenerator(Zone& z, const Generator& g) {
    const int a = g.amount;
    switch (g.number) {
    case 0: z.offset += a; break;
    case 4: z.offset += int64_t(a) * 32768; break;
    case 1: z.end += a; break;
    case 12: z.end += int64_t(a) * 32768; break;
    case 2: z.loopStart += a; break;
    case 45: z.loopStart += int64_t(a) * 32768; break;
    case 3: z.loopEnd += a; break;
    case 50: z.loopEnd += int64_t(a) * 32768; break;
    case 43:
        z.keyLow = g.low;
        z.keyHigh = g.high;
        break;
    case 44:
        z.velocityLow = g.low;
        z.velocityHigh = g.high;
        break;
    // Only the low two bits count: 1 loops all the time, 3 becomes mode 2, and 0 and 2 mean no
    // loop.
    case 54: z.loopMode = (a & 3) == 1 ? 1 : (a & 3) == 3 ? 2 : 0; break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
    case 17:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 48:
    case 51:
    case 52:
    case 56:
    case 57:
    case 58: z.value[g.number] = a; break;
    // Numbers not listed are dropped here. This also keeps a number from the file that is past the
    // end of `value` from being used as an index.
    default: break;
    }
}

float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// 0 timecents are 1 second, 1200 are 2 seconds and -1200 half a second. Values near the minimum
// count as exactly 0, not as about a millisecond.
float timecentsToSeconds(float t) { return t < -11950.0f ? 0.0f : std::pow(2.0f, t / 1200.0f); }

// The sum of an instrument value and a preset value, limited.
float merged(const Zone& inst, const Zone& preset, int g, float lo, float hi) {
    return clampf(float(inst.value[g]) + float(preset.value[g]), lo, hi);
}

// `first` is the generator number of the delay, and the other seven stages follow it in order: 33
// to 40 for the volume envelope, 25 to 32 for the modulation envelope. Only the sustain differs in
// unit, which `volume` selects.
void mergeEnvelope(SoundFontRegion::Envelope& e, const Zone& inst, const Zone& preset, int first, bool volume) {
    e.delay = merged(inst, preset, first + 0, -12000, 5000);
    e.attack = merged(inst, preset, first + 1, -12000, 8000);
    e.hold = merged(inst, preset, first + 2, -12000, 5000);
    e.decay = merged(inst, preset, first + 3, -12000, 8000);
    e.sustain = merged(inst, preset, first + 4, 0, volume ? 1440 : 1000);
    e.release = merged(inst, preset, first + 5, -12000, 8000);
    e.keyToHold = merged(inst, preset, first + 6, -1200, 1200);
    e.keyToDecay = merged(inst, preset, first + 7, -1200, 1200);
    // Durations become seconds; hold and decay stay in timecents when they follow the key.
    e.delay = timecentsToSeconds(e.delay);
    e.attack = timecentsToSeconds(e.attack);
    e.release = timecentsToSeconds(e.release);
    // With key following, the time depends on the note played, and that shift is in timecents too,
    // so the conversion has to wait until the key is known.
    if (e.keyToHold == 0)
        e.hold = timecentsToSeconds(e.hold);
    if (e.keyToDecay == 0)
        e.decay = timecentsToSeconds(e.decay);
    // The volume sustain is an attenuation in centibels: 200 is -20 dB and gives a level of 0.1,
    // and from 1000 on the level is 0. The modulation sustain is a drop in tenths of a percent:
    // 250 gives 0.75.
    if (e.sustain < 0)
        e.sustain = 0;
    else if (volume)
        e.sustain = -e.sustain / 10.0f > -100.0f ? std::pow(10.0f, -e.sustain / 10.0f * 0.05f) : 0.0f;
    else
        e.sustain = 1.0f - e.sustain / 1000.0f;
}

// Keeps a position computed from file values between 0 and the pool size. The guard samples after
// the pool make a read at the upper limit land on silence.
uint32_t clampPosition(int64_t v, uint32_t count) { return v < 0 ? 0u : v > int64_t(count) ? count : uint32_t(v); }

// Combines one instrument zone, one preset zone and one sample header into a region. Most amounts
// are summed and limited, but the loop mode, exclusive group and root key come from the instrument
// zone alone.
SoundFontRegion makeRegion(const Zone& inst, const Zone& preset, const SampleHeader& s, uint32_t sampleCount) {
    SoundFontRegion r;
    r.loopMode = inst.loopMode;
    // Both zones must accept a note, so the ranges are intersected: keys 0 to 60 and 48 to 127
    // leave 48 to 60. The caller has already checked with rangesMeet that the two overlap.
    r.keyLow = std::max(inst.keyLow, preset.keyLow);
    r.keyHigh = std::min(inst.keyHigh, preset.keyHigh);
    r.velocityLow = std::max(inst.velocityLow, preset.velocityLow);
    r.velocityHigh = std::min(inst.velocityHigh, preset.velocityHigh);
    r.exclusiveGroup = uint32_t(std::max(inst.value[57], 0));
    r.transpose = inst.value[51] + preset.value[51];
    r.tune = inst.value[52] + preset.value[52];
    r.keyTracking = inst.value[56] + preset.value[56];
    r.pitchKeyCenter = inst.value[58];
    // A summed attenuation of 200 becomes 2.0, with 14.4 as the ceiling. Pan below works alike:
    // 250 becomes 0.25, and the ends are -0.5 and 0.5.
    r.attenuation = clampf((float(inst.value[48]) + float(preset.value[48])) * 0.01f, 0.0f, 14.4f);
    r.pan = clampf((float(inst.value[17]) + float(preset.value[17])) * 0.001f, -0.5f, 0.5f);
    mergeEnvelope(r.volumeEnvelope, inst, preset, 33, true);
    mergeEnvelope(r.modEnvelope, inst, preset, 25, false);
    r.filterCutoff = int(merged(inst, preset, 8, 1500, 13500));
    r.filterResonance = int(merged(inst, preset, 9, 0, 960));
    r.modLfoToPitch = int(merged(inst, preset, 5, -12000, 12000));
    r.vibLfoToPitch = int(merged(inst, preset, 6, -12000, 12000));
    r.modEnvToPitch = int(merged(inst, preset, 7, -12000, 12000));
    r.modLfoToFilter = int(merged(inst, preset, 10, -12000, 12000));
    r.modEnvToFilter = int(merged(inst, preset, 11, -12000, 12000));
    r.modLfoToVolume = int(merged(inst, preset, 13, -960, 960));
    r.modLfoDelay = timecentsToSeconds(merged(inst, preset, 21, -12000, 5000));
    r.modLfoFrequency = int(merged(inst, preset, 22, -16000, 4500));
    r.vibLfoDelay = timecentsToSeconds(merged(inst, preset, 23, -12000, 5000));
    r.vibLfoFrequency = int(merged(inst, preset, 24, -16000, 4500));

    // Positions: the zones' offsets plus the sample header's, kept inside the pool.
    const int64_t end = inst.end + preset.end + s.end;
    r.offset = clampPosition(inst.offset + preset.offset + s.start, sampleCount);
    r.loopStart = clampPosition(inst.loopStart + preset.loopStart + s.loopStart, sampleCount);
    // The header gives the position just past the loop, while the region keeps the loop's last
    // sample: 5000 becomes 4999. A header value of 0 is left as it is, so that it does not go
    // negative.
    r.loopEnd = clampPosition(inst.loopEnd + preset.loopEnd + s.loopEnd - (s.loopEnd > 0 ? 1 : 0), sampleCount);
    if (r.pitchKeyCenter == -1)
        r.pitchKeyCenter = s.rootKey;
    r.tune += s.correction;
    r.sampleRate = s.sampleRate;
    // An end of 1000 is stored as 1001, and an end of 0 or at or past the pool's size becomes the
    // pool's size. A negative end would wrap in the cast here, which is why the next statement
    // sets it to 0.
    r.end = end != 0 && end < int64_t(sampleCount) ? uint32_t(end) + 1 : sampleCount;
    if (end < 0)
        r.end = 0;
    return r;
}

// Two ranges overlap when each starts no later than the other ends; keys and velocities must both
// overlap.
bool rangesMeet(const Zone& a, const Zone& b) {
    return a.keyLow <= b.keyHigh && b.keyLow <= a.keyHigh && a.velocityLow <= b.velocityHigh && b.velocityLow <= a.velocityHigh;
}

// What building the presets may cost. A preset zone that names an instrument visits all of that
// instrument's zones, so a file can ask for the product of its tables' sizes: 24 KB naming one
// instrument of 3000 samples 3000 times would make 9 million regions. Real soundfonts stay far
// below both limits, which grow with the file so that the memory stays bounded by its size.
struct BuildBudget {
    // Starts at 1,048,576, or at the file's byte count when that is larger.
    uint64_t steps;   // bags and generators visited, at both levels
    // Starts at 65,536; files above 4 MB get one region for every 64 bytes.
    uint64_t regions; // regions made
    uint64_t fileBytes;
    bool building; // false: the regions are only counted, before any is made
    bool spent = false;

    BuildBudget(uint64_t bytes, bool build)
        : steps(std::max<uint64_t>(uint64_t(1) << 20, bytes)), regions(std::max<uint64_t>(65536, bytes / 64)), fileBytes(bytes),
          building(build) {}

    // False, with the log line, when one more step goes past the limit.
    bool step(uint64_t count = 1) {
        // Compared before subtracting, because the unsigned counter would wrap to a huge allowance
        // if it went below zero.
        if (count <= steps) {
            steps -= count;
            return true;
        }
        refuse("zone steps");
        return false;
    }
    bool region() {
        if (regions > 0) {
            regions--;
            return true;
        }
        refuse("regions");
        return false;
    }
    void refuse(const char* what) {
        if (!spent)
            std::printf("[MUSIC] The soundfont's presets would need more %s than its %llu bytes allow: it is not used\n",
                        what, static_cast<unsigned long long>(fileBytes));
        spent = true;
    }
};

// Whether the records `first` to `end` - 1 can be read when `end` must stay below `limit`. A span
// that goes back holds nothing and reads nothing; only one that would read past its table refuses
// the file.
bool spanFits(int first, int end, size_t limit) { return first >= end || size_t(end) < limit; }

// False when a bag or generator index of the instrument would read past its table, or the budget
// is spent.
bool buildInstrumentRegions(const Tables& t, int instrument, const Zone& presetZone, SoundFontPreset& preset,
                            uint32_t sampleCount, BuildBudget& budget) {
    Zone global = instrumentGlobalZone();
    // The instrument's bags end where the next record's begin. The caller has made sure that a
    // next record exists, so the end mark is never used as an instrument itself.
    const int firstBag = t.inst[size_t(instrument)].bag;
    const int endBag = t.inst[size_t(instrument) + 1].bag;
    // The last bag visited also reads the bag after it, at index endBag, so endBag itself must be
    // inside the table.
    if (!spanFits(firstBag, endBag, t.ibag.size()))
        return false;
    for (int bag = firstBag; bag < endBag; ++bag) {
        Zone zone = global;
        bool hadSample = false;
        const int firstGenerator = t.ibag[size_t(bag)].generator, endGenerator = t.ibag[size_t(bag) + 1].generator;
        // Generators have no such look-ahead: the end may equal the table's size, hence the limit
        // one higher than for bags.
        if (!spanFits(firstGenerator, endGenerator, t.igen.size() + 1))
            return false;
        // The extra 1 charges for the bag itself, so a long run of empty bags uses up the budget
        // too.
        if (!budget.step(1 + uint64_t(std::max(endGenerator - firstGenerator, 0))))
            return false;
        for (int g = firstGenerator; g < endGenerator; ++g) {
            const Generator& gen = t.igen[size_t(g)];
            // Number 53 names the sample and makes the region from the values gathered so far. A
            // generator after it in the same bag would only affect a further 53.
            if (gen.number != 53) {
                applyGenerator(zone, gen);
                continue;
            }
            hadSample = true;
            // A sample header past the last one (the terminal record) makes no region.
            const size_t sample = uint16_t(gen.amount);
            if (sample + 1 < t.shdr.size() && rangesMeet(zone, presetZone)) {
                // Both passes draw on the budget here, but only the building pass goes on to store
                // a region.
                if (!budget.region())
                    return false;
                if (budget.building)
                    preset.regions.push_back(makeRegion(zone, presetZone, t.shdr[sample], sampleCount));
            }
        }
        // A first bag without a sample holds the defaults for the bags after it. A later bag
        // without a sample makes no region and is simply passed over.
        if (bag == firstBag && !hadSample)
            global = zone;
    }
    return true;
}

// False when a bag or generator index would read past its table, or the budget is spent.
bool buildPresets(const Tables& t, SoundFontSynth& synth, BuildBudget& budget) {
    // The last header is the end mark. loadSoundFont has checked that the table is not empty, so
    // this cannot go below zero.
    const size_t count = t.phdr.size() - 1;
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    // Sorts indexes and leaves the headers in place, because a preset's bags end at its neighbour
    // in file order. The sort is stable, so of two presets with the same bank and number the
    // earlier one in the file stays first, and synthFindPreset returns that one.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (t.phdr[a].bank != t.phdr[b].bank)
            return t.phdr[a].bank < t.phdr[b].bank;
        return t.phdr[a].preset < t.phdr[b].preset;
    });
    // The counting pass has already set this size and stored no regions, so the building pass
    // fills the same entries from empty.
    synth.presets.resize(count);
    for (size_t place = 0; place < count; ++place) {
        const PresetHeader& h = t.phdr[order[place]];
        SoundFontPreset& preset = synth.presets[place];
        std::memcpy(preset.name, h.name, 20);
        // A name may fill all 20 bytes without a terminator, so the last byte is given up for one.
        preset.name[19] = 0;
        preset.preset = h.preset;
        preset.bank = h.bank;
        Zone global = presetGlobalZone();
        const int firstBag = h.bag;
        // Uses the next header in file order, not the next in sorted order; with the sorted
        // neighbour the span would cover the wrong bags.
        const int endBag = t.phdr[order[place] + 1].bag;
        if (!spanFits(firstBag, endBag, t.pbag.size()))
            return false;
        for (int bag = firstBag; bag < endBag; ++bag) {
            Zone zone = global;
            bool hadInstrument = false;
            const int firstGenerator = t.pbag[size_t(bag)].generator, endGenerator = t.pbag[size_t(bag) + 1].generator;
            if (!spanFits(firstGenerator, endGenerator, t.pgen.size() + 1))
                return false;
            if (!budget.step(1 + uint64_t(std::max(endGenerator - firstGenerator, 0))))
                return false;
            for (int g = firstGenerator; g < endGenerator; ++g) {
                const Generator& gen = t.pgen[size_t(g)];
                // Number 41 names the instrument and plays the part that 53 plays one level down:
                // what came before it in the bag applies to all regions the instrument makes.
                if (gen.number != 41) {
                    applyGenerator(zone, gen);
                    continue;
                }
                hadInstrument = true;
                // An instrument past the last one (the terminal record) is ignored.
                const size_t instrument = uint16_t(gen.amount);
                if (instrument + 1 < t.inst.size() &&
                    !buildInstrumentRegions(t, int(instrument), zone, preset, synth.sampleCount, budget))
                    return false;
            }
            // As with instruments, only the first bag can supply defaults, and only when it names
            // no instrument.
            if (bag == firstBag && !hadInstrument)
                global = zone;
        }
    }
    return true;
}

// ---- Whole file -----------------------------------------------------------------------------

bool readPdta(Input& in, uint64_t remaining, Tables& t) {
    while (remaining >= 8) {
        Chunk chunk;
        if (!readChunk(in, chunk, remaining, false) || !readTable(in, chunk, t) || !skipPad(in, chunk))
            return false;
    }
    // Fewer than 8 bytes cannot hold another header, so they are passed over to leave the stream
    // at the end of the list.
    return in.skipBytes(size_t(remaining));
}

bool readSdta(Input& in, uint64_t remaining, SoundFontSynth& synth) {
    while (remaining >= 8) {
        Chunk chunk;
        if (!readChunk(in, chunk, remaining, false))
            return false;
        // Only the first usable pool is read. A second one is skipped, so that the samples and
        // their count stay as they were set.
        if (chunk.is("smpl") && chunk.size >= 2 && synth.samples.empty()) {
            if (!readSamples(in, chunk, synth))
                return false;
        } else if (!in.skipBytes(chunk.size)) {
            return false;
        }
        if (!skipPad(in, chunk))
            return false;
    }
    return in.skipBytes(size_t(remaining));
}

// The INFO list names the format version; version 3 files hold compressed samples. Nothing else of
// it is used: a damaged entry ends the look and the rest of the list is skipped.
bool readInfo(Input& in, uint64_t remaining, bool& compressed) {
    // Fixed before reading starts: after a damaged header `remaining` no longer tells how far the
    // stream has moved, but the difference from `passed` does.
    const uint64_t end = in.passed + remaining;
    while (remaining >= 8) {
        Chunk chunk;
        if (!readChunk(in, chunk, remaining, false))
            break;
        if (chunk.is("ifil") && chunk.size == 4) {
            uint8_t v[4];
            if (!in.readBytes(v, 4))
                return false;
            if (EntryReader(v, sizeof v).u16() >= 3)
                compressed = true;
        } else if (!in.skipBytes(chunk.size)) {
            return false;
        }
        if (!skipPad(in, chunk))
            return false;
    }
    // The comparison comes first because the subtraction is unsigned and would wrap if the reads
    // had gone past the list's end.
    return in.passed <= end && in.skipBytes(size_t(end - in.passed));
}

struct FileStream {
    std::FILE* file;
};

size_t readFile(void* user, void* dest, size_t count) { return std::fread(dest, 1, count, static_cast<FileStream*>(user)->file); }

bool skipFile(void* user, size_t count) { return std::fseek(static_cast<FileStream*>(user)->file, long(count), SEEK_CUR) == 0; }

size_t readMemory(void* user, void* dest, size_t count) { return static_cast<EntryReader*>(user)->readSome(dest, count); }

bool skipMemory(void* user, size_t count) { return static_cast<EntryReader*>(user)->skip(count); }

} // namespace

// The stream is used only during the call. The caller owns the result and gives it back through
// synthClose; null means that the file was refused or memory ran out.
SoundFontSynth* loadSoundFont(const SoundFontStream& stream) {
    Input in{stream};
    // SIZE_MAX marks a stream of unknown length, in which case the top chunk's own size is the
    // only limit.
    uint64_t outer = stream.totalSize == SIZE_MAX ? UINT64_MAX : uint64_t(stream.totalSize);
    Chunk top;
    if (!readChunk(in, top, outer, true) || !top.list || !top.is("sfbk"))
        return nullptr;
    auto synth = std::make_unique<SoundFontSynth>();
    Tables tables;
    bool compressed = false;
    try {
        uint64_t remaining = top.size;
        while (remaining >= 8) {
            Chunk list;
            if (!readChunk(in, list, remaining, false))
                return nullptr;
            bool ok;
            if (list.is("pdta"))
                ok = readPdta(in, list.size, tables);
            else if (list.is("sdta"))
                ok = readSdta(in, list.size, *synth);
            else if (list.is("INFO"))
                ok = readInfo(in, list.size, compressed);
            else
                ok = in.skipBytes(list.size);
            if (!ok || !skipPad(in, list))
                return nullptr;
        }
        // Tests that each needed part was present, not that it has real entries: a preset table
        // with just its end mark passes and yields a synth without presets.
        if (tables.phdr.empty() || tables.pbag.empty() || !tables.havePmod || tables.pgen.empty() || tables.inst.empty() ||
            tables.ibag.empty() || !tables.haveImod || tables.igen.empty() || tables.shdr.empty() || synth->samples.empty())
            return nullptr;
        if (compressed || tables.compressed)
            return nullptr;
        // Counted first, so that a file past the limits is refused before any region is made.
        BuildBudget counting(in.passed, false), building(in.passed, true);
        if (!buildPresets(tables, *synth, counting) || !buildPresets(tables, *synth, building))
            return nullptr;
        // Done inside the try block, so running out of memory here also ends in a null result.
        synth->voices.reserve(kSynthMaxVoices);
        synth->channels.channels.reserve(kSynthMaxChannels);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    synth->outputRate = 44100;
    return synth.release();
}

SoundFontSynth* loadSoundFontFile(const std::string& path) {
    std::FILE* file = openRegularFileLogged(path.c_str(), "AUDIO");
    if (file == nullptr)
        return nullptr;
    // Stays at this value when the file cannot be sought or measured, which loadSoundFont takes as
    // an unknown length.
    size_t total = SIZE_MAX;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size >= 0)
            total = size_t(size);
        std::fseek(file, 0, SEEK_SET);
    }
    // Lives on the stack and is only borrowed by the stream. That is enough because the synth
    // keeps its own copies and never goes back to the file after loading.
    FileStream fs{file};
    SoundFontSynth* synth = loadSoundFont(SoundFontStream{readFile, skipFile, &fs, total});
    std::fclose(file);
    return synth;
}

SoundFontSynth* loadSoundFontFromMemory(const uint8_t* bytes, size_t size) {
    EntryReader memory(bytes, size);
    return loadSoundFont(SoundFontStream{readMemory, skipMemory, &memory, memory.size});
}

void synthClose(SoundFontSynth* synth) { delete synth; }

// Gives an index into the synth's presets, or -1 when there is no synth or no exact match of bank
// and number. There is no fallback to another bank here; a caller that wants one has to ask again.
int synthFindPreset(const SoundFontSynth* synth, int bank, int presetNumber) {
    if (synth == nullptr)
        return -1;
    for (size_t i = 0; i < synth->presets.size(); ++i)
        if (synth->presets[i].bank == bank && synth->presets[i].preset == presetNumber)
            return int(i);
    return -1;
}
