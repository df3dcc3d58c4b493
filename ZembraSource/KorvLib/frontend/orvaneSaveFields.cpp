// The field order of the fifth game's saves, written once for both directions: the actor entry as a
// table (checked at compile time to make 202 bytes) and the file's blocks as one function that a
// writing stream fills and a reading stream parses.
#include "frontend/orvaneSaveLayout.h"
#include "frontend/saveFields.h"

#include <algorithm>

namespace {

enum class Kind : uint8_t { Word, Low16, Long, Timer, Extra };

// One field of an actor entry: where it lives in the actor, or which extra word it is.
struct ActorField {
    Kind kind;
    void* (*place)(Actor&);
    int extra;
};

constexpr size_t fieldBytes(Kind kind) { return kind == Kind::Timer ? 8 : kind == Kind::Long ? 4 : 2; }

#define WORD(f) ActorField{Kind::Word, [](Actor& a) -> void* { return &a.f; }, 0}
#define LOW16(f) ActorField{Kind::Low16, [](Actor& a) -> void* { return &a.f; }, 0}
#define LONG(f) ActorField{Kind::Long, [](Actor& a) -> void* { return &a.f; }, 0}
#define TIMER(f) ActorField{Kind::Timer, [](Actor& a) -> void* { return &a.f; }, 0}
#define EXTRA(k) ActorField{Kind::Extra, nullptr, k}

// The entry in file order. The file's names for the fields that the actor record calls otherwise:
// objectFlagCopy is testCol, screenRect screenX1..screenY2, hybridFrameTick hybridStartTick, movePos
// stepCorrection, the fall, turn and move interpolations yInterp, betaInterp and speedInterp,
// actionType animActionType, actionObject actionParam, actionPoint actionX..actionZ, specialZone
// hardMat; the long's two halves and the word after it are the pursuit way's leg count and goal.
constexpr ActorField kActorFields[] = {
    WORD(worldObjectIndex), WORD(body),          WORD(flags),         WORD(testCol),
    LOW16(zv.x1),           LOW16(zv.x2),        LOW16(zv.y1),        LOW16(zv.y2),
    LOW16(zv.z1),           LOW16(zv.z2),        WORD(screenX1),      WORD(screenY1),
    WORD(screenX2),         WORD(screenY2),      WORD(roomX),         WORD(roomY),
    WORD(roomZ),            WORD(worldX),        WORD(worldY),        WORD(worldZ),
    WORD(alpha),            WORD(beta),          WORD(gamma),         WORD(floor),
    WORD(room),             WORD(lifeMode),      WORD(life),          LONG(chrono),
    LONG(roomChrono),       WORD(anim),          WORD(animType),      WORD(animInfo),
    WORD(nextAnim),         WORD(nextAnimType),  WORD(nextAnimInfo),  EXTRA(0),
    EXTRA(1),               WORD(frame),         WORD(frameCount),    WORD(endFrame),
    WORD(endAnim),          LONG(hybridStartTick), WORD(trackMode),   WORD(trackNumber),
    WORD(mark),             WORD(trackPosition), WORD(stepX),         WORD(stepY),
    WORD(stepZ),            WORD(stepCorrectionX), WORD(stepCorrectionY), WORD(stepCorrectionZ),
    TIMER(yInterp),         WORD(falling),       TIMER(betaInterp),   WORD(turnState),
    WORD(moveState),        TIMER(speedInterp),  WORD(col[0]),        WORD(col[1]),
    WORD(col[2]),           WORD(colBy),         WORD(hardDec),       WORD(hardCol),
    WORD(hit),              WORD(hitBy),         WORD(animActionType), WORD(actionAnim),
    WORD(actionFrame),      WORD(hitBoxSize),    WORD(hitForce),      WORD(actionParam),
    EXTRA(2),               WORD(actionX),       WORD(actionY),       WORD(actionZ),
    WORD(hardMat),          EXTRA(3),            EXTRA(4),            WORD(wayLegCount),
    WORD(wayGoalX),         WORD(wayGoalZ),      EXTRA(8),            EXTRA(9),
    EXTRA(10),              EXTRA(11),           EXTRA(12),           EXTRA(13),
    EXTRA(14),
};

#undef WORD
#undef LOW16
#undef LONG
#undef TIMER
#undef EXTRA

constexpr size_t actorEntryBytes() {
    size_t sum = 0;
    for (const ActorField& f : kActorFields)
        sum += fieldBytes(f.kind);
    return sum;
}
static_assert(actorEntryBytes() == kOrvaneActorEntryBytes, "an actor entry of a fifth-game save is 202 bytes");

// The world-object count is stored split at this number, the rest in a second word.
constexpr int kCountSplit = 351;
// The first inventory's entries a save holds.
constexpr int kSavedInventoryEntries = 50;
constexpr size_t kObjectEntryBytes = size_t(kObjectWordsLaterGames) * 2;

// The state fields: place, world objects, constants, first inventory, scene state and clock.
void stateFields(SaveStream& s, SaveContents& c) {
    saveStateHeadFields(s, c); // the difficulty, the place and the world-object count
    const int stored = int(c.worldObjects.size());
    int16_t first = int16_t(std::min(stored, kCountSplit)), rest = int16_t(stored - first);
    s.short16(first);
    s.short16(rest);
    if (!s.writing) {
        const size_t entries = size_t(std::max(first + rest, 0));
        // A count the file cannot hold, or no game has, fails the stream before anything is made for it.
        if (entries > size_t(kMostSavedObjects) || entries * kObjectEntryBytes > s.in.remaining())
            s.in.seek(s.in.size + 1);
        c.worldObjects.assign(s.ok() ? entries : 0, WorldObject{});
    }
    for (WorldObject& o : c.worldObjects)
        s.worldObject(o);
    for (int16_t& value : c.cvars)
        s.short16(value);
    s.short16(c.inHand[0]);
    s.short16(c.inventoryCounts[0]);
    for (int k = 0; k < kSavedInventoryEntries; ++k)
        s.short16(c.inventories[0][k]);
    s.short16(c.gameOver);
    s.short16(c.roomDarkness);
    s.short16(c.shakeAmplitude);
    s.int32(c.gameClock);
    int32_t again = c.gameClock; // written twice, read once
    s.int32(again);
}

// Where a block begins: a writing stream notes it in the header, a reading one goes there.
void blockStart(SaveStream& s, uint32_t& headerWord) {
    if (s.writing)
        headerWord = uint32_t(s.position());
    else
        s.in.seek(headerWord);
}

} // namespace

void SaveStream::worldObject(WorldObject& o) { saveWorldObjectFields(*this, o); }

void SaveStream::actor(Actor& a, OrvaneActorExtras& extras) {
    for (const ActorField& f : kActorFields) {
        switch (f.kind) {
        case Kind::Word: short16(*static_cast<int16_t*>(f.place(a))); break;
        case Kind::Low16: short16To32(*static_cast<int32_t*>(f.place(a))); break;
        case Kind::Long: int32(*static_cast<int32_t*>(f.place(a))); break;
        case Kind::Timer: timer(*static_cast<Interpolation*>(f.place(a))); break;
        case Kind::Extra: short16(extras[size_t(f.extra)]); break;
        }
    }
}

bool checkOrvaneSaveHeader(const uint8_t* bytes, size_t size) {
    if (!bytes || size < kOrvaneStateOffset)
        return false;
    EntryReader in(bytes, size);
    uint32_t w[kOrvaneHeaderWords];
    for (size_t i = 0; i < kOrvaneHeaderWords; ++i)
        w[i] = in.u32At(i * 4);
    return w[0] == kOrvaneThumbnailOffset && w[3] == kOrvaneStateOffset && kOrvaneStateOffset < w[4] && w[4] < w[5] &&
           w[5] < w[6] && w[6] < w[8] && w[8] <= size;
}

static void soundFields(SaveStream& s, OrvaneSound& sound) {
    for (size_t c = 0; c < 8; ++c) {
        s.int32(sound.channelSamples[c]);
        s.uint8(sound.channelFlags[c]);
    }
    s.int32(sound.music);
    s.uint8(sound.musicFlag);
    s.short16(sound.inventoryOn);
}

std::vector<uint8_t> writeOrvaneSoundBlock(OrvaneSound sound) {
    for (size_t c = 0; c < 8; ++c)
        sound.channelFlags[c] = sound.channelSamples[c] >= 0 ? 255 : 0;
    sound.musicFlag = sound.music >= 0 ? 1 : 0;
    SaveStream s = SaveStream::writer();
    soundFields(s, sound);
    return std::move(s.bytes);
}

OrvaneSound readOrvaneSoundBlock(const std::vector<uint8_t>& block) {
    OrvaneSound sound;
    SaveStream s = SaveStream::reader(block.data(), block.size(), 0);
    soundFields(s, sound);
    return sound;
}

// The whole file in order, both directions. A reading stream stops at the first block that fails;
// the caller tells which.
static OrvaneParse orvaneSaveFields(SaveStream& s, OrvaneSaveContents& c) {
    std::vector<uint8_t> headerBytes(kOrvaneThumbnailOffset);
    s.block(headerBytes, kOrvaneThumbnailOffset);
    s.block(c.thumbnail, kOrvaneThumbnailBytes);
    s.block(c.palette, kOrvanePaletteBytes);
    stateFields(s, c.state);
    s.clock = c.state.gameClock;
    // The game block runs up to the vars.
    if (s.writing) {
        s.block(c.gameBlock, c.gameBlock.size());
    } else {
        if (!s.ok() || s.position() > c.header[4])
            return OrvaneParse::GameBlockDoesNotFit;
        s.block(c.gameBlock, c.header[4] - s.position());
    }

    blockStart(s, c.header[4]);
    std::vector<uint8_t>& vars = c.state.vars;
    uint16_t varsCount = uint16_t(std::min<size_t>(vars.size(), UINT16_MAX));
    s.short16(varsCount);
    s.block(vars, varsCount);

    blockStart(s, c.header[5]);
    for (int slot = 0; slot < kActorSlots; ++slot)
        s.actor(c.state.actors[size_t(slot)], c.extras[size_t(slot)]);

    blockStart(s, c.header[6]);
    if (s.writing)
        s.block(c.soundBlock, kOrvaneSoundBlockBytes);
    else
        s.block(c.soundBlock, s.in.remaining());
    return s.ok() ? OrvaneParse::Parsed : OrvaneParse::Short;
}

std::vector<uint8_t> buildOrvaneSave(OrvaneSaveContents& c) {
    SaveStream s = SaveStream::writer();
    orvaneSaveFields(s, c);
    c.header = {uint32_t(kOrvaneThumbnailOffset), 0, 0, uint32_t(kOrvaneStateOffset), c.header[4], c.header[5], c.header[6],
                c.header[6] + 40, c.header[6] + 45};
    for (size_t i = 0; i < kOrvaneHeaderWords; ++i)
        putU32(s.bytes.data() + i * 4, c.header[i]);
    return std::move(s.bytes);
}

OrvaneParse parseOrvaneSave(const uint8_t* bytes, size_t size, int cvarCount, size_t gameObjects, OrvaneSaveContents& out,
                            std::string& why) {
    out = OrvaneSaveContents{};
    if (!checkOrvaneSaveHeader(bytes, size))
        return OrvaneParse::NotASave;
    EntryReader header(bytes, size);
    for (size_t i = 0; i < kOrvaneHeaderWords; ++i)
        out.header[i] = header.u32At(i * 4);
    out.state.layout = saveLayoutOrvane;
    out.state.cvars.assign(size_t(std::max(cvarCount, 0)), 0);
    SaveStream s = SaveStream::reader(bytes, size, 0);
    const OrvaneParse result = orvaneSaveFields(s, out);
    if (result != OrvaneParse::Parsed)
        return result;

    // The count before the split words is carried as it stands, as are bodies and animations that
    // name nothing (they are looked up, never indexed).
    SaveContents& c = out.state;
    // The fifth game keeps one inventory in its saves; a count past a list reads as empty.
    if (uint16_t(c.inventoryCounts[0]) > kInventoryListSize)
        c.inventoryCounts[0] = 0;
    c.inHand[1] = -1;
    c.inventoryCounts[1] = 0;
    c.currentInventory = 0;
    for (Actor& a : c.actors)
        a.realZv = 0;
    if (const char* bad = findBadSaveIndex(c, gameObjects)) {
        why = bad;
        return OrvaneParse::Damaged;
    }
    return OrvaneParse::Parsed;
}
