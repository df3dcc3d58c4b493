// Loading a game's objects, variables and constants, and the per-game state cleared with them.
#include "world/gameData.h"

#include "audio/audio.h"
#include "data/data.h"
#include "platform/platform.h"
#include "frontend/frontend.h"
#include "render/render.h"
#include "world/actor.h"
#include "world/gameState.h"
#include "world/inventory.h"
#include "world/world.h"
#include "world/collisionBoxes.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"
#include "world/trackMovement.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Holds the world state shared by the rest of the game and fills it from the data files.
// loadGameData parses the objects into a local list first, then replaces the objects, variables,
// constants and archive caches in turn, and finally empties the actor slots. resetGameState clears
// the running state, such as inventory, music, camera target and timers, but leaves the loaded
// objects, variables and constants alone. Indices and slots use -1 for none.
std::vector<WorldObject> worldObjects;
int16_t worldObjectCount = 0;
int16_t* vars = nullptr;
// In bytes, not in variables: vars holds varsSize / 2 entries.
int32_t varsSize = 0;

std::unique_ptr<HqrCache> listLife;
std::unique_ptr<HqrCache> listTrak;
std::unique_ptr<HqrCache> listHyb;
std::unique_ptr<HqrCache> listBody;
std::unique_ptr<HqrCache> listAnim;
std::unique_ptr<HqrCache> listMat;
std::unique_ptr<HqrCache> specialObjectCache;

int16_t gameOver = 0;
int32_t musicFadeChrono = 0;
int32_t currentAction = 0;
int16_t roomDarkness = 0;
int32_t lightChanged = 0;
int32_t queuedMusic = -1;
// The same target in two numberings: this one is an index into worldObjects, cameraTargetActor a
// slot in actors.
int16_t cameraTargetObject = -1;
int16_t cameraTargetActor = -1;
int16_t inventoryEnabled = 1;
int16_t LM_WATER = 0;

bool isWorldObject(int object, const char* caller) {
    if (object >= 0 && object < int(worldObjects.size()))
        return true;
    std::printf("[OBJ] %s: world object %d out of range (%s)\n", caller, object,
                countedWords(static_cast<long long>(worldObjects.size()), "object", "objects").c_str());
    return false;
}

// The output list is replaced only once the size check has passed, so a refused file leaves it as
// it was.
bool parseWorldObjects(const uint8_t* data, size_t size, int game, std::vector<WorldObject>& objects) {
    EntryReader in(data, size);
    const int16_t count = in.s16At(0);
    const size_t words = game == VELD1 ? kObjectWordsFirstGame : kObjectWordsLaterGames;
    // The order of the tests matters: with fewer than 2 bytes the count read has failed, and size
    // - 2, being unsigned, would wrap round. Dividing the size also avoids multiplying an
    // unchecked count.
    if (in.failed || count < 0 || (size - 2) / (words * 2) < size_t(count)) {
        std::printf("[OBJ] OBJETS.OBR refused: %s not hold the %s it announces\n",
                    countedWords(static_cast<long long>(size), "byte does", "bytes do").c_str(),
                    countedWords(count, "object", "objects").c_str());
        return false;
    }
    objects.assign(size_t(count), WorldObject{});
    for (size_t i = 0; i < size_t(count); ++i) {
        // Records follow the 2-byte count, so object 0 starts at byte 2 and its x, word 8, is at
        // byte 18.
        const size_t base = 2 + i * words * 2;
        auto word = [&](int n) { return in.s16At(base + size_t(n) * 2); };
        WorldObject& o = objects[i];
        o.actorIndex = word(0);
        o.body = word(1);
        // The collision test flag is set on every object, whatever the file says.
        o.flags = uint16_t(word(2)) | kActorTestCol;
        o.zvType = word(3);
        o.foundBody = word(4);
        o.foundName = word(5);
        o.foundFlag = uint16_t(word(6));
        o.foundLife = word(7);
        o.x = word(8);
        o.y = word(9);
        o.z = word(10);
        o.alpha = word(11);
        o.beta = word(12);
        o.gamma = word(13);
        o.floor = word(14);
        o.room = word(15);
        o.lifeMode = word(16);
        o.life = word(17);
        o.stageLife = word(18);
        o.anim = word(19);
        o.frame = word(20);
        o.animType = word(21);
        o.animInfo = word(22);
        o.trackMode = word(23);
        o.trackNumber = word(24);
        o.trackPosition = word(25);
        o.mark = game == VELD1 ? 0 : word(26);
    }
    return true;
}

namespace {

// A whole data file through the file layer; false when it cannot be opened or is too large to be a
// file of the game.
bool readDataFile(const char* name, std::vector<uint8_t>& bytes) {
    DataFile file;
    if (!file.open(name))
        return false;
    // Tested before the buffer is sized, so an oversized file never causes a huge allocation.
    if (file.getSize() > maxDataFileBytes) {
        std::printf("[FILE] Error: %s is %lld bytes, too large to be a file of the game\n", name,
                    static_cast<long long>(file.getSize()));
        return false;
    }
    bytes.resize(size_t(std::max<int64_t>(file.getSize(), 0)));
    // Shrinks the buffer to the bytes really read, so that a short read leaves no zero padding
    // that could pass for data.
    bytes.resize(file.read(bytes.data(), bytes.size()));
    return true;
}

// The same, where a file that cannot be read ends the program.
std::vector<uint8_t> readWholeFile(const char* name) {
    std::vector<uint8_t> bytes;
    if (!readDataFile(name, bytes))
        fatalFileError(name);
    return bytes;
}

void freeAllActorSlots() {
    for (Actor& actor : actors) {
        // A slot marked -2 holds a special object whose frame field is its key in
        // specialObjectCache. The entry must be released before the mark is overwritten, and the
        // -1 then prevents a second release.
        if (actor.worldObjectIndex == -2 && specialObjectCache)
            specialObjectCache->release(actor.frame);
        actor.worldObjectIndex = -1;
    }
}

} // namespace

void loadGameConstants() {
    const std::vector<uint8_t> defines = readWholeFile("DEFINES.OBR");
    setCVarsFromDefines(defines.data(), defines.size());
}

void createSpecialObjectCache() { specialObjectCache = createHqrMemoryCache(10000); }

// Counts into local lists, so the loaded game is untouched. A missing or refused file gives -1
// here, whereas loadGameData ends the program on a missing one.
int32_t countGameDataObjects() {
    std::vector<uint8_t> objectFile;
    std::vector<WorldObject> objects;
    if (!readDataFile("OBJETS.OBR", objectFile) || !parseWorldObjects(objectFile.data(), objectFile.size(), gameId, objects))
        return -1;
    return int32_t(objects.size());
}

bool loadGameData() {
    const std::vector<uint8_t> objectFile = readWholeFile("OBJETS.OBR");
    std::vector<WorldObject> objects;
    // Nothing global has changed yet, so a refusal keeps the previous game's data in place.
    if (!parseWorldObjects(objectFile.data(), objectFile.size(), gameId, objects))
        return false;
    worldObjects = std::move(objects);
    // No object is lost in the cast, since the file's own count is a signed 16-bit number.
    worldObjectCount = int16_t(worldObjects.size());

    int size = 0;
    uint8_t* variables = loadFile("VARS.OBR", &size);
    // The variables belong to this module as a malloc'd buffer; the previous one is freed here,
    // and on a first load this frees null, which does nothing.
    std::free(vars);
    vars = reinterpret_cast<int16_t*>(variables);
    varsSize = size;

    // The first game's scripts switch the body archives through this constant; a reload keeps it.
    const bool keepsBodyArchive = gameId == VELD1 && hasCVar(kCVarBodyArchive);
    // Must be read before setCVarsFromDefines replaces the constants. It is written back
    // afterwards and also picks the archives below, so the constant and the open archives agree.
    const int16_t bodyArchive = keepsBodyArchive ? CVars[size_t(findCVarIndex(kCVarBodyArchive))] : 0;
    const std::vector<uint8_t> defines = readWholeFile("DEFINES.OBR");
    setCVarsFromDefines(defines.data(), defines.size());
    if (keepsBodyArchive)
        CVars[size_t(findCVarIndex(kCVarBodyArchive))] = bodyArchive;

    // Assigning a new cache destroys the old one, so pointers into the old cache's memory must not
    // be used past this point.
    listLife = createHqrCache("LISTLIFE", 65000);
    forgetToldLifeFaults();
    listTrak = createHqrCache("LISTTRAK", 20000);
    // Stays null in the first game, as does listMat.
    listHyb = gameId != VELD1 ? createHqrCache("LISTHYB", 20000) : nullptr;
    initNativeLifeScripts();
    const bool secondBodies = gameId == VELD1 && bodyArchive == 1;
    listBody = createHqrCache(secondBodies ? "LISTBOD2" : "LISTBODY", 37000);
    listAnim = createHqrCache(secondBodies ? "LISTANI2" : "LISTANIM", 30000);
    listMat = gameId != VELD1 ? createHqrCache("LISTMAT", 64000) : nullptr;

    freeAllActorSlots();
    return true;
}

void resetGameState() {
    gameOver = 0;
    currentInventory = 0;
    // Only the counts are cleared; entries left in the lists no longer matter to code that reads
    // below the count.
    inventoryCounts[0] = inventoryCounts[1] = 0;
    inHand[0] = inHand[1] = -1;
    currentAction = 0;
    resetSampleState();
    bookLastSample = -1;
    stopMusic();
    roomDarkness = 0;
    lightChanged = 0;
    shakeAmplitude = 0;
    shakeOffsetX = shakeOffsetY = 0.0f;
    LM_WATER = 0;
    clearGameMessages();
    inventoryEnabled = 1;
    queuedMusic = -1;
    cameraTargetActor = -1;
    cameraTargetObject = -1;
    forgetHiddenHorse();
    sequenceSampleCount = 0;
    groundLevel = 100;
    darkRooms.clear();
    // Ticks of the game left behind: the clock of the next one may be earlier.
    halfTurnActor = -1;
    halfTurnStartTick = 0;
    lastForwardTick = kLongAgoTick;
    for (int32_t& tick : trackMacroTicks)
        tick = kLongAgoTick;
    // Refusal times are compared with the clock by subtraction. An old time of 5000 against a new
    // clock of 100 gives -4900, which is under the refusal limit, so the object would be wrongly
    // held back.
    recentlyFoundObjects.clear();
}

// Null for a negative number or before loadGameData has opened the body archive.
Body* findBody(int number) { return number >= 0 && listBody ? listBody->getBody(number) : nullptr; }

// An object is active while it has an actor slot, that is, an actorIndex of 0 or more. Numbers out
// of range give false without the message isWorldObject prints.
bool isWorldObjectActive(int object) {
    return object >= 0 && size_t(object) < worldObjects.size() && worldObjects[size_t(object)].actorIndex >= 0;
}
