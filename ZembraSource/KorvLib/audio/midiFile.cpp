#include "audio/midiFile.h"
#include "audio/audio.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Grows by half past 4096 messages: a fixed step would copy the array once per step, a cost that
// grows with the square of the song's length.
bool growArray(MidiMessageArray& array) {
    if (array.capacity > INT32_MAX / 3)
        return false;
    int capacity = array.capacity == 0 ? 64 : array.capacity <= 4096 ? array.capacity * 2 : array.capacity + array.capacity / 2;
    auto* grown = static_cast<MidiMessage*>(std::realloc(array.messages, size_t(capacity) * sizeof(MidiMessage)));
    if (grown == nullptr)
        return false;
    array.messages = grown;
    array.capacity = capacity;
    return true;
}

struct TrackSpan {
    int first = 0;
    int end = 0;
    uint64_t ticks = 0;
};

size_t readFromMemory(void* user, void* dest, size_t count) { return static_cast<EntryReader*>(user)->readSome(dest, count); }

// Reads one track's bytes. The buffer grows with what actually arrives, so a length that claims
// more than the file holds costs no more memory than the file.
bool readTrackBytes(MidiReader reader, void* user, std::vector<uint8_t>& buffer, uint32_t length) {
    constexpr size_t kPiece = 1 << 16;
    buffer.clear();
    size_t done = 0;
    while (done < length) {
        const size_t want = length - done < kPiece ? length - done : kPiece;
        buffer.resize(done + want);
        const size_t got = reader(user, buffer.data() + done, want);
        done += got;
        if (got < want) {
            buffer.resize(done);
            return false;
        }
    }
    return true;
}

} // namespace

int32_t readMidiVarLen(MidiParser& parser) {
    int32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        if (!parser.track.has(1))
            return -1;
        const uint8_t b = parser.track.u8();
        value = value << 7 | (b & 0x7F);
        if (!(b & 0x80))
            return value;
    }
    return -1;
}

int parseMidiMessage(MidiMessageArray& array, MidiParser& parser) {
    int32_t delta = readMidiVarLen(parser);
    if (delta < 0 || delta >= 0x100000)
        delta = 0;
    EntryReader& in = parser.track;
    if (!in.has(1))
        return -1;
    int status = in.u8At(in.position);
    if (status < 0x80) {
        if (parser.runningStatus < 0)
            return -1;
        status = parser.runningStatus;
    } else {
        in.skip(1);
        parser.runningStatus = status;
    }
    if (array.count >= array.capacity && !growArray(array))
        return -1;
    MidiMessage& m = array.messages[array.count];
    m = MidiMessage{uint32_t(delta), 0, 0, 0, 0, nullptr};

    if (status == 0xFF) {
        if (!in.has(1))
            return -1;
        const uint8_t kind = in.u8();
        const int32_t size = readMidiVarLen(parser);
        if (size < 0 || !in.has(size_t(size)))
            return -1;
        const uint8_t* data = in.take(size_t(size));
        if (kind == 0x2F) {
            if (size != 0)
                return -1;
            if (delta == 0)
                return 0x2F;
            m.kind = 0x2F;
        } else if (kind == 0x51) {
            if (size != 3)
                return -1;
            m.kind = 0x51;
            m.channel = data[0];
            m.key = data[1];
            m.velocity = data[2];
        }
    } else if (status == 0xF0 || status == 0xF7) {
        const int32_t size = readMidiVarLen(parser);
        if (size < 0 || !in.skip(size_t(size)))
            return -1;
    } else {
        if (!in.has(1))
            return -1;
        m.key = in.u8() & 0x7F;
        m.channel = uint8_t(status & 0x0F);
        const int kind = status & 0xF0;
        switch (kind) {
        case 0x80:
        case 0x90:
        case 0xA0:
        case 0xB0:
        case 0xE0:
            if (!in.has(1))
                return -1;
            m.velocity = in.u8() & 0x7F;
            m.kind = uint8_t(kind);
            break;
        case 0xC0:
        case 0xD0: m.kind = uint8_t(kind); break;
        default: break;
        }
    }
    if (m.position != 0 || m.kind != 0)
        array.count++;
    return m.kind;
}

MidiMessage* loadMidiSong(MidiReader reader, void* user) {
    uint8_t header[14];
    if (reader(user, header, 14) != 14 || std::memcmp(header, "MThd", 4) != 0 || header[7] != 6 || header[9] > 2)
        return nullptr;
    EntryReader head(header, sizeof header);
    const int trackCount = head.u16beAt(10);
    const int division = head.u16beAt(12);
    // Division 0 would make every tick last forever; SMPTE frame timing is not supported.
    if ((division & 0x8000) || division == 0)
        return nullptr;

    MidiMessageArray array;
    std::vector<TrackSpan> tracks;
    std::vector<uint8_t> buffer;
    MidiParser parser;
    for (int t = 0; t < trackCount; ++t) {
        uint8_t chunk[8];
        if (reader(user, chunk, 8) != 8 || std::memcmp(chunk, "MTrk", 4) != 0 || (chunk[4] & 0x80))
            break;
        const uint32_t length = EntryReader(chunk, sizeof chunk).u32beAt(4);
        // A track shorter than its length ends the load: what arrived of it is not played.
        if (!readTrackBytes(reader, user, buffer, length))
            break;
        TrackSpan span;
        span.first = array.count;
        parser.track = EntryReader(buffer.data(), buffer.size());
        while (parser.track.remaining() > 0) {
            const int kind = parseMidiMessage(array, parser);
            if (kind == 0x2F || kind < 0)
                break;
        }
        span.end = array.count;
        tracks.push_back(span);
    }
    if (array.count == 0) {
        std::free(array.messages);
        return nullptr;
    }

    // Merge the tracks in tick order, turning ticks into milliseconds through the tempo changes.
    // The tracks wait in a heap by the tick of their next message, ties in file order, so that each
    // message costs the logarithm of the track count rather than a pass over every track.
    std::vector<int> order;
    order.reserve(size_t(array.count));
    auto nextTick = [&](const TrackSpan& track) { return track.ticks + array.messages[track.first].position; };
    using Waiting = std::pair<uint64_t, size_t>; // next tick, track
    std::vector<Waiting> waiting;
    for (size_t t = 0; t < tracks.size(); ++t)
        if (tracks[t].first < tracks[t].end)
            waiting.emplace_back(nextTick(tracks[t]), t);
    const auto later = std::greater<Waiting>();
    std::make_heap(waiting.begin(), waiting.end(), later);
    uint64_t baseTicks = 0;
    uint32_t baseMsec = 0;
    double msPerTick = 500000.0 / (1000.0 * division);
    while (!waiting.empty()) {
        std::pop_heap(waiting.begin(), waiting.end(), later);
        const auto [ticks, t] = waiting.back();
        waiting.pop_back();
        const double elapsed = double(ticks - baseTicks) * msPerTick;
        const uint32_t msec = baseMsec + (elapsed < 4294967295.0 - baseMsec ? uint32_t(elapsed) : 4294967295u - baseMsec);
        TrackSpan& track = tracks[t];
        while (track.first < track.end && nextTick(track) == ticks) {
            MidiMessage& m = array.messages[track.first];
            track.ticks += m.position;
            if (m.kind == 0x51) {
                baseMsec = msec;
                baseTicks = ticks;
                msPerTick = double(midiTempo(m)) / (1000.0 * division);
            }
            if (m.kind != 0) {
                m.position = msec;
                order.push_back(track.first);
            }
            track.first++;
        }
        if (track.first < track.end) {
            waiting.emplace_back(nextTick(track), t);
            std::push_heap(waiting.begin(), waiting.end(), later);
        }
    }
    if (order.empty()) {
        std::free(array.messages);
        return nullptr;
    }
    // The first message played moves to the array's start, so the song is freed by its head.
    std::swap(array.messages[0], array.messages[order[0]]);
    for (int& index : order)
        if (index == 0)
            index = order[0];
    order[0] = 0;
    for (size_t i = 0; i < order.size(); ++i)
        array.messages[order[i]].next = i + 1 < order.size() ? &array.messages[order[i + 1]] : nullptr;
    return array.messages;
}

MidiMessage* loadMidiSongFromMemory(const uint8_t* bytes, size_t size) {
    EntryReader memory(bytes, size);
    return loadMidiSong(readFromMemory, &memory);
}

void freeMidiSong(MidiMessage* song) { std::free(song); }
