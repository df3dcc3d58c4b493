// The found-object screen: a script or a touch offers an object, which turns in a frame with its
// name until the player takes it or leaves it.
#include "world/inventory.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/floor.h"
#include "world/gameState.h"
#include "world/inventoryInput.h"
#include "world/objectPlacement.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kWeightLimitCVar = 2;
constexpr uint8_t kEscape = 27, kConfirm = 28;
constexpr int kChoiceLeave = 0, kChoiceTake = 1, kChoiceCannot = 2;
constexpr int kNearest = 8000, kFarthest = 25000;

// Whether the object may join the current inventory: a free place below the found screen's limit
// and, except in the third game, its weight within the constant's limit.
bool canTakeObject(const WorldObject& object) {
    const int list = currentInventory & 1;
    const int count = std::clamp<int>(inventoryCounts[list], 0, kInventoryListSize);
    if (count + 1 >= (gameId == VELD3 ? 40 : 30))
        return false;
    if (gameId == VELD3)
        return true;
    if (!hasCVar(kWeightLimitCVar)) {
        std::printf("[INV] No weight limit among the game constants: the weight is not checked\n");
        return true;
    }
    int weight = object.trackPosition;
    for (int i = 0; i < count; ++i) {
        const int carried = inventories[list][i];
        if (carried >= 0 && carried < int(worldObjects.size()))
            weight += worldObjects[size_t(carried)].trackPosition;
    }
    return weight <= CVars[size_t(findCVarIndex(kWeightLimitCVar))];
}

// Whether the offer is held back: the object is held or placed, or it was refused lately.
bool isOfferHeldBack(int object, int mode) {
    const uint16_t held = gameId == VELD1 || gameId == PIMB ? 0xC000 : 0x8000;
    if (mode != 0 && (worldObjects[size_t(object)].foundFlag & held))
        return true;
    const auto refused = recentlyFoundObjects.find(object);
    if (refused == recentlyFoundObjects.end())
        return false;
    const int32_t now = getGameClock();
    if (now - refused->second < kOfferRefusalTicks) {
        if (mode == 0)
            refused->second = now; // touching it again keeps it held back
        return true;
    }
    recentlyFoundObjects.erase(refused);
    return false;
}

// The screen until the player chooses: the choice made.
int chooseOnFoundScreen(const WorldObject& object, int choice) {
    int distance = 15000, step = -200;
    int snapshotCountdown = gameId == ORVANE ? 3 : 0;
    bool backdropBuilt = false;
    bool released = !isAnyInputHeld();
    drawBigFrame(160, 100, 240, 120);
    drawFoundObjectScreen(choice, object.foundName, distance);
    presentScreenPicture();
    for (;;) {
        if (isQuitRequested()) // the program is ending: no frame is waited for
            return choice == kChoiceCannot ? kChoiceCannot : kChoiceLeave;
        waitNextFrame();
        if (windowChanged) {
            clearWindowChangedFlag();
            drawBigFrame(160, 100, 240, 120);
        }
        presentScreenPicture(); // the frame and its window, drawn into the screen picture
        submitBackgroundLayer();
        copyFrameInput();
        // Fifth game: three frames on, the snapshot's pixels become the dimmed backdrop as soon as
        // they have arrived.
        if (snapshotCountdown > 0 && --snapshotCountdown == 0 && !finishSnapshotRead())
            snapshotCountdown = 1;
        else if (snapshotCountdown == 0 && gameId == ORVANE && !backdropBuilt) {
            buildDimmedSnapshot();
            backdropBuilt = true;
        }
        released = released || !isAnyInputHeld();
        if (released) {
            if (key == kEscape)
                return choice == kChoiceCannot ? kChoiceCannot : kChoiceLeave;
            if (choice != kChoiceCannot && (JoyD & kJoyLeft))
                choice = kChoiceLeave;
            if (choice != kChoiceCannot && (JoyD & kJoyRight))
                choice = kChoiceTake;
            if (key == kConfirm || Click)
                return choice;
        }
        const int ticks = countedTurnTicks();
        inventoryView.angle -= 8 * ticks;
        for (int t = 0; t < ticks; ++t) {
            distance += step;
            if (distance <= kNearest || distance >= kFarthest)
                step = -step;
        }
        drawFoundObjectScreen(choice, object.foundName, distance);
    }
}

const char* choiceName(int choice) {
    return choice == kChoiceTake ? "taken" : choice == kChoiceLeave ? "left" : "cannot be taken";
}

} // namespace

int32_t foundObject(int object, int mode) {
    changeMenuScreenDepth(true);
    if (object < 0) {
        changeMenuScreenDepth(false);
        return 0;
    }
    if (mode == 2)
        std::printf("[INV] foundObject with param == 2\n");
    if (!isWorldObject(object, "foundObject") || isOfferHeldBack(object, mode)) {
        changeMenuScreenDepth(false);
        return 0;
    }
    const WorldObject& offered = worldObjects[size_t(object)];
    freezeGameClock();
    resetShakeOffsets();
    const int firstChoice = canTakeObject(offered) ? kChoiceTake : kChoiceCannot;

    inventoryView.bodyNumber = offered.foundBody;
    inventoryView.angle = 0;
    setProjectionParameters(160, 100, 128, 300, 298);
    if (gameId == ORVANE) {
        dimmedSnapshotReady = false;
        readSnapshot();
    }
    const int choice = chooseOnFoundScreen(offered, firstChoice);

    waitUntilInputReleased();
    if (gameId == ORVANE)
        requestSnapshot();
    unfreezeGameClock();
    std::printf("[INV] Object %d offered (mode %d): %s\n", object, mode, choiceName(choice));
    if (choice == kChoiceTake)
        takeObject(object);
    else
        recentlyFoundObjects[object] = getGameClock();
    clearFrameInput();
    needCameraRefresh = 1;
    changeMenuScreenDepth(false);
    return 0;
}
