// Saving and loading the fifth game: the running game gathered and written whole beside the slot's
// file before it replaces it, and a save parsed and checked whole before it replaces the running
// game, so that neither a failed write nor a damaged file costs the player anything.
#include "audio/audio.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "frontend/orvaneSaveLayout.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

// Moves the fifth game between memory and its slot files. Saving gathers the running state into
// one record, builds all its bytes and only then replaces the file, under a mutex shared with the
// shutdown. Loading goes through a staged record that must parse and pass its checks before
// applyOrvaneSave copies it into the game's globals. The three blocks defined here travel along: a
// load fills them, a save writes them out again, and resetOrvaneGameBlock gives them their
// starting values.
std::vector<uint8_t> orvaneGameBlock;
std::array<OrvaneActorExtras, kActorSlots> orvaneActorExtras{};
std::vector<uint8_t> orvaneSoundBlock;

namespace {

// A channel's sound restored from a save loops at full volume.
constexpr int kFullVolume = 0x7FFF;
// A new game's extra words of every actor slot.
constexpr OrvaneActorExtras kExtrasTemplate{0, -1};

// Held while a save is written; once the program ends, no save begins.
std::mutex saveWriteMutex;
// Read and set only under saveWriteMutex, and nothing here sets it back to false.
bool savesClosed = false;

// Each slot gets 0, -1 and then thirteen zeros, as the words the template does not name are zero.
void fillOrvaneActorExtras() { orvaneActorExtras.fill(kExtrasTemplate); }

// Copies the running game into a record for buildOrvaneSave, which fills in the header words
// itself. The game block and the extra words are passed through as the last load or reset left
// them.
OrvaneSaveContents gatherOrvaneSave() {
    OrvaneSaveContents c;
    // Every object of the table, whatever the count carried beside it: the game indexes them all,
    // and a load grows its table to what is stored.
    c.state = gatherSaveContents();
    // Bounded because the reader fails any save that claims more than kMostSavedObjects objects.
    c.state.worldObjects.resize(std::min<size_t>(worldObjects.size(), kMostSavedObjects));
    c.thumbnail.assign(kOrvaneThumbnailBytes, 0);
    makeOrvaneThumbnail(c.thumbnail.data());
    c.palette.assign(currentPalette, currentPalette + kOrvanePaletteBytes);
    c.gameBlock = orvaneGameBlock;
    c.extras = orvaneActorExtras;
    OrvaneSound sound;
    for (int channel = 0; channel < 8; ++channel)
        sound.channelSamples[size_t(channel)] = getChannelSample(channel);
    sound.music = currentMusic;
    sound.inventoryOn = inventoryEnabled;
    // The flags are not set in the loop above: the writer derives them from the numbers, 255 for a
    // channel sample of 0 or more and 1 for a music number of 0 or more. The kept block is renewed
    // as well.
    orvaneSoundBlock = writeOrvaneSoundBlock(sound);
    c.soundBlock = orvaneSoundBlock;
    return c;
}

// The music, the inventory switch and the channels' loops of a save.
void applySound(const std::vector<uint8_t>& block) {
    const OrvaneSound sound = readOrvaneSoundBlock(block);
    inventoryEnabled = sound.inventoryOn;
    currentMusic = -1;
    // Flag and number must both say that music plays; a save with music -1 gets silence.
    if (sound.musicFlag == 1 && sound.music >= 0)
        playMusic(sound.music);
    else
        stopMusic();
    for (int channel = 0; channel < 8; ++channel) {
        const int32_t sample = sound.channelSamples[size_t(channel)];
        // Sample 0 is a real sample, so only negative numbers count as idle.
        if (sample >= 0 && sound.channelFlags[size_t(channel)] == 255)
            playChannelSample(sample, channel, true, kFullVolume);
    }
}

// Steps 2 to 10 of a load, once the whole save was read and checked.
void applyOrvaneSave(const OrvaneSaveContents& staged) {
    const SaveContents& c = staged.state;
    difficultySettings = c.difficulty;
    applySavePlaceAndObjects(c);
    CVars = c.cvars;
    inHand[0] = c.inHand[0];
    inventoryCounts[0] = c.inventoryCounts[0];
    std::copy(c.inventories[0], c.inventories[0] + kInventoryListSize, inventories[0]);
    // The save holds one inventory, so the second is emptied and the first made current.
    inHand[1] = -1;
    inventoryCounts[1] = 0;
    currentInventory = 0;
    gameOver = c.gameOver;
    roomDarkness = c.roomDarkness;
    setShakeAmplitude(c.shakeAmplitude);
    // The actors' timers were rebased on this clock during the parse, so the game has to go on
    // from the same value. With a clock of 70000, a stored stamp of 65000 is 5000 ticks old and
    // becomes start tick 65000.
    setGameClock(c.gameClock);
    clearFoundLifeTimers();
    orvaneGameBlock = staged.gameBlock;

    // Kept aside because currentCamera is set to -1 before the room change; it is handed to
    // newCamera at the end.
    const int camera = currentCamera;
    loadFloor(currentFloor);
    currentCamera = -1;
    ChangeSalle(currentRoom);
    // Copies no more than both sides hold: a shorter saved list leaves the rest of the table
    // alone, and a longer one is cut. It comes after the floor and room are loaded, so the saved
    // values are the ones that stay.
    if (vars && varsSize > 0)
        std::memcpy(vars, c.vars.data(), std::min<size_t>(c.vars.size(), size_t(varsSize)));
    // Also after the floor and room, so whatever those calls do to the actors is replaced by the
    // saved ones.
    std::copy(c.actors.begin(), c.actors.end(), actors);
    orvaneActorExtras = staged.extras;
    orvaneSoundBlock = staged.soundBlock;
    // The parse takes everything from the sound offset to the end of the file, so the length can
    // differ; the sound is applied only when it is exactly 47 bytes.
    if (orvaneSoundBlock.size() == kOrvaneSoundBlockBytes)
        applySound(orvaneSoundBlock);
    for (const Actor& a : actors)
        if (a.worldObjectIndex != -1 && a.body != -1 && a.anim != -1 && listBody && listAnim) {
            // The parse lets through body and animation numbers that name nothing, so both lookups
            // are tested before the saved frame is set.
            Animation* animation = listAnim->getAnimation(a.anim);
            Body* body = listBody->getBody(a.body);
            if (animation && body)
                setAnimFrame(a.frame, animation, body);
        }
    newCamera = camera;
}

} // namespace

// Sets all three kept blocks together: a zeroed game block, the template for every actor slot, and
// a sound state with idle channels, music 0 and the inventory on.
void resetOrvaneGameBlock() {
    orvaneGameBlock.assign(kOrvaneGameBlockBytes, 0);
    fillOrvaneActorExtras();
    orvaneSoundBlock = writeOrvaneSoundBlock(OrvaneSound{});
}

// False means there is nothing to parse: the read failed, the file was empty, or it was too large
// and its bytes were dropped.
bool readOrvaneSaveFile(int32_t slot, std::vector<uint8_t>& bytes) {
    if (!readRegularFileUpTo(makeSaveFileName(slot, ".OBR").c_str(), "MAIN", kLargestOrvaneSave, bytes))
        return false;
    if (bytes.size() > kLargestOrvaneSave) {
        std::printf("[MAIN] Save %d: the file is larger than any save, not read\n", slot);
        bytes.clear();
    }
    return !bytes.empty();
}

// The header check guarantees at least 36 + 16000 + 768 = 16804 bytes, so both copies stay inside
// the file. The caller's buffers must hold 16000 and 768 bytes, and they are left untouched on
// failure.
bool readOrvaneSaveHeader(int32_t slot, uint8_t* thumbnail, uint8_t* palette) {
    std::vector<uint8_t> bytes;
    if (!readOrvaneSaveFile(slot, bytes) || !checkOrvaneSaveHeader(bytes.data(), bytes.size()))
        return false;
    std::memcpy(thumbnail, bytes.data() + kOrvaneThumbnailOffset, kOrvaneThumbnailBytes);
    std::memcpy(palette, bytes.data() + kOrvaneThumbnailOffset + kOrvaneThumbnailBytes, kOrvanePaletteBytes);
    return true;
}

bool writeOrvaneSave(int32_t slot) {
    // Both blocks are empty until the first reset or load, and the file needs their fixed sizes,
    // so a wrong size resets all three.
    if (orvaneGameBlock.size() != kOrvaneGameBlockBytes || orvaneSoundBlock.size() != kOrvaneSoundBlockBytes)
        resetOrvaneGameBlock();
    // Done before gathering, so that actors marked -2 do not go into the save.
    for (int i = 0; i < kActorSlots; ++i)
        if (actors[i].worldObjectIndex == -2)
            removeActor(i);
    OrvaneSaveContents contents = gatherOrvaneSave();
    const std::vector<uint8_t> bytes = buildOrvaneSave(contents);

    // Taken only for the file work, once the bytes are complete. The flag is read under the same
    // lock, so a write cannot start after finishSavesBeforeQuit has returned.
    std::lock_guard<std::mutex> lock(saveWriteMutex);
    if (savesClosed) {
        std::printf("[MAIN] Save %d: the program is ending, not written\n", slot);
        return false;
    }
    prepareSavesFolder(slot);
    std::string error;
    const WriteOutcome written =
        replaceFileContents(makeSaveFileName(slot, ".OBR"), std::string(bytes.begin(), bytes.end()), &error);
    if (written == WriteOutcome::NotWritten) {
        std::printf("[MAIN] Save %d: the file cannot be written\n", slot);
        std::printf("[MAIN] Save %d: %s; the slot keeps its old save\n", slot, escapeControlCharacters(error).c_str());
        return false;
    }
    std::printf("[MAIN] Save %d written (Orvane): %d bytes, floor %d, room %d\n", slot, int(bytes.size()), currentFloor,
                currentRoom);
    // In place all the same: the player's save is there.
    if (written == WriteOutcome::NotSynced)
        std::printf("[MAIN] Save %d: but the saves folder could not be synced (%s): a power cut may still undo it\n",
                    slot, escapeControlCharacters(error).c_str());
    return true;
}

bool loadOrvaneSave(int32_t slot) {
    std::vector<uint8_t> bytes;
    OrvaneSaveContents staged;
    std::string why;
    // The starting value also serves a file that could not be read, which is then reported as not
    // a save.
    OrvaneParse parsed = OrvaneParse::NotASave;
    if (readOrvaneSaveFile(slot, bytes)) {
        const int32_t gameObjects = countObjectsForSave(slot);
        if (gameObjects < 0)
            return false;
        parsed = parseOrvaneSave(bytes.data(), bytes.size(), int(CVars.size()), size_t(gameObjects), staged, why);
    }
    // Looked up only for a save that parsed; a missing place is then reported like any other
    // damage.
    if (parsed == OrvaneParse::Parsed)
        if (const char* missing = findMissingSavePlace(staged.state)) {
            why = missing;
            parsed = OrvaneParse::Damaged;
        }
    switch (parsed) {
    case OrvaneParse::Parsed: break;
    case OrvaneParse::NotASave: std::printf("[MAIN] Save %d: not a Orvane save\n", slot); return false;
    case OrvaneParse::GameBlockDoesNotFit: std::printf("[MAIN] Save %d: its game block does not fit\n", slot); return false;
    case OrvaneParse::Short:
        std::printf("[MAIN] Save %d: the file was shorter than expected, nothing loaded\n", slot);
        return false;
    case OrvaneParse::Damaged:
        std::printf("[MAIN] Save %d is damaged (%s): not loaded\n", slot, escapeControlCharacters(why).c_str());
        return false;
    }

    resetLifeWatch();
    if (!loadGameData())
        return false;
    // The resets come before the staged save is applied, as they would wipe out what it restores.
    resetGameState();
    clearLifeThrottle();
    resetOrvaneGameBlock();
    applyOrvaneSave(staged);
    std::printf("[MAIN] Save %d loaded (Orvane): floor %d, room %d, camera %d\n", slot, currentFloor, currentRoom,
                int(newCamera));
    return true;
}

// Taking the lock waits for a write in progress to finish; later writes find the flag set and
// return false.
void finishSavesBeforeQuit() {
    std::lock_guard<std::mutex> lock(saveWriteMutex);
    savesClosed = true;
}
