#include "audio/midiFile.h"
#include "audio/audio.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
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

// A message of the song at its tick from the song's start.
struct TimedMessage {
    uint64_t ticks;
    int index; // in the song's array
};

// Sorts the messages by tick, those of one tick kept in the order they come in (the tracks' order
// in the file, then each track's own). Each track comes in already sorted, so the list is a few
// sorted runs: runs side by side are merged until one is left, a cost of the message count times
// the logarithm of the count of runs (one pass for one track, or for tracks that follow each
// other in time).
void sortByTicks(std::vector<TimedMessage>& messages) {
    const auto earlier = [](const TimedMessage& a, const TimedMessage& b) { return a.ticks < b.ticks; };
    std::vector<size_t> runStarts;
    for (size_t i = 0; i < messages.size(); ++i)
        if (i == 0 || earlier(messages[i], messages[i - 1]))
            runStarts.push_back(i);
    if (runStarts.size() < 2)
        return;
    runStarts.push_back(messages.size());
    std::vector<TimedMessage> merged(messages.size());
    while (runStarts.size() > 2) {
        std::vector<size_t> next;
        size_t run = 0;
        for (; run + 2 < runStarts.size(); run += 2) {
            std::merge(messages.begin() + ptrdiff_t(runStarts[run]), messages.begin() + ptrdiff_t(runStarts[run + 1]),
                       messages.begin() + ptrdiff_t(runStarts[run + 1]), messages.begin() + ptrdiff_t(runStarts[run + 2]),
                       merged.begin() + ptrdiff_t(runStarts[run]), earlier);
            next.push_back(runStarts[run]);
        }
        if (run + 1 < runStarts.size()) { // an odd run left over
            std::copy(messages.begin() + ptrdiff_t(runStarts[run]), messages.begin() + ptrdiff_t(runStarts[run + 1]),
                      merged.begin() + ptrdiff_t(runStarts[run]));
            next.push_back(runStarts[run]);
        }
        next.push_back(messages.size());
        runStarts.swap(next);
        messages.swap(merged);
    }
}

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
    std::vector<int> trackEnds; // the end of each track's messages in the array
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
        parser.track = EntryReader(buffer.data(), buffer.size());
        while (parser.track.remaining() > 0) {
            const int kind = parseMidiMessage(array, parser);
            if (kind == 0x2F || kind < 0)
                break;
        }
        trackEnds.push_back(array.count);
    }
    if (array.count == 0) {
        std::free(array.messages);
        return nullptr;
    }

    // Merge the tracks in tick order, turning ticks into milliseconds through the tempo changes.
    // The list is made at its full size at once: grown message by message, its copies and the
    // fresh memory of each growth cost more than the merge itself.
    std::vector<TimedMessage> timed(size_t(array.count));
    for (size_t t = 0, i = 0; t < trackEnds.size(); ++t) {
        uint64_t ticks = 0;
        for (; i < size_t(trackEnds[t]); ++i) {
            ticks += array.messages[i].position;
            timed[i] = {ticks, int(i)};
        }
    }
    sortByTicks(timed);
    std::vector<int> order;
    order.reserve(size_t(array.count));
    uint64_t baseTicks = 0;
    uint32_t baseMsec = 0;
    double msPerTick = 500000.0 / (1000.0 * division);
    for (const TimedMessage& at : timed) {
        const double elapsed = double(at.ticks - baseTicks) * msPerTick;
        const uint32_t msec = baseMsec + (elapsed < 4294967295.0 - baseMsec ? uint32_t(elapsed) : 4294967295u - baseMsec);
        MidiMessage& m = array.messages[at.index];
        if (m.kind == 0x51) {
            baseMsec = msec;
            baseTicks = at.ticks;
            msPerTick = double(midiTempo(m)) / (1000.0 * division);
        }
        if (m.kind != 0) {
            m.position = msec;
            order.push_back(at.index);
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
