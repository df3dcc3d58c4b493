// Random LIFE bytecode run against a small world in every game's numbering: the script, a found
// life, and the expression evaluator straight over the bytes.
#include "data/data.h"
#include "fuzzFolder.h"
#include "data/dataFile.h"
#include "data/gameDetection.h"
#include "data/optionsRecord.h"
#include "frontend/frontend.h"
#include "platform/frameHandOver.h"
#include "platform/platform.h"
#include "world/world.h"
#include "world/actor.h"
#include "world/floor.h"
#include "world/gameData.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/worldObject.h"
#include "world/collisionBoxes.h"
#include "world/objectPlacement.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// LISTLIFE.PAK with stored entries.
void writeArchive(const std::string& path, const std::vector<std::vector<uint8_t>>& entries) {
    // The first word (0) and the offset table, filled in below.
    std::vector<uint8_t> out(4 + 4 * entries.size(), 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        const uint32_t offset = uint32_t(out.size());
        for (int b = 0; b < 4; ++b)
            out[4 + 4 * i + size_t(b)] = uint8_t(offset >> (8 * b));
        putU32(out, 0);
        putU32(out, uint32_t(entries[i].size()));
        putU32(out, uint32_t(entries[i].size()));
        out.insert(out.end(), {0, 0, 0, 0});
        out.insert(out.end(), entries[i].begin(), entries[i].end());
    }
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
    }
}

std::vector<int16_t> variables(64);

void buildWorld(int game, uint8_t shape) {
    gameId = GameId(game);
    options.logLifeScripts = (shape & 0x80) != 0;
    worldObjects.assign(12, WorldObject{});
    for (size_t i = 0; i < worldObjects.size(); ++i) {
        worldObjects[i].foundLife = int16_t(i % 3 == 0 ? 1 : -1);
        worldObjects[i].room = int16_t(i % 4);
        worldObjects[i].foundFlag = uint16_t(i * 0x1111);
    }
    for (Actor& actor : actors)
        actor = Actor{};
    const int withActors = shape & 7;
    for (int i = 0; i < withActors; ++i) {
        actors[i].worldObjectIndex = int16_t(i + 2);
        actors[i].room = int16_t(i % 4);
        actors[i].zv = {-50 * i, 50, 0, 80, -20, 20 * i};
        actors[i].col[0] = int16_t(i - 1);
        actors[i].colBy = int16_t(7 - i);
        actors[i].flags = 0x10;
        // TRACK script 0 (the fuzzer's bytes): CONTINUE_TRACK and DO_MOVE read it at any position.
        actors[i].trackMode = int16_t(i % 4);
        actors[i].trackNumber = int16_t(i % 2 - 1 + (shape >> 5 & 1));
        actors[i].trackPosition = int16_t(i * 3 - 2);
        worldObjects[size_t(i + 2)].actorIndex = int16_t(i);
    }
    if (shape & 0x40) // every slot taken: found lives have nowhere to run
        for (Actor& actor : actors)
            if (actor.worldObjectIndex == -1)
                actor.worldObjectIndex = 11;
    std::fill(variables.begin(), variables.end(), 0);
    vars = variables.data();
    varsSize = int32_t(variables.size() * 2);
    CVars.assign(8, 3);
    rooms.assign(4, Room{});
    rooms[1].cameras = {2, 3};
    rooms[2].hardBoxes = {RoomBox{ZV{-100, 100, 0, 200, -100, 100}, 0, 0}};
    currentRoom = 1;
    currentCamera = 0;
    currentActorIndex = lifeActorIndex = 0;
    currentActor = lifeActor = &actors[0];
}

// The main thread's side of the frame hand-over for the screens that scripts hold frame by frame:
// every frame passes 8 ticks, and a key is down every other frame, so that every wait ends: the
// confirm key, and every third time Escape, which is the way out of an inventory whose object
// offers no action.
void serveFrames() {
    createFrameSemaphores();
    frameClockNs = [] {
        static uint64_t now = 0;
        return now += 8 * tickPeriodNs;
    };
    betweenFramesHook = [] {
        static uint8_t frame = 0;
        ++frame;
        key = frame & 1 ? (frame % 6 == 5 ? 27 : 28) : 0;
        Click = 0;
    };
    std::thread([] {
        for (;;) {
            frameReadySemaphore->release();
            frameDoneSemaphore->acquire();
        }
    }).detach();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string folder = [] {
        const std::string path = fuzzFolder::ownFolder("life");
        // The resources the inventory of the second and third games cannot open without: their
        // pictures (entries 14-16) and sprite banks (entries 18-20, without sprites).
        std::vector<std::vector<uint8_t>> resources(21, std::vector<uint8_t>{0, 0});
        for (int entry = 14; entry <= 16; ++entry)
            resources[size_t(entry)].assign(64000, 0);
        writeArchive(path + "OBR_RESS.PAK", resources);
        return path;
    }();
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    static bool framesServed = (serveFrames(), true);
    (void)framesServed;
    if (size < 2)
        return 0;
    dataFolderPath = folder;
    buildWorld(data[0] % kGameCount, data[1]);
    const std::vector<uint8_t> script(data + 2, data + size);
    const std::vector<uint8_t> foundLife(data + 2 + (size - 2) / 2, data + size);
    writeArchive(folder + "LISTLIFE.PAK", {script, foundLife});
    writeArchive(folder + "LISTTRAK.PAK", {foundLife});
    listLife = createHqrCache("LISTLIFE", 65000);
    listTrak = createHqrCache("LISTTRAK", 20000);
    clearFoundLifeTimers();

    processLife(0, false);
    processFoundLife(data[1] % 12);
    processFoundLife(3);

    // The evaluator alone over the same words.
    std::vector<int16_t> words(script.size() / 2);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = int16_t(script[2 * i] | (script[2 * i + 1] << 8));
    setLifeScript(words.data(), words.size());
    currentLifeNumber = 0;
    for (int i = 0; i < 16 && !lifeRunFault; ++i)
        evalVar();
    setLifeScript(nullptr, 0);
    currentLifeNumber = -1;
    listLife.reset();
    listTrak.reset();
    return 0;
}
