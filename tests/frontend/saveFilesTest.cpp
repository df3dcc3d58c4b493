// Saves of the first four games against an independent peer (tools/fixtures/saveFile.py, written
// with python's struct): ours read by the peer and the peer's read by us, field by field, in every
// layout; damaged and cut-short saves refused with the game untouched; a save killed half-way never
// leaves a slot that loads as neither the old nor the new save; previews checked by ffprobe,
// ffmpeg, stb_image and python's zlib.
#include "data/data.h"
#include "frontend/frontend.h"
#include "frontend/saveLayout.h"
#include "frontend/savePreview.h"
#include "platform/platform.h"
#include "support/dataFolder.h"
#include "support/folderSyncRule.h"
#include "support/hex.h"
#include "support/logCapture.h"
#include "support/pakWriter.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"
#include "support/worldDataWriter.h"
#include "smallSaveWorld.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace {

using Fields = std::map<std::string, std::string>;

const char* layoutName(int game) {
    static const char* names[] = {"veld1", "default", "veld2", "veld3"};
    return names[game];
}

std::string peer() { return "python3 " + shellQuoted(sourceDir() + "/tools/fixtures/saveFile.py"); }

// ---- The record as the peer names it, from our fields ----

struct ObjectWord {
    const char* name;
    int16_t WorldObject::*field;
};
const ObjectWord kObjectWords[] = {
    {"actorIndex", &WorldObject::actorIndex},
    {"body", &WorldObject::body},
    {"zvType", &WorldObject::zvType},
    {"foundBody", &WorldObject::foundBody},
    {"foundName", &WorldObject::foundName},
    {"foundLife", &WorldObject::foundLife},
    {"x", &WorldObject::x},
    {"y", &WorldObject::y},
    {"z", &WorldObject::z},
    {"alpha", &WorldObject::alpha},
    {"beta", &WorldObject::beta},
    {"gamma", &WorldObject::gamma},
    {"floor", &WorldObject::floor},
    {"room", &WorldObject::room},
    {"lifeMode", &WorldObject::lifeMode},
    {"life", &WorldObject::life},
    {"extraWord", &WorldObject::stageLife},
    {"anim", &WorldObject::anim},
    {"frame", &WorldObject::frame},
    {"animType", &WorldObject::animType},
    {"animInfo", &WorldObject::animInfo},
    {"trackMode", &WorldObject::trackMode},
    {"trackNumber", &WorldObject::trackNumber},
    {"trackPosition", &WorldObject::trackPosition},
};

// The actor's words by the layouts' names; `wide` only in the wide layouts.
struct ActorWord {
    const char* name;
    int16_t Actor::*field;
    bool wide;
};
const ActorWord kActorWords[] = {
    {"worldObjectIndex", &Actor::worldObjectIndex, false},
    {"body", &Actor::body, false},
    {"objectFlagCopy", &Actor::testCol, false},
    {"screenRect.x1", &Actor::screenX1, false},
    {"screenRect.y1", &Actor::screenY1, false},
    {"screenRect.x2", &Actor::screenX2, false},
    {"screenRect.y2", &Actor::screenY2, false},
    {"roomX", &Actor::roomX, false},
    {"roomY", &Actor::roomY, false},
    {"roomZ", &Actor::roomZ, false},
    {"worldX", &Actor::worldX, false},
    {"worldY", &Actor::worldY, false},
    {"worldZ", &Actor::worldZ, false},
    {"alpha", &Actor::alpha, false},
    {"beta", &Actor::beta, false},
    {"gamma", &Actor::gamma, false},
    {"floor", &Actor::floor, false},
    {"room", &Actor::room, false},
    {"lifeMode", &Actor::lifeMode, false},
    {"life", &Actor::life, false},
    {"anim", &Actor::anim, false},
    {"animType", &Actor::animType, false},
    {"animInfo", &Actor::animInfo, false},
    {"nextAnim", &Actor::nextAnim, false},
    {"nextAnimType", &Actor::nextAnimType, false},
    {"nextAnimInfo", &Actor::nextAnimInfo, false},
    {"frame", &Actor::frame, false},
    {"frameCount", &Actor::frameCount, false},
    {"endFrame", &Actor::endFrame, false},
    {"endAnim", &Actor::endAnim, false},
    {"trackMode", &Actor::trackMode, false},
    {"trackNumber", &Actor::trackNumber, false},
    {"mark", &Actor::mark, false},
    {"trackPosition", &Actor::trackPosition, false},
    {"stepX", &Actor::stepX, false},
    {"stepY", &Actor::stepY, false},
    {"stepZ", &Actor::stepZ, false},
    {"movePosX", &Actor::stepCorrectionX, true},
    {"movePosY", &Actor::stepCorrectionY, true},
    {"movePosZ", &Actor::stepCorrectionZ, true},
    {"falling", &Actor::falling, false},
    {"turnState", &Actor::turnState, false},
    {"moveState", &Actor::moveState, false},
    {"colBy", &Actor::colBy, false},
    {"hardDec", &Actor::hardDec, false},
    {"hardCol", &Actor::hardCol, false},
    {"hit", &Actor::hit, false},
    {"hitBy", &Actor::hitBy, false},
    {"actionType", &Actor::animActionType, false},
    {"actionAnim", &Actor::actionAnim, false},
    {"actionFrame", &Actor::actionFrame, false},
    {"hitBoxSize", &Actor::hitBoxSize, false},
    {"hitForce", &Actor::hitForce, false},
    {"actionObject", &Actor::actionParam, false},
    {"actionPointX", &Actor::actionX, false},
    {"actionPointY", &Actor::actionY, false},
    {"actionPointZ", &Actor::actionZ, false},
    {"specialZone", &Actor::hardMat, true},
};

// What a save of the game holds, by the peer's names.
Fields flatten(const SaveContents& c, int game) {
    const SaveLayout layout = saveLayoutForGame(game);
    Fields f;
    auto put = [&](const std::string& name, int64_t value) { f[name] = std::to_string(value); };
    if (layout.thirdGameExtras) {
        put("difficulty0", c.difficulty.lifeLevel);
        put("difficulty1", c.difficulty.heroHitsLevel);
        put("difficulty2", c.difficulty.villainHitsLevel);
        f["extra"] = hex(c.extraBytes.empty() ? std::vector<uint8_t>(kSaveExtraZeroBytes) : c.extraBytes);
    }
    put("currentRoom", c.currentRoom);
    put("currentFloor", c.currentFloor);
    put("currentCamera", c.currentCamera);
    put("cameraTargetObject", c.cameraTargetObject);
    put("cameraTargetActor", c.cameraTargetActor);
    put("worldObjectCount", c.worldObjectCount);
    const size_t entries = game == VELD1 ? size_t(kVeld1SavedObjects) : size_t(c.worldObjectCount);
    for (size_t i = 0; i < entries; ++i) {
        const WorldObject o = i < c.worldObjects.size() ? c.worldObjects[i] : WorldObject{};
        const std::string at = "object" + std::to_string(i) + ".";
        for (const ObjectWord& w : kObjectWords)
            put(at + w.name, o.*w.field);
        put(at + "flags", o.flags);
        put(at + "foundFlag", o.foundFlag);
        if (layout.wideRecords)
            put(at + "mark", o.mark);
    }
    for (size_t i = 0; i < c.cvars.size(); ++i)
        put("cvar" + std::to_string(i), c.cvars[i]);
    const int lists = layout.wideRecords ? 2 : layout.inventoryCount;
    for (int i = 0; i < lists; ++i) {
        put("inHand" + std::to_string(i), c.inHand[i]);
        put("inventoryCount" + std::to_string(i), c.inventoryCounts[i]);
        for (int k = 0; k < (layout.wideRecords ? kInventoryListSize : kNarrowInventoryEntries); ++k)
            put("inventory" + std::to_string(i) + "." + std::to_string(k), c.inventories[i][k]);
    }
    put("inventoryEnabled", c.inventoryEnabled);
    if (layout.wideRecords)
        put("currentInventory", c.currentInventory);
    put("gameOver", c.gameOver);
    put("roomDarkness", c.roomDarkness);
    put("shakeAmplitude", c.shakeAmplitude);
    put("waterEffect", c.waterEffect);
    put("gameClock", c.gameClock);
    put("reserveLong", c.reserveLong);
    put("currentMusic", c.currentMusic);
    f["vars"] = hex(c.vars);
    for (int s = 0; s < kActorSlots; ++s) {
        const Actor& a = c.actors[size_t(s)];
        const std::string at = "actor" + std::to_string(s) + ".";
        for (const ActorWord& w : kActorWords)
            if (!w.wide || layout.wideRecords)
                put(at + w.name, a.*w.field);
        put(at + "flags", a.flags);
        const int32_t zv[] = {a.zv.x1, a.zv.x2, a.zv.y1, a.zv.y2, a.zv.z1, a.zv.z2};
        const char* zvNames[] = {"x1", "x2", "y1", "y2", "z1", "z2"};
        for (int k = 0; k < 6; ++k)
            put(at + "zv." + zvNames[k], int16_t(zv[k]));
        for (int k = 0; k < 3; ++k)
            put(at + "col" + std::to_string(k), a.col[k]);
        put(at + "chrono", a.chrono);
        put(at + "roomChrono", a.roomChrono);
        if (layout.wideRecords)
            put(at + "hybridFrameTick", a.hybridStartTick);
        const std::pair<const char*, const Interpolation*> timers[] = {
            {"fallInterpolation", &a.yInterp}, {"turnInterpolation", &a.betaInterp}, {"moveInterpolation", &a.speedInterp}};
        for (const auto& [name, t] : timers) {
            put(at + name + ".start", t->start);
            put(at + name + ".end", t->end);
            put(at + name + ".duration", t->duration);
            put(at + name + ".tick", layout.timeBytes == 2 ? uint16_t(t->startTick) : t->startTick);
        }
    }
    return f;
}

// A save's contents with a different value in almost every field; indices name things that exist
// and 16-bit tick stamps lie within 65535 ticks of the clock, so that a read gives them back as they are.
SaveContents sampleContents(int game, int objects) {
    SaveContents c;
    int next = 100;
    auto value = [&] { return int16_t(next++ % 30000); };
    c.difficulty = {2, 0, 1};
    c.currentRoom = 3, c.currentFloor = 4, c.currentCamera = 2;
    c.cameraTargetObject = int16_t(objects - 1), c.cameraTargetActor = 7;
    c.worldObjectCount = int16_t(objects);
    for (int i = 0; i < objects; ++i) {
        WorldObject o;
        for (const ObjectWord& w : kObjectWords)
            o.*w.field = value();
        o.actorIndex = int16_t(i % 51 - 1);
        o.flags = uint16_t(0x8000 + i), o.foundFlag = uint16_t(0xC000 + i), o.mark = value();
        c.worldObjects.push_back(o);
    }
    c.cvars.resize(size_t(cvarCountForGame(game)));
    for (int16_t& v : c.cvars)
        v = value();
    for (int i = 0; i < 2; ++i) {
        c.inHand[i] = int16_t(i), c.inventoryCounts[i] = int16_t(3 + i);
        for (int16_t& entry : c.inventories[i])
            entry = int16_t(next++ % objects);
    }
    c.inventoryEnabled = 1, c.currentInventory = 1, c.gameOver = 0, c.roomDarkness = 2, c.shakeAmplitude = 5;
    c.waterEffect = 1, c.gameClock = 987654, c.reserveLong = -123456789, c.currentMusic = 6;
    if (game == VELD3)
        c.extraBytes = {1, 2, 3, 250, 0, 7};
    for (int i = 0; i < 77; ++i)
        c.vars.push_back(uint8_t(i * 13));
    for (int s = 0; s < kActorSlots; ++s) {
        Actor& a = c.actors[size_t(s)];
        for (const ActorWord& w : kActorWords)
            a.*w.field = value();
        a.worldObjectIndex = int16_t(s % 3 == 0 ? -1 : s % objects);
        a.flags = uint16_t(0x9000 + s);
        a.zv = ZV{-s, s, -2 * s, 2 * s, -3 * s, 3 * s};
        a.col[0] = int16_t(s), a.col[1] = -1, a.col[2] = int16_t(49 - s);
        a.colBy = a.hit = a.hitBy = int16_t(s % 50);
        a.chrono = 70000 + s, a.roomChrono = -s, a.hybridStartTick = 123456 + s;
        a.yInterp = {uint16_t(60000 + s), -5, 30, c.gameClock - 100 - s};
        a.betaInterp = {uint16_t(s), 512, 0, c.gameClock - 65535};
        a.speedInterp = {1, 2, 3, c.gameClock};
    }
    return c;
}

Fields parseFields(const std::string& text) {
    Fields f;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            f[line.substr(0, eq)] = line.substr(eq + 1);
    return f;
}

// The names on which two records differ (at most a few), for a readable failure.
std::string differences(const Fields& expected, const Fields& actual) {
    std::string text;
    int shown = 0;
    for (const auto& [name, value] : expected) {
        const auto it = actual.find(name);
        if ((it == actual.end() || it->second != value) && shown++ < 8)
            text += name + ": " + value + " != " + (it == actual.end() ? "(missing)" : it->second) + "\n";
    }
    for (const auto& [name, value] : actual)
        if (!expected.count(name) && shown++ < 8)
            text += name + " is extra\n";
    return text;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The saves folder and the game's globals of one test, put back afterwards.
class SaveFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousFolder = savesFolder;
        savesFolder = scratch.path().string() + "/Saves/";
        previousGame = gameId;
        previousLanguage = gameLanguage;
    }
    void TearDown() override {
        savesFolder = previousFolder;
        gameId = previousGame;
        gameLanguage = previousLanguage;
        saveExtraBytes.clear();
    }
    // The running game of a game id with a sample's state: objects, constants, vars, actors.
    void useGame(int game, const SaveContents& c) {
        gameId = GameId(game);
        cvarIdTable = cvarIdTableForGame(game);
        CVars = c.cvars;
        worldObjects = c.worldObjects;
        worldObjectCount = c.worldObjectCount;
        std::free(vars);
        vars = static_cast<int16_t*>(std::malloc(c.vars.size()));
        std::memcpy(vars, c.vars.data(), c.vars.size());
        varsSize = int32_t(c.vars.size());
        std::copy(c.actors.begin(), c.actors.end(), actors);
        currentRoom = c.currentRoom, currentFloor = c.currentFloor, currentCamera = c.currentCamera;
        cameraTargetObject = c.cameraTargetObject, cameraTargetActor = c.cameraTargetActor;
    }
    // What a load must leave alone when it refuses a save.
    std::string runningGame() const {
        std::string state(reinterpret_cast<const char*>(actors), sizeof actors);
        state.append(reinterpret_cast<const char*>(worldObjects.data()), worldObjects.size() * sizeof(WorldObject));
        state.append(reinterpret_cast<const char*>(vars), size_t(varsSize));
        state.append(reinterpret_cast<const char*>(CVars.data()), CVars.size() * 2);
        state += std::to_string(currentRoom) + "," + std::to_string(currentFloor) + "," + std::to_string(worldObjectCount) + "," +
                 std::to_string(getGameClock());
        return state;
    }

    ScratchFolder scratch;
    std::string previousFolder, previousLanguage;
    GameId previousGame = VELD1;
};

// Objects in each game's sample: the third game's more than its split point.
int sampleObjects(int game) { return game == VELD3 ? 360 : 12; }

// The peer's job line for a save of a game in a layout and its fields file.
std::string peerJob(const char* mode, int game, const std::string& layout, size_t cvars, const std::string& save,
                    const std::string& fields) {
    return std::string(mode) + "\t" + std::to_string(game) + "\t" + layout + "\t" + std::to_string(cvars) + "\t" + save + "\t" +
           fields + "\n";
}

std::string fieldLines(const Fields& fields) {
    std::string lines;
    for (const auto& [name, value] : fields)
        lines += name + "=" + value + "\n";
    return lines;
}

TEST_F(SaveFilesTest, ThePeerReadsOurSavesAndWeReadItsFieldByField) {
    const int games[] = {VELD1, PIMB, VELD2, VELD3};
    std::map<int, SaveContents> ours;
    std::map<int, std::vector<uint8_t>> bytes;
    std::string jobs;
    for (int game : games) {
        ours[game] = sampleContents(game, sampleObjects(game));
        bytes[game] = writeSave(ours[game], game);
        const std::string name = layoutName(game);
        scratch.write(name + ".OBR", bytes[game]);
        scratch.write(name + ".fields", fieldLines(flatten(ours[game], game)));
        const size_t cvars = ours[game].cvars.size();
        jobs += peerJob("read", game, name, cvars, scratch.file(name + ".OBR"), scratch.file(name + ".seen"));
        jobs += peerJob("write", game, name, cvars, scratch.file(name + ".peer"), scratch.file(name + ".fields"));
    }
    scratch.write("jobs.txt", jobs);
    ASSERT_EQ(runCommand(peer() + " jobs " + shellQuoted(scratch.file("jobs.txt"))), 0);

    for (int game : games) {
        const std::string name = layoutName(game);
        SCOPED_TRACE(name);
        const Fields expected = flatten(ours[game], game);
        const std::vector<uint8_t> seenBytes = scratch.read(name + ".seen");
        const Fields seen = parseFields(std::string(seenBytes.begin(), seenBytes.end()));
        EXPECT_TRUE(seen == expected) << differences(expected, seen);

        const std::vector<uint8_t> theirs = scratch.read(name + ".peer");
        EXPECT_EQ(theirs.size(), bytes[game].size());
        SaveContents read;
        const std::string log =
            captureLog([&] { ASSERT_TRUE(readSave(theirs.data(), theirs.size(), game, int(ours[game].cvars.size()), 0, 4, read)); });
        EXPECT_EQ(read.layout, saveLayoutForGame(game));
        const Fields back = flatten(read, game);
        EXPECT_TRUE(back == expected) << differences(expected, back);
        if (game != PIMB) {
            EXPECT_NE(log.find("[MAIN] Save 4: original (GOG) layout"), std::string::npos) << log;
        }
    }
}

TEST_F(SaveFilesTest, OlderLayoutsAreToldApartByTheirHeader) {
    struct Case {
        int game;
        SaveLayout layout;
        const char* line;
        size_t actorBytes;
    };
    const Case cases[] = {
        {VELD1, saveLayoutVeld1, "Save 1: original (GOG) layout (1 inventory, 2-byte times)", 160},
        {VELD1, saveLayoutDefault, "Save 1: older engine layout (2 inventory, 4-byte times)", 166},
        {VELD2, saveLayoutDefault, "Save 1: older engine layout", 166},
        {VELD3, saveLayoutDefault, "Save 1: older engine layout", 166},
    };
    // Hand-made files of each layout, from the peer.
    std::string jobs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        const SaveContents sample = sampleContents(k.game, 12);
        const bool older = k.layout == saveLayoutDefault;
        const std::string file = "old" + std::to_string(i);
        scratch.write(file + ".fields", fieldLines(flatten(sample, older ? int(PIMB) : k.game)));
        jobs += peerJob("write", k.game, older ? "default" : layoutName(k.game), sample.cvars.size(), scratch.file(file + ".OBR"),
                        scratch.file(file + ".fields"));
    }
    scratch.write("jobs.txt", jobs);
    ASSERT_EQ(runCommand(peer() + " jobs " + shellQuoted(scratch.file("jobs.txt"))), 0);

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.line);
        const SaveContents sample = sampleContents(k.game, 12);
        const std::vector<uint8_t> bytes = scratch.read("old" + std::to_string(i) + ".OBR");
        SaveContents read;
        const std::string log =
            captureLog([&] { EXPECT_TRUE(readSave(bytes.data(), bytes.size(), k.game, int(sample.cvars.size()), 0, 1, read)); });
        EXPECT_NE(log.find(k.line), std::string::npos) << log;
        EXPECT_EQ(read.layout, k.layout);
        EXPECT_EQ(read.actors[5].roomX, sample.actors[5].roomX);
        EXPECT_EQ(read.actors[5].room, sample.actors[5].room);
        EXPECT_EQ(read.actors[5].floor, sample.actors[5].floor);
        EXPECT_EQ(read.actors[5].speedInterp.startTick, sample.actors[5].speedInterp.startTick);
        const size_t actorBlock = size_t(bytes[16]) << 24 | size_t(bytes[17]) << 16 | size_t(bytes[18]) << 8 | bytes[19];
        EXPECT_EQ(bytes.size() - actorBlock, 50 * k.actorBytes);
        EXPECT_EQ(read.inventoryCounts[1], k.layout.inventoryCount == 2 ? sample.inventoryCounts[1] : 0);
        EXPECT_EQ(read.inHand[1], k.layout.inventoryCount == 2 ? sample.inHand[1] : -1);
    }
}

TEST_F(SaveFilesTest, SixteenBitStampsComeBackAgainstTheRestoredClock) {
    SaveContents c = sampleContents(VELD2, 12);
    c.gameClock = 200000;
    c.actors[1].yInterp.startTick = 200000 - 100;
    c.actors[1].betaInterp.startTick = 200000 - 70000; // more than 65535 ticks before
    const std::vector<uint8_t> bytes = writeSave(c, VELD2);
    SaveContents read;
    captureLog([&] { ASSERT_TRUE(readSave(bytes.data(), bytes.size(), VELD2, int(c.cvars.size()), 0, 0, read)); });
    EXPECT_EQ(read.actors[1].yInterp.startTick, 200000 - 100);
    EXPECT_EQ(read.actors[1].betaInterp.startTick, 200000 - 70000 + 65536);
}

TEST_F(SaveFilesTest, TheThirdGameSplitsItsCountAndKeepsItsExtraBytes) {
    SaveContents c = sampleContents(VELD3, 360);
    c.extraBytes.clear();
    const std::vector<uint8_t> bytes = writeSave(c, VELD3);
    // The split words follow the three difficulty words and the six of the place, XORed.
    const size_t at = 4820 + 9 * 2;
    EXPECT_EQ((bytes[at] ^ kSaveXorKey) | (bytes[at + 1] ^ kSaveXorKey) << 8, 351);
    EXPECT_EQ((bytes[at + 2] ^ kSaveXorKey) | (bytes[at + 3] ^ kSaveXorKey) << 8, 9);
    SaveContents read;
    captureLog([&] { ASSERT_TRUE(readSave(bytes.data(), bytes.size(), VELD3, int(c.cvars.size()), 0, 0, read)); });
    EXPECT_EQ(read.extraBytes, std::vector<uint8_t>(kSaveExtraZeroBytes, 0));
    EXPECT_EQ(read.worldObjects.size(), 360u);
}

// Cut-short and damaged saves of every layout: refused with a line, the running game untouched.
bool startSmallWorld(int game, const DataFolder& data, int scripts);

TEST_F(SaveFilesTest, DamagedSavesAreRefusedAndTheGameIsLeftAsItWas) {
    for (int game : {VELD1, PIMB, VELD2, VELD3}) {
        SCOPED_TRACE(layoutName(game));
        // The game's own objects file is there: only the save is to blame.
        resetFileLayerForTests();
        DataFolder data;
        ASSERT_TRUE(startSmallWorld(game, data, 0));
        std::vector<uint8_t> whole;
        captureLog([&] { ASSERT_TRUE(saveGame(2)); });
        whole = readFile(makeSaveFileName(2, ".OBR"));
        ASSERT_FALSE(whole.empty());
        std::vector<std::vector<uint8_t>> damaged;
        for (size_t length : {size_t(0), size_t(19), size_t(20), size_t(4100), whole.size() / 2, whole.size() - 8001,
                              whole.size() - 100, whole.size() - 1})
            damaged.emplace_back(whole.begin(), whole.begin() + std::min(length, whole.size()));
        std::vector<uint8_t> badOffset = whole;
        badOffset[8] = badOffset[12] = 0x7F; // the state block and the vars far past the end
        damaged.push_back(badOffset);
        std::vector<uint8_t> badActor = whole;
        const size_t lastActor = whole.size() - size_t(game == VELD1 ? 160 : game == PIMB ? 166 : game == VELD2 ? 180 : 182);
        badActor[lastActor] = 0x77, badActor[lastActor + 1] = 0x77;
        damaged.push_back(badActor);

        const std::string before = runningGame();
        for (size_t i = 0; i < damaged.size(); ++i) {
            SCOPED_TRACE("damaged copy " + std::to_string(i) + " of " + std::to_string(damaged[i].size()) + " bytes");
            scratch.write("Saves/SAVE3.OBR", damaged[i]);
            const std::string log = captureLog([&] { EXPECT_FALSE(loadGame(3)); });
            EXPECT_NE(log.find("[MAIN] Save 3 is damaged"), std::string::npos) << log;
            EXPECT_EQ(runningGame(), before);
        }
    }
}

TEST_F(SaveFilesTest, TheLanguageFileDecidesWhichThirdGameSavesMayBeLoaded) {
    struct Case {
        int game;
        const char* saved; // null: no ".LNG" file
        const char* current;
        bool matches;
    };
    const Case cases[] = {
        {VELD3, "FRANCAIS", "FRANCAIS", true}, {VELD3, "FRANCAIS", "ENGLISH", false}, {VELD3, "DEUTSCH", "ENGLISH", true},
        {VELD3, "ENGLISH", "FRANCAIS", false}, {VELD3, nullptr, "FRANCAIS", true},    {VELD2, "FRANCAIS", "ENGLISH", true},
    };
    for (const Case& k : cases) {
        std::filesystem::remove(makeSaveFileName(5, ".LNG"));
        if (k.saved)
            scratch.write(std::string("Saves/SAVE5.LNG"), std::string(k.saved));
        gameId = GameId(k.game);
        gameLanguage = k.current;
        EXPECT_EQ(slotLanguageMatches(5), k.matches) << (k.saved ? k.saved : "none") << " under " << k.current;
    }
    // A third-game save writes the language beside it.
    useGame(VELD3, sampleContents(VELD3, 12));
    gameLanguage = "FRANCAIS";
    captureLog([&] { ASSERT_TRUE(saveGame(6)); });
    EXPECT_EQ(readFile(makeSaveFileName(6, ".LNG")), std::vector<uint8_t>({'F', 'R', 'A', 'N', 'C', 'A', 'I', 'S'}));
}

// A save killed at any moment leaves the slot holding the old or the new save whole; a save that
// cannot be written (the file size limit) returns false and leaves the old one.
TEST_F(SaveFilesTest, AKilledOrFailedSaveNeverLosesTheSlot) {
    SaveContents first = sampleContents(VELD2, 12), second = first;
    second.worldObjectCount = 300;
    second.worldObjects.resize(300);
    second.vars.resize(500, 9);
    useGame(VELD2, first);
    captureLog([&] { ASSERT_TRUE(saveGame(1)); });
    const std::vector<uint8_t> oldSave = readFile(makeSaveFileName(1, ".OBR"));
    useGame(VELD2, second);
    const std::vector<uint8_t> newSave = writeSave(gatherSaveContents(), VELD2);
    ASSERT_NE(oldSave.size(), newSave.size());
    ASSERT_FALSE(oldSave.empty());

    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::freopen("/dev/null", "w", stdout);
            for (;;)
                saveGame(1);
        }
        usleep(useconds_t(1000 + random() % 20000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const std::vector<uint8_t> slot = readFile(makeSaveFileName(1, ".OBR"));
        EXPECT_TRUE(slot == oldSave || slot == newSave) << "round " << round << ": " << slot.size() << " bytes";
        SaveContents read;
        captureLog([&] { EXPECT_TRUE(readSave(slot.data(), slot.size(), VELD2, int(first.cvars.size()), 0, 1, read)); });
    }

    // The next save of the slot clears what the killed ones left.
    captureLog([&] { ASSERT_TRUE(saveGame(1)); });
    for (const auto& entry : std::filesystem::directory_iterator(scratch.file("Saves")))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();

    std::filesystem::copy_file(scratch.file("Saves/SAVE1.OBR"), scratch.file("Saves/SAVE2.OBR"));
    scratch.write("Saves/SAVE2.png", std::string("the old save's preview"));
    const std::vector<uint8_t> kept = readFile(makeSaveFileName(2, ".OBR"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::freopen("/dev/null", "w", stdout);
        std::_Exit(saveGame(2) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save reported success";
    EXPECT_EQ(readFile(makeSaveFileName(2, ".OBR")), kept);
    // The old preview, taken away while the save was written, is back beside its save.
    const std::vector<uint8_t> preview = readFile(makeSaveFileName(2, ".png"));
    EXPECT_EQ(std::string(preview.begin(), preview.end()), "the old save's preview");
}

// A save whose rename was made but whose folder could not be synced is the slot's save: it is told
// so, and its files stay one set, the new save beside its own language file and no old picture.
TEST_F(SaveFilesTest, ASaveWhoseFolderCannotBeSyncedIsTheSlotsNewSave) {
    useGame(VELD3, sampleContents(VELD3, 12));
    captureLog([&] { ASSERT_TRUE(saveGame(4)); });
    scratch.write("Saves/SAVE4.png", std::string("the old save's preview"));
    scratch.write("Saves/SAVE4.LNG", std::string("ENGLISH"));
    gameLanguage = "FRANCAIS";
    SaveContents changed = sampleContents(VELD3, 12);
    changed.vars.resize(300, 7);
    useGame(VELD3, changed);
    const std::vector<uint8_t> newSave = writeSave(gatherSaveContents(), VELD3);
    ASSERT_EQ(getSnapshotPixels(), nullptr);
    std::string log;
    {
        FolderSyncRule rule(EIO);
        log = captureLog([&] { EXPECT_TRUE(saveGame(4)); });
    }
    EXPECT_EQ(readFile(makeSaveFileName(4, ".OBR")), newSave);
    EXPECT_EQ(readFile(makeSaveFileName(4, ".LNG")), std::vector<uint8_t>({'F', 'R', 'A', 'N', 'C', 'A', 'I', 'S'}));
    EXPECT_FALSE(std::filesystem::exists(makeSaveFileName(4, ".png"))) << "the old save's picture beside the new save";
    EXPECT_EQ(log.find("keeps its old save"), std::string::npos) << log;
    EXPECT_NE(log.find("[MAIN] Saved slot 4 (" + std::to_string(newSave.size()) +
                       " bytes), but the saves folder could not be synced (cannot sync the folder "),
              std::string::npos)
        << log;
}

// A small world on disk: six objects on floor 0, two rooms with a camera each, eight vars, and
// the constant that picks the second inventory set to 2.
void writeSmallWorld(int game, const DataFolder& folder) {
    WorldDataSpec spec = smallSaveWorld(game);
    if (hasCVar(25))
        spec.defines[size_t(findCVarIndex(25))] = 2;
    writeWorldData(spec, folder.path().string());
}

// The small world as the running game of a game id, with `scripts` life scripts: its data
// loaded, in room 1 of floor 0. False when the data does not load.
bool startSmallWorld(int game, const DataFolder& data, int scripts = 0) {
    gameId = GameId(game);
    cvarIdTable = cvarIdTableForGame(game);
    CVars.assign(size_t(cvarCountForGame(game)), 0);
    writeSmallWorld(game, data);
    if (scripts > 0) {
        PakWriter pak;
        for (int i = 0; i < scripts; ++i)
            pak.addStored({0, 0});
        data.writePak("LISTLIFE", pak);
    }
    bool loaded = false;
    captureLog([&] {
        loaded = loadGameData();
        if (loaded) {
            resetGameState();
            loadFloor(0);
            ChangeSalle(1);
        }
    });
    return loaded;
}

// The running game's save as the peer writes it, with some fields changed, into a slot of the
// saves folder; the peer's exit status.
int writeByPeer(const ScratchFolder& scratch, int game, const Fields& changed, int slot) {
    Fields fields = flatten(gatherSaveContents(), game);
    for (const auto& [name, value] : changed)
        fields[name] = value;
    scratch.write("peer.fields", fieldLines(fields));
    std::filesystem::create_directories(scratch.path() / "Saves");
    return runCommand(peer() + " write " + std::to_string(game) + " " + layoutName(game) + " " + std::to_string(CVars.size()) +
                      " " + shellQuoted(makeSaveFileName(slot, ".OBR")) + " < " + shellQuoted(scratch.file("peer.fields")));
}

TEST_F(SaveFilesTest, ALoadReplacesTheRunningGameWithTheSave) {
    for (int game : {VELD1, VELD3}) {
        SCOPED_TRACE(layoutName(game));
        resetFileLayerForTests();
        DataFolder data;
        ASSERT_TRUE(startSmallWorld(game, data));
        // The game as it is saved.
        currentCamera = 0;
        cameraTargetObject = 2;
        const int16_t held[] = {3, 3, 4};
        std::copy(held, held + 3, inventories[0]);
        inventoryCounts[0] = 3;
        inHand[0] = 3;
        currentInventory = 0;
        vars[2] = 77;
        actors[4] = Actor{};
        actors[4].worldObjectIndex = 1, actors[4].life = 5, actors[4].room = 1;
        actors[4].roomX = 10, actors[4].roomY = 20, actors[4].roomZ = 30;
        worldObjects[1].actorIndex = 4;
        setGameClock(5000);
        difficultySettings = {0, 2, 1};
        captureLog([&] { ASSERT_TRUE(saveGame(0)); });
        // The game moves on.
        currentFloor = 0;
        captureLog([] { ChangeSalle(0); });
        vars[2] = 1;
        actors[4] = Actor{};
        inventoryCounts[0] = 0;
        setGameClock(99999);
        difficultySettings = {1, 1, 1};
        worldObjects[1].x = 1234;

        const std::string log = captureLog([&] { ASSERT_TRUE(loadGame(0)); });
        EXPECT_NE(log.find("[MAIN] Loaded slot 0: floor 0, room 1"), std::string::npos) << log;
        EXPECT_EQ(currentRoom, 1);
        EXPECT_EQ(newCamera, 0);
        EXPECT_EQ(cameraTargetObject, 2);
        EXPECT_EQ(vars[2], 77);
        EXPECT_EQ(getGameClock(), 5000);
        EXPECT_EQ(worldObjects[1].x, 100);
        EXPECT_EQ(worldObjects.size(), game == VELD1 ? 300u : 6u);
        EXPECT_EQ(worldObjectCount, 6);
        EXPECT_EQ(actors[4].worldObjectIndex, 1);
        EXPECT_EQ(actors[4].life, 5);
        EXPECT_EQ(inHand[0], 3);
        if (game == VELD3) {
            // The wide layouts keep each held object once; a stored first inventory with the
            // constant at 2 becomes the second; the difficulty comes back; a body-less actor gets
            // the point box.
            EXPECT_EQ(inventoryCounts[0], 2);
            EXPECT_EQ(inventories[0][1], 4);
            EXPECT_EQ(currentInventory, 1);
            EXPECT_EQ(difficultySettings.heroHitsLevel, 2);
            EXPECT_EQ(actors[4].zv.x1, 10);
            EXPECT_EQ(actors[4].zv.y2, 20);
            EXPECT_EQ(actors[4].zv.z1, 30);
        } else {
            EXPECT_EQ(inventoryCounts[0], 3);
            EXPECT_EQ(currentInventory, 0);
            EXPECT_EQ(difficultySettings.heroHitsLevel, 1);
        }

        // A save of a floor the game does not have is refused before anything changes.
        currentFloor = 7;
        captureLog([&] { ASSERT_TRUE(saveGame(1)); });
        currentFloor = 0;
        const std::string before = runningGame();
        const std::string refused = captureLog([&] { EXPECT_FALSE(loadGame(1)); });
        EXPECT_NE(refused.find("names floor 7, which this game does not have"), std::string::npos) << refused;
        EXPECT_EQ(runningGame(), before);
        resetFileLayerForTests();
    }
}

// A save whose room, scripts or actors' rooms the game does not have would load into a room with
// no camera or run a missing script every frame: it is refused with its reason, the game unchanged.
TEST_F(SaveFilesTest, ASaveOfAPlaceOrScriptTheGameDoesNotHaveIsRefused) {
    struct Case {
        const char* name;
        void (*change)(); // the running game's change before it is saved
        const char* why;  // null: the save loads
    };
    const Case cases[] = {
        {"a known script", [] { actors[4].life = 5; }, nullptr},
        {"a room past the floor's", [] { currentRoom = 2; }, "its room is not on its floor"},
        {"a negative room", [] { currentRoom = -1; }, "its room is not on its floor"},
        {"an actor's script past the archive", [] { actors[4].life = 30000; }, "an actor names a life script"},
        {"an actor's negative script", [] { actors[4].life = -2; }, "an actor names a life script"},
        {"an object's script past the archive", [] { worldObjects[5].life = 6; }, "a world object names a life script"},
        {"an actor in a room past the floor's", [] { actors[4].room = 9; }, "an actor stands in a room that is not on its floor"},
    };
    for (int game : {VELD1, VELD3}) {
        SCOPED_TRACE(layoutName(game));
        resetFileLayerForTests();
        DataFolder data;
        ASSERT_TRUE(startSmallWorld(game, data, 6)); // scripts 0 to 5
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            captureLog([] { ChangeSalle(1); });
            actors[4] = Actor{};
            actors[4].worldObjectIndex = 1, actors[4].life = 0, actors[4].room = 1, actors[4].floor = 0;
            worldObjects[1].actorIndex = 4;
            worldObjects[5].life = -1;
            c.change();
            captureLog([&] { ASSERT_TRUE(saveGame(2)); });
            captureLog([] { ChangeSalle(0); });
            actors[4].life = 1;
            const std::string before = runningGame();
            std::string log;
            log = captureLog([&] { EXPECT_EQ(loadGame(2), c.why == nullptr); });
            if (c.why) {
                EXPECT_NE(log.find(std::string("[MAIN] Save 2 is damaged (") + c.why), std::string::npos) << log;
                EXPECT_EQ(runningGame(), before);
            } else {
                EXPECT_EQ(currentRoom, 1);
                EXPECT_EQ(actors[4].life, 5);
            }
        }
        resetFileLayerForTests();
    }
}

// A save cannot be loaded while the game's own objects file cannot be read (the load reads it
// again): the log says so, and blames neither the save nor the slot.
TEST_F(SaveFilesTest, ASaveIsRefusedWhileTheGamesObjectsFileCannotBeRead) {
    struct Case {
        const char* name;
        void (*change)(const DataFolder& data);
    };
    const Case cases[] = {
        {"missing", [](const DataFolder& data) { std::filesystem::remove(data.path() / "OBJETS.OBR"); }},
        {"cut short", [](const DataFolder& data) { std::filesystem::resize_file(data.path() / "OBJETS.OBR", 3); }},
    };
    for (int game : {VELD1, VELD3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(layoutName(game)) + ", OBJETS.OBR " + c.name);
            resetFileLayerForTests();
            DataFolder data;
            ASSERT_TRUE(startSmallWorld(game, data));
            captureLog([&] { ASSERT_TRUE(saveGame(2)); });
            c.change(data);
            resetFileLayerForTests();
            const std::string before = runningGame();
            const std::string log = captureLog([&] { EXPECT_FALSE(loadGame(2)); });
            EXPECT_NE(log.find("[MAIN] Save 2 not loaded: the game's data file OBJETS.OBR cannot be read\n"), std::string::npos)
                << log;
            EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
            EXPECT_EQ(runningGame(), before);
            resetFileLayerForTests();
        }
    }
}

// A save whose vars block is empty loads: it has no vars to copy.
TEST_F(SaveFilesTest, ASaveWithoutVarsLoads) {
    resetFileLayerForTests();
    DataFolder data;
    ASSERT_TRUE(startSmallWorld(VELD2, data));
    captureLog([] { ChangeSalle(0); });
    SaveContents contents = gatherSaveContents();
    contents.vars.clear();
    scratch.write("Saves/SAVE4.OBR", writeSave(contents, VELD2));
    const std::string log = captureLog([&] { EXPECT_TRUE(loadGame(4)); });
    EXPECT_NE(log.find("[MAIN] Loaded slot 4: floor 0, room 0"), std::string::npos) << log;
    resetFileLayerForTests();
}

// Values the games carry as they stand load: a third-game count that differs from its split words
// (the entries read are the words' sum), and a first-game count above its 300 entries with unused
// entries that hold other bytes. The saves are written by the peer.
TEST_F(SaveFilesTest, SavesLoadWithTheValuesTheGamesCarry) {
    struct Case {
        int game;
        int count;         // the count field
        int stored;        // entries the third game's split words add up to
        size_t tableAfter; // world objects after the load
    };
    const Case cases[] = {
        {VELD3, 4, 6, 6},
        {VELD3, 9, 6, 6},
        {VELD1, 320, 0, 300},
        {VELD1, 6, 0, 300}, // with an unused entry that names an actor slot no game has
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(layoutName(c.game)) + " count " + std::to_string(c.count));
        resetFileLayerForTests();
        DataFolder data;
        ASSERT_TRUE(startSmallWorld(c.game, data));
        Fields fields{{"worldObjectCount", std::to_string(c.count)}, {"object5.x", "4321"}};
        if (c.game == VELD3)
            fields["storedObjects"] = std::to_string(c.stored);
        else if (c.count < 250)
            fields["object250.actorIndex"] = "77";
        ASSERT_EQ(writeByPeer(scratch, c.game, fields, 5), 0);
        const std::string log = captureLog([&] { EXPECT_TRUE(loadGame(5)); });
        EXPECT_NE(log.find("[MAIN] Loaded slot 5"), std::string::npos) << log;
        EXPECT_EQ(worldObjectCount, c.count);
        EXPECT_EQ(worldObjects.size(), c.tableAfter);
        EXPECT_EQ(worldObjects[5].x, 4321);
        // Saved again, the count stays what was loaded.
        captureLog([&] { ASSERT_TRUE(saveGame(6)); });
        const std::vector<uint8_t> again = readFile(makeSaveFileName(6, ".OBR"));
        SaveContents read;
        const int32_t gameObjects = countGameDataObjects();
        ASSERT_GE(gameObjects, 0);
        captureLog([&] { ASSERT_TRUE(readSave(again.data(), again.size(), c.game, int(CVars.size()), size_t(gameObjects), 6, read)); });
        EXPECT_EQ(read.worldObjectCount, c.count);
        resetFileLayerForTests();
    }
}

// A save the game wrote loads back, whatever count the save it came from carried: below, equal to
// and above the entries stored (the third game's split words; the other layouts store as many as
// their count, the first game 300), negative, and entries past the game's own six objects. The
// object named in hand, in the inventory, by the camera and by an actor lies past the count but
// inside the table the game indexes; it and a moved object come back from every save.
// One layout's cases per test, so that the layouts' rounds run side by side.
class SaveFilesRoundTrip : public SaveFilesTest, public testing::WithParamInterface<int> {};

TEST_P(SaveFilesRoundTrip, ASaveTheGameWroteLoadsBack) {
    struct Case {
        int game;
        int count;  // the count field of the first save
        int stored; // the entries it stores
        int named;  // the object in hand, in the inventory, followed by the camera, of actor 4
    };
    const Case cases[] = {
        {VELD3, 2, 4, 3}, {VELD3, -3, 4, 3}, {VELD3, 4, 4, 3},     {VELD3, 9, 4, 3},     {VELD3, 2, 8, 7},
        {VELD2, 2, 2, 5}, {VELD2, 6, 6, 5},  {VELD2, 9, 9, 8},     {PIMB, 2, 2, 5},      {PIMB, 6, 6, 5},
        {PIMB, 9, 9, 8},  {VELD1, 2, 300, 5}, {VELD1, 6, 300, 5}, {VELD1, 320, 300, 5},
    };
    for (const Case& c : cases) {
        if (c.game != GetParam())
            continue;
        SCOPED_TRACE(std::string(layoutName(c.game)) + " count " + std::to_string(c.count) + ", " + std::to_string(c.stored) +
                     " stored");
        resetFileLayerForTests();
        DataFolder data;
        ASSERT_TRUE(startSmallWorld(c.game, data));
        worldObjects[3].x = 4321;
        Fields fields{{"worldObjectCount", std::to_string(c.count)}, {"inventoryCount0", "1"}, {"actor4.room", "1"}};
        if (c.game == VELD3)
            fields["storedObjects"] = std::to_string(c.stored);
        for (const char* name : {"inHand0", "inventory0.0", "cameraTargetObject", "actor4.worldObjectIndex"})
            fields[name] = std::to_string(c.named);
        ASSERT_EQ(writeByPeer(scratch, c.game, fields, 5), 0);
        const size_t table = c.game == VELD1 ? 300u : size_t(std::max(6, c.stored));
        const int16_t movedX = c.stored > 3 ? 4321 : 300;
        // The first load, then two rounds of saving and loading what was saved.
        for (int slot : {5, 6, 7}) {
            SCOPED_TRACE("slot " + std::to_string(slot));
            if (slot > 5)
                captureLog([&] { ASSERT_TRUE(saveGame(slot)); });
            const std::string log = captureLog([&] { EXPECT_TRUE(loadGame(slot)); });
            EXPECT_NE(log.find("[MAIN] Loaded slot " + std::to_string(slot)), std::string::npos) << log;
            EXPECT_EQ(worldObjectCount, c.count);
            EXPECT_EQ(worldObjects.size(), table);
            EXPECT_EQ(inHand[0], c.named);
            EXPECT_EQ(inventories[0][0], c.named);
            EXPECT_EQ(cameraTargetObject, c.named);
            EXPECT_EQ(actors[4].worldObjectIndex, c.named);
            EXPECT_EQ(worldObjects[3].x, movedX);
        }
        resetFileLayerForTests();
    }
}

INSTANTIATE_TEST_SUITE_P(EachLayout, SaveFilesRoundTrip, testing::Values(VELD3, VELD2, PIMB, VELD1),
                         [](const testing::TestParamInfo<int>& info) { return std::string(layoutName(info.param)); });

// ---- Previews ----

TEST(SavePreviewTest, TheSnapshotIsScaledByBoxAverages) {
    struct Case {
        int width, height, previewWidth, previewHeight;
    };
    for (const Case& k : {Case{1280, 800, 320, 200}, Case{200, 100, 200, 100}, Case{2000, 3, 320, 1}}) {
        std::vector<uint8_t> rgba(size_t(k.width) * size_t(k.height) * 4);
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = uint8_t((i * 7 + i / 4093) % 251);
        const PreviewPicture p = scaleSnapshotForSave(rgba.data(), k.width, k.height);
        ASSERT_EQ(p.width, k.previewWidth);
        ASSERT_EQ(p.height, k.previewHeight);
        // A few pixels against the average of their box.
        const int bw = k.width / k.previewWidth, bh = k.height / k.previewHeight;
        // Where the boxes are all alike; otherwise the first box (2000 / 320 is not whole).
        const bool even = k.width % k.previewWidth == 0 && k.height % k.previewHeight == 0;
        for (auto [x, y] :
             {std::pair{0, 0}, std::pair{k.previewWidth - 1, k.previewHeight - 1}, std::pair{k.previewWidth / 2, 0}})
            for (int c = 0; c < 3 && (even || x == 0); ++c) {
                unsigned sum = 0;
                for (int j = 0; j < bh; ++j)
                    for (int i = 0; i < bw; ++i)
                        sum += rgba[(size_t(y * bh + j) * size_t(k.width) + size_t(x * bw + i)) * 4 + size_t(c)];
                EXPECT_EQ(p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3 + size_t(c)], sum / unsigned(bw * bh))
                    << k.width << "x" << k.height << " pixel " << x << "," << y;
            }
    }
}

TEST(SavePreviewTest, ThePngDecodesWithEveryReaderAndItsChunksCarryTheirCrc) {
    ScratchFolder folder;
    std::vector<uint8_t> rgb(320 * 200 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 31 / 7);
    const std::string path = folder.file("preview.png");
    ASSERT_TRUE(writePng(path, rgb.data(), 320, 200));

    int w = 0, h = 0, channels = 0;
    stbi_uc* decoded = stbi_load(path.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(channels, 3);
    EXPECT_EQ(std::memcmp(decoded, rgb.data(), rgb.size()), 0);
    stbi_image_free(decoded);

    if (haveTool("ffprobe") && haveTool("ffmpeg")) {
        EXPECT_EQ(commandOutput("ffprobe -v error -show_entries stream=width,height,pix_fmt -of csv=p=0 " + shellQuoted(path)),
                  "320,200,rgb24\n");
        ASSERT_EQ(
            runCommand("ffmpeg -v error -y -i " + shellQuoted(path) + " -f rawvideo -pix_fmt rgb24 " + shellQuoted(folder.file("raw.rgb"))),
            0);
        EXPECT_EQ(folder.read("raw.rgb"), rgb);
    } else {
        std::printf("ffprobe or ffmpeg missing: their checks are skipped\n");
        EXPECT_FALSE(toolsRequired()) << "ffprobe or ffmpeg missing";
    }
    const std::string check = "import struct, sys, zlib\n"
                              "d = open(sys.argv[1], 'rb').read(); p = 8; bad = 0\n"
                              "while p < len(d):\n"
                              "    n, = struct.unpack('>I', d[p:p+4]); body = d[p+4:p+8+n]\n"
                              "    crc, = struct.unpack('>I', d[p+8+n:p+12+n]); bad += crc != zlib.crc32(body)\n"
                              "    print(body[:4].decode()); p += 12 + n\n"
                              "sys.exit(bad)\n";
    folder.write("crc.py", check);
    EXPECT_EQ(commandOutput("python3 " + shellQuoted(folder.file("crc.py")) + " " + shellQuoted(path) + " && echo good"),
              "IHDR\nIDAT\nIEND\ngood\n");
}

TEST_F(SaveFilesTest, ASaveWithoutSnapshotDeletesTheSlotsOldPreview) {
    scratch.write("Saves/SAVE7.png", std::string("an old preview"));
    useGame(VELD1, sampleContents(VELD1, 12));
    ASSERT_EQ(getSnapshotPixels(), nullptr);
    captureLog([&] { ASSERT_TRUE(saveGame(7)); });
    EXPECT_FALSE(std::filesystem::exists(makeSaveFileName(7, ".png")));
    EXPECT_TRUE(std::filesystem::exists(makeSaveFileName(7, ".OBR")));
}

} // namespace
