// The second game's LIFE throttle: the scripts of actors that are not busy run only every 6 ticks,
// so each pass remembers the animation ends and collisions of every actor, and a script that runs
// later still sees those that happened since its last run (up to 120 frames back).
#include "data/data.h"
#include "platform/platform.h"
#include "world/life/lifeInterpreter.h"
#include "world/world.h"

namespace {

struct SlotEvents {
    uint32_t endAnimFrame = 0;
    int16_t endAnimValue = -1;
    uint32_t endFrameFrame = 0;
    uint32_t colByFrame = 0;
    int16_t colByValue = -1;
    uint32_t holdEndAnimFrame = 0; // 0 none: a hold is always for a frame after the first
    int32_t pendingAnimPlusOne = 0;
    uint32_t lastRunFrame = 0;
};

uint32_t lifeThrottleFrame = 0;
uint32_t lifeThrottleSeenUpTo = 0;
uint32_t lifeThrottleLastFullTick = 0;
SlotEvents slotEvents[kActorSlots];

constexpr uint32_t kFullPassTicks = 6;
constexpr uint32_t kLongestMemory = 120;

bool isSlot(int slot) { return slot >= 0 && slot < kActorSlots; }

} // namespace

void clearLifeThrottle() {
    lifeThrottleFrame = lifeThrottleSeenUpTo = lifeThrottleLastFullTick = 0;
    for (SlotEvents& e : slotEvents)
        e = SlotEvents{};
}

bool isFullLifePass() {
    if (uint32_t(gameTimer) - lifeThrottleLastFullTick < kFullPassTicks)
        return false;
    lifeThrottleLastFullTick = uint32_t(gameTimer);
    return true;
}

void recordLifeThrottleEvents() {
    ++lifeThrottleFrame;
    lifeThrottleSeenUpTo = lifeThrottleFrame - 1;
    for (int slot = 0; slot < kActorSlots; ++slot) {
        const Actor& a = actors[slot];
        if (a.worldObjectIndex < 0)
            continue;
        SlotEvents& e = slotEvents[slot];
        if (a.endAnim) {
            e.endAnimValue = a.anim;
            e.endAnimFrame = lifeThrottleFrame;
        }
        if (a.endFrame)
            e.endFrameFrame = lifeThrottleFrame;
        if (a.colBy != -1) {
            e.colByValue = a.colBy;
            e.colByFrame = lifeThrottleFrame;
        }
    }
}

void runThrottledLife(int slot) {
    if (!isSlot(slot))
        return;
    SlotEvents& e = slotEvents[slot];
    Actor& a = actors[slot];
    uint32_t seen = e.lastRunFrame;
    if (lifeThrottleFrame - seen > kLongestMemory)
        seen = lifeThrottleFrame - 1;
    lifeThrottleSeenUpTo = seen;
    if (a.colBy == -1 && e.colByFrame > seen)
        a.colBy = e.colByValue;
    processLife(a.life, false);
    e.lastRunFrame = lifeThrottleFrame;
    lifeThrottleSeenUpTo = lifeThrottleFrame - 1;
}

int32_t getThrottledAnim(int slot) {
    if (!isSlot(slot))
        return -1;
    const SlotEvents& e = slotEvents[slot];
    return e.endAnimFrame > lifeThrottleSeenUpTo ? e.endAnimValue : actors[slot].anim;
}

bool getThrottledEndAnim(int slot) {
    if (!isSlot(slot))
        return false;
    const SlotEvents& e = slotEvents[slot];
    return e.endAnimFrame > lifeThrottleSeenUpTo || (e.holdEndAnimFrame != 0 && e.holdEndAnimFrame == lifeThrottleFrame);
}

bool getThrottledEndFrame(int slot) { return isSlot(slot) && slotEvents[slot].endFrameFrame > lifeThrottleSeenUpTo; }

void resetLifeThrottleEvents(int slot, bool newActor) {
    if (!isSlot(slot))
        return;
    SlotEvents& e = slotEvents[slot];
    if (newActor) {
        e = SlotEvents{};
        e.lastRunFrame = lifeThrottleFrame;
        return;
    }
    if (e.endAnimFrame == lifeThrottleFrame) {
        // The animation that followed the one that just ended: its script still sees the end.
        if (e.pendingAnimPlusOne == actors[slot].anim + 1)
            e.holdEndAnimFrame = lifeThrottleFrame + 1;
        e.pendingAnimPlusOne = 0;
    } else {
        e.endAnimFrame = 0;
        e.pendingAnimPlusOne = 0;
    }
    if (e.endFrameFrame != lifeThrottleFrame)
        e.endFrameFrame = 0;
}

void setLifeThrottlePendingAnim(int slot, int anim) {
    if (isSlot(slot))
        slotEvents[slot].pendingAnimPlusOne = anim + 1;
}
