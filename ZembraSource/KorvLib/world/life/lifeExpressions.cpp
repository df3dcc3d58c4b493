// evalVar and evalVar2: literals, variables and the tests of both numberings; getPosRel.
#include "world/life/lifeExpressions.h"

#include "audio/audio.h"
#include "data/animationRecords.h"
#include "data/gameConstants.h"
#include "data/gameDetection.h"
#include "platform/gameClock.h"
#include "world/actor.h"
#include "world/collision.h"
#include "world/floor.h"
#include "world/gameData.h"
#include "world/gameState.h"
#include "world/inventory.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeOpcodes.h"
#include "world/sinTable.h"
#include "world/world.h"
#include "world/worldObject.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kMaxExpressionDepth = 64;
int depth = 0;
uint32_t randomState = 0x2545F491u;

int32_t nextRandom() {
    randomState = randomState * 1103515245u + 12345u;
    return int32_t((randomState >> 16) & 0x7FFF);
}

const char* evaluatorName() { return gameId == 0 ? "evalVar" : "evalVar2"; }

bool isObject(int object) { return object >= 0 && object < int(worldObjects.size()); }

// A world-object word read from a test: logged and refused when it names no object.
bool checkObject(int object, int type) {
    if (isObject(object))
        return true;
    std::printf("[EVAL] %s: test %d on world object %d out of bounds (size %d)\n", evaluatorName(), type, object,
                int(worldObjects.size()));
    return false;
}

// The actor of a world object, null when it has none.
Actor* actorOfObject(int object) {
    if (!isObject(object))
        return nullptr;
    const int slot = worldObjects[size_t(object)].actorIndex;
    return slot >= 0 && slot < kActorSlots ? &actors[slot] : nullptr;
}

int slotOf(const Actor* actor) { return actor ? int(actor - actors) : -1; }

// The world object of an actor slot held in a field; -1 stays -1.
int32_t objectOfSlot(int slot) {
    if (slot < 0 || slot >= kActorSlots)
        return -1;
    return actors[slot].worldObjectIndex;
}

int32_t readVariable() {
    const int index = readLifeWord();
    if (vars && index >= 0 && index < varsSize / 2)
        return vars[index];
    if (!lifeRunFault)
        std::printf("[EVAL] Variable %d out of bounds (size %d)\n", index, varsSize / 2);
    return 0;
}

int32_t readConstant() {
    const int index = readLifeWord();
    if (index >= 0 && index < int(CVars.size()))
        return CVars[size_t(index)];
    std::printf("[EVAL] Constant %d out of bounds (size %d)\n", index, int(CVars.size()));
    return 0;
}

int32_t distance(const Actor& self, int x, int y, int z) {
    return std::abs(self.worldX - x) + std::abs(self.worldY - y) + std::abs(self.worldZ - z);
}

int32_t testDist(const Actor& self) {
    const int object = readLifeWord();
    if (!checkObject(object, 15))
        return 32000;
    if (const Actor* other = actorOfObject(object))
        return distance(self, other->worldX, other->worldY, other->worldZ);
    const WorldObject& record = worldObjects[size_t(object)];
    if (gameId != 0 && record.room == currentRoom && record.floor == currentFloor)
        return distance(self, record.x, record.y, record.z);
    return 32000;
}

int32_t testPosRel(const Actor& self, int object) {
    if (!isObject(object))
        return 0;
    const Actor* other = actorOfObject(object);
    return other ? getPosRel(self, *other) : 0;
}

int32_t foundFlagOf(int object, int type) {
    return checkObject(object, type) ? worldObjects[size_t(object)].foundFlag : 0;
}

int32_t keyboard() {
    if (frameJoyD & 4)
        return 4;
    if (frameJoyD & 8)
        return 8;
    if (frameJoyD & 1)
        return 1;
    if (frameJoyD & 2)
        return 2;
    return 0;
}

int32_t inHandObject() { return currentInventory == 0 || currentInventory == 1 ? inHand[currentInventory] : -1; }

int32_t currentCameraId() {
    if (gameId == 0) {
        const Room* room = findRoom(currentRoom);
        if (room && currentCamera >= 0 && size_t(currentCamera) < room->cameras.size())
            return room->cameras[size_t(currentCamera)];
    } else if (currentCamera >= 0 && size_t(currentCamera) < roomCameras.size() && roomCameras[size_t(currentCamera)]) {
        const ptrdiff_t index = roomCameras[size_t(currentCamera)] - floorCameras.data();
        if (index >= 0 && size_t(index) < floorCameras.size())
            return int32_t(index);
    }
    std::printf("[EVAL] Camera %d is not a camera of room %d\n", currentCamera, currentRoom);
    return 0;
}

int32_t randomBelow() {
    const int bound = readLifeWord();
    return bound > 0 ? nextRandom() % bound : 0;
}

int32_t testZvEndAnim(const Actor& self) {
    const int anim = readLifeWord();
    const int dy = readLifeWord();
    int16_t total = 0;
    if (Animation* animation = listAnim ? listAnim->getAnimation(anim) : nullptr)
        for (const AnimFrame& frame : animation->frames)
            total = int16_t(total + frame.stepZ);
    int32_t dx = 0, dz = 0;
    rotatePoint(self.beta, 0, total, &dz, &dx);
    ZV box = self.zv;
    moveZv(box, dx, dy, dz);
    if (zvHitsRoomHardBox(box, self.room))
        return 0;
    moveZv(box, 0, 100, 0);
    return zvHitsRoomHardBox(box, self.room) ? 1 : 0;
}

int32_t testMatrix(const Actor& self) {
    const int matrix = readLifeWord();
    const int object = readLifeWord();
    const int selfSlot = slotOf(&self);
    const int d = selfSlot > 49 ? 0 : self.hardMat;
    const Actor* other = isObject(object) ? actorOfObject(object) : nullptr;
    const int f = other ? other->hardMat : 0;
    const uint8_t* m = listMat ? listMat->get(matrix) : nullptr;
    const int32_t size = m ? listMat->sizeOf(matrix) : 0;
    if (m && size >= 2 && d >= 1 && d <= m[1] && f >= 1 && f <= m[0]) {
        const int32_t position = 1 + (d - 1) * m[0] + f;
        if (position < size)
            return gameId == 3 ? int32_t(m[position]) : int32_t(int8_t(m[position]));
    }
    std::printf("[LIFE] MATRIX %d: object %d (hardMat %d) and object %d (hardMat %d) out of it, 0\n", matrix, selfSlot,
                d, slotOf(other), f);
    return 0;
}

int32_t evaluate();

// A test whose object prefix names an object without actor.
int32_t testObjectWithoutActor(const WorldObject& object, int type) {
    if (type == 31)
        return object.room;
    if (gameId == 0 && type == 38)
        return object.floor;
    if (gameId != 0 && type == 36)
        return object.floor;
    if (gameId == 3 && type == 32)
        return object.life;
    if (gameId == 4 && type == 38) {
        readLifeWord();
        readLifeWord();
        return 0;
    }
    std::printf(gameId == 0 ? "[EVAL] Unsupported evalVar %X when actor not in room !\n"
                            : "[EVAL] Unsupported evalVar2 %X when actor not in room !\n",
                type);
    skipLifeTestOperands(gameId, type); // the operands stay operands: the script keeps its place
    return 0;
}

int32_t unhandled(int type) {
    std::printf("[EVAL] Unhandled test type %X in evalVar\n", type - 1);
    return 0;
}

int32_t testFirstGame(const Actor& self, int type) {
    switch (type) {
    case 1: return objectOfSlot(self.col[0]);
    case 2: return self.hardDec;
    case 3: return self.hardCol;
    case 4: return objectOfSlot(self.hit);
    case 5: return objectOfSlot(self.hitBy);
    case 6: return self.anim;
    case 7: return self.endAnim;
    case 8: return self.frame;
    case 9: return self.endFrame;
    case 10: return self.body;
    case 11: return self.mark;
    case 12: return self.trackNumber;
    case 13: return getElapsedTicks(self.chrono) / 60;
    case 14: return getElapsedTicks(self.roomChrono) / 60;
    case 15: return testDist(self);
    case 16: return objectOfSlot(self.colBy);
    case 17: return (foundFlagOf(evaluate(), 17) & 0x8000) ? 1 : 0;
    case 18: return currentAction;
    case 19: return testPosRel(self, readLifeWord());
    case 20: return keyboard();
    case 21: return int8_t(frameClick);
    case 22: return self.col[0] != -1 ? objectOfSlot(self.col[0]) : objectOfSlot(self.colBy);
    case 23: return self.alpha;
    case 24: return self.beta;
    case 25: return self.gamma;
    case 26: return inHandObject();
    case 27: return self.hitForce;
    case 28: return currentCameraId();
    case 29: return randomBelow();
    case 30: return self.falling;
    case 31: return self.room;
    case 32: return self.life;
    case 33: return (foundFlagOf(readLifeWord(), 33) & 0xC000) ? 1 : 0;
    case 34: return self.roomY;
    case 35: return testZvEndAnim(self);
    case 36: return currentMusic;
    case 37: return readConstant();
    case 38: return self.floor;
    case 39: return (foundFlagOf(readLifeWord(), 39) >> 12) & 1;
    default: return unhandled(type);
    }
}

int32_t testLaterGames(const Actor& self, int type) {
    const int slot = slotOf(&self);
    switch (type) {
    case 6: return gameId == 2 ? getThrottledAnim(slot) : self.anim;
    case 7:
        if ((gameId == 2 || gameId == 3) && self.nextAnim >= 0 && (self.nextAnimType & 4))
            return 0;
        if (gameId == 2 && getThrottledEndAnim(slot))
            return 1;
        return self.endAnim;
    case 9: return gameId == 2 && getThrottledEndFrame(slot) ? 1 : self.endFrame;
    case 16:
        if (self.colBy == -1 && (gameId == 2 || gameId == 3) && (self.flags & 0x10))
            return objectOfSlot(findOverlappingActor(slot));
        return objectOfSlot(self.colBy);
    case 19: return testPosRel(self, gameId == 4 ? evaluate() : readLifeWord());
    case 22:
        if (self.col[0] != -1)
            return objectOfSlot(self.col[0]);
        if (self.colBy != -1)
            return objectOfSlot(self.colBy);
        return gameId == 2 || gameId == 3 ? objectOfSlot(findOverlappingActor(slot)) : -1;
    case 28: return currentCameraId();
    case 34:
        if (gameId == 4)
            readLifeWord();
        return currentMusic;
    case 35: return readConstant();
    case 36: return self.floor;
    case 37: return (foundFlagOf(readLifeWord(), 37) >> 12) & 1;
    case 38: return testMatrix(self);
    case 39: return self.hardMat;
    case 40: return 1;
    case 41: return gameId == 4 ? (currentActor ? currentActor->wayLegCount : 0) : unhandled(type);
    case 42: return gameId == 4 ? (evaluate() >> 1) : unhandled(type);
    case 43: return gameId == 4 ? (areSequenceSamplesFinished() ? 1 : 0) : 1;
    default:
        if (type >= 1 && type <= 33 && type != 28)
            return testFirstGame(self, type);
        return unhandled(type);
    }
}

int32_t evaluate() {
    const int16_t w = readLifeWord();
    if (w == -1)
        return readLifeWord();
    if (w == 0)
        return readVariable();
    if (lifeRunFault)
        return 0;
    const int type = w & 0x7FFF;
    const Actor* self = lifeActor;
    if (w & 0x8000) {
        const int object = readLifeWord();
        if (!isObject(object)) {
            std::printf("[EVAL] %s: objectNumber %d out of bounds (size %d)\n", evaluatorName(), object,
                        int(worldObjects.size()));
            skipLifeTestOperands(gameId, type);
            return 0;
        }
        self = actorOfObject(object);
        if (!self)
            return testObjectWithoutActor(worldObjects[size_t(object)], type);
    }
    if (!self) {
        std::printf("[EVAL] Test %d without an actor to read: 0\n", type);
        skipLifeTestOperands(gameId, type);
        return 0;
    }
    if (depth >= kMaxExpressionDepth) {
        if (!lifeRunFault)
            std::printf("[LIFE] Script %d: expressions nested deeper than %d, run stopped\n", currentLifeNumber,
                        kMaxExpressionDepth);
        lifeRunFault = true;
        return 0;
    }
    ++depth;
    const int32_t value = gameId == 0 ? testFirstGame(*self, type) : testLaterGames(*self, type);
    --depth;
    return value;
}

} // namespace

void seedLifeRandom(uint32_t seed) { randomState = seed; }

int32_t evalVar() {
    if (gameId != 0)
        return evalVar2();
    return evaluate();
}

int32_t evalVar2() { return evaluate(); }

int32_t getPosRel(const Actor& self, const Actor& other) {
    ZV box = other.zv;
    if (other.room != self.room)
        moveZvToRoom(box, other.room, self.room);
    if (gameId <= 2) {
        static const int32_t codes[7] = {4, 1, 8, 2, 4, 1, 8};
        int sector = 3;
        if (self.beta < 128)
            sector = 3;
        else if (self.beta < 384)
            sector = 2;
        else if (self.beta < 640)
            sector = 1;
        else if (self.beta < 896)
            sector = 0;
        const int32_t cx = (box.x1 + box.x2) / 2;
        const int32_t cz = (box.z1 + box.z2) / 2;
        if (self.zv.z1 <= cz && cz <= self.zv.z2) {
            if (cx > self.zv.x2)
                return codes[sector + 1];
            if (self.zv.x1 <= cx)
                return 0;
            return codes[sector + 3];
        }
        return cz > self.zv.z2 ? codes[sector + 2] : codes[sector];
    }
    const auto centre = [](int32_t a, int32_t b) { return gameId == 3 ? (a + b) / 2 : (a + b) >> 1; };
    const int32_t e = centre(box.x1, box.x2) - centre(self.zv.x1, self.zv.x2);
    const int32_t h = centre(box.z1, box.z2) - centre(self.zv.z1, self.zv.z2);
    const int l = 384 - self.beta;
    const int32_t m = sinTable[(l + 256) & 1023];
    const int32_t r = sinTable[l & 1023];
    const int32_t along = int32_t((int64_t(m) * h + int64_t(r) * e) >> 15);
    const int32_t across = int32_t(uint32_t(m) * uint32_t(e) - uint32_t(h) * uint32_t(r));
    if (across < 0)
        return along > 0 ? 4 : 1;
    return along < 0 ? 8 : 2;
}
