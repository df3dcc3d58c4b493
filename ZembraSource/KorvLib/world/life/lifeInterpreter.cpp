// processLife: decoding, target prefixes, the path of objects without actor, unknown opcodes,
// the repairs, and the hand-off to native scripts.
#include "world/life/lifeInterpreter.h"
#include "world/world.h"

#include "data/data.h"
#include "world/actor.h"
#include "world/gameData.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeOpcodes.h"
#include "world/life/nativeLifeScripts.h"
#include "platform/platform.h"
#include "world/worldObject.h"
#include "world/collisionBoxes.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/objectPlacement.h"

#include <cstdio>

// Runs a life script as a loop that decodes opcode words at the shared life cursor, picks the
// actor or object record each one acts on and passes it to the handler table. processLife sets the
// global actor, script number and cursor. processFoundLife nests a further run in the current one,
// so it saves those globals before and puts them back after. Nested runs draw on one instruction
// budget. Operands are walked once before an instruction runs, so that a cut script ends the run.
// After a dispatched opcode, repairActorState corrects the fields that opcode may have spoiled.
int32_t scriptFixLatch = -1;
uint64_t lifeInstructionsRun = 0;

namespace {

// Runs in progress (found lives nest inside the run that took or found their object), and the
// instructions left to the outermost run: the runs it nests share its limit, so that found lives
// starting each other cannot multiply the work of one run.
int lifeRunDepth = 0;
int32_t lifeInstructionsLeft = 0;
constexpr int kFoundLifeNesting = 8;

// Skips an instruction that is not run, by this game's operand layout.
void skipOperands(int raw, int canonical) {
    if (gameId == ORVANE)
        skipLifeInstruction(raw);
    else
        skipLifeOperands(getLifeOperandFormat(gameId, canonical), gameId);
}

// Opcodes the interpreter does not run.
bool isUnknownLifeOpcode(int canonical) {
    // The negative test comes first because canonical indexes the table at the end. The four named
    // opcodes count as unknown whatever the table holds for them, and so does an opcode whose
    // table entry is null.
    return canonical < 0 || canonical == LM_CAMERA || canonical == LM_STOP_BETA || canonical == LM_DO_NORMAL_ZV ||
           canonical == LM_SPEED || !lifeOpcodeHandlers[canonical];
}

// The opcodes that write the record of a target world object without actor.
bool writesObjectWithoutActor(int canonical) {
    switch (canonical) {
    case LM_ANIM_ONCE:
    case LM_ANIM_ALL_ONCE:
    case LM_ANIM_REPEAT:
    case LM_ANIM_RESET:
    case LM_BODY:
    case LM_BODY_RESET:
    case LM_MOVE:
    case LM_LIFE_MODE:
    case LM_LIFE:
    case LM_TYPE:
    case LM_STAGE:
    case LM_ANGLE:
    case LM_TEST_COL:
    case LM_FOUND_NAME:
    case LM_FOUND_BODY:
    case LM_FOUND_FLAG:
    case LM_FOUND_WEIGHT:
    // Listed although the switch in runLifeOpcodeWithoutActor changes nothing for it: being here
    // lets it pass without the "Unsupported opcode" line.
    case LM_START_CHRONO: return true;
    default: return false;
    }
}

// One rule for an instruction that is not run, on an actor or on an object without one: the fifth
// game steps over its operands, the others take only the opcode (and target) words and read on.
void skipUnrunOperands(int raw) {
    if (gameId == ORVANE)
        skipLifeInstruction(raw);
}

// Steps over an instruction's operands as its run reads them.
void skipInstructionOperands(int raw, int canonical, bool withoutActor) {
    // This choice must stay in step with dispatchLifeOpcode and runLifeOpcodeWithoutActor. The
    // walk before an instruction proves something only if it covers the same words as the run that
    // follows.
    if (isUnknownLifeOpcode(canonical) || (withoutActor && !writesObjectWithoutActor(canonical)))
        skipUnrunOperands(raw);
    else
        skipOperands(raw, canonical);
}

int16_t worldObjectWord() { return readLifeWord(); }

// Whether the instruction's operands lie inside the entry, walked before it runs: a cut
// instruction would act on the zeros read past the end, so it is not run and the run stops with
// the read's "[LIFE]" line.
bool operandsInsideEntry(int raw, int canonical, bool withoutActor) {
    {
        // The walk moves the cursor, so it is done inside a scope: the handler must still find the
        // cursor on its first operand.
        LifeCursorScope keep;
        skipInstructionOperands(raw, canonical, withoutActor);
        if (!lifeRunFault)
            return true;
    }
    // Raised again once the scope has closed, so that nothing the scope restores can hide the
    // fault from the loop of processLife.
    lifeRunFault = true;
    return false;
}

} // namespace

// A target world object without actor: a few opcodes write its record directly.
void runLifeOpcodeWithoutActor(WorldObject& object, int lifeNumber, int raw, int canonical) {
    if (options.logLifeScripts)
        std::printf("[LIFE] Actor %d | Life %d | Opcode 0x%02X -> %s (not-in-floor)\n", -1, lifeNumber, raw,
                    getLifeOpcodeName(canonical));
    if (!writesObjectWithoutActor(canonical)) {
        if (gameId != ORVANE)
            std::printf("[LIFE] Unsupported opcode %X when actor isn't in floor\n", raw);
        skipUnrunOperands(raw);
        return;
    }
    // The first game leaves the frame and the mark of the record as they were. The other games
    // reset them, while ANIM_RESET clears the frame in every game.
    const bool later = gameId != VELD1;
    switch (canonical) {
    case LM_ANIM_ONCE:
    case LM_ANIM_ALL_ONCE:
    case LM_ANIM_RESET: {
        object.anim = readLifeWord();
        object.animInfo = readLifeWord();
        object.animType = canonical == LM_ANIM_ONCE ? 0 : canonical == LM_ANIM_ALL_ONCE ? 2 : 4;
        if (later || canonical == LM_ANIM_RESET)
            object.frame = 0;
        break;
    }
    case LM_ANIM_REPEAT:
        object.anim = readLifeWord();
        object.animInfo = -1;
        object.animType = 1;
        if (later)
            object.frame = 0;
        break;
    case LM_BODY: object.body = int16_t(evalVar()); break;
    case LM_BODY_RESET:
        object.body = int16_t(evalVar());
        object.anim = int16_t(evalVar());
        break;
    case LM_MOVE:
        object.trackMode = readLifeWord();
        object.trackNumber = readLifeWord();
        object.trackPosition = 0;
        if (later)
            object.mark = -1;
        break;
    case LM_LIFE_MODE: object.lifeMode = readLifeWord(); break;
    case LM_LIFE: object.life = readLifeWord(); break;
    // The two masks are exact complements, so the sum never carries and works as an OR. The script
    // sets the bits of 0x01D1 and the rest stay. With flags 0x0021 and operand 0x0011 the result
    // is 0x0020 + 0x0011 = 0x0031: bit 0x20, which TEST_COL owns, survives.
    case LM_TYPE: object.flags = uint16_t((object.flags & 0xFE2E) + (readLifeWord() & 0x01D1)); break;
    case LM_STAGE:
        object.floor = readLifeWord();
        object.room = readLifeWord();
        object.x = readLifeWord();
        object.y = readLifeWord();
        object.z = readLifeWord();
        break;
    case LM_ANGLE:
        object.alpha = readLifeWord();
        object.beta = readLifeWord();
        object.gamma = readLifeWord();
        break;
    case LM_TEST_COL:
        if (readLifeWord())
            object.flags |= 0x20;
        else
            object.flags &= uint16_t(~0x20u);
        break;
    case LM_FOUND_NAME: object.foundName = readLifeWord(); break;
    case LM_FOUND_BODY: object.foundBody = readLifeWord(); break;
    // The top three bits of the old flag are kept and the rest is replaced: 0x8003 with operand
    // 0x0004 gives 0x8004. The operand is not masked, so it can also set top bits but cannot clear
    // them.
    case LM_FOUND_FLAG: object.foundFlag = uint16_t((object.foundFlag & 0xE000) | uint16_t(readLifeWord())); break;
    case LM_FOUND_WEIGHT: object.trackPosition = readLifeWord(); break;
    case LM_START_CHRONO:
    default: break;
    }
}

void dispatchLifeOpcode(LifeRun& run) {
    const int canonical = run.canonical;
    if (isUnknownLifeOpcode(canonical)) {
        // isNewLifeFault keeps the log short, since a script that runs every frame would repeat
        // the same line.
        if (isNewLifeFault(LifeFault::unknownOpcode, run.raw))
            std::printf("[LIFE] Unknown opcode %X in processLife\n", run.raw);
        skipUnrunOperands(run.raw);
    } else {
        lifeOpcodeHandlers[canonical](run);
    }
    repairActorState(run.lifeNumber, canonical, currentActor);
}

bool takeLifeInstructionStep(int lifeNumber) {
    // Tested before the count goes down, so a run gets exactly kLifeInstructionLimit steps and the
    // next one is refused. Nested runs use the same counter, so once it is spent the outer run
    // stops at its next step too.
    if (lifeInstructionsLeft <= 0) {
        if (isNewLifeFault(LifeFault::instructionLimit, 0, nullptr, lifeNumber))
            std::printf("[LIFE] Script %d: more than %d instructions in one run, run stopped\n", lifeNumber,
                        kLifeInstructionLimit);
        return false;
    }
    --lifeInstructionsLeft;
    return true;
}

bool isLifeObject(int object, const char* what) {
    if (object >= 0 && object < int(worldObjects.size()))
        return true;
    if (isNewLifeFault(LifeFault::objectOutOfBounds, object, what))
        std::printf("[LIFE] %s: world object %d out of bounds (size %d)\n", what, object, int(worldObjects.size()));
    return false;
}

void processLife(int lifeNumber, bool callFoundLife) {
    // The caller must have set currentActor and currentActorIndex. This copy is what the run goes
    // back to after each targeted instruction and at its end.
    lifeActorIndex = currentActorIndex;
    lifeActor = currentActor;
    currentLifeNumber = lifeNumber;
    scriptFixLatch = -1;

    const uint8_t* entry = listLife ? listLife->get(lifeNumber) : nullptr;
    // sizeOf counts bytes and the cursor moves in 16-bit words, hence the division by 2. A missing
    // entry gives a null script of length 0.
    const int32_t entrySize = entry ? listLife->sizeOf(lifeNumber) : 0;
    setLifeScript(reinterpret_cast<const int16_t*>(entry), size_t(entrySize) / 2);

    // Looked up before the test for a missing entry, so a native script can run even when LISTLIFE
    // has no entry of that number.
    if (options.enableNativeLifeScripts) {
        if (NativeLifeScript native = findNativeLifeScript(lifeNumber)) {
            if (options.logLifeScripts)
                std::printf("[LIFE] [NATIVE] Actor %d | Life %d\n", currentActorIndex, lifeNumber);
            // Native runs share the instruction budget of the run they nest in, as interpreted ones.
            if (lifeRunDepth++ == 0)
                lifeInstructionsLeft = kLifeInstructionLimit;
            native(lifeNumber, callFoundLife);
            --lifeRunDepth;
            return;
        }
    }
    if (!entry) {
        // An actor whose script is missing asks for it every frame: the log says so once.
        if (isNewLifeFault(LifeFault::missingScript))
            std::printf("[LIFE] Life script %d not found in LISTLIFE\n", lifeNumber);
        currentLifeNumber = -1;
        return;
    }

    LifeRun run;
    run.lifeNumber = lifeNumber;
    run.callFoundLife = callFoundLife;
    // Only the outermost run refills the budget. The decrement after the loop must be reached on
    // every way out, which is why the loop is left by break and never by return.
    if (lifeRunDepth++ == 0)
        lifeInstructionsLeft = kLifeInstructionLimit;
    while (!run.stop && !lifeRunFault) {
        if (!takeLifeInstructionStep(lifeNumber))
            break;
        const uint16_t opcodeWord = uint16_t(readLifeWord());
        // A read past the end of the entry raises the fault. Leaving here keeps the word it
        // returned from being decoded as an opcode.
        if (lifeRunFault)
            break;
        ++lifeInstructionsRun;
        // The top bit of the word says that a target object number follows, and the low 15 bits
        // are the opcode. The word 0x8012 is opcode 0x12 with a target word behind it, and 0x0012
        // is the same opcode on the run's own actor.
        const int raw = opcodeWord & 0x7FFF;
        const int canonical = remapLifeOpcode(gameId, raw);
        bool targeted = false;
        if (opcodeWord & 0x8000) {
            const int target = worldObjectWord();
            if (lifeRunFault)
                break;
            if (target == -1) {
                if (isNewLifeFault(LifeFault::targetMinusOne))
                    std::printf("[LIFE] Unsupported newVar = -1\n");
                // Only the opcode and target words have been consumed here, so decoding goes on
                // with the very next word.
                continue;
            }
            const bool known = target >= 0 && target < int(worldObjects.size());
            // The bounds test comes before the lookup. A number outside the list gets slot 0 as a
            // filler, so that withoutActor stays false and the error path below deals with it.
            const int slot = known ? worldObjects[size_t(target)].actorIndex : 0;
            const bool withoutActor = known && (slot < 0 || slot >= kActorSlots);
            if (!operandsInsideEntry(raw, canonical, withoutActor))
                break;
            // Tested after the operand walk, so a cut instruction stops the run even when its
            // target is bad. A whole one is stepped over and the script goes on.
            if (!isLifeObject(target, "target prefix")) {
                skipInstructionOperands(raw, canonical, false);
                continue;
            }
            WorldObject& object = worldObjects[size_t(target)];
            if (withoutActor) {
                if (object.actorIndex != -1)
                    std::printf("[LIFE] World object %d names actor slot %d: taken as without actor\n", target,
                                object.actorIndex);
                // With no current actor, the expressions among the operands cannot take the run's
                // actor for the target. Both globals are put back as soon as the record is
                // written.
                currentActorIndex = -1;
                currentActor = nullptr;
                runLifeOpcodeWithoutActor(object, lifeNumber, raw, canonical);
                currentActorIndex = lifeActorIndex;
                currentActor = lifeActor;
                continue;
            }
            currentActorIndex = object.actorIndex;
            // The index is inside the actor table at this point: the target is known, and slots
            // out of range took the branch above.
            currentActor = &actors[object.actorIndex];
            targeted = true;
        } else if (!operandsInsideEntry(raw, canonical, false)) {
            break;
        }
        if (options.logLifeScripts)
            std::printf("[LIFE] Actor %d | Life %d | Opcode 0x%02X -> %s\n", currentActorIndex, lifeNumber, raw,
                        getLifeOpcodeName(canonical));
        run.raw = raw;
        run.canonical = canonical;
        dispatchLifeOpcode(run);
        if (targeted) {
            currentActorIndex = lifeActorIndex;
            currentActor = lifeActor;
        }
    }
    --lifeRunDepth;
    // Needed for the breaks as well as for the normal end, so that the caller gets its own actor
    // back.
    currentActorIndex = lifeActorIndex;
    currentActor = lifeActor;
    currentLifeNumber = -1;
}

void repairActorBody(int lifeNumber, Actor* actor) {
    if (!actor || actor->body < 0)
        return;
    // The list is tested before it is asked for the body. A negative body means none and was let
    // through above, so the -1 written here also keeps the message from coming back on the next
    // pass.
    if (actor->body > 5000 || !listBody || !listBody->getBody(actor->body)) {
        std::printf("[LIFE] Body %d not found (life %d, object %d): object hidden\n", actor->body, lifeNumber,
                    actor->worldObjectIndex);
        actor->body = -1;
    }
}

void repairActorState(int lifeNumber, int canonical, Actor* actor) {
    if (!actor)
        return;
    switch (canonical) {
    case LM_DO_MOVE:
    case LM_MOVE: {
        repairActorBody(lifeNumber, actor);
        // Both limits are themselves allowed: 200 stays and 201 becomes 20.
        if (actor->moveState < -200 || actor->moveState > 200) {
            std::printf("[LIFE] Speed %d out of range (life %d, object %d): reset\n", actor->moveState, lifeNumber,
                        actor->worldObjectIndex);
            actor->moveState = 20;
        }
        // The fifth game has two more movement modes. Mode 4 is kept there, while in the other
        // games it is set to 1.
        const int highestMode = gameId == ORVANE ? 5 : 3;
        if (actor->trackMode < 0 || actor->trackMode > highestMode) {
            std::printf("[LIFE] Movement mode %d out of range (life %d, object %d): manual\n", actor->trackMode, lifeNumber,
                        actor->worldObjectIndex);
            actor->trackMode = 1;
        }
        // A duration of -1 is let through as a valid value, and anything lower becomes 0.
        if (actor->speedInterp.duration < -1)
            actor->speedInterp.duration = 0;
        break;
    }
    case LM_ANIM_ONCE:
    case LM_ANIM_ALL_ONCE:
    case LM_ANIM_REPEAT: {
        if (actor->anim < 0)
            break;
        Animation* animation = listAnim ? listAnim->getAnimation(actor->anim) : nullptr;
        if (!animation) {
            std::printf("[LIFE] Animation %d not found (life %d, object %d): animation stopped\n", actor->anim, lifeNumber,
                        actor->worldObjectIndex);
            actor->anim = -1;
        } else if (animation->frameCount > 0 && actor->frame >= animation->frameCount) {
            std::printf("[LIFE] Frame %d past the end of animation %d (life %d, object %d): last frame used\n", actor->frame,
                        actor->anim, lifeNumber, actor->worldObjectIndex);
            actor->frame = int16_t(animation->frameCount - 1);
        }
        break;
    }
    case LM_BODY: repairActorBody(lifeNumber, actor); break;
    default: break;
    }
}

std::unordered_map<int32_t, std::pair<int32_t, int32_t>> foundLifeTimers;

void clearFoundLifeTimers() { foundLifeTimers.clear(); }

void processFoundLife(int object) {
    // -1 stands for no object and is passed over silently. Other numbers outside the list are
    // logged.
    if (object == -1 || !isLifeObject(object, "found life"))
        return;
    const int foundLife = worldObjects[size_t(object)].foundLife;
    if (foundLife == -1)
        return;
    // Found lives can start one another, and each level is a real call on the stack, so the depth
    // is capped. The test comes before any global is changed, and returning needs no restore.
    if (lifeRunDepth >= kFoundLifeNesting) {
        std::printf("[LIFE] Found life %d of object %d not run: %d runs already nested\n", foundLife, object, lifeRunDepth);
        return;
    }

    const int32_t savedLifeNumber = currentLifeNumber;
    const int32_t savedLifeActorIndex = lifeActorIndex;
    Actor* const savedLifeActor = lifeActor;
    Actor* const savedCurrentActor = currentActor;
    const int32_t savedCurrentActorIndex = currentActorIndex;
    // A script number of -1 means that no run is under way, so there is no cursor to put back.
    const bool resumeOuter = savedLifeNumber != -1 && lifeCursor != nullptr;
    // Kept as an offset and not as a pointer, because the nested run may cause the script entry to
    // move in memory.
    const int32_t savedOffset = resumeOuter ? lifeCursorOffset() : 0;

    const int slotOfObject = worldObjects[size_t(object)].actorIndex;
    if (slotOfObject != -1) {
        processLife(foundLife, true);
    } else {
        // The search goes down from the last slot, and a slot is free when its worldObjectIndex is
        // -1.
        int slot = kActorSlots - 1;
        while (slot >= 0 && actors[slot].worldObjectIndex != -1)
            --slot;
        if (slot < 0) {
            std::printf("[LIFE] Found life %d of object %d not run: no free actor slot\n", foundLife, object);
            return;
        }
        Actor& actor = actors[slot];
        // This write claims the slot: a found life nested deeper will no longer see it as free.
        actor.worldObjectIndex = int16_t(object);
        actor.life = -1;
        actor.body = -1;
        actor.flags = 0;
        actor.trackMode = -1;
        actor.room = -1;
        actor.lifeMode = -1;
        actor.anim = -1;
        actor.chrono = gameTimer;
        auto timer = foundLifeTimers.find(object);
        if (timer != foundLifeTimers.end()) {
            const int32_t chrono = timer->second.first, saved = timer->second.second;
            // Up to 30 ticks after the last run the chrono goes on as if never interrupted; after
            // a longer gap the gap is left out. With {100, 500} saved, at time 520 it stays 100.
            // At time 600 it becomes 200, so 400 ticks have passed, as when it was saved. A saved
            // time later than gameTimer is ignored and the chrono starts now.
            if (chrono <= saved && saved <= gameTimer)
                actor.chrono = gameTimer - saved <= 30 ? chrono : chrono + (gameTimer - saved);
        }
        currentActorIndex = lifeActorIndex = slot;
        currentActor = lifeActor = &actor;
        processLife(foundLife, true);
        // Saved before the slot is released, because the next run may borrow another slot and
        // would find no chrono there.
        foundLifeTimers[object] = {actor.chrono, gameTimer};
        actor.worldObjectIndex = -1;
    }

    // The nested processLife overwrote the script globals and left currentLifeNumber at -1 or at
    // the nested number, so all five are put back before the outer run reads on.
    lifeActorIndex = savedLifeActorIndex;
    lifeActor = savedLifeActor;
    currentActor = savedCurrentActor;
    currentActorIndex = savedCurrentActorIndex;
    currentLifeNumber = savedLifeNumber;
    if (resumeOuter) {
        // The entry may have been loaded again meanwhile: the cursor is re-derived from it.
        const uint8_t* entry = listLife ? listLife->get(savedLifeNumber) : nullptr;
        const int32_t entrySize = entry ? listLife->sizeOf(savedLifeNumber) : 0;
        setLifeScript(reinterpret_cast<const int16_t*>(entry), size_t(entrySize) / 2);
        // An offset equal to the word count is allowed: the outer script had just read its last
        // word, and its next read raises the fault.
        if (entry && savedOffset >= 0 && savedOffset <= entrySize / 2)
            lifeCursor = lifeScriptStart + savedOffset;
        else
            readLifeWord(); // the outer script is gone: its run stops with a log line
    }
}
