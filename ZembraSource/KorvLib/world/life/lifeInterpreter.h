// The LIFE interpreter: one run of a script for the current actor, the found life of world objects,
// the opcode handler table and the repairs after opcodes.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <utility>

struct Actor;

// One run of a script: what its instructions share.
struct LifeRun {
    int32_t lifeNumber = -1;
    bool callFoundLife = false;
    int32_t switchValue = 0; // set by SWITCH, read by CASE and MULTI_CASE
    bool stop = false;       // END, RETURN and the opcodes that end the game
    int raw = 0;             // raw opcode of the instruction being run
    int canonical = -1;
};

using LifeOpcodeHandler = void (*)(LifeRun& run);
// One handler per canonical opcode; null for the opcodes whose handlers are still to come (their
// operands are read and dropped, with one log line per opcode).
extern LifeOpcodeHandler lifeOpcodeHandlers[126];

// Instructions decoded since the start of the program (for measurements).
extern uint64_t lifeInstructionsRun;

// One run stops after this many instructions, those of the found lives it starts included: a
// script loops within a pass only when damaged.
constexpr int kLifeInstructionLimit = 100000;

// Runs life script lifeNumber for currentActor; currentActor, currentActorIndex are as they were
// on return and currentLifeNumber is -1 (after a native script it keeps the life number).
void processLife(int lifeNumber, bool callFoundLife);
// Runs the found life of a world object, on its actor or on a borrowed free slot.
void processFoundLife(int object);
// Per world object without actor: {its found-life CHRONO, gameTimer when saved}.
extern std::unordered_map<int32_t, std::pair<int32_t, int32_t>> foundLifeTimers;

// Corrections of an actor after an opcode: movement mode and speed, animation and frame, body.
void repairActorState(int lifeNumber, int canonical, Actor* actor);
void repairActorBody(int lifeNumber, Actor* actor);

// Life number of a game-3 script whose VAR 319 correction is under way; -1 when idle.
extern int32_t scriptFixLatch;

// Runs the opcode of run.canonical whose operands stand at lifeCursor, with the repairs after it;
// the unknown opcodes and those without handler read their operands and do nothing.
void dispatchLifeOpcode(LifeRun& run);
// Runs an opcode whose target world object has no actor: a few write its record, the others read
// their operands and do nothing.
struct WorldObject;
void runLifeOpcodeWithoutActor(WorldObject& object, int lifeNumber, int raw, int canonical);
// Counts one instruction (or one jump of a native script) against the run's budget; false, with a
// log line, once the budget is spent.
bool takeLifeInstructionStep(int lifeNumber);

// Whether a world-object number from a script names a world object (logs when not).
bool isLifeObject(int object, const char* what);
