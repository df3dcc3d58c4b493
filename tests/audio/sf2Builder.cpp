/*
 * Serialises a Sf2Builder description into the bytes of a SoundFont file and loads them as a
 * synthesiser. build() first flattens presets, instruments and samples into record tables that
 * refer to each other by index, then wraps the tables in chunks, the chunks in lists and the lists
 * in one RIFF form. Overrides change the preset indices between those stages, so a damaged font
 * still has correct chunk sizes.
 */
#include "sf2Builder.h"
#include "audio/audio.h"

#include "support/littleEndian.h"

#include <cstring>

namespace {

// Names fill a fixed 20-byte field; copying at most 19 characters keeps a terminating zero, and
// longer names are cut.
void putName(std::vector<uint8_t>& o, const std::string& name) {
    char n[20] = {};
    std::strncpy(n, name.c_str(), 19);
    o.insert(o.end(), n, n + 20);
}
// The stored size leaves out the pad byte: a 5-byte body says 5 but takes 14 bytes with its header
// and pad. Exactly four id bytes are copied, so an id may contain a zero.
std::vector<uint8_t> chunk(const char* id, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> o(id, id + 4);
    put32(o, uint32_t(body.size()));
    o.insert(o.end(), body.begin(), body.end());
    if (body.size() & 1)
        o.push_back(0);
    return o;
}
// The four-byte list name is part of the body, so the chunk size counts it.
std::vector<uint8_t> list(const char* kind, const char* name, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> inner(name, name + 4);
    inner.insert(inner.end(), body.begin(), body.end());
    return chunk(kind, inner);
}
void append(std::vector<uint8_t>& o, const std::vector<uint8_t>& more) { o.insert(o.end(), more.begin(), more.end()); }
// The extra chunks of one list.
std::vector<uint8_t> extras(const std::vector<Sf2ExtraChunk>& chunks, const std::string& list) {
    std::vector<uint8_t> o;
    for (const Sf2ExtraChunk& c : chunks)
        if (c.list == list)
            append(o, chunk(c.id.c_str(), c.body));
    return o;
}

} // namespace

std::vector<uint8_t> Sf2Builder::build() const {
    std::vector<uint8_t> phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr, smpl;
    std::vector<uint16_t> presetBags;
    uint16_t bag = 0, gen = 0;
    std::vector<uint16_t> pbagGens;
    for (const Sf2Preset& p : presets) {
        presetBags.push_back(bag);
        for (const Sf2Zone& z : p.zones) {
            pbagGens.push_back(gen);
            ++bag;
            for (const Sf2Gen& g : z.gens) {
                put16(pgen, g.number);
                put16(pgen, uint16_t(g.amount));
                ++gen;
            }
        }
    }
    // A closing entry lets a reader take the end of record i from the start of record i + 1. Two
    // presets of one zone with one generator each give 0, 1, 2 in both tables.
    presetBags.push_back(bag);
    pbagGens.push_back(gen);
    // Runs after the closing entries exist, so those can be damaged too: {2, 90} turns 0, 1, 2
    // into 0, 1, 90. at() throws on an index outside the table.
    for (auto [i, v] : pbagGeneratorOverrides)
        pbagGens.at(i) = v;
    for (auto [i, v] : presetBagOverrides)
        presetBags.at(i) = v;
    for (size_t i = 0; i <= presets.size(); ++i) {
        putName(phdr, i < presets.size() ? presets[i].name : "EOP");
        put16(phdr, i < presets.size() ? presets[i].preset : 0);
        put16(phdr, i < presets.size() ? presets[i].bank : 0);
        put16(phdr, presetBags[i]);
        put32(phdr, 0);
        put32(phdr, 0);
        put32(phdr, 0);
    }
    for (uint16_t g : pbagGens) {
        put16(pbag, g);
        put16(pbag, 0);
    }
    put16(pgen, 0);
    put16(pgen, 0);
    pmod.assign(10, 0);

    // Instruments index their own ibag and igen tables, so both counters restart.
    bag = 0;
    gen = 0;
    for (size_t i = 0; i <= instruments.size(); ++i) {
        putName(inst, i < instruments.size() ? instruments[i].name : "EOI");
        // Written before this instrument's zones are counted, so it is its first bag; on the extra
        // last pass it is the total.
        put16(inst, bag);
        if (i == instruments.size())
            break;
        for (const Sf2Zone& z : instruments[i].zones) {
            put16(ibag, gen);
            put16(ibag, 0);
            ++bag;
            for (const Sf2Gen& g : z.gens) {
                put16(igen, g.number);
                put16(igen, uint16_t(g.amount));
                ++gen;
            }
        }
    }
    put16(ibag, gen);
    put16(ibag, 0);
    put16(igen, 0);
    put16(igen, 0);
    imod.assign(10, 0);

    uint32_t at = 0;
    for (size_t i = 0; i <= samples.size(); ++i) {
        if (i == samples.size()) {
            putName(shdr, "EOS");
            // 26 zero bytes after the 20-byte name complete a 46-byte header.
            shdr.resize(shdr.size() + 26, 0);
            break;
        }
        const Sf2Sample& s = samples[i];
        putName(shdr, s.name);
        // Positions count 16-bit samples from the start of the pool, not bytes. After a first
        // sample of 200 values, the second starts at 246.
        put32(shdr, at);
        put32(shdr, at + uint32_t(s.pcm.size()));
        put32(shdr, at + s.loopStart);
        put32(shdr, at + s.loopEnd);
        put32(shdr, s.rate);
        shdr.push_back(s.rootKey);
        shdr.push_back(uint8_t(s.correction));
        put16(shdr, 0);
        put16(shdr, s.kind);
        for (int16_t v : s.pcm)
            put16(smpl, uint16_t(v));
        for (int k = 0; k < 46; ++k) // the format's zero samples after each sample
            put16(smpl, 0);
        at += uint32_t(s.pcm.size()) + 46;
    }

    std::vector<uint8_t> info = extras(extraChunks, "INFO"), ifil;
    put16(ifil, versionMajor);
    put16(ifil, 1);
    append(info, chunk("ifil", ifil));
    append(info, chunk("INAM", infoName));
    std::vector<uint8_t> pdta = extras(extraChunks, "pdta");
    append(pdta, chunk("phdr", phdr));
    append(pdta, chunk("pbag", pbag));
    append(pdta, chunk("pmod", pmod));
    append(pdta, chunk("pgen", pgen));
    append(pdta, chunk("inst", inst));
    append(pdta, chunk("ibag", ibag));
    append(pdta, chunk("imod", imod));
    append(pdta, chunk("igen", igen));
    if (!dropShdr)
        append(pdta, chunk("shdr", shdr));
    std::vector<uint8_t> body = extras(extraChunks, "sfbk"), sdta = extras(extraChunks, "sdta");
    append(sdta, chunk("smpl", smpl));
    append(body, list("LIST", "INFO", info));
    append(body, list("LIST", "sdta", sdta));
    append(body, list("LIST", "pdta", pdta));
    return list("RIFF", "sfbk", body);
}

// The returned pointer owns the synthesiser; for a refused font it is null and the deleter does
// not run.
SynthPtr loadSynth(const Sf2Builder& b) {
    const std::vector<uint8_t> bytes = b.build();
    return SynthPtr(loadSoundFontFromMemory(bytes.data(), bytes.size()));
}
