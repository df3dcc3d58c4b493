// Reads a save of the first four games into a staging record. A save is outside input: every
// count and offset is checked against the file, and every index the game would read or write
// through against the table it indexes once the save is in (the game's own objects grown to the
// entries stored, the actor slots), so that a damaged file is refused before the running game is
// touched; values the games carry as they are (a count that differs from the entries stored, an
// unused entry's bytes) are kept.
#include "data/data.h"
#include "frontend/saveFields.h"
#include "frontend/saveLayout.h"

#include <algorithm>
#include <cstdio>

namespace {

// Bytes of the state block up to the constants, besides the objects and inventories: the first
// game's layouts differ only in what follows, which is how their header tells them apart.
constexpr int64_t kVeld1StateFixedBytes = 15632;
constexpr int64_t kVeld1InventoryBytes = 64;
constexpr int64_t kVeld1ActorBlockBytes = 8000;

bool refuse(int slot, const char* why) {
    std::printf("[MAIN] Save %d is damaged (%s): not loaded\n", slot, why);
    return false;
}

bool isSlotOrNone(int value) { return value >= -1 && value < kActorSlots; }
bool isObjectOrNone(int value, size_t objects) { return value >= -1 && value < int64_t(objects); }

} // namespace

const char* findBadSaveIndex(SaveContents& c, size_t tableObjects) {
    // The load grows the game's table to the entries stored, never shrinks it.
    const size_t objects = std::max(tableObjects, c.worldObjects.size());
    // The entries past the count are not in use (the first game stores 300 whatever its count).
    const size_t inUse = std::min(c.worldObjects.size(), size_t(std::max<int>(c.worldObjectCount, 0)));
    for (size_t i = 0; i < inUse; ++i)
        if (!isSlotOrNone(c.worldObjects[i].actorIndex))
            return "a world object names an actor slot that does not exist";
    if (!isSlotOrNone(c.cameraTargetActor) || !isObjectOrNone(c.cameraTargetObject, objects))
        return "the camera follows an actor or object that does not exist";
    for (int i = 0; i < 2; ++i) {
        if (!isObjectOrNone(c.inHand[i], objects))
            return "the object in hand does not exist";
        // A negative count holds nothing (the load makes it 0).
        const int listed = std::min<int>(c.inventoryCounts[i], kInventoryListSize);
        for (int k = 0; k < listed; ++k)
            if (c.inventories[i][k] < 0 || c.inventories[i][k] >= int64_t(objects))
                return "an inventory holds an object that does not exist";
    }
    for (Actor& a : c.actors) {
        // Special objects live in a memory cache that a save does not hold: their slots stay free.
        if (a.worldObjectIndex == -2)
            a = Actor{};
        if (!isObjectOrNone(a.worldObjectIndex, objects))
            return "an actor belongs to an object that does not exist";
        for (int16_t other : {a.col[0], a.col[1], a.col[2], a.colBy, a.hit, a.hitBy})
            if (!isSlotOrNone(other))
                return "an actor names an actor slot that does not exist";
    }
    return nullptr;
}

SaveLayout saveLayoutForGame(int game) {
    switch (game) {
    case VELD1: return saveLayoutVeld1;
    case VELD2: return saveLayoutVeld2;
    case VELD3: return saveLayoutVeld3;
    default: return saveLayoutDefault;
    }
}

SaveLayout detectSaveLayout(const uint8_t* bytes, size_t size, int game, int cvarCount, int slot) {
    SaveLayout layout = saveLayoutDefault;
    EntryReader in(bytes, size);
    if (game == VELD1) {
        const int64_t a = int64_t(in.u32beAt(12)) - int64_t(in.u32beAt(8)) - (2 * int64_t(cvarCount) + kVeld1StateFixedBytes);
        const int64_t b = int64_t(size) - int64_t(in.u32beAt(16));
        layout.inventoryCount = a == kVeld1InventoryBytes ? 1 : 2;
        layout.floorFirst = b == kVeld1ActorBlockBytes;
        layout.timeBytes = b == kVeld1ActorBlockBytes ? 2 : 4;
        std::printf("[MAIN] Save %d: %s layout (%d inventory, %d-byte times)\n", slot,
                    a == kVeld1InventoryBytes ? "original (GOG)" : "older engine", layout.inventoryCount, layout.timeBytes);
    } else if (game == VELD2 || game == VELD3) {
        if (in.u32beAt(0) == kSaveHeaderBytes && in.u32beAt(4) == kSaveHeaderBytes + kSavePictureBytes)
            layout = game == VELD3 ? saveLayoutVeld3 : saveLayoutVeld2;
        std::printf("[MAIN] Save %d: %s layout\n", slot, layout.wideRecords ? "original (GOG)" : "older engine");
    }
    return layout;
}

bool readSave(const uint8_t* bytes, size_t size, int game, int cvarCount, size_t gameObjects, int slot, SaveContents& out) {
    out = SaveContents{};
    if (!bytes || size < kSaveHeaderBytes)
        return refuse(slot, "shorter than its header");
    const SaveLayout layout = detectSaveLayout(bytes, size, game, cvarCount, slot);
    out.layout = layout;
    const bool wide = layout.wideRecords;
    EntryReader in(bytes, size);
    if (!in.seek(in.u32beAt(wide ? 12 : 8)))
        return refuse(slot, "its state block lies outside the file");

    SaveFieldReader io{in, layout, wide ? kSaveXorKey : uint8_t(0)};
    saveStateHeadFields(io, out);
    // The count is carried as it stands; the entries stored are the first game's 300, the third
    // game's two split words added up, else the count.
    int entries = out.worldObjectCount;
    if (game == VELD1) {
        entries = kVeld1SavedObjects;
    } else if (layout.thirdGameExtras) {
        int16_t first = 0, rest = 0;
        io.word(first);
        io.word(rest);
        entries = first + rest;
    }
    const size_t entryBytes = size_t(wide ? kObjectWordsLaterGames : kObjectWordsFirstGame) * 2;
    if (entries < 0 || size_t(entries) * entryBytes > in.remaining())
        return refuse(slot, "its world objects do not fit the file");
    if (entries > kMostSavedObjects)
        return refuse(slot, "it stores more world objects than a game has");
    out.worldObjects.resize(size_t(entries));
    for (WorldObject& o : out.worldObjects)
        saveWorldObjectFields(io, o);
    if (wide && !layout.thirdGameExtras && entries < kVeld2ObjectSlots)
        in.skip(size_t(kVeld2ObjectSlots - entries) * entryBytes);

    out.cvars.assign(size_t(cvarCount), 0);
    saveStateTailFields(io, out);
    if (in.failed)
        return refuse(slot, "its state block is cut short");
    io.clock = uint32_t(out.gameClock);

    // The vars block's place, from the header without the key.
    const size_t varsOffset = in.u32beAt(wide ? 16 : 12);
    if (layout.thirdGameExtras && varsOffset > in.position && varsOffset - in.position < 65536)
        io.bytes(out.extraBytes, varsOffset - in.position);
    if (!in.seek(varsOffset))
        return refuse(slot, "its vars lie outside the file");
    io.key = 0;
    const uint16_t varsCount = in.u16();
    io.key = wide ? kSaveXorKey : uint8_t(0);
    io.bytes(out.vars, varsCount);
    io.key = 0;
    if (in.failed)
        return refuse(slot, "its vars are cut short");

    const size_t actorOffset = wide ? varsOffset + 2 + varsCount : in.u32beAt(16);
    if (!in.seek(actorOffset))
        return refuse(slot, "its actors lie outside the file");
    for (Actor& a : out.actors) {
        saveActorFields(io, a);
        a.realZv = 0;
    }
    if (in.failed)
        return refuse(slot, "its actors are cut short");
    // The first game's table is cut to the 300 entries of its save.
    if (const char* why = findBadSaveIndex(out, game == VELD1 ? 0 : gameObjects))
        return refuse(slot, why);
    return true;
}
