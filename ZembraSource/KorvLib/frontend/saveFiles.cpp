// Saving and loading the first four games: the running game gathered into a save and written whole
// over the slot's file (never half-written), and a save read whole and checked before it replaces
// the running game. The fifth game's saves have their own format.
#include "audio/audio.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "frontend/saveLayout.h"
#include "frontend/savePreview.h"
#include "frontend/saveSlots.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

// Bytes carried from a loaded save into the next one written: applySaveContents stores them and
// gatherSaveContents hands them back. saveReserveLong travels the same way.
std::vector<uint8_t> saveExtraBytes;
int32_t saveReserveLong = 0;

namespace {

// A save is small (under 100 KB); anything far larger is not one.
constexpr size_t kLargestSave = size_t(4) << 20;
// A value of 2 in this constant selects the second inventory.
constexpr int32_t kCVarInventoryChoice = 25;
constexpr const char* kFrenchLanguage = "FRANCAIS";

// A constant the running game does not have reads as 0, so the comparisons below simply fail.
int16_t cvarOrZero(int32_t id) { return hasCVar(id) ? CVars[size_t(findCVarIndex(id))] : int16_t(0); }

// The wide layouts' lists: cut to what an inventory holds, each object kept once, in order.
void compactInventory(int16_t* list, int16_t& count) {
    // Works in place, as the write position never passes the read position: 4, 9, 4, 7 with a
    // count of 4 becomes 4, 9, 7 with a count of 3. A negative count empties the list.
    const int kept = std::clamp<int>(count, 0, getInventoryCapacity());
    int out = 0;
    for (int i = 0; i < kept; ++i)
        if (std::find(list, list + out, list[i]) == list + out)
            list[out++] = list[i];
    count = int16_t(out);
}

} // namespace

// A negative result means the objects could not be counted; the message is already printed and the
// caller has to give up the load.
int32_t countObjectsForSave(int slot) {
    const int32_t objects = countGameDataObjects();
    if (objects < 0)
        std::printf("[MAIN] Save %d not loaded: the game's data file OBJETS.OBR cannot be read\n", slot);
    return objects;
}

// Returns the reason to print, or null when every place and number checked exists. It changes
// nothing in the running game, so loadGame can still refuse the save afterwards.
const char* findMissingSavePlace(const SaveContents& c) {
    if (!floorExists(c.currentFloor))
        return "its floor is not in the game";
    const int rooms = countFloorRoomEntries(c.currentFloor);
    if (c.currentRoom < 0 || c.currentRoom >= rooms)
        return "its room is not on its floor";
    const int scripts = getPakNumFiles("LISTLIFE"); // the archive of every game's life scripts
    // -1 stands for no script. When the archive gives no count, the test lets every number pass
    // instead of refusing every save.
    const auto isScript = [scripts](int number) { return number == -1 || scripts <= 0 || (number >= 0 && number < scripts); };
    // The first game's saves hold a fixed table: the entries past the count are not objects.
    const size_t objects = std::min(c.worldObjects.size(), size_t(std::max<int>(c.worldObjectCount, 0)));
    for (size_t i = 0; i < objects; ++i)
        if (!isScript(c.worldObjects[i].life))
            return "a world object names a life script that is not in the game";
    // The fifth game's actors take their bodies and animations from the archives at once; the
    // other games look them up when they are drawn, and the first picks its archives by a constant
    // of the save.
    const bool ownArchives = gameId == ORVANE;
    // A count of 0 switches the body and animation test off, for the other games and for an
    // archive that is not open.
    const int bodies = ownArchives && listBody ? getPakNumFiles(listBody->name.c_str()) : 0;
    const int animations = ownArchives && listAnim ? getPakNumFiles(listAnim->name.c_str()) : 0;
    for (const Actor& a : c.actors) {
        // -1 marks a free slot, whose other fields are not checked.
        if (a.worldObjectIndex == -1)
            continue;
        if (!isScript(a.life))
            return "an actor names a life script that is not in the game";
        // The room count belongs to the saved floor, so actors on other floors cannot be tested
        // against it.
        if (a.floor == c.currentFloor && (a.room < 0 || a.room >= rooms))
            return "an actor stands in a room that is not on its floor";
        if ((bodies > 0 && a.body >= bodies) || (animations > 0 && a.anim >= animations))
            return "an actor names a body or animation that is not in the game";
    }
    return nullptr;
}

void removeLeftoverSaveTemporaries(int32_t slot) {
    // The dot keeps slot 1 from matching the files of slot 10. A negative slot covers all slots.
    const std::string prefix = slot < 0 ? "SAVE" : "SAVE" + std::to_string(slot) + ".";
    for (const std::string& name : removeLeftoverTemporariesOf(getSavesFolder(), prefix))
        std::printf("[SAVE] Removed %s, left by a save that was cut off\n", escapeControlCharacters(name).c_str());
}

void prepareSavesFolder(int32_t slot) {
    const std::string folder = getSavesFolder();
    std::error_code error;
    // A folder that cannot be created is not reported here; writing the save then fails and gives
    // the message.
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    removeLeftoverSaveTemporaries(slot);
}

// Copies the running game into a separate record. Its layout is left at the default, and writeSave
// is given the game id.
SaveContents gatherSaveContents() {
    SaveContents c;
    c.difficulty = difficultySettings;
    c.currentRoom = currentRoom;
    c.currentFloor = currentFloor;
    c.currentCamera = currentCamera;
    c.cameraTargetObject = cameraTargetObject;
    c.cameraTargetActor = cameraTargetActor;
    c.worldObjectCount = worldObjectCount;
    c.worldObjects = worldObjects;
    c.cvars = CVars;
    std::copy(inHand, inHand + 2, c.inHand);
    std::copy(inventoryCounts, inventoryCounts + 2, c.inventoryCounts);
    std::memcpy(c.inventories, inventories, sizeof inventories);
    c.inventoryEnabled = inventoryEnabled;
    c.currentInventory = currentInventory;
    c.gameOver = gameOver;
    c.roomDarkness = roomDarkness;
    c.shakeAmplitude = shakeAmplitude;
    c.waterEffect = LM_WATER;
    c.gameClock = getGameClock();
    c.reserveLong = saveReserveLong;
    c.currentMusic = currentMusic;
    c.extraBytes = saveExtraBytes;
    if (vars && varsSize > 0) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(vars);
        c.vars.assign(bytes, bytes + varsSize);
    }
    std::copy(actors, actors + kActorSlots, c.actors.begin());

    // Every fourth pixel of every fourth row gives an 80 by 50 picture; its last pixel comes from
    // 4 * 49 * 320 + 4 * 79 = 63036. Without a camera picture it stays all 0.
    c.picture.assign(kSavePictureBytes, 0);
    if (cameraPictureBuffer)
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 80; ++x)
                c.picture[size_t(y * 80 + x)] = cameraPictureBuffer[size_t(4 * y * 320 + 4 * x)];
    c.palette.resize(kSavePaletteBytes);
    // Drops the two low bits, so the 8-bit value 255 is kept as 63.
    for (size_t i = 0; i < kSavePaletteBytes; ++i)
        c.palette[i] = uint8_t(currentPalette[i] >> 2);
    if (gameId == VELD3) {
        // The third game's description is the local date and time; it stays empty if the time
        // cannot be converted.
        char text[kSaveDescriptionBytes] = {};
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        if (localtime_r(&now, &local))
            std::strftime(text, sizeof text, "%d/%m/%Y %H:%M", &local);
        c.description = text;
    }
    return c;
}

void applySavePlaceAndObjects(const SaveContents& c) {
    currentRoom = c.currentRoom;
    currentFloor = c.currentFloor;
    currentCamera = c.currentCamera;
    cameraTargetObject = c.cameraTargetObject;
    cameraTargetActor = c.cameraTargetActor;
    // The table grows when the save holds more objects but is not shortened here, so the copy
    // always has room.
    if (c.worldObjects.size() > worldObjects.size())
        worldObjects.resize(c.worldObjects.size());
    std::copy(c.worldObjects.begin(), c.worldObjects.end(), worldObjects.begin());
    worldObjectCount = c.worldObjectCount;
}

// Puts a checked save into the running game. The order matters: constants come before the archives
// and inventory that depend on them, the floor before its room, and the actors after both.
void applySaveContents(const SaveContents& c) {
    if (c.layout.thirdGameExtras)
        difficultySettings = c.difficulty;
    // The first game's saves hold a fixed number of objects, so its table is brought to that size
    // first.
    if (gameId == VELD1)
        worldObjects.resize(size_t(kVeld1SavedObjects));
    applySavePlaceAndObjects(c);
    CVars = c.cvars;

    std::copy(c.inHand, c.inHand + 2, inHand);
    std::copy(c.inventoryCounts, c.inventoryCounts + 2, inventoryCounts);
    std::memcpy(inventories, c.inventories, sizeof inventories);
    for (int i = 0; i < 2; ++i) {
        // Counts from the file are brought into range before anything uses them to walk a list.
        // The narrow layouts only clamp; the wide ones also drop repeats.
        if (c.layout.wideRecords)
            compactInventory(inventories[i], inventoryCounts[i]);
        else
            inventoryCounts[i] = std::clamp<int16_t>(inventoryCounts[i], 0, kNarrowInventoryEntries);
    }
    inventoryEnabled = c.inventoryEnabled;
    const bool secondInventory = cvarOrZero(kCVarInventoryChoice) == 2;
    if (c.layout.wideRecords) {
        // Anything but 1 in the file means the first inventory, and the constant can still turn
        // that into the second.
        currentInventory = c.currentInventory == 1 ? 1 : 0;
        if (currentInventory == 0 && secondInventory)
            currentInventory = 1;
    } else if (gameId == VELD2) {
        // The narrow layouts do not store the current inventory, so the second game derives it
        // from the constant.
        currentInventory = secondInventory ? 1 : 0;
    }
    gameOver = c.gameOver;
    roomDarkness = c.roomDarkness;
    stopShake();
    setShakeAmplitude(c.shakeAmplitude);
    LM_WATER = c.waterEffect;
    setGameClock(c.gameClock);
    clearFoundLifeTimers();
    saveReserveLong = c.reserveLong;
    saveExtraBytes = c.extraBytes;

    // The saved camera is set aside because currentCamera is cleared for the room change;
    // newCamera asks for it at the end.
    const int camera = currentCamera;
    loadFloor(currentFloor);
    currentCamera = -1;
    ChangeSalle(currentRoom);
    // Cleared first, so that the saved music is not taken for one already playing.
    currentMusic = -1;
    // A music that was fading out (-2) has nothing left to play.
    if (c.currentMusic >= 0)
        playMusic(c.currentMusic);

    if (vars) {
        // The smaller of the two sizes is copied, so neither the save's block nor the game's is
        // overrun.
        varsSize = std::min<int32_t>(int32_t(c.vars.size()), varsSize);
        if (varsSize > 0) // a save without vars has no block to copy from
            std::memcpy(vars, c.vars.data(), size_t(varsSize));
    }
    if (gameId == VELD1) {
        // Reads the restored constant, and has to run before the actors below look up their
        // animations in the new archive.
        const bool second = cvarOrZero(kCVarBodyArchive) == 1;
        listBody = createHqrCache(second ? "LISTBOD2" : "LISTBODY", 37000);
        listAnim = createHqrCache(second ? "LISTANI2" : "LISTANIM", 30000);
    }
    // Copied after the floor and room are loaded, so the saved actors are what the slots end up
    // with.
    std::copy(c.actors.begin(), c.actors.end(), actors);
    for (Actor& a : actors) {
        if (a.worldObjectIndex == -1)
            continue;
        if (a.body != -1) {
            // A body or animation that cannot be found skips the pose only; the actor itself
            // stays.
            Body* body = findBody(a.body);
            Animation* animation = a.anim != -1 && listAnim ? listAnim->getAnimation(a.anim) : nullptr;
            if (body && animation)
                setAnimFrame(a.frame, animation, body);
        } else if (gameId == VELD3) {
            // A third-game actor without a body gets a box of no size at its position in the room.
            a.zv = ZV{a.roomX, a.roomX, a.roomY, a.roomY, a.roomZ, a.roomZ};
        }
    }
    newCamera = camera;
}

// Returns false only when the slot's main file was not written. Trouble with the language file or
// the preview does not undo a save that is in place.
bool saveGame(int32_t slot) {
    if (gameId == ORVANE)
        return writeOrvaneSave(slot);
    // Actors marked -2 are removed before the state is gathered, so they do not end up in the
    // save.
    for (int i = 0; i < kActorSlots; ++i)
        if (actors[i].worldObjectIndex == -2)
            removeActor(i);
    showHiddenHorse();
    prepareSavesFolder(slot);
    const std::vector<uint8_t> bytes = writeSave(gatherSaveContents(), gameId);
    const std::string path = makeSaveFileName(slot, ".OBR");
    // The old preview goes before the save is replaced, so that a save ended half-way (a kill, a
    // power cut) never leaves a new save beside the old one's picture; it comes back when the save
    // cannot be written.
    const std::string previewPath = makeSaveFileName(slot, ".png");
    std::vector<uint8_t> oldPreview;
    // The old picture is held in memory because its file is deleted before the outcome of the
    // write is known.
    const bool hadPreview = readRegularFileUpTo(previewPath.c_str(), "MAIN", kLargestSave, oldPreview);
    std::error_code removeError;
    std::filesystem::remove(previewPath, removeError);
    std::string error;
    const WriteOutcome written = replaceFileContents(path, std::string(bytes.begin(), bytes.end()), &error);
    if (written == WriteOutcome::NotWritten) {
        std::printf("[MAIN] Save %d could not be written (%s): the slot keeps its old save\n", slot,
                    escapeControlCharacters(error).c_str());
        if (hadPreview)
            replaceFileContents(previewPath, std::string(oldPreview.begin(), oldPreview.end()), nullptr);
        return false;
    }
    // A save whose folder could not be synced is in place all the same: its files stay one set.
    if (written == WriteOutcome::NotSynced)
        std::printf("[MAIN] Saved slot %d (%zu bytes), but the saves folder could not be synced (%s): a power cut may "
                    "still undo it\n",
                    slot, bytes.size(), escapeControlCharacters(error).c_str());
    else
        std::printf("[MAIN] Saved slot %d (%zu bytes)\n", slot, bytes.size());
    if (gameId == VELD3) {
        const WriteOutcome language = replaceFileContents(makeSaveFileName(slot, ".LNG"), gameLanguage, &error);
        if (language != WriteOutcome::Written)
            std::printf("[MAIN] Save %d: its language file %s (%s)\n", slot,
                        describeUnsyncedOrFailedWrite(language),
                        escapeControlCharacters(error).c_str());
    }
    // Written last, once the save it belongs to is in place.
    writeSavePreview(slot);
    return true;
}

// Reads the file into a staged record, checks it and only then replaces the running game. Each
// refusal returns false.
bool loadGame(int32_t slot) {
    if (gameId == ORVANE)
        return loadOrvaneSave(slot);
    resetLifeWatch();
    std::vector<uint8_t> bytes;
    if (!readRegularFileUpTo(makeSaveFileName(slot, ".OBR").c_str(), "MAIN", kLargestSave, bytes))
        return false;
    if (bytes.size() > kLargestSave) {
        std::printf("[MAIN] Save %d is too large to be a save: not loaded\n", slot);
        return false;
    }
    // Counted before the parse, as readSave needs the number of objects in the game's data.
    const int32_t gameObjects = countObjectsForSave(slot);
    if (gameObjects < 0)
        return false;
    SaveContents staged;
    if (!readSave(bytes.data(), bytes.size(), gameId, int(CVars.size()), size_t(gameObjects), slot, staged))
        return false;
    // This message can name the floor; findMissingSavePlace would refuse the same save as damaged.
    if (!floorExists(staged.currentFloor)) {
        std::printf("[MAIN] Save %d names floor %d, which this game does not have: not loaded\n", slot, staged.currentFloor);
        return false;
    }
    if (const char* missing = findMissingSavePlace(staged)) {
        std::printf("[MAIN] Save %d is damaged (%s): not loaded\n", slot, missing);
        return false;
    }
    // The checks on the save come before this line because the steps from here on replace what the
    // running game uses.
    if (!loadGameData())
        return false;
    // The reset comes before applySaveContents; the other way round it would wipe restored values.
    resetGameState();
    clearLifeThrottle();
    applySaveContents(staged);
    std::printf("[MAIN] Loaded slot %d: floor %d, room %d\n", slot, currentFloor, currentRoom);
    return true;
}

bool slotLanguageMatches(int32_t slot) {
    if (gameId != VELD3)
        return true;
    std::vector<uint8_t> bytes;
    // A save without a readable language file counts as matching, so it is not held back for that.
    if (!readRegularFileUpTo(makeSaveFileName(slot, ".LNG").c_str(), "MAIN", 31, bytes))
        return true;
    bytes.resize(std::min<size_t>(bytes.size(), 31));
    // The name ends at the first zero byte, or at the end of the data when there is none.
    const std::string language(bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t(0)));
    // Only French against not French matters: two different other languages match, while French
    // and any other do not.
    return (language == kFrenchLanguage) == (gameLanguage == kFrenchLanguage);
}

// Keeps bytes carried over from an earlier loaded game out of the next save.
void resetSaveExtras() {
    saveExtraBytes.clear();
    resetOrvaneGameBlock();
}
