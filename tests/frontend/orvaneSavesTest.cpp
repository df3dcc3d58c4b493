// The fifth game's saves against an independent peer (tools/fixtures/orvaneSaveFile.py, written with
// python's struct): ours read by the peer field by field and the peer's loaded by us with the game
// state unchanged; damaged, foreign and cut-short files refused with the game untouched; a save
// killed at any moment or failing half-way never loses the slot; the thumbnail against computed
// pixels and python3.
#include "audio/audio.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "frontend/orvaneSaveLayout.h"
#include "frontend/savePreview.h"
#include "platform/platform.h"
#include "render/render.h"
#include "support/dataFolder.h"
#include "support/hex.h"
#include "support/logCapture.h"
#include "support/pakWriter.h"
#include "support/sampleBytes.h"
#include "support/scratchFolder.h"
#include "support/folderSyncRule.h"
#include "support/soundProbe.h"
#include "support/worldDataWriter.h"
#include "smallSaveWorld.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sched.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Fields = std::map<std::string, std::string>;

// Gives the start of a shell command, and each caller appends what the peer is to do. "read" takes
// a cvar count and a save and prints name=value lines, "write" takes the same lines on its input
// and makes a save, and "jobs" runs a list of both from one file, so that many saves cost one
// python start.
std::string peer() { return "python3 " + shellQuoted(sourceDir() + "/tools/fixtures/orvaneSaveFile.py"); }

// ---- The record as the peer names it ----

const std::pair<const char*, int16_t WorldObject::*> kObjectWords[] = {
    {"actorIndex", &WorldObject::actorIndex}, {"body", &WorldObject::body},
    {"zvType", &WorldObject::zvType},         {"foundBody", &WorldObject::foundBody},
    {"foundName", &WorldObject::foundName},   {"foundLife", &WorldObject::foundLife},
    {"x", &WorldObject::x},                   {"y", &WorldObject::y},
    {"z", &WorldObject::z},                   {"alpha", &WorldObject::alpha},
    {"beta", &WorldObject::beta},             {"gamma", &WorldObject::gamma},
    {"floor", &WorldObject::floor},           {"room", &WorldObject::room},
    {"lifeMode", &WorldObject::lifeMode},     {"life", &WorldObject::life},
    {"extraWord", &WorldObject::stageLife},   {"anim", &WorldObject::anim},
    {"frame", &WorldObject::frame},           {"animType", &WorldObject::animType},
    {"animInfo", &WorldObject::animInfo},     {"trackMode", &WorldObject::trackMode},
    {"trackNumber", &WorldObject::trackNumber}, {"trackPosition", &WorldObject::trackPosition},
    {"mark", &WorldObject::mark},
};

// The strings are the peer's names and the members are ours, and the two do not always agree:
// "objectFlagCopy" is testCol, and "auxLongLow" and "auxLongHigh" are wayLegCount and wayGoalX.
// flatten reads through this table and sampleSave fills through it, so one row both sets and
// checks a word. It takes int16_t members alone, which is why flags, zv, col, the clocks and the
// interpolations are written out by hand in flatten.
const std::pair<const char*, int16_t Actor::*> kActorWords[] = {
    {"worldObjectIndex", &Actor::worldObjectIndex}, {"body", &Actor::body},
    {"objectFlagCopy", &Actor::testCol},           {"screenRect.x1", &Actor::screenX1},
    {"screenRect.y1", &Actor::screenY1},           {"screenRect.x2", &Actor::screenX2},
    {"screenRect.y2", &Actor::screenY2},           {"roomX", &Actor::roomX},
    {"roomY", &Actor::roomY},                      {"roomZ", &Actor::roomZ},
    {"worldX", &Actor::worldX},                    {"worldY", &Actor::worldY},
    {"worldZ", &Actor::worldZ},                    {"alpha", &Actor::alpha},
    {"beta", &Actor::beta},                        {"gamma", &Actor::gamma},
    {"floor", &Actor::floor},                      {"room", &Actor::room},
    {"lifeMode", &Actor::lifeMode},                {"life", &Actor::life},
    {"anim", &Actor::anim},                        {"animType", &Actor::animType},
    {"animInfo", &Actor::animInfo},                {"nextAnim", &Actor::nextAnim},
    {"nextAnimType", &Actor::nextAnimType},        {"nextAnimInfo", &Actor::nextAnimInfo},
    {"frame", &Actor::frame},                      {"frameCount", &Actor::frameCount},
    {"endFrame", &Actor::endFrame},                {"endAnim", &Actor::endAnim},
    {"trackMode", &Actor::trackMode},              {"trackNumber", &Actor::trackNumber},
    {"mark", &Actor::mark},                        {"trackPosition", &Actor::trackPosition},
    {"stepX", &Actor::stepX},                      {"stepY", &Actor::stepY},
    {"stepZ", &Actor::stepZ},                      {"movePosX", &Actor::stepCorrectionX},
    {"movePosY", &Actor::stepCorrectionY},         {"movePosZ", &Actor::stepCorrectionZ},
    {"falling", &Actor::falling},                  {"turnState", &Actor::turnState},
    {"moveState", &Actor::moveState},              {"colBy", &Actor::colBy},
    {"hardDec", &Actor::hardDec},                  {"hardCol", &Actor::hardCol},
    {"hit", &Actor::hit},                          {"hitBy", &Actor::hitBy},
    {"actionType", &Actor::animActionType},        {"actionAnim", &Actor::actionAnim},
    {"actionFrame", &Actor::actionFrame},          {"hitBoxSize", &Actor::hitBoxSize},
    {"hitForce", &Actor::hitForce},                {"actionObject", &Actor::actionParam},
    {"actionPointX", &Actor::actionX},             {"actionPointY", &Actor::actionY},
    {"actionPointZ", &Actor::actionZ},             {"specialZone", &Actor::hardMat},
    {"auxLongLow", &Actor::wayLegCount},           {"auxLongHigh", &Actor::wayGoalX},
    {"auxWord", &Actor::wayGoalZ},
};
// Indices of the extra words that are compared. sampleSave fills every extra word, but 5, 6 and 7
// are left out here, so a difference in those goes unnoticed by the field comparison.
const int kStoredExtras[] = {0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 13, 14};

// What a save holds, by the peer's names; the header words only when asked.
Fields flatten(const OrvaneSaveContents& c, bool withHeader) {
    Fields f;
    // All numbers pass through int64_t before they become text, so an unsigned 0x8000 prints as
    // 32768 and an int16_t -1 as -1. The text has to match the peer's character for character,
    // since fields are compared as strings.
    auto put = [&](const std::string& name, int64_t value) { f[name] = std::to_string(value); };
    const SaveContents& s = c.state;
    // gameState compares states that never went through a file and so have no header to compare;
    // it passes false here.
    if (withHeader)
        for (size_t i = 0; i < kOrvaneHeaderWords; ++i)
            put("header" + std::to_string(i), c.header[i]);
    f["thumbnail"] = hex(c.thumbnail);
    f["palette"] = hex(c.palette);
    put("difficulty0", s.difficulty.lifeLevel);
    put("difficulty1", s.difficulty.heroHitsLevel);
    put("difficulty2", s.difficulty.villainHitsLevel);
    put("currentRoom", s.currentRoom);
    put("currentFloor", s.currentFloor);
    put("currentCamera", s.currentCamera);
    put("cameraTargetObject", s.cameraTargetObject);
    put("cameraTargetActor", s.cameraTargetActor);
    put("worldObjectCount", s.worldObjectCount);
    // The stored entries are counted by two words, the first holding at most 351 and the second
    // the rest: 360 objects give 351 and 9, 12 objects give 12 and 0. This sum is independent of
    // worldObjectCount above, and the two may differ in a save that still loads.
    const int n = int(s.worldObjects.size());
    put("split0", std::min(n, 351));
    put("split1", n - std::min(n, 351));
    for (int i = 0; i < n; ++i) {
        const WorldObject& o = s.worldObjects[size_t(i)];
        const std::string at = "object" + std::to_string(i) + ".";
        for (const auto& [name, field] : kObjectWords)
            put(at + name, o.*field);
        // Both flag words are unsigned, so they cannot stand in kObjectWords. With them an object
        // has 27 words, the 54 bytes per object that the damage test counts with.
        put(at + "flags", o.flags);
        put(at + "foundFlag", o.foundFlag);
    }
    for (size_t i = 0; i < s.cvars.size(); ++i)
        put("cvar" + std::to_string(i), s.cvars[i]);
    // One inventory is compared, number 0, with all its 50 entries whatever its count says, so
    // entries past the count must survive a round trip too.
    put("inHand", s.inHand[0]);
    put("inventoryCount", s.inventoryCounts[0]);
    for (int k = 0; k < 50; ++k)
        put("inventory" + std::to_string(k), s.inventories[0][k]);
    put("gameOver", s.gameOver);
    put("roomDarkness", s.roomDarkness);
    put("shakeAmplitude", s.shakeAmplitude);
    put("gameClock", s.gameClock);
    // The peer names two clock fields, and both have to carry the one clock of the state.
    put("gameClock2", s.gameClock);
    f["gameBlock"] = hex(c.gameBlock);
    f["vars"] = hex(s.vars);
    // Every slot is listed, free ones included, so what a load leaves in an unused actor is
    // compared as well.
    for (int a = 0; a < kActorSlots; ++a) {
        const Actor& r = s.actors[size_t(a)];
        const std::string at = "actor" + std::to_string(a) + ".";
        for (const auto& [name, field] : kActorWords)
            put(at + name, r.*field);
        put(at + "flags", r.flags);
        // The box is listed as x1, x2, y1, y2, z1, z2 and cut to 16 bits as in the file. Without
        // the cast a side of -70000 would be expected as -70000, while a save can hold just its
        // low half, -4464.
        const int32_t zv[] = {r.zv.x1, r.zv.x2, r.zv.y1, r.zv.y2, r.zv.z1, r.zv.z2};
        const char* zvNames[] = {"x1", "x2", "y1", "y2", "z1", "z2"};
        for (int k = 0; k < 6; ++k)
            put(at + "zv." + zvNames[k], int16_t(zv[k]));
        for (int k = 0; k < 3; ++k)
            put(at + "col" + std::to_string(k), r.col[k]);
        // These three are compared at full width. sampleSave gives them values such as 70000 and
        // 123456, which a 16-bit field could not bring back.
        put(at + "chrono", r.chrono);
        put(at + "roomChrono", r.roomChrono);
        put(at + "hybridFrameTick", r.hybridStartTick);
        // An interpolation's start tick is kept as its low 16 bits. With the clock at 987654 (low
        // half 4614), a stamp 65535 ticks earlier is 922119 and has the low half 4615; being above
        // the clock's, it belongs to the 65536 ticks before, which is how a reader can tell the
        // two apart.
        const std::pair<const char*, const Interpolation*> timers[] = {
            {"fallInterpolation", &r.yInterp}, {"turnInterpolation", &r.betaInterp}, {"moveInterpolation", &r.speedInterp}};
        for (const auto& [name, t] : timers) {
            put(at + name + ".start", t->start);
            put(at + name + ".end", t->end);
            put(at + name + ".duration", t->duration);
            put(at + name + ".tick", uint16_t(t->startTick));
        }
        for (int k : kStoredExtras)
            put(at + "extra" + std::to_string(k), c.extras[size_t(a)][size_t(k)]);
    }
    // The sound block is opened with our own reader and then compared by name with what the peer
    // made of the same bytes, so a layout that only our reader and writer agree on would show.
    const OrvaneSound sound = readOrvaneSoundBlock(c.soundBlock);
    for (size_t ch = 0; ch < 8; ++ch) {
        put("channel" + std::to_string(ch) + ".sample", sound.channelSamples[ch]);
        put("channel" + std::to_string(ch) + ".flag", sound.channelFlags[ch]);
    }
    put("music", sound.music);
    put("musicFlag", sound.musicFlag);
    put("inventoryEnabled", sound.inventoryOn);
    return f;
}

// A save with a different value in almost every field; indices name things that exist and stamps
// lie within 65535 ticks of the clock.
OrvaneSaveContents sampleSave(int objects, int cvars) {
    // value() counts up from 100, so two fields swapped by a reader or writer give a difference.
    // The remainder by 30000 keeps each number inside int16_t and never negative; signs are tested
    // by the values set by hand further down.
    OrvaneSaveContents c;
    int next = 100;
    auto value = [&] { return int16_t(next++ % 30000); };
    for (size_t i = 0; i < kOrvaneThumbnailBytes; ++i)
        c.thumbnail.push_back(uint8_t(i * 7));
    for (size_t i = 0; i < kOrvanePaletteBytes; ++i)
        c.palette.push_back(uint8_t(i * 3));
    SaveContents& s = c.state;
    s.difficulty = {2, 0, 1};
    s.currentRoom = 1, s.currentFloor = 0, s.currentCamera = 0;
    s.cameraTargetObject = int16_t(objects - 1), s.cameraTargetActor = 7;
    s.worldObjectCount = int16_t(objects);
    for (int i = 0; i < objects; ++i) {
        WorldObject o;
        // Fills every table word first; the lines after it then overwrite those with a limited
        // range, so they must stay after this loop.
        for (const auto& [name, field] : kObjectWords)
            o.*field = value();
        // Runs through -1 to 49: object 0 gets -1, object 1 gets 0, object 50 gets 49 and object
        // 51 is back at -1. These are "no actor" and the fifty actor slots.
        o.actorIndex = int16_t(i % 51 - 1);
        // Values above 32767, so that a side which took the flags for signed words would print
        // negative numbers and be caught.
        o.flags = uint16_t(0x8000 + i), o.foundFlag = uint16_t(0xC000 + i);
        s.worldObjects.push_back(o);
    }
    for (int i = 0; i < cvars; ++i)
        s.cvars.push_back(value());
    // The count is 3 but all 50 entries are filled, each reduced to an existing object, because a
    // load refuses an inventory that holds a missing one.
    s.inHand[0] = 1, s.inventoryCounts[0] = 3;
    for (int16_t& entry : s.inventories[0])
        entry = int16_t(next++ % objects);
    // The clock is well above 65535, so the 16-bit stamps cannot be read back without it.
    s.roomDarkness = 2, s.shakeAmplitude = 5, s.gameClock = 987654;
    // An odd number of bytes, which would bring to light a writer that pads the vars to whole
    // words or a length counted in words.
    for (int i = 0; i < 77; ++i)
        s.vars.push_back(uint8_t(i * 13));
    for (int a = 0; a < kActorSlots; ++a) {
        Actor& r = s.actors[size_t(a)];
        // As with the objects, the whole table is filled before the words with a limited range are
        // set. Every third actor is free (-1), and the others name an object below the count.
        for (const auto& [name, field] : kActorWords)
            r.*field = value();
        r.worldObjectIndex = int16_t(a % 3 == 0 ? -1 : a % objects);
        r.body = r.anim = -1;
        r.flags = uint16_t(0x9000 + a);
        r.zv = ZV{-a, a, -2 * a, 2 * a, -3 * a, 3 * a};
        r.col[0] = int16_t(a), r.col[1] = -1, r.col[2] = int16_t(49 - a);
        r.colBy = r.hit = r.hitBy = int16_t(a % 50);
        r.chrono = 70000 + a, r.roomChrono = -a, r.hybridStartTick = 123456 + a;
        // The three stamps cover the range that 16 bits can restore: a little before the clock,
        // exactly 65535 ticks before it, and the clock itself. One tick older than the second
        // would come back 65536 too late.
        r.yInterp = {uint16_t(60000 + a), -5, 30, s.gameClock - 100 - a};
        r.betaInterp = {uint16_t(a), 512, 0, s.gameClock - 65535};
        r.speedInterp = {1, 2, 3, s.gameClock};
        for (size_t k = 0; k < size_t(kOrvaneExtraWords); ++k)
            c.extras[size_t(a)][k] = value();
    }
    for (size_t i = 0; i < kOrvaneGameBlockBytes; ++i)
        c.gameBlock.push_back(uint8_t(i * 5 + 1));
    OrvaneSound sound;
    sound.channelSamples[2] = 4;
    sound.music = 6;
    c.soundBlock = writeOrvaneSoundBlock(sound);
    return c;
}

// Splits each line at its first equals sign and skips lines without one. If a name comes twice the
// later value stands. Empty input gives an empty record, so a peer that wrote nothing fails the
// comparison that follows.
Fields parseFields(const std::vector<uint8_t>& bytes) {
    Fields f;
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(lines, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            f[line.substr(0, eq)] = line.substr(eq + 1);
    return f;
}

// The map keeps names sorted, so equal records always give equal text. That lets the result serve
// both as the peer's input and as a snapshot of the game that two calls of gameState can compare.
std::string fieldLines(const Fields& fields) {
    std::string lines;
    for (const auto& [name, value] : fields)
        lines += name + "=" + value + "\n";
    return lines;
}

// The names on which two records differ (at most a few), for a readable failure.
std::string differences(const Fields& expected, const Fields& actual) {
    // Walks the expected names only: a name found in the actual record alone makes the records
    // unequal but adds no line here. The counter rises just on a mismatch because of the
    // short-circuit, so eight differences are shown, with values cut to 40 characters to keep the
    // hex blocks short.
    std::string text;
    int shown = 0;
    for (const auto& [name, value] : expected) {
        const auto it = actual.find(name);
        if ((it == actual.end() || it->second != value) && shown++ < 8)
            text += name + ": " + value.substr(0, 40) + " != " + (it == actual.end() ? "(missing)" : it->second.substr(0, 40)) + "\n";
    }
    return text;
}

// A file that cannot be opened reads as empty. The slot checks rely on this: a lost save differs
// from the one that was kept and fails there.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes the lowest byte first, so 16805 becomes A5 41 00 00. There is no bounds check; the caller
// must have at + 4 bytes in the vector.
void putWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}
// Reads back what putWord writes, from the highest byte down. The loop tests before it decrements,
// since an unsigned index could never fall below zero.
uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 4; i-- > 0;)
        v = v << 8 | bytes[at + i];
    return v;
}

TEST(OrvaneSaveFormat, ThePeerReadsOurSavesAndWritesTheSameBytes) {
    ScratchFolder scratch;
    // With 360 objects the entries run past 351, so both split words are in use and the second is
    // not just zero.
    OrvaneSaveContents ours = sampleSave(360, 5);
    const std::vector<uint8_t> bytes = buildOrvaneSave(ours);
    // Flattened after the build because sampleSave sets no header words, and the header is part of
    // this comparison.
    const Fields expected = flatten(ours, true);
    EXPECT_EQ(expected.at("split0"), "351");
    EXPECT_EQ(expected.at("split1"), "9");
    // The header words at bytes 16 and 20 are where the vars and the actors start. Between them
    // lie a two-byte length and the 77 bytes of vars, with no padding.
    EXPECT_EQ(wordAt(bytes, 20) - wordAt(bytes, 16), 2 + 77u);
    // From the actor block to the end of the file there are the fifty actor entries and the sound
    // block and nothing more.
    EXPECT_EQ(bytes.size() - wordAt(bytes, 20), 50 * kOrvaneActorEntryBytes + kOrvaneSoundBlockBytes);
    scratch.write("ours.OBR", bytes);
    scratch.write("ours.fields", fieldLines(expected));
    // Each job is a tab-separated line of verb, cvar count, save and field file. The second job
    // builds its save from our field text and never sees our bytes, which makes the byte
    // comparison below an independent one.
    scratch.write("jobs.txt", "read\t5\t" + scratch.file("ours.OBR") + "\t" + scratch.file("seen.fields") + "\nwrite\t5\t" +
                                  scratch.file("peer.OBR") + "\t" + scratch.file("ours.fields") + "\n");
    ASSERT_EQ(runCommand(peer() + " jobs " + shellQuoted(scratch.file("jobs.txt"))), 0);

    const Fields seen = parseFields(scratch.read("seen.fields"));
    EXPECT_TRUE(seen == expected) << differences(expected, seen);
    // Comparing bytes goes further than comparing fields: it also covers whatever lies between the
    // fields that no name stands for.
    const std::vector<uint8_t> theirs = scratch.read("peer.OBR");
    EXPECT_TRUE(theirs == bytes) << theirs.size() << " bytes against our " << bytes.size();
    OrvaneSaveContents read;
    std::string why;
    ASSERT_EQ(parseOrvaneSave(theirs.data(), theirs.size(), 5, 0, read, why), OrvaneParse::Parsed) << why;
    EXPECT_EQ(read.state.worldObjects.size(), 360u);
    const Fields back = flatten(read, true);
    EXPECT_TRUE(back == expected) << differences(expected, back);
}

// The clock 200000 has the low half 3392. The stamp 199900 is stored as 3292, below it, and
// returns unchanged. The stamp 130000 is stored as 64464, above it, so it is placed in the
// preceding 65536 ticks and returns as 195536: an older stamp comes back as the latest tick not
// after the clock that shares its low half.
TEST(OrvaneSaveFormat, SixteenBitStampsComeBackAgainstTheSavedClock) {
    OrvaneSaveContents c = sampleSave(12, 3);
    c.state.gameClock = 200000;
    c.state.actors[1].yInterp.startTick = 200000 - 100;
    c.state.actors[1].betaInterp.startTick = 200000 - 70000; // more than 65535 ticks before
    c.state.actors[1].zv.x1 = -70000;                        // kept as its low 16 bits
    const std::vector<uint8_t> bytes = buildOrvaneSave(c);
    OrvaneSaveContents read;
    std::string why;
    ASSERT_EQ(parseOrvaneSave(bytes.data(), bytes.size(), 3, 0, read, why), OrvaneParse::Parsed) << why;
    EXPECT_EQ(read.state.actors[1].yInterp.startTick, 200000 - 100);
    EXPECT_EQ(read.state.actors[1].betaInterp.startTick, 200000 - 70000 + 65536);
    EXPECT_EQ(read.state.actors[1].zv.x1, int16_t(-70000));
}

// ---- Saves of the running game ----

// A fifth-game world on disk: six objects on floor 0 of two rooms, eight vars, the game's
// constants, and samples 3 and 4.
class OrvaneSavesTest : public ::testing::Test {
protected:
    // Keeps the two globals that TearDown puts back and turns the saves folder to the scratch one.
    // It ends in a slash, and the tests that write "Saves/SAVE6.OBR" into the scratch folder
    // depend on slot 6 being looked for there.
    void SetUp() override {
        previousFolder = savesFolder;
        savesFolder = scratch.path().string() + "/Saves/";
        previousGame = gameId;
        resetFileLayerForTests();
        gameId = ORVANE;
        cvarIdTable = cvarIdTableForGame(ORVANE);
        // The cvars are sized for the game before anything is loaded. Their number is later handed
        // to the parser and to the peer with every file, and both need it to find where the
        // inventory starts.
        CVars.assign(size_t(cvarCountForGame(ORVANE)), 0);
        WorldDataSpec spec = smallSaveWorld(ORVANE);
        spec.floors[0].etage = false;
        writeWorldData(spec, data.path().string());
        PakWriter samples;
        for (int i = 0; i < 5; ++i)
            samples.addStored(i >= 3 ? waveBytes(40000) : std::vector<uint8_t>{});
        data.writePak("LISTSAMP", samples);
        data.writePak("SAMPLES", samples);
        clearSampleEntryCache();
        soundOn = 1;
        // An ASSERT inside a lambda leaves the lambda and not SetUp. If the data does not load,
        // the floor and room steps are skipped, and the test framework does not run the test body
        // after such a failure in SetUp.
        captureLog([] {
            ASSERT_TRUE(loadGameData());
            resetGameState();
            loadFloor(0);
            ChangeSalle(1);
        });
        resetOrvaneGameBlock();
    }
    void TearDown() override {
        // The samples are stopped here, while the fixture's audio still exists; its members are
        // destroyed after TearDown.
        captureLog([] { stopAllSamples(); });
        savesFolder = previousFolder;
        gameId = previousGame;
        resetFileLayerForTests();
    }

    // A game under way: place, objects, inventory, vars, an actor, clock, music and a looping channel.
    void playSomeGame() {
        currentCamera = 0;
        cameraTargetObject = 2;
        cameraTargetActor = -1;
        difficultySettings = {0, 2, 1};
        inventories[0][0] = 3, inventories[0][1] = 4;
        inventoryCounts[0] = 2, inHand[0] = 3;
        inHand[1] = -1, inventoryCounts[1] = 0, currentInventory = 0;
        vars[2] = 77;
        worldObjects[5].x = 555;
        actors[4] = Actor{};
        // Actor 4 and object 1 point at each other, here and two lines on.
        actors[4].worldObjectIndex = 1, actors[4].life = 5, actors[4].room = 1, actors[4].beta = 300;
        // The stamp 4990 lies ten ticks before the clock of 5000 set below. It must not be later
        // than the clock, or it would come back 65536 ticks too early.
        actors[4].speedInterp = {3, 4, 5, 4990};
        worldObjects[1].actorIndex = 4;
        // Word 9 is one of kStoredExtras, so losing it shows in gameState.
        orvaneActorExtras[4][9] = 1234;
        orvaneGameBlock[10] = 9;
        roomDarkness = 2;
        inventoryEnabled = 1;
        setGameClock(5000);
        currentMusic = 6;
        captureLog([] {
            playChannelSample(4, 2, true, 1000); // a loop: restored at full volume
            playChannelSample(3, 5, false, 0x7FFF); // a one-shot: not a channel's state
        });
    }
    // The game state a save holds, as text.
    std::string gameState() const {
        // The picture and its palette are left empty, so both sides of a comparison have the same
        // empty text for them and what is on the screen plays no part.
        OrvaneSaveContents c;
        c.state = gatherSaveContents();
        // Cuts the table to the game's count or fills it up with default objects. The count must
        // not be negative here, as the cast to size_t would turn it into a size no vector can
        // have.
        c.state.worldObjects.resize(size_t(worldObjectCount));
        // A load leaves the camera to the next camera set-up: newCamera is the one shown next.
        c.state.currentCamera = int16_t(currentCamera >= 0 ? currentCamera : newCamera);
        c.gameBlock = orvaneGameBlock;
        c.extras = orvaneActorExtras;
        OrvaneSound sound;
        // The sound state is read from the running channels and passed through
        // writeOrvaneSoundBlock, because flatten expects the block as a file holds it.
        for (int ch = 0; ch < 8; ++ch)
            sound.channelSamples[size_t(ch)] = getChannelSample(ch);
        sound.music = currentMusic;
        sound.inventoryOn = inventoryEnabled;
        c.soundBlock = writeOrvaneSoundBlock(sound);
        return fieldLines(flatten(c, false));
    }
    // The game moves on after a save.
    void moveOn() {
        // Changes the room, the sound and a choice of the values playSomeGame sets, so that a load
        // which forgets one of them leaves the changed value behind and gameState differs.
        captureLog([] {
            ChangeSalle(0);
            stopAllSamples();
            stopMusic();
        });
        vars[2] = 1;
        actors[4] = Actor{};
        inventoryCounts[0] = 0;
        // The clock goes past 65536 on purpose. If a load restored stamps against the running
        // clock and not the saved one, actor 4's 4990 would come back as 70526.
        setGameClock(99999);
        difficultySettings = {1, 1, 1};
        worldObjects[5].x = 1;
        orvaneActorExtras[4][9] = 0;
        orvaneGameBlock[10] = 0;
    }

    OfflineAudio audio;
    RecordingMusicPlayers music;
    DataFolder data;
    ScratchFolder scratch;
    std::string previousFolder;
    GameId previousGame = VELD1;
};

TEST_F(OrvaneSavesTest, ASaveLoadsBackToTheSameGameAlsoThroughThePeer) {
    playSomeGame();
    // The camera is set to the same number as currentCamera, since gameState falls back on
    // newCamera after a load and the text must still agree.
    newCamera = 0;
    const std::string before = gameState();
    std::string log = captureLog([] { ASSERT_TRUE(writeOrvaneSave(0)); });
    EXPECT_NE(log.find("[MAIN] Save 0 written (Orvane): "), std::string::npos) << log;
    EXPECT_NE(log.find(", floor 0, room 1"), std::string::npos) << log;

    // The peer reads our file and writes its own from what it read: the same bytes.
    const int cvars = int(CVars.size());
    // Slot 0 is our file. The peer turns it into field text and then builds slot 1 from that text,
    // so the loop further down loads one save of ours and one of the peer's.
    ASSERT_EQ(runCommand(peer() + " read " + std::to_string(cvars) + " " + shellQuoted(makeSaveFileName(0, ".OBR")) + " > " +
                         shellQuoted(scratch.file("seen.fields"))),
              0);
    ASSERT_EQ(runCommand(peer() + " write " + std::to_string(cvars) + " " + shellQuoted(makeSaveFileName(1, ".OBR")) + " < " +
                         shellQuoted(scratch.file("seen.fields"))),
              0);
    EXPECT_EQ(readFile(makeSaveFileName(1, ".OBR")), readFile(makeSaveFileName(0, ".OBR")));
    const Fields seen = parseFields(scratch.read("seen.fields"));
    // A turn that playSomeGame never started is stored with zeros, while the angle itself is
    // stored as it stands.
    EXPECT_EQ(seen.at("actor4.turnInterpolation.start"), "0");
    EXPECT_EQ(seen.at("actor4.beta"), "300");
    // The looping channel 2 is saved with its sample and the flag 255; channel 5, which plays a
    // one-shot, is saved as -1 with the flag 0, as if silent.
    EXPECT_EQ(seen.at("channel2.sample"), "4");
    EXPECT_EQ(seen.at("channel2.flag"), "255");
    EXPECT_EQ(seen.at("channel5.sample"), "-1");
    EXPECT_EQ(seen.at("channel5.flag"), "0");
    EXPECT_EQ(seen.at("music"), "6");
    EXPECT_EQ(seen.at("musicFlag"), "1");

    for (int slot : {0, 1}) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        // Repeated for each slot, so the second load cannot pass on the state the first one
        // restored.
        moveOn();
        log = captureLog([&] { ASSERT_TRUE(loadOrvaneSave(slot)); });
        EXPECT_NE(log.find("[MAIN] Save " + std::to_string(slot) + " loaded (Orvane): floor 0, room 1, camera 0"),
                  std::string::npos)
            << log;
        EXPECT_EQ(gameState(), before);
        EXPECT_EQ(actors[4].speedInterp.startTick, 4990);
        // The loop comes back looping at full volume; the one-shot does not.
        EXPECT_EQ(OfflineAudio::channelSampleNumber(2), 4);
        EXPECT_TRUE(OfflineAudio::channelLooping(2));
        EXPECT_FLOAT_EQ(OfflineAudio::channelVoiceVolume(2), 1.0f);
        EXPECT_FALSE(isChannelPlaying(5));
        EXPECT_EQ(currentMusic, 6);
    }
}

TEST_F(OrvaneSavesTest, MusicMinusOneIsStoredWithFlagZeroAndStopsTheMusicOnLoad) {
    playSomeGame();
    currentMusic = -1;
    captureLog([] { ASSERT_TRUE(writeOrvaneSave(2)); });
    const std::vector<uint8_t> bytes = readFile(makeSaveFileName(2, ".OBR"));
    // The header word at byte 24 is the start of the sound block. The music is a 32-bit number at
    // its byte 40 and the flag is the byte at 44.
    const size_t sound = wordAt(bytes, 24);
    EXPECT_EQ(int32_t(wordAt(bytes, sound + 40)), -1);
    EXPECT_EQ(bytes[sound + 44], 0);
    // Some music has to be running for the load to have something to stop. The recorded calls are
    // cleared afterwards, so the last one seen must come from the load.
    captureLog([] { playMusic(3); });
    RecordingMusicPlayers::calls.clear();
    captureLog([] { ASSERT_TRUE(loadOrvaneSave(2)); });
    EXPECT_EQ(currentMusic, -1);
    ASSERT_FALSE(RecordingMusicPlayers::calls.empty());
    EXPECT_EQ(RecordingMusicPlayers::calls.back(), "midi stop");
}

TEST_F(OrvaneSavesTest, TwoSavesWithoutALoadWriteTheSameZeroGameBlock) {
    captureLog([] {
        ASSERT_TRUE(writeOrvaneSave(4));
        ASSERT_TRUE(writeOrvaneSave(5));
    });
    // Both saves are parsed before they are compared, so the check is on the game block itself and
    // not on the picture or the clock.
    std::vector<uint8_t> blocks[2];
    for (int i = 0; i < 2; ++i) {
        const std::vector<uint8_t> bytes = readFile(makeSaveFileName(4 + i, ".OBR"));
        OrvaneSaveContents read;
        std::string why;
        ASSERT_EQ(parseOrvaneSave(bytes.data(), bytes.size(), int(CVars.size()), worldObjects.size(), read, why), OrvaneParse::Parsed) << why;
        blocks[i] = read.gameBlock;
        EXPECT_EQ(read.extras[7], (OrvaneActorExtras{0, -1}));
    }
    EXPECT_EQ(blocks[0], std::vector<uint8_t>(kOrvaneGameBlockBytes, 0));
    EXPECT_EQ(blocks[1], blocks[0]);
}

// Values the game carries as they stand load: a count other than its split words' sum, and an
// actor whose body and animation name nothing.
TEST_F(OrvaneSavesTest, ACountOtherThanItsEntriesAndBodiesThatNameNothingLoad) {
    playSomeGame();
    captureLog([] { ASSERT_TRUE(writeOrvaneSave(3)); });
    std::vector<uint8_t> bytes = readFile(makeSaveFileName(3, ".OBR"));
    const int entries = worldObjectCount;
    // Stores the low byte first; a negative value keeps its two's complement, so -5 is written as
    // FB FF.
    auto putShort = [&](size_t at, int value) {
        bytes[at] = uint8_t(value);
        bytes[at + 1] = uint8_t(value >> 8);
    };
    // The count is the ninth word of the state and the split words follow it. They are left alone,
    // so the file says nine objects and stores six.
    putShort(kOrvaneStateOffset + 2 * 8, entries + 3); // the count before the split words
    // The header word at byte 20 is the start of the actors, which have entries of equal size, so
    // actor 4 is four entries in.
    const size_t actor4 = wordAt(bytes, 20) + 4 * kOrvaneActorEntryBytes;
    putShort(actor4 + 2, -5);  // body
    putShort(actor4 + 62, -7); // animation
    scratch.write("Saves/SAVE6.OBR", bytes);
    moveOn();
    const std::string log = captureLog([] { EXPECT_TRUE(loadOrvaneSave(6)); });
    EXPECT_NE(log.find("[MAIN] Save 6 loaded (Orvane)"), std::string::npos) << log;
    EXPECT_EQ(worldObjectCount, entries + 3);
    EXPECT_EQ(worldObjects[5].x, 555);
    EXPECT_EQ(actors[4].body, -5);
    EXPECT_EQ(actors[4].anim, -7);
}

// A save the game wrote loads back, whatever count the save it came from carried: below, equal to
// and above the entries its split words store, negative, and entries past the game's own six
// objects. The object named in hand, in the inventory, by the camera and by an actor lies past the
// count but inside the table the game indexes; it and a moved object come back from every save.
TEST_F(OrvaneSavesTest, ASaveTheGameWroteLoadsBack) {
    struct Case {
        int count, stored, named;
    };
    // The named object is always below the larger of six and the stored entries, since that is the
    // table it is checked against. In the first case object 3 is past the count of 2 but among the
    // four stored, and in the last object 7 exists only because eight are stored.
    const Case cases[] = {{2, 4, 3}, {-3, 4, 3}, {4, 4, 3}, {9, 4, 3}, {2, 8, 7}};
    for (const Case& k : cases) {
        SCOPED_TRACE("count " + std::to_string(k.count) + ", " + std::to_string(k.stored) + " stored");
        OrvaneSaveContents first;
        // Each case starts from the state the previous one loaded, so whatever the checks below
        // look at is set anew here.
        first.state = gatherSaveContents();
        SaveContents& s = first.state;
        s.worldObjectCount = int16_t(k.count);
        s.worldObjects.resize(size_t(k.stored));
        s.worldObjects[3].x = 4321;
        s.inHand[0] = s.inventories[0][0] = s.cameraTargetObject = int16_t(k.named);
        s.inventoryCounts[0] = 1;
        s.actors[4] = Actor{};
        s.actors[4].worldObjectIndex = int16_t(k.named), s.actors[4].room = 1;
        // The contents are put together by hand and not by a running save, so the blocks of fixed
        // size have to be given their full length before the file is built.
        first.thumbnail.assign(kOrvaneThumbnailBytes, 0);
        first.palette.assign(kOrvanePaletteBytes, 0);
        first.gameBlock.assign(kOrvaneGameBlockBytes, 0);
        first.extras = orvaneActorExtras;
        first.soundBlock = writeOrvaneSoundBlock(OrvaneSound{});
        scratch.write("Saves/SAVE5.OBR", buildOrvaneSave(first));
        // The first load, then two rounds of saving and loading what was saved.
        for (int slot : {5, 6, 7}) {
            SCOPED_TRACE("slot " + std::to_string(slot));
            // Slot 5 holds the file built by hand. Slot 6 is saved from what slot 5 loaded and
            // slot 7 from what slot 6 loaded, so a value that drifts a little with each round is
            // caught.
            if (slot > 5)
                captureLog([&] { ASSERT_TRUE(writeOrvaneSave(slot)); });
            const std::string log = captureLog([&] { EXPECT_TRUE(loadOrvaneSave(slot)); });
            EXPECT_NE(log.find("[MAIN] Save " + std::to_string(slot) + " loaded (Orvane)"), std::string::npos) << log;
            EXPECT_EQ(worldObjectCount, k.count);
            // A save with fewer entries than the game has does not shrink the table: four stored
            // leave the game's six, and eight stored make it eight.
            EXPECT_EQ(worldObjects.size(), size_t(std::max(6, k.stored)));
            EXPECT_EQ(inHand[0], k.named);
            EXPECT_EQ(inventories[0][0], k.named);
            EXPECT_EQ(cameraTargetObject, k.named);
            EXPECT_EQ(actors[4].worldObjectIndex, k.named);
            EXPECT_EQ(worldObjects[3].x, 4321);
        }
    }
}

// Foreign, damaged and cut-short files: refused with their line and nothing of the game changed.
TEST_F(OrvaneSavesTest, DamagedFilesAreRefusedAndTheGameIsLeftAsItWas) {
    playSomeGame();
    captureLog([] { ASSERT_TRUE(writeOrvaneSave(3)); });
    const std::vector<uint8_t> good = readFile(makeSaveFileName(3, ".OBR"));
    // Taken from the undamaged file; the cases use these offsets to reach one field and leave the
    // rest valid.
    const uint32_t vars = wordAt(good, 16), actorBlock = wordAt(good, 20), sound = wordAt(good, 24);
    // The state fields: nine place words, the split count at 9 and 10, then the objects.
    const size_t split = kOrvaneStateOffset + 2 * 9;
    const size_t objects = size_t(worldObjectCount);
    const size_t actor1 = actorBlock + kOrvaneActorEntryBytes;

    // Each damage works on a fresh copy of the good save, and line is the text the log must have
    // after the save's number.
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* line;
    };
    // The inventory case finds its byte by adding up the state: the two split words (4 bytes), 54
    // bytes for each object, 2 for each cvar, then the object in hand and the inventory count (4
    // bytes). There the first inventory entry begins, and 60 is past the game's six objects.
    const Case cases[] = {
        {"header word 3", [](auto& b) { putWord(b, 12, 16805); }, "not a Orvane save"},
        {"word 8 past the end", [](auto& b) { putWord(b, 32, uint32_t(b.size() + 1)); }, "not a Orvane save"},
        {"under 16804 bytes", [](auto& b) { b.resize(16803); }, "not a Orvane save"},
        {"empty", [](auto& b) { b.clear(); }, "not a Orvane save"},
        {"cut inside the actors", [&](auto& b) { b.resize(actor1 + 7); }, "not a Orvane save"},
        {"vars past the end", [&](auto& b) { b[vars] = b[vars + 1] = 0xFF; }, "the file was shorter than expected, nothing loaded"},
        {"actors past the end",
         [&](auto& b) {
             // The three offsets still rise and stay inside the file, because the sound block
             // reaches at least to its byte 44. So the header passes, and the refusal comes from
             // the actor entries running out of bytes.
             putWord(b, 20, uint32_t(sound) - 10);
             putWord(b, 24, uint32_t(sound) - 5);
             putWord(b, 32, uint32_t(sound) + 40);
         },
         "the file was shorter than expected, nothing loaded"},
        {"objects past the file", [&](auto& b) { b[split] = b[split + 1] = 0x7F; }, "its game block does not fit"},
        {"game block before the state's end", [](auto& b) { putWord(b, 16, 16805); }, "its game block does not fit"},
        {"actor of a missing object", [&](auto& b) { b[actor1] = 99; }, "is damaged (an actor belongs to an object"},
        {"inventory of a missing object",
         [&](auto& b) { b[split + 4 + objects * 54 + 2 * CVars.size() + 4] = 60; },
         "is damaged (an inventory holds an object"},
        {"floor not in the game", [](auto& b) { b[kOrvaneStateOffset + 8] = 9; }, "is damaged (its floor is not in the game)"},
        {"room not on the floor", [](auto& b) { b[kOrvaneStateOffset + 6] = 2; }, "is damaged (its room is not on its floor)"},
    };
    // The game is changed before the snapshot. Were it still in the saved state, a refused load
    // that had already applied part of the file would leave no trace.
    moveOn();
    const std::string before = gameState();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<uint8_t> bytes = good;
        k.damage(bytes);
        scratch.write("Saves/SAVE6.OBR", bytes);
        const std::string log = captureLog([] { EXPECT_FALSE(loadOrvaneSave(6)); });
        // A message that starts with "is" follows the save number after a space, the others after
        // a colon. The second letter is tested too because "its game block does not fit" also
        // starts with an i.
        EXPECT_NE(log.find(std::string("[MAIN] Save 6") + (k.line[0] == 'i' && k.line[1] == 's' ? " " : ": ") + k.line),
                  std::string::npos)
            << log;
        EXPECT_EQ(gameState(), before);
    }
    // A cut made by head: refused alike.
    ASSERT_EQ(runCommand("head -c " + std::to_string(actorBlock + 1000) + " " + shellQuoted(makeSaveFileName(3, ".OBR")) + " > " +
                         shellQuoted(makeSaveFileName(7, ".OBR"))),
              0);
    const std::string log = captureLog([] { EXPECT_FALSE(loadOrvaneSave(7)); });
    EXPECT_NE(log.find("[MAIN] Save 7: not a Orvane save"), std::string::npos) << log;
    EXPECT_EQ(gameState(), before);
    // No file at all.
    EXPECT_NE(captureLog([] { EXPECT_FALSE(loadOrvaneSave(8)); }).find("[MAIN] Save 8: not a Orvane save"), std::string::npos);
    EXPECT_EQ(gameState(), before);
    // A good save while the game's own objects file cannot be read: the save is not blamed.
    std::filesystem::remove(data.path() / "OBJETS.OBR");
    resetFileLayerForTests();
    const std::string unread = captureLog([] { EXPECT_FALSE(loadOrvaneSave(3)); });
    EXPECT_NE(unread.find("[MAIN] Save 3 not loaded: the game's data file OBJETS.OBR cannot be read\n"), std::string::npos)
        << unread;
    EXPECT_EQ(unread.find("damaged"), std::string::npos) << unread;
    EXPECT_EQ(gameState(), before);
}

TEST_F(OrvaneSavesTest, TheHeaderReaderGivesThumbnailAndPaletteOfRegularSavesOnly) {
    // The palette counts 0 to 255 three times over, so a palette that was cut short or shifted
    // would not compare equal.
    for (int i = 0; i < 768; ++i)
        currentPalette[i] = uint8_t(i);
    captureLog([] { ASSERT_TRUE(writeOrvaneSave(0)); });
    std::vector<uint8_t> thumbnail(kOrvaneThumbnailBytes, 1), palette(kOrvanePaletteBytes, 1);
    ASSERT_TRUE(readOrvaneSaveHeader(0, thumbnail.data(), palette.data()));
    EXPECT_EQ(palette, std::vector<uint8_t>(currentPalette, currentPalette + 768));

    const std::vector<uint8_t> untouched(kOrvaneThumbnailBytes, 1);
    std::vector<uint8_t> bytes = readFile(makeSaveFileName(0, ".OBR"));
    // The first header word of a save is 36; with any other value the file is not taken for one.
    putWord(bytes, 0, 37);
    scratch.write("Saves/SAVE1.OBR", bytes);
    // Opening a named pipe for reading waits until somebody writes to it, so a reader that did not
    // look at the kind of file first would hang here and not fail.
    ASSERT_EQ(mkfifo(makeSaveFileName(2, ".OBR").c_str(), 0644), 0);
    std::filesystem::create_directories(makeSaveFileName(3, ".OBR"));
    // One byte above the largest size, with the first word set back to 36 so that the size alone
    // is wrong. Slot 5 in the loop below has no file at all.
    bytes.resize(kLargestOrvaneSave + 1);
    putWord(bytes, 0, 36);
    scratch.write("Saves/SAVE4.OBR", bytes);
    for (int slot : {1, 2, 3, 4, 5}) {
        // Filled with ones before each slot, because a refused read must leave the caller's buffer
        // as it was.
        thumbnail.assign(kOrvaneThumbnailBytes, 1);
        captureLog([&] { EXPECT_FALSE(readOrvaneSaveHeader(slot, thumbnail.data(), palette.data())) << slot; });
        EXPECT_EQ(thumbnail, untouched) << slot;
    }
}

// ---- Thumbnails ----

TEST_F(OrvaneSavesTest, WithoutSnapshotTheThumbnailIsTheCameraPictureAtHalfSize) {
    // The camera picture is used only when there is no snapshot, so this has to hold for the rest
    // of the test to mean anything.
    ASSERT_EQ(getSnapshotPixels(), nullptr);
    std::mt19937 random(3);
    for (int i = 0; i < 768; ++i)
        currentPalette[i] = uint8_t(random());
    std::vector<uint8_t> picture = std::vector<uint8_t>(size_t(pictureBufferBytes));
    for (size_t i = 0; i < 64000; ++i)
        picture[i] = uint8_t(random());
    uint8_t* const previous = cameraPictureBuffer;
    cameraPictureBuffer = picture.data();
    std::vector<uint8_t> thumbnail(kOrvaneThumbnailBytes, 0);
    makeOrvaneThumbnail(thumbnail.data());
    // Put back before the checks: an ASSERT below returns at once, and the global would be left
    // pointing into a vector that no longer exists.
    cameraPictureBuffer = previous;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x) {
            // Thumbnail pixel (x, y) takes picture pixel (2x, 2y) with no averaging: (5, 3) comes
            // from row 6, column 10, which is byte 1930 of the picture.
            const uint8_t* c = currentPalette + 3 * picture[size_t(2 * y * 320 + 2 * x)];
            // A plain search for the entry with the smallest squared distance among 16 to 143. The
            // start value is above the largest possible distance, 3 * 255 * 255 = 195075, and the
            // strict comparison keeps the lowest entry on a tie.
            int best = -1, bestDistance = 1 << 30;
            for (int e = 16; e <= 143; ++e) {
                const uint8_t* p = currentPalette + 3 * e;
                const int d = (c[0] - p[0]) * (c[0] - p[0]) + (c[1] - p[1]) * (c[1] - p[1]) + (c[2] - p[2]) * (c[2] - p[2]);
                if (d < bestDistance)
                    best = e, bestDistance = d;
            }
            ASSERT_EQ(thumbnail[size_t(y * 160 + x)], best) << x << "," << y;
        }
    // Without a picture either, it stays zero.
    cameraPictureBuffer = nullptr;
    std::vector<uint8_t> empty(kOrvaneThumbnailBytes, 0);
    makeOrvaneThumbnail(empty.data());
    cameraPictureBuffer = previous;
    EXPECT_EQ(empty, std::vector<uint8_t>(kOrvaneThumbnailBytes, 0));
    // Ties go to the lowest entry.
    currentPalette[3 * 20] = currentPalette[3 * 21] = 50;
    currentPalette[3 * 20 + 1] = currentPalette[3 * 21 + 1] = 60;
    currentPalette[3 * 20 + 2] = currentPalette[3 * 21 + 2] = 70;
    EXPECT_EQ(nearestPaletteColour(50, 60, 70), 20);
}

TEST(OrvaneThumbnail, SnapshotBoxAveragesMatchPython) {
    ScratchFolder folder;
    // Neither side divides evenly, so the boxes vary in size: thumbnail column 0 averages picture
    // columns 0 and 1, while column 12 averages 24 to 26. A fixed box size would drift away from
    // python's result.
    const int w = 333, h = 217;
    std::vector<uint8_t> rgba(size_t(w * h * 4));
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = uint8_t((i * 7 + i / 4093) % 251);
    folder.write("snapshot.rgba", rgba);
    const std::string script = "import sys\n"
                               "d = open(sys.argv[1], 'rb').read(); w, h = 333, 217; out = bytearray()\n"
                               "for y in range(100):\n"
                               "    for x in range(160):\n"
                               "        rows = range(h * y // 100, h * (y + 1) // 100)\n"
                               "        cols = range(w * x // 160, w * (x + 1) // 160)\n"
                               "        for c in range(3):\n"
                               "            s = sum(d[(r * w + k) * 4 + c] for r in rows for k in cols)\n"
                               "            out.append(s // (len(rows) * len(cols)))\n"
                               "open(sys.argv[2], 'wb').write(out)\n";
    folder.write("average.py", script);
    ASSERT_EQ(runCommand("python3 " + shellQuoted(folder.file("average.py")) + " " + shellQuoted(folder.file("snapshot.rgba")) +
                         " " + shellQuoted(folder.file("average.rgb"))),
              0);
    // The average is a sum divided with the remainder dropped, as python's // does for these
    // positive numbers, and the fourth byte of each pixel plays no part.
    const PreviewPicture small = boxAverage(rgba.data(), w, h, 160, 100);
    EXPECT_EQ(small.width, 160);
    EXPECT_EQ(small.height, 100);
    EXPECT_TRUE(small.rgb == folder.read("average.rgb"));
}

// ---- Killed and failed saves ----

// A child saving slot 3 in a loop, the old game and the new in turn, is killed at random moments:
// the slot always holds the old or the new save, which we and the peer read.
TEST_F(OrvaneSavesTest, AKilledSaveLeavesTheOldOrTheNewSave) {
    playSomeGame();
    // The two games differ in vars[2] alone. Comparing whole files below needs equal games to give
    // equal bytes, so anything that varied from save to save would fail this test.
    auto saveGameNumber = [](int16_t which) {
        vars[2] = which;
        captureLog([] { ASSERT_TRUE(writeOrvaneSave(3)); });
        return readFile(makeSaveFileName(3, ".OBR"));
    };
    // The new save is made first, so the slot holds the old one when the first child starts.
    const std::vector<uint8_t> newSave = saveGameNumber(2), oldSave = saveGameNumber(1);
    ASSERT_NE(oldSave, newSave);

    std::mt19937 random(11);
    std::string jobs;
    const int rounds = 30;
    for (int round = 0; round < rounds; ++round) {
        // The child sends one byte through the pipe for each finished save, which tells the parent
        // when a kill can no longer come before the first of them.
        int reports[2];
        ASSERT_EQ(pipe(reports), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // With its copy of the reading end closed, the child finds no reader left once the
            // parent closes its own or dies, and its next write ends it.
            close(reports[0]);
            std::freopen("/dev/null", "w", stdout);
            // Writes 2, 1, 2, 1 and so on, without end: the child leaves this loop through the
            // kill or a failed write.
            for (int16_t which = 2;; which = int16_t(3 - which)) {
                vars[2] = which;
                writeOrvaneSave(3);
                const char done = 's';
                if (write(reports[1], &done, 1) != 1)
                    std::_Exit(0);
            }
        }
        // The parent has to give up its writing end, or the read below would wait for ever for a
        // child that died without reporting.
        close(reports[1]);
        // Killed while the save after the first finished one (the new game) is under way, at a
        // random point of it.
        char done = 0;
        ASSERT_EQ(read(reports[0], &done, 1), 1);
        // Gives the processor away 0 to 399 times, which spreads the kills over different stages
        // of the write.
        for (unsigned pass = unsigned(random() % 400); pass > 0; --pass)
            sched_yield();
        kill(child, SIGKILL);
        // Waits until the child is really gone, so that nothing writes to the slot while it is
        // read.
        waitpid(child, nullptr, 0);
        close(reports[0]);
        const std::vector<uint8_t> slot = readFile(makeSaveFileName(3, ".OBR"));
        ASSERT_TRUE(slot == oldSave || slot == newSave) << "round " << round << ": " << slot.size() << " bytes";
        OrvaneSaveContents read;
        std::string why;
        EXPECT_EQ(parseOrvaneSave(slot.data(), slot.size(), int(CVars.size()), worldObjects.size(), read, why), OrvaneParse::Parsed) << why;
        // Each round's file is copied aside, as the next child overwrites the slot; the peer then
        // reads all thirty in a single run.
        const std::string copy = "round" + std::to_string(round);
        scratch.write(copy + ".OBR", slot);
        jobs += "read\t" + std::to_string(CVars.size()) + "\t" + scratch.file(copy + ".OBR") + "\t" +
                scratch.file(copy + ".fields") + "\n";
    }
    scratch.write("jobs.txt", jobs);
    ASSERT_EQ(runCommand(peer() + " jobs " + shellQuoted(scratch.file("jobs.txt"))), 0);
    for (int round = 0; round < rounds; ++round) {
        const Fields seen = parseFields(scratch.read("round" + std::to_string(round) + ".fields"));
        EXPECT_EQ(seen.at("header0"), "36") << round;
        // The field is hex with four digits to a var, so vars[2] starts at digit 8. The low byte
        // comes first: "0100" is 1, the old game, and "0200" is 2, the new one.
        const std::string which = seen.at("vars").substr(8, 4); // vars[2], little-endian
        EXPECT_TRUE(which == "0100" || which == "0200") << round << ": " << which;
    }
    // The next save clears what the killed ones left behind.
    captureLog([] { ASSERT_TRUE(writeOrvaneSave(3)); });
    // A killed save may leave its unfinished temporary file in the folder, and one completed save
    // must be enough to remove them all.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.file("Saves")))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
}

// A write that fails half-way (the file size limit) and a save asked for while the program ends:
// false, and the old file byte for byte.
TEST_F(OrvaneSavesTest, AFailedSaveKeepsTheOldFile) {
    captureLog([] { ASSERT_TRUE(writeOrvaneSave(2)); });
    const std::vector<uint8_t> kept = readFile(makeSaveFileName(2, ".OBR"));
    // The game changes after the save is kept, so a write that went through would give different
    // bytes and be noticed.
    playSomeGame();
    for (bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "quitting" : "file size limit");
        // Both the size limit and the end of saving last as long as the process does, so they are
        // tried in a child and the parent can go on saving.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::freopen("/dev/null", "w", stdout);
            if (quitting) {
                finishSavesBeforeQuit();
            } else {
                // Passing the limit raises this signal, which by default ends the process.
                // Ignored, it lets the write return an error, which is the case to be tested.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{20000, 20000};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            // Leaves with 0 when the save was refused. _Exit skips the destructors, so the child
            // does not clean up the folders the parent still uses.
            std::_Exit(writeOrvaneSave(2) ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // Checks for a normal exit as well, so a child that crashed in the save does not pass for
        // one that refused it.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save reported success";
        EXPECT_EQ(readFile(makeSaveFileName(2, ".OBR")), kept);
    }
    for (const auto& entry : std::filesystem::directory_iterator(scratch.file("Saves")))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
}

// A save whose rename was made but whose folder could not be synced is in place: the player is not
// told it was lost, and the log says what is true.
TEST_F(OrvaneSavesTest, ASaveWhoseFolderCannotBeSyncedIsTheSlotsSave) {
    captureLog([] { ASSERT_TRUE(writeOrvaneSave(2)); });
    const std::vector<uint8_t> old = readFile(makeSaveFileName(2, ".OBR"));
    playSomeGame();
    std::string log;
    {
        // The rule holds for this block only, so the one save inside meets the sync error and
        // nothing after it does.
        FolderSyncRule rule(EIO);
        log = captureLog([] { EXPECT_TRUE(writeOrvaneSave(2)); });
    }
    // The slot must already have the new bytes: the rename was made before the folder sync failed.
    EXPECT_NE(readFile(makeSaveFileName(2, ".OBR")), old);
    EXPECT_EQ(log.find("keeps its old save"), std::string::npos) << log;
    EXPECT_EQ(log.find("cannot be written"), std::string::npos) << log;
    EXPECT_NE(log.find("[MAIN] Save 2 written (Orvane): "), std::string::npos) << log;
    EXPECT_NE(log.find("but the saves folder could not be synced (cannot sync the folder "), std::string::npos) << log;
}

} // namespace
