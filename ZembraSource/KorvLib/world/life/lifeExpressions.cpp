// evalVar and evalVar2: literals, variables and the tests of both numberings; getPosRel.
#include "world/life/lifeExpressions.h"

#include "audio/audio.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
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
#include "world/collisionBoxes.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kMaxEvaluationDepth = 64;
// Counts the tests now being evaluated, one inside another; evaluate raises and lowers it around
// each test.
int depth = 0;
// The fixed start value gives the same sequence in each session until seedLifeRandom replaces it.
uint32_t randomState = 0x2545F491u;

int32_t nextRandom() {
    // Unsigned arithmetic, so the overflow wraps as the generator needs. The result uses bits 16
    // to 30, which gives 0 to 32767.
    randomState = randomState * 1103515245u + 12345u;
    return int32_t((randomState >> 16) & 0x7FFF);
}

const char* evaluatorName() { return gameId == VELD1 ? "evalVar" : "evalVar2"; }

bool isObject(int object) { return object >= 0 && object < int(worldObjects.size()); }

// A world-object word read from a test: logged and refused when it names no object.
bool checkObject(int object, int type) {
    if (isObject(object))
        return true;
    if (isNewLifeFault(LifeFault::objectOutOfBounds, object, "test"))
        std::printf("[EVAL] %s: test %d on world object %d out of bounds (size %d)\n", evaluatorName(), type, object,
                    int(worldObjects.size()));
    return false;
}

// The actor of a world object, null when it has none.
Actor* actorOfObject(int object) {
    // Null covers both a bad object number and an object without an actor slot. evaluate checks
    // isObject first because it treats the two cases differently.
    if (!isObject(object))
        return nullptr;
    const int slot = worldObjects[size_t(object)].actorIndex;
    return slot >= 0 && slot < kActorSlots ? &actors[slot] : nullptr;
}

// The subtraction is valid only for a pointer into the actors array.
int slotOf(const Actor* actor) { return actor ? int(actor - actors) : -1; }

// The world object of an actor slot held in a field; -1 stays -1.
int32_t objectOfSlot(int slot) {
    if (slot < 0 || slot >= kActorSlots)
        return -1;
    return actors[slot].worldObjectIndex;
}

int32_t readVariable() {
    const int index = readLifeWord();
    // varsSize is in bytes and a variable takes two, so a size of 10 allows the indices 0 to 4.
    if (vars && index >= 0 && index < varsSize / 2)
        return vars[index];
    // When the index itself could not be read, the fault is already logged and the index is not a
    // real one.
    if (!lifeRunFault && isNewLifeFault(LifeFault::variableOutOfBounds, index))
        std::printf("[EVAL] Variable %d out of bounds (size %d)\n", index, varsSize / 2);
    return 0;
}

int32_t readConstant() {
    const int index = readLifeWord();
    if (index >= 0 && index < int(CVars.size()))
        return CVars[size_t(index)];
    // A bad index gives 0 and the run goes on; only the log shows it.
    if (isNewLifeFault(LifeFault::constantOutOfBounds, index))
        std::printf("[EVAL] Constant %d out of bounds (size %d)\n", index, int(CVars.size()));
    return 0;
}

int32_t distance(const Actor& self, int x, int y, int z) {
    // The sum of the three axis distances, not the straight line: offsets of 3, 4 and 0 give 7.
    return std::abs(self.worldX - x) + std::abs(self.worldY - y) + std::abs(self.worldZ - z);
}

int32_t testDist(const Actor& self) {
    const int object = readLifeWord();
    // 32000 stands for far away, so a script that tests for nearness gets a plain no.
    if (!checkObject(object, EV_DIST))
        return 32000;
    if (const Actor* other = actorOfObject(object))
        return distance(self, other->worldX, other->worldY, other->worldZ);
    const WorldObject& record = worldObjects[size_t(object)];
    // In the later games an object without an actor is measured from its stored position, but only
    // if it lies in the current room.
    if (gameId != VELD1 && record.room == currentRoom)
        return distance(self, record.x, record.y, record.z);
    return 32000;
}

int32_t testPosRel(const Actor& self, int object) {
    if (!isObject(object))
        return 0;
    const Actor* other = actorOfObject(object);
    // Without an actor to compare, the answer is 0, which is also what getPosRel gives in the
    // first two games when the other's centre is inside the actor's box.
    return other ? getPosRel(self, *other) : 0;
}

// A refused object reads as having no flags, so the tests built on this give 0.
int32_t foundFlagOf(int object, int type) { return checkObject(object, type) ? worldObjects[size_t(object)].foundFlag : 0; }

int32_t keyboard() {
    // One direction is reported at a time, horizontal before vertical: left and up held together
    // give 4.
    if (frameJoyD & kJoyLeft)
        return 4;
    if (frameJoyD & kJoyRight)
        return 8;
    if (frameJoyD & kJoyUp)
        return 1;
    if (frameJoyD & kJoyDown)
        return 2;
    return 0;
}

int32_t inHandObject() { return currentInventory == 0 || currentInventory == 1 ? inHand[currentInventory] : -1; }

// The floor's number of the current camera (the room data's camera id). currentCamera indexes the
// room's cameras as they were set up, without the numbers skipped as bad, so every game reads it
// from that list rather than from the room data's own.
int32_t currentCameraId() {
    if (currentCamera >= 0 && size_t(currentCamera) < roomCameras.size() && roomCameras[size_t(currentCamera)]) {
        // The entries of roomCameras point into floorCameras, so the distance from its start is
        // the camera's number on the floor.
        const ptrdiff_t index = roomCameras[size_t(currentCamera)] - floorCameras.data();
        if (index >= 0 && size_t(index) < floorCameras.size())
            return int32_t(index);
    }
    std::printf("[EVAL] Camera %d is not a camera of room %d\n", currentCamera, currentRoom);
    return 0;
}

int32_t randomBelow() {
    const int bound = readLifeWord();
    // A bound of 6 gives 0 to 5. Zero or less gives 0, avoids a modulo by zero and leaves the
    // random sequence where it was.
    return bound > 0 ? nextRandom() % bound : 0;
}

// Tells whether the actor's box would be free where the animation ends and yet touch a hard box
// 100 further along y. A 0 means either that the end position is blocked or that nothing is met
// after the extra 100.
int32_t testZvEndAnim(const Actor& self) {
    const int anim = readLifeWord();
    const int dy = readLifeWord();
    // Kept in 16 bits, so a very long animation wraps. If the animation is not found the total
    // stays 0 and only dy moves the box.
    int16_t total = 0;
    if (Animation* animation = listAnim ? listAnim->getAnimation(anim) : nullptr)
        for (const AnimFrame& frame : animation->frames)
            total = int16_t(total + frame.stepZ);
    int32_t dx = 0, dz = 0;
    rotatePoint(self.beta, 0, total, &dz, &dx);
    // A copy, so the actor's real box does not move.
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
    // Actor slots above 49 count as having no material, which leads to the fallback below.
    const int d = selfSlot > 49 ? 0 : self.hardMat;
    const Actor* other = isObject(object) ? actorOfObject(object) : nullptr;
    const int f = other ? other->hardMat : 0;
    const uint8_t* m = listMat ? listMat->get(matrix) : nullptr;
    const int32_t size = m ? listMat->sizeOf(matrix) : 0;
    // The first two bytes are the table's dimensions and materials count from 1, so a material of
    // 0 or one beyond the table finds no cell.
    if (m && size >= 2 && d >= 1 && d <= m[1] && f >= 1 && f <= m[0]) {
        // With m[0] = 4, d = 2 and f = 3 the cell is 1 + 4 + 3 = 8. The first cell, d = 1 and f =
        // 1, is byte 2, just after the dimensions.
        const int32_t position = 1 + (d - 1) * m[0] + f;
        // A byte of 0xFF reads as 255 in the third game and as -1 in the others.
        if (position < size)
            return gameId == VELD3 ? int32_t(m[position]) : int32_t(int8_t(m[position]));
    }
    std::printf("[LIFE] MATRIX %d: object %d (hardMat %d) and object %d (hardMat %d) out of it, 0\n", matrix, selfSlot, d,
                slotOf(other), f);
    return 0;
}

// Declared early because some tests take a whole expression as operand and so call back into the
// evaluator.
int32_t evaluate();

// A test whose object prefix names an object without actor.
int32_t testObjectWithoutActor(const WorldObject& object, int type) {
    // The tests answered here are those whose value is also kept in the world object's record, and
    // which of them count depends on the game.
    if (type == EV_ROOM)
        return object.room;
    if (gameId == VELD1 && type == EV_STAGE)
        return object.floor;
    if (gameId != VELD1 && type == EV2_STAGE)
        return object.floor;
    if (gameId == VELD3 && type == EV_LIFE)
        return object.life;
    // Answers 0 without a log line, but its two words still have to be consumed.
    if (gameId == ORVANE && type == EV2_MATRIX) {
        readLifeWord();
        readLifeWord();
        return 0;
    }
    std::printf(gameId == VELD1 ? "[EVAL] Unsupported evalVar %X when actor not in room !\n"
                                : "[EVAL] Unsupported evalVar2 %X when actor not in room !\n",
                type);
    skipLifeTestOperands(gameId, type); // the operands stay operands: the script keeps its place
    return 0;
}

int32_t unhandled(int type) {
    // The printed number is one below the internal one, while the repeated-fault check uses the
    // internal one.
    if (isNewLifeFault(LifeFault::unhandledTest, type))
        std::printf("[EVAL] Unhandled test type %X in evalVar\n", type - 1);
    return 0;
}

// Most answers are fields of the actor. Fields that hold actor slots are turned into world object
// numbers, as scripts name objects and not slots. A test with operands reads them itself, in the
// shape that skipLifeTestOperands expects.
int32_t testFirstGame(const Actor& self, int type) {
    switch (type) {
    case EV_COL: return objectOfSlot(self.col[0]);
    case EV_HARD_DEC: return self.hardDec;
    case EV_HARD_COL: return self.hardCol;
    case EV_HIT: return objectOfSlot(self.hit);
    case EV_HIT_BY: return objectOfSlot(self.hitBy);
    case EV_ANIM: return self.anim;
    case EV_END_ANIM: return self.endAnim;
    case EV_FRAME: return self.frame;
    case EV_END_FRAME: return self.endFrame;
    case EV_BODY: return self.body;
    case EV_MARK: return self.mark;
    case EV_NUM_TRACK: return self.trackNumber;
    // Whole units only: 150 ticks give 2.
    case EV_CHRONO: return getElapsedTicks(self.chrono) / 60;
    case EV_ROOM_CHRONO: return getElapsedTicks(self.roomChrono) / 60;
    case EV_DIST: return testDist(self);
    case EV_COL_BY: return objectOfSlot(self.colBy);
    // Here the object is a full expression, whereas OBJ_FOUND below takes a plain word and accepts
    // either of two flag bits.
    case EV_FOUND: return (foundFlagOf(evaluate(), EV_FOUND) & 0x8000) ? 1 : 0;
    case EV_ACTION: return currentAction;
    case EV_POSREL: return testPosRel(self, readLifeWord());
    case EV_KEYBOARD: return keyboard();
    case EV_BUTTON: return int8_t(frameClick);
    // The actor's own collision comes first; the one reported by another actor is used only if
    // there is none.
    case EV_COL_OR_COL_BY: return self.col[0] != -1 ? objectOfSlot(self.col[0]) : objectOfSlot(self.colBy);
    case EV_ALPHA: return self.alpha;
    case EV_BETA: return self.beta;
    case EV_GAMMA: return self.gamma;
    case EV_IN_HAND: return inHandObject();
    case EV_HIT_FORCE: return self.hitForce;
    case EV_CAMERA: return currentCameraId();
    case EV_RANDOM: return randomBelow();
    case EV_FALLING: return self.falling;
    case EV_ROOM: return self.room;
    case EV_LIFE: return self.life;
    case EV_OBJ_FOUND: return (foundFlagOf(readLifeWord(), EV_OBJ_FOUND) & 0xC000) ? 1 : 0;
    case EV_ROOM_Y: return self.roomY;
    case EV_TEST_ZV_END_ANIM: return testZvEndAnim(self);
    case EV_CURRENT_MUSIC: return currentMusic;
    case EV_CVARS: return readConstant();
    case EV_STAGE: return self.floor;
    case EV_THROWN: return (foundFlagOf(readLifeWord(), EV_THROWN) >> 12) & 1;
    default: return unhandled(type);
    }
}

// Handles the tests that are new or behave differently after the first game and leaves the rest of
// the shared numbers to testFirstGame.
int32_t testLaterGames(const Actor& self, int type) {
    const int slot = slotOf(&self);
    switch (type) {
    case EV_ANIM: return gameId == VELD2 ? getThrottledAnim(slot) : self.anim;
    case EV_END_ANIM:
        // A waiting animation whose type has bit 4 hides the end of the current one, so this check
        // must come before those that could answer 1.
        if ((gameId == VELD2 || gameId == VELD3) && self.nextAnim >= 0 && (self.nextAnimType & 4))
            return 0;
        if (gameId == VELD2 && getThrottledEndAnim(slot))
            return 1;
        return self.endAnim;
    case EV_END_FRAME: return gameId == VELD2 && getThrottledEndFrame(slot) ? 1 : self.endFrame;
    case EV_COL_BY:
        // With no recorded contact, the second and third games also look for an actor that
        // overlaps this one, provided flag 0x10 is set.
        if (self.colBy == -1 && (gameId == VELD2 || gameId == VELD3) && (self.flags & 0x10))
            return objectOfSlot(findOverlappingActor(slot));
        return objectOfSlot(self.colBy);
    // The fifth game's object is an expression, so reading one word there would leave the cursor
    // inside the operand.
    case EV_POSREL: return testPosRel(self, gameId == ORVANE ? evaluate() : readLifeWord());
    case EV_COL_OR_COL_BY:
        if (self.col[0] != -1)
            return objectOfSlot(self.col[0]);
        if (self.colBy != -1)
            return objectOfSlot(self.colBy);
        return gameId == VELD2 || gameId == VELD3 ? objectOfSlot(findOverlappingActor(slot)) : -1;
    case EV_CAMERA: return currentCameraId();
    case EV2_CURRENT_MUSIC:
        // The fifth game has an operand here; its value is not used, but it must be stepped over.
        if (gameId == ORVANE)
            readLifeWord();
        return currentMusic;
    case EV2_CVARS: return readConstant();
    case EV2_STAGE: return self.floor;
    case EV2_THROWN: return (foundFlagOf(readLifeWord(), EV2_THROWN) >> 12) & 1;
    case EV2_MATRIX: return testMatrix(self);
    case EV2_HARD_MAT: return self.hardMat;
    case EV2_ALWAYS_ONE: return 1;
    case EV2_WAY_LEG_COUNT: return gameId == ORVANE ? (currentActor ? currentActor->wayLegCount : 0) : unhandled(type);
    // The shift rounds down, so -3 gives -2 where a division would give -1.
    case EV2_HALF: return gameId == ORVANE ? (evaluate() >> 1) : unhandled(type);
    case EV2_SEQUENCE_SAMPLES_DONE: return gameId == ORVANE ? (areSequenceSamplesFinished() ? 1 : 0) : 1;
    default:
        // The numbers from EV_COL to EV_OBJ_FOUND mean the same as in the first game.
        if (type >= EV_COL && type <= EV_OBJ_FOUND && type != EV_CAMERA)
            return testFirstGame(self, type);
        return unhandled(type);
    }
}

// The first word decides the form: -1 is followed by a literal, 0 by a variable's index, and
// another value is a test number with an optional object prefix. -1 is compared first because it
// has the prefix bit set too.
int32_t evaluate() {
    const int16_t w = readLifeWord();
    if (w == -1)
        return readLifeWord();
    if (w == 0)
        return readVariable();
    // After a nesting fault the cursor can still be inside the script and deliver real words, so
    // nested evaluations have to end here.
    if (lifeRunFault)
        return 0;
    const int type = w & 0x7FFF;
    const Actor* self = lifeActor;
    if (w & 0x8000) {
        const int object = readLifeWord();
        if (!isObject(object)) {
            if (isNewLifeFault(LifeFault::objectOutOfBounds, object, "expression"))
                std::printf("[EVAL] %s: objectNumber %d out of bounds (size %d)\n", evaluatorName(), object,
                            int(worldObjects.size()));
            // The test's operands are still in the script and must be passed before the caller
            // reads on.
            skipLifeTestOperands(gameId, type);
            return 0;
        }
        self = actorOfObject(object);
        if (!self)
            return testObjectWithoutActor(worldObjects[size_t(object)], type);
    }
    // Reached only without an object prefix, as the prefixed case has already returned if its
    // object has no actor.
    if (!self) {
        if (isNewLifeFault(LifeFault::testWithoutActor, type))
            std::printf("[EVAL] Test %d without an actor to read: 0\n", type);
        skipLifeTestOperands(gameId, type);
        return 0;
    }
    // Literals and variables returned earlier, so only tests nested in tests count towards the
    // limit.
    if (depth >= kMaxEvaluationDepth) {
        if (!lifeRunFault && isNewLifeFault(LifeFault::nestedTooDeep))
            std::printf("[LIFE] Script %d: expressions nested deeper than %d, run stopped\n", currentLifeNumber,
                        kMaxEvaluationDepth);
        lifeRunFault = true;
        return 0;
    }
    ++depth;
    // Both evalVar and evalVar2 end here, so the game and not the entry point picks the numbering.
    const int32_t value = gameId == VELD1 ? testFirstGame(*self, type) : testLaterGames(*self, type);
    --depth;
    return value;
}

} // namespace

// The same seed repeats the same results of the RANDOM test.
void seedLifeRandom(uint32_t seed) { randomState = seed; }

int32_t evalVar() {
    if (gameId != VELD1)
        return evalVar2();
    return evaluate();
}

int32_t evalVar2() { return evaluate(); }

int32_t getPosRel(const Actor& self, const Actor& other) {
    // A copy, so that moving it into the other room's coordinates leaves the actor's own box
    // alone.
    ZV box = other.zv;
    if (other.room != self.room)
        moveZvToRoom(box, other.room, self.room);
    // The first two games round the facing to a quarter turn and compare the other's centre with
    // the edges of the actor's box. At beta 0 the sector is 3: a centre beyond x2 gives codes[4] =
    // 4, one before x1 gives codes[6] = 8, one beyond z2 gives codes[5] = 1 and one before z1
    // gives codes[3] = 2.
    if (gameId <= VELD2) {
        // Four codes with the first three repeated, so sector + 3, at most 6, needs no
        // wrap-around.
        static const int32_t codes[7] = {4, 1, 8, 2, 4, 1, 8};
        // Also covers beta from 896 up, which together with values below 128 makes one quarter
        // across the zero angle.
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
        // The z range is tested first, so a centre outside it is judged by z alone, however far
        // off it is in x.
        if (self.zv.z1 <= cz && cz <= self.zv.z2) {
            if (cx > self.zv.x2)
                return codes[sector + 1];
            if (self.zv.x1 <= cx)
                return 0;
            return codes[sector + 3];
        }
        return cz > self.zv.z2 ? codes[sector + 2] : codes[sector];
    }
    // The two forms differ for negative odd sums: -3 gives -1 in the third game and -2 in the
    // others.
    const auto centre = [](int32_t a, int32_t b) { return gameId == VELD3 ? (a + b) / 2 : (a + b) >> 1; };
    const int32_t e = centre(box.x1, box.x2) - centre(self.zv.x1, self.zv.x2);
    const int32_t h = centre(box.z1, box.z2) - centre(self.zv.z1, self.zv.z2);
    const int l = 384 - self.beta;
    // A full turn is 1024 steps, so adding 256 is a quarter turn and the mask brings negative
    // angles back into the table.
    const int32_t m = sinTable[(l + 256) & 1023];
    const int32_t r = sinTable[l & 1023];
    const int32_t along = int32_t((int64_t(m) * h + int64_t(r) * e) >> 15);
    // Only the sign is used, so it is left unshifted; the unsigned products let an overflow wrap
    // instead of being undefined.
    const int32_t across = int32_t(uint32_t(m) * uint32_t(e) - uint32_t(h) * uint32_t(r));
    // The two signs pick one of four quadrants, so this branch does not return 0: with equal
    // centres both values are 0 and the answer is 2.
    if (across < 0)
        return along > 0 ? 4 : 1;
    return along < 0 ? 8 : 2;
}
