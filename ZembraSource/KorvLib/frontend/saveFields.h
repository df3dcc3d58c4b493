// The field order of a save's records, written once for both directions: the reader and the writer
// each pass their own stream (SaveFieldReader, SaveFieldWriter), so that a field is read exactly
// where it was written.
#pragma once
#include "data/data.h"
#include "frontend/saveLayout.h"

#include <vector>

// Reads fields in a layout, XORing with the key in force; a read past the end fails the reader.
struct SaveFieldReader {
    EntryReader& in;
    SaveLayout layout;
    uint8_t key = 0;
    uint32_t clock = 0; // the restored game clock, against which 16-bit stamps are rebased

    uint8_t byte() { return uint8_t(in.u8() ^ key); }
    uint16_t raw16() {
        const uint8_t low = byte();
        return uint16_t(low | byte() << 8);
    }
    uint32_t raw32() {
        const uint32_t low = raw16();
        return low | uint32_t(raw16()) << 16;
    }
    void word(int16_t& v) { v = int16_t(raw16()); }
    void word(uint16_t& v) { v = raw16(); }
    void dword(int32_t& v) { v = int32_t(raw32()); }
    // A 32-bit value kept as its low 16 bits, sign-extended again.
    void low16(int32_t& v) { v = int16_t(raw16()); }
    // A word the layout holds that no field keeps.
    void filler(int16_t) { raw16(); }
    void bytes(std::vector<uint8_t>& out, size_t count) {
        const uint8_t* p = in.take(count);
        out.assign(count, 0);
        for (size_t i = 0; p && i < count; ++i)
            out[i] = uint8_t(p[i] ^ key);
    }
    void timer(Interpolation& t) {
        word(t.start);
        word(t.end);
        word(t.duration);
        if (layout.timeBytes == 2) {
            // The latest tick not after the restored clock with these low 16 bits.
            const uint16_t stamp = raw16();
            t.startTick = int32_t(clock - uint16_t(clock - stamp));
        } else {
            dword(t.startTick);
        }
    }
};

// Writes fields in a layout, XORing with the key in force.
struct SaveFieldWriter {
    std::vector<uint8_t>& out;
    SaveLayout layout;
    uint8_t key = 0;

    void byte(uint8_t b) { out.push_back(uint8_t(b ^ key)); }
    void raw16(uint16_t v) { keyed(v, 2); }
    void raw32(uint32_t v) { keyed(v, 4); }
    void word(const int16_t& v) { raw16(uint16_t(v)); }
    void word(const uint16_t& v) { raw16(v); }
    void dword(const int32_t& v) { raw32(uint32_t(v)); }
    void low16(const int32_t& v) { raw16(uint16_t(v)); }
    void filler(int16_t value) { raw16(uint16_t(value)); }
    void bytes(const std::vector<uint8_t>& in, size_t count) {
        for (size_t i = 0; i < count; ++i)
            byte(i < in.size() ? in[i] : 0);
    }
    void timer(const Interpolation& t) {
        word(t.start);
        word(t.end);
        word(t.duration);
        if (layout.timeBytes == 2)
            raw16(uint16_t(t.startTick));
        else
            dword(t.startTick);
    }

private:
    // count little-endian bytes of v, each XORed with the key.
    void keyed(uint32_t v, int count) {
        appendLittle(out, v, count);
        for (size_t i = out.size() - size_t(count); i < out.size(); ++i)
            out[i] ^= key;
    }
};

// The state block before the world objects: the third game's difficulty, then the place.
template <class Io, class Contents> void saveStateHeadFields(Io& io, Contents& c) {
    if (io.layout.thirdGameExtras) {
        io.word(c.difficulty.lifeLevel);
        io.word(c.difficulty.heroHitsLevel);
        io.word(c.difficulty.villainHitsLevel);
    }
    io.word(c.currentRoom);
    io.word(c.currentFloor);
    io.word(c.currentCamera);
    io.word(c.cameraTargetObject);
    io.word(c.cameraTargetActor);
    io.word(c.worldObjectCount);
}

// The state block after the world objects, up to the music: the constants (as many as `cvars`
// holds), the inventories and the scene's state.
template <class Io, class Contents> void saveStateTailFields(Io& io, Contents& c) {
    for (auto& value : c.cvars)
        io.word(value);
    if (io.layout.wideRecords) {
        io.word(c.inHand[0]);
        io.word(c.inHand[1]);
        io.word(c.inventoryCounts[0]);
        io.word(c.inventoryCounts[1]);
        for (auto& list : c.inventories)
            for (auto& entry : list)
                io.word(entry);
    } else {
        for (int i = 0; i < io.layout.inventoryCount && i < 2; ++i) {
            io.word(c.inHand[i]);
            io.word(c.inventoryCounts[i]);
            for (int k = 0; k < kNarrowInventoryEntries; ++k)
                io.word(c.inventories[i][k]);
        }
    }
    io.word(c.inventoryEnabled);
    if (io.layout.wideRecords)
        io.word(c.currentInventory);
    io.word(c.gameOver);
    io.word(c.roomDarkness);
    io.word(c.shakeAmplitude);
    io.word(c.waterEffect);
    io.dword(c.gameClock);
    io.dword(c.reserveLong);
    io.word(c.currentMusic);
}

// A world object: its words in record order; the mark only in the wide layouts.
template <class Io, class Object> void saveWorldObjectFields(Io& io, Object& o) {
    io.word(o.actorIndex);
    io.word(o.body);
    io.word(o.flags);
    io.word(o.zvType);
    io.word(o.foundBody);
    io.word(o.foundName);
    io.word(o.foundFlag);
    io.word(o.foundLife);
    io.word(o.x);
    io.word(o.y);
    io.word(o.z);
    io.word(o.alpha);
    io.word(o.beta);
    io.word(o.gamma);
    io.word(o.floor);
    io.word(o.room);
    io.word(o.lifeMode);
    io.word(o.life);
    io.word(o.stageLife);
    io.word(o.anim);
    io.word(o.frame);
    io.word(o.animType);
    io.word(o.animInfo);
    io.word(o.trackMode);
    io.word(o.trackNumber);
    io.word(o.trackPosition);
    if (io.layout.wideRecords)
        io.word(o.mark);
}

// An actor entry: 160 bytes (first game), 166 (4-byte stamps), 180 (second game), 182 (third).
// The layouts' names for the fields that this record calls otherwise: the object flag copy is
// testCol, the screen rectangle screenX1..screenY2, the hybrid frame tick hybridStartTick, the move
// position stepCorrection, the fall, turn and move interpolations yInterp, betaInterp and
// speedInterp, the action type animActionType, the action object actionParam, the action point
// actionX..actionZ and the special zone hardMat.
template <class Io, class ActorRecord> void saveActorFields(Io& io, ActorRecord& a) {
    const SaveLayout& layout = io.layout;
    io.word(a.worldObjectIndex);
    io.word(a.body);
    io.word(a.flags);
    io.word(a.testCol);
    io.low16(a.zv.x1);
    io.low16(a.zv.x2);
    io.low16(a.zv.y1);
    io.low16(a.zv.y2);
    io.low16(a.zv.z1);
    io.low16(a.zv.z2);
    io.word(a.screenX1);
    io.word(a.screenY1);
    io.word(a.screenX2);
    io.word(a.screenY2);
    io.word(a.roomX);
    io.word(a.roomY);
    io.word(a.roomZ);
    io.word(a.worldX);
    io.word(a.worldY);
    io.word(a.worldZ);
    io.word(a.alpha);
    io.word(a.beta);
    io.word(a.gamma);
    if (layout.floorFirst) {
        io.word(a.floor);
        io.word(a.room);
    } else {
        io.word(a.room);
        io.word(a.floor);
    }
    io.word(a.lifeMode);
    io.word(a.life);
    io.dword(a.chrono);
    io.dword(a.roomChrono);
    io.word(a.anim);
    io.word(a.animType);
    io.word(a.animInfo);
    io.word(a.nextAnim);
    io.word(a.nextAnimType);
    io.word(a.nextAnimInfo);
    if (layout.wideRecords) {
        io.filler(0);
        io.filler(-1);
    }
    io.word(a.frame);
    io.word(a.frameCount);
    io.word(a.endFrame);
    io.word(a.endAnim);
    if (layout.wideRecords)
        io.dword(a.hybridStartTick);
    io.word(a.trackMode);
    io.word(a.trackNumber);
    io.word(a.mark);
    io.word(a.trackPosition);
    io.word(a.stepX);
    io.word(a.stepY);
    io.word(a.stepZ);
    if (layout.wideRecords) {
        io.word(a.stepCorrectionX);
        io.word(a.stepCorrectionY);
        io.word(a.stepCorrectionZ);
    }
    io.timer(a.yInterp);
    io.word(a.falling);
    io.timer(a.betaInterp);
    io.word(a.turnState);
    io.word(a.moveState);
    io.timer(a.speedInterp);
    for (auto& c : a.col)
        io.word(c);
    io.word(a.colBy);
    io.word(a.hardDec);
    io.word(a.hardCol);
    io.word(a.hit);
    io.word(a.hitBy);
    io.word(a.animActionType);
    io.word(a.actionAnim);
    io.word(a.actionFrame);
    io.word(a.hitBoxSize);
    io.word(a.hitForce);
    io.word(a.actionParam);
    if (layout.wideRecords)
        io.filler(0);
    io.word(a.actionX);
    io.word(a.actionY);
    io.word(a.actionZ);
    if (layout.wideRecords) {
        io.word(a.hardMat);
        io.filler(0);
    }
    if (layout.thirdGameExtras)
        io.filler(0);
}
