// The fifth game's save files ("SAVE" n ".OBR"): little-endian throughout, the thumbnail and its
// palette inside the file, and three blocks the game carries from save to save. One stream serves
// both directions and one field list drives it, so a field is read exactly where it was written;
// a file is parsed whole into a staging record before the running game is touched.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/data.h"
#include "frontend/saveLayout.h"

// The file's fixed places: nine header words, the 160 x 100 thumbnail, the 768-byte palette, then
// the state fields.
constexpr size_t kOrvaneHeaderWords = 9;
constexpr size_t kOrvaneThumbnailOffset = 36;
constexpr int kOrvaneThumbnailWidth = 160, kOrvaneThumbnailHeight = 100;
constexpr size_t kOrvaneThumbnailBytes = size_t(kOrvaneThumbnailWidth) * kOrvaneThumbnailHeight;
constexpr size_t kOrvanePaletteBytes = 768;
constexpr size_t kOrvaneStateOffset = kOrvaneThumbnailOffset + kOrvaneThumbnailBytes + kOrvanePaletteBytes; // 16804
// The kept blocks and the actor entries.
constexpr size_t kOrvaneGameBlockBytes = 20994;
constexpr size_t kOrvaneSoundBlockBytes = 47;
constexpr int kOrvaneExtraWords = 15;
constexpr size_t kOrvaneActorEntryBytes = 202;
// Real saves are far smaller; a file larger than this is not read at all.
constexpr size_t kLargestOrvaneSave = size_t(16) << 20;

// Of the older games' layouts the fifth game's saves share the third game's state head (difficulty,
// split object count) and its wide 27-word world objects.
constexpr SaveLayout saveLayoutOrvane{2, 2, 1, 1, 1};

using OrvaneActorExtras = std::array<int16_t, kOrvaneExtraWords>;

// Kept from the last load (or reset at a new game) and written into the next save unchanged: the
// game block, each actor slot's extra words, and the sound state of the save.
extern std::vector<uint8_t> orvaneGameBlock;
extern std::array<OrvaneActorExtras, kActorSlots> orvaneActorExtras;
extern std::vector<uint8_t> orvaneSoundBlock;

// A save's fields in memory, both directions: a writing stream appends them to `bytes`, a reading
// one reads them through an EntryReader (a read past the end yields 0 and fails the stream for good).
struct SaveStream {
    bool writing = false;
    std::vector<uint8_t> bytes; // what a writing stream appended
    EntryReader in{nullptr, 0}; // what a reading stream reads
    int32_t clock = 0;          // the saved game clock, against which 16-bit stamps are rebased
    // The world objects are the wide 27-word records (for the field list shared with the older games).
    static constexpr SaveLayout layout = saveLayoutOrvane;

    static SaveStream writer() {
        SaveStream s;
        s.writing = true;
        return s;
    }
    static SaveStream reader(const uint8_t* data, size_t size, size_t from) {
        SaveStream s;
        s.in = EntryReader(data, size);
        s.in.seek(from);
        return s;
    }
    bool ok() const { return writing || !in.failed; }
    size_t position() const { return writing ? bytes.size() : in.position; }

    void uint8(uint8_t& v) { number<uint8_t>(v); }
    void short16(int16_t& v) { number<uint16_t>(v); }
    void short16(uint16_t& v) { number<uint16_t>(v); }
    // A 32-bit field kept as its low 16 bits, sign-extended again.
    void short16To32(int32_t& v) { number<int16_t>(v); }
    void int32(int32_t& v) { number<uint32_t>(v); }
    void int32(uint32_t& v) { number<uint32_t>(v); }
    // Start, end and duration, then the start tick's low 16 bits: read back as the latest tick
    // not after the saved clock with those bits.
    void timer(Interpolation& t) {
        short16(t.start);
        short16(t.end);
        short16(t.duration);
        uint16_t stamp = uint16_t(t.startTick);
        short16(stamp);
        if (!writing)
            t.startTick = int32_t(uint32_t(clock) - uint16_t(uint32_t(clock) - stamp));
    }
    // count raw bytes.
    void block(std::vector<uint8_t>& v, size_t count) {
        if (writing) {
            v.resize(count);
            bytes.insert(bytes.end(), v.begin(), v.end());
        } else if (const uint8_t* p = in.take(count)) {
            v.assign(p, p + count);
        } else {
            v.assign(count, 0);
        }
    }
    // The names the field list shared with the older games' saves calls.
    void word(int16_t& v) { short16(v); }
    void word(uint16_t& v) { short16(v); }
    void worldObject(WorldObject& o);
    void actor(Actor& a, OrvaneActorExtras& extras);

private:
    // A field stored as Wire (its size and, read back, its sign): appended, or read.
    template <class Wire, class Field> void number(Field& v) {
        if (writing) {
            appendLittle(bytes, uint32_t(Wire(v)), int(sizeof(Wire)));
        } else {
            const uint32_t value = sizeof(Wire) == 1 ? in.u8() : sizeof(Wire) == 2 ? in.u16() : in.u32();
            v = Field(Wire(value));
        }
    }
};

// Everything a fifth-game save holds.
struct OrvaneSaveContents {
    std::array<uint32_t, kOrvaneHeaderWords> header{};
    std::vector<uint8_t> thumbnail, palette;
    SaveContents state; // the place, objects, constants, first inventory, clock, vars and actors
    std::vector<uint8_t> gameBlock;
    std::array<OrvaneActorExtras, kActorSlots> extras{};
    std::vector<uint8_t> soundBlock;
};

// How a parse ended: the file loads, or why it does not.
enum class OrvaneParse { Parsed, NotASave, GameBlockDoesNotFit, Short, Damaged };

// The header check of loads and of the drum (all unsigned): at least 16804 bytes, word 0 = 36,
// word 3 = 16804, 16804 < word 4 < word 5 < word 6 < word 8 <= size.
bool checkOrvaneSaveHeader(const uint8_t* bytes, size_t size);
// Reads a whole save into `out` (`cvarCount` constants) without touching the game: every count and
// offset checked against the file, every index against the table the game indexes after the load
// (its own `gameObjects` objects grown to the entries stored). `why` tells a damaged one.
OrvaneParse parseOrvaneSave(const uint8_t* bytes, size_t size, int cvarCount, size_t gameObjects, OrvaneSaveContents& out,
                            std::string& why);
// The bytes of a save, its header words filled from where the blocks landed.
std::vector<uint8_t> buildOrvaneSave(OrvaneSaveContents& contents);
// The sound block's fields: each channel's looping sample (-1 idle) with its flag (255 playing),
// the music number with its flag (1 when not negative) and the inventory switch.
struct OrvaneSound {
    std::array<int32_t, 8> channelSamples{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<uint8_t, 8> channelFlags{};
    int32_t music = 0;
    uint8_t musicFlag = 1;
    int16_t inventoryOn = 1;
};
// The 47 bytes of a sound state, its flags set from the numbers.
std::vector<uint8_t> writeOrvaneSoundBlock(OrvaneSound sound);
// The fields of a 47-byte sound block.
OrvaneSound readOrvaneSoundBlock(const std::vector<uint8_t>& block);
