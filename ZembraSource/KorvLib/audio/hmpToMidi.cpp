#include "audio/hmpToMidi.h"
#include "audio/audio.h"

#include "data/data.h"

#include <cstring>

namespace {

constexpr size_t kFirstChunk = 904;
constexpr size_t kChunkHeader = 12;

// Standard variable-length quantity: most significant group first, bit 7 on all but the last.
void writeVarLen(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = uint8_t(v & 0x7F);
        v >>= 7;
    } while (v != 0 && n < 5);
    while (n > 1)
        out.push_back(uint8_t(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

void writeEndOfTrack(std::vector<uint8_t>& out) {
    const uint8_t end[] = {0x00, 0xFF, 0x2F, 0x00};
    out.insert(out.end(), end, end + sizeof end);
}

// Converts the events of one chunk into the events of one MIDI track.
std::vector<uint8_t> convertChunk(EntryReader in) {
    std::vector<uint8_t> out;
    uint8_t status = 0;
    while (in.remaining() > 0) {
        // The HMP delta: least significant group first, the last byte has bit 7 set.
        uint32_t delta = 0;
        int shift = 0;
        while (in.remaining() > 0) {
            const uint8_t b = in.u8();
            if (shift < 28)
                delta |= uint32_t(b & 0x7F) << shift;
            shift += 7;
            if (b & 0x80)
                break;
        }
        if (in.remaining() == 0)
            break;
        if (in.u8At(in.position) & 0x80)
            status = in.u8();
        // A data byte before any status has nothing to belong to: the track ends here.
        if (status == 0)
            break;
        if (status == 0xFF) {
            // kind and length bytes, then that many bytes
            if (!in.has(2) || !in.has(2 + size_t(in.u8At(in.position + 1))))
                break;
            const uint8_t kind = in.u8At(in.position);
            const size_t length = 2 + size_t(in.u8At(in.position + 1));
            const uint8_t* meta = in.take(length);
            writeVarLen(out, delta);
            out.push_back(0xFF);
            out.insert(out.end(), meta, meta + length);
            if (kind == 0x2F)
                return out;
            continue;
        }
        // A sysex is dropped with its delta: the next event keeps only its own.
        if (status == 0xF0 || status == 0xF7) {
            if (!in.has(1) || !in.has(1 + size_t(in.u8At(in.position))))
                break;
            in.skip(1 + size_t(in.u8At(in.position)));
            continue;
        }
        const size_t dataBytes = (status >= 0xC0 && status <= 0xDF) ? 1 : 2;
        if (!in.has(dataBytes))
            break;
        const uint8_t* data = in.take(dataBytes);
        writeVarLen(out, delta);
        out.push_back(status);
        out.insert(out.end(), data, data + dataBytes);
    }
    writeEndOfTrack(out);
    return out;
}

} // namespace

std::vector<uint8_t> convertHmpToMidi(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size < kFirstChunk || std::memcmp(bytes, "HMIMIDIP", 8) != 0)
        return {};
    EntryReader song(bytes, size);
    const int32_t trackCount = song.s32At(48);
    uint32_t bpm = song.u32At(56);
    if (bpm == 0)
        bpm = 120;
    const uint32_t tempo = 60000000u / bpm;

    std::vector<std::vector<uint8_t>> tracks;
    std::vector<uint8_t> tempoTrack = {0x00, 0xFF, 0x51, 0x03};
    appendBig(tempoTrack, tempo, 3);
    tempoTrack.insert(tempoTrack.end(), {0x00, 0xFF, 0x2F, 0x00});
    tracks.push_back(std::move(tempoTrack));
    size_t p = kFirstChunk;
    // The MIDI header counts at most 65535 tracks; a larger count is a damaged header.
    for (int32_t t = 0; t < trackCount && tracks.size() < 0xFFFF; ++t) {
        if (size - p < kChunkHeader)
            break;
        const int32_t length = song.s32At(p + 4);
        if (length < int32_t(kChunkHeader) || size_t(length) > size - p)
            break;
        tracks.push_back(convertChunk(song.range(p + kChunkHeader, size_t(length) - kChunkHeader)));
        p += size_t(length);
    }

    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    appendU16be(out, uint32_t(tracks.size()));
    out.push_back(0);
    out.push_back(60);
    for (const auto& track : tracks) {
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        appendU32be(out, uint32_t(track.size()));
        out.insert(out.end(), track.begin(), track.end());
    }
    return out;
}
