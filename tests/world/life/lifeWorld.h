// A small world for the script tests: a few world objects, actors in chosen slots, variables,
// constants, and LIFE scripts written to a LISTLIFE archive in a scratch folder.
#pragma once
#include "audio/audio.h"
#include "data/data.h"
#include "world/world.h"
#include "platform/platform.h"
#include "support/dataFolder.h"
#include "support/lifeAssembler.h"
#include "support/logCapture.h"
#include "support/pakWriter.h"
#include "support/scratchFolder.h"
#include "world/actor.h"
#include "world/gameData.h"
#include "world/gameState.h"
#include "world/inventory.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/worldObject.h"
#include "world/collisionBoxes.h"
#include "world/objectPlacement.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The world objects the tests' scripts name: the one running the script, another with an actor
// (the other, or the target), and one without an actor.
constexpr int kSelf = 3, kOther = 4, kTarget = 4, kLoose = 5;

struct LifeWorld {
    DataFolder folder;
    GameId previousGame = gameId;
    std::string previousLanguage = gameLanguage;
    Options previousOptions = options;
    int16_t* previousVars = vars;
    int32_t previousVarsSize = varsSize;
    std::vector<int16_t> variables = std::vector<int16_t>(64, 0);

    explicit LifeWorld(int game, int objectCount = 12) {
        gameId = GameId(game);
        options.logLifeScripts = false;
        options.enableNativeLifeScripts = false;
        worldObjects.assign(size_t(objectCount), WorldObject{});
        for (WorldObject& object : worldObjects)
            object.foundLife = -1;
        worldObjectCount = int16_t(objectCount);
        for (Actor& actor : actors)
            actor = Actor{};
        vars = variables.data(); // the game data's own buffer comes back when the world goes
        varsSize = int32_t(variables.size() * 2);
        CVars.assign(8, 0);
        listLife.reset();
        listAnim.reset();
        listBody.reset();
        listMat.reset();
        clearFoundLifeTimers();
        forgetToldLifeFaults(); // a new world's scripts tell their faults afresh
        setGameClock(1000);
        currentActorIndex = 0;
        currentActor = &actors[0];
        lifeActorIndex = 0;
        lifeActor = &actors[0];
        // The samples as a new game has them: an earlier test's chained sounds or loops do not
        // reach this world's scripts.
        captureLog([] { resetSampleState(); });
    }
    ~LifeWorld() {
        captureLog([] { resetSampleState(); });
        gameLanguage = previousLanguage;
        listLife.reset();
        listAnim.reset();
        listBody.reset();
        listMat.reset();
        vars = previousVars;
        varsSize = previousVarsSize;
        gameId = previousGame;
        options = previousOptions;
        setLifeScript(nullptr, 0);
    }

    // The language archive that documents read: `count` short texts, the game's language until the
    // world goes.
    void writeLanguageTexts(int count) {
        gameLanguage = "ENGLISH";
        PakWriter texts;
        for (int i = 0; i < count; ++i)
            texts.addStored({'A', 'B', 26});
        folder.writePak(gameLanguage, texts);
    }

    // Both inventories empty, the first current, nothing in hand.
    static void clearInventories() {
        for (int i = 0; i < 2; ++i) {
            inventoryCounts[i] = 0;
            inHand[i] = -1;
        }
        currentInventory = 0;
    }

    // Puts world object `object` in actor slot `slot`.
    Actor& addActor(int slot, int object) {
        actors[slot] = Actor{};
        actors[slot].worldObjectIndex = int16_t(object);
        worldObjects[size_t(object)].actorIndex = int16_t(slot);
        return actors[slot];
    }

    // Scripts as entries 0, 1, 2... of LISTLIFE.
    void load(const std::vector<LifeAssembler>& scripts) {
        std::vector<std::vector<uint8_t>> entries;
        for (const LifeAssembler& script : scripts)
            entries.push_back(script.bytes());
        ASSERT_TRUE(writeLifeArchive(folder.file("LISTLIFE.PAK"), entries));
        listLife = createHqrCache("LISTLIFE", 65000);
        forgetToldLifeFaults(); // as a load of the game's data does
    }

    // Runs a script for the actor in a slot and returns what it logged.
    std::string run(int life, int slot = 0, bool foundLife = false) {
        currentActorIndex = slot;
        currentActor = &actors[slot];
        return captureLog([&] { processLife(life, foundLife); });
    }

    // Runs, as life `life` (the lives before it empty) of the actor in slot 0, the instructions that
    // `code` writes followed by VAR kRunEndVariable = 77, and returns the log; ranToTheEnd() tells
    // whether that last VAR ran (every operand before it read as its opcode reads them).
    static constexpr int kRunEndVariable = 1;
    std::string runScript(const std::function<void(LifeAssembler&)>& code, int life = 0) {
        LifeAssembler a(gameId);
        code(a);
        a.setVar(kRunEndVariable, 77).end();
        auto scripts = std::vector<LifeAssembler>(size_t(life), LifeAssembler(gameId));
        scripts.push_back(a);
        load(scripts);
        return run(life);
    }
    bool ranToTheEnd() const { return variables[kRunEndVariable] == 77; }
};
