/*
 * Builds a song's bytes in memory. The event calls append encoded bytes to one list per channel,
 * and bytes() joins a 62-byte header, the instrument table and the lists. Offsets are worked out
 * only there, so instruments and events may be added in any order.
 */
#include "support/adlibSongWriter.h"

AdlibSongInstrument sineInstrument() {
    AdlibSongInstrument i;
    // level, 0x20 (sustained, multiplier 1), 0xC0 (FM, no feedback), 0xE0 (sine), attack 15 decay 0,
    // sustain level 0 release 15
    i.modulator = {0x00, 0x21, 0x00, 0x00, 0xF0, 0x0F};
    i.carrier = {0x3F, 0x21, 0x00, 0x00, 0xF0, 0x0F};
    return i;
}

int AdlibSongWriter::addInstrument(const AdlibSongInstrument& instrument) {
    instruments.push_back(instrument);
    return (int)instruments.size() - 1;
}

// Bit 7 of the code byte carries `last`, so a code must stay below 0x80. A channel outside 0 to 10
// throws std::out_of_range.
void AdlibSongWriter::event(int ch, uint8_t code, uint8_t argument, bool last) {
    lists.at(ch).push_back((uint8_t)(code | (last ? 0x80 : 0)));
    lists.at(ch).push_back(argument);
}

void AdlibSongWriter::raw(int ch, const std::vector<uint8_t>& bytes) {
    lists.at(ch).insert(lists.at(ch).end(), bytes.begin(), bytes.end());
}

// Takes three bytes, low length byte first: 300 (0x012C) gives 01 2C 01.
void AdlibSongWriter::step(int ch, uint16_t length, bool last) {
    event(ch, 1, (uint8_t)(length & 0xFF), last);
    lists.at(ch).push_back((uint8_t)(length >> 8));
}

void AdlibSongWriter::note(int ch, int semitone, int octave, bool last) {
    event(ch, 2, (uint8_t)((semitone & 15) | (octave & 7) << 4), last);
}

void AdlibSongWriter::rest(int ch, int semitone, int octave, bool last) {
    // Bit 7 tells a rest from a note: semitone 9 in octave 4 is 0xC9 here, 0x49 in note().
    event(ch, 2, (uint8_t)(0x80 | (semitone & 15) | (octave & 7) << 4), last);
}

void AdlibSongWriter::instrument(int ch, uint8_t index, bool last) { event(ch, 3, index, last); }
void AdlibSongWriter::attenuation(int ch, uint8_t value, bool last) { event(ch, 4, value, last); }
void AdlibSongWriter::finePitch(int ch, uint8_t value, bool last) { event(ch, 5, value, last); }
void AdlibSongWriter::end(int ch) { event(ch, 0, 0, true); }

std::vector<uint8_t> AdlibSongWriter::bytes() const {
    std::vector<uint8_t> out(62, 0);
    out[60] = depthBits;
    out[61] = melodicFlag;
    auto put16 = [&](size_t at, uint32_t v) {
        out[at] = (uint8_t)v;
        out[at + 1] = (uint8_t)(v >> 8);
    };
    put16(52, (uint32_t)out.size());
    for (const auto& ins : instruments) {
        out.push_back(0); // not read
        out.insert(out.end(), ins.modulator.begin(), ins.modulator.end());
        out.insert(out.end(), ins.carrier.begin(), ins.carrier.end());
    }
    for (int ch = 0; ch < 11; ++ch) {
        // An unused channel keeps offset 0 in the header.
        if (lists[ch].empty())
            continue;
        // With one 13-byte instrument the first list starts at 62 + 13 = 75.
        uint32_t offset = (uint32_t)out.size();
        put16(8 + 4 * ch, offset & 0xFFFF);
        put16(8 + 4 * ch + 2, offset >> 16);
        out.insert(out.end(), lists[ch].begin(), lists[ch].end());
    }
    return out;
}
