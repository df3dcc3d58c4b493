// The script world with bodies and animations: LISTBODY and LISTANIM written into the same data
// folder as the scripts, for the opcodes that pose bodies and start animations.
#pragma once
#include "lifeWorld.h"

#include "support/bodyAnimationWriter.h"
#include "support/pakWriter.h"
#include "world/animation.h"
#include "world/floor.h"
#include "world/life/lifeOpcodes.h"

struct LifeOpcodeWorld : LifeWorld {
    explicit LifeOpcodeWorld(int game) : LifeWorld(game) {
        needCameraRefresh = 0;
        currentFloor = 0;
        currentRoom = 0;
    }
    ~LifeOpcodeWorld() {
        listTrak.reset();
        listHyb.reset();
        needCameraRefresh = 0;
    }

    // Bodies 0..count-1 with two bones each.
    void bodies(int count) {
        PakWriter pak;
        for (int i = 0; i < count; ++i)
            pak.addStored(bodyEntryBytes(bonedBody(2)));
        folder.writePak("LISTBODY", pak);
        listBody = createHqrCache("LISTBODY", 37000);
    }
    // Animations 0..count-1 of four frames of one tick, two bones.
    void animations(int count) {
        PakWriter pak;
        for (int i = 0; i < count; ++i)
            pak.addStored(animationEntryBytes(walkingAnimation(4, 1, 10, 2)));
        folder.writePak("LISTANIM", pak);
        listAnim = createHqrCache("LISTANIM", 30000);
    }
    // TRACK scripts as entries 0, 1...
    void tracks(const std::vector<std::vector<int16_t>>& list) {
        PakWriter pak;
        for (const auto& words : list) {
            std::vector<uint8_t> bytes;
            for (int16_t w : words)
                bytes.push_back(uint8_t(w)), bytes.push_back(uint8_t(uint16_t(w) >> 8));
            pak.addStored(bytes);
        }
        folder.writePak("LISTTRAK", pak);
        listTrak = createHqrCache("LISTTRAK", 20000);
    }
    // Runs one script (with an END added) for the actor in slot 0; returns the log.
    std::string runOne(LifeAssembler& a, int slot = 0) {
        a.end();
        load({a});
        return run(0, slot);
    }
};
