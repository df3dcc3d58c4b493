// The inventory screen of the four older games: the list of carried objects, the selected one
// turning in its box, and its actions; choosing one runs the object's found life.
#include "world/inventory.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/floor.h"
#include "world/gameState.h"
#include "world/inventoryInput.h"
#include "world/life/lifeInterpreter.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t kInventoryEscape = kKeyCancel, kInventoryConfirm = kKeyConfirm;
constexpr uint8_t kUp = kJoyUp, kDown = kJoyDown, kLeft = kJoyLeft, kRight = kJoyRight;
constexpr int kInventoryVisibleLines = 5;
constexpr int kModelDistance = 24000;
constexpr int64_t kKeyRepeatTicks = 2621440; // a held key repeats only after this long
constexpr int kListColour = 15, kListColourInActions = 14;

struct InventoryScreen {
    int count = 0;
    int selected = 0, first = 0;
    bool inActions = false;
    int action = -1;
    int shownSelected = -1, shownFirst = -1;
    bool latched = false; // input waits until everything is let go
    int64_t heldTicks = 0;
    bool closing = false, actionChosen = false;
};

int selectedObject(const InventoryScreen& s) {
    const int object = inventories[currentInventory & 1][s.selected];
    return object >= 0 && object < int(worldObjects.size()) ? object : -1;
}

// The picture behind the lists and the box the model turns in.
void drawBackdrop(bool firstTime) {
    switch (gameId) {
    case VELD2:
        loadInventoryPictureVeld2();
        std::copy(std::begin(inventoryObjectBox), std::end(inventoryObjectBox), inventoryView.modelBox);
        break;
    case VELD3:
        if (firstTime)
            buildDimmedScreen();
        loadInventoryPictureVeld3();
        std::copy(std::begin(inventoryObjectBox), std::end(inventoryObjectBox), inventoryView.modelBox);
        break;
    default:
        drawBigFrame(80, 150, 160, 100);
        std::copy(std::begin(frameInnerRect), std::end(frameInnerRect), inventoryView.modelBox);
        setProjectionParameters((frameInnerRect[0] + frameInnerRect[2]) / 2, (frameInnerRect[1] + frameInnerRect[3]) / 2, 128,
                                300, 298);
        break;
    }
}

void drawLists(const InventoryScreen& s) {
    drawInventoryList(s.first, s.selected, s.inActions ? kListColourInActions : kListColour);
    drawActionList(s.inActions ? s.action : -1);
}

// A new selection: its model and its actions, the list redrawn and the actions unselected.
void showSelection(InventoryScreen& s) {
    const int object = drawInventoryList(s.first, s.selected, kListColour);
    inventoryView.bodyNumber = object >= 0 ? worldObjects[size_t(object)].foundBody : -1;
    inventoryView.actionCount = listObjectActions(object, inventoryView.actions);
    drawActionList(-1);
    s.shownSelected = s.selected;
    s.shownFirst = s.first;
}

void backToList(InventoryScreen& s) {
    playMenuSound("Back.wav");
    s.inActions = false;
    s.action = -1;
    drawLists(s);
}

void handleListInput(InventoryScreen& s) {
    if (key == kInventoryConfirm || Click || (JoyD & (kLeft | kRight)) == (kLeft | kRight)) {
        playMenuSound("Select.wav");
        s.inActions = true;
        s.action = 0;
        inventoryView.actionMoveMs = inventoryClockMs();
        drawLists(s);
    } else if ((JoyD & kUp) && s.selected > 0) {
        playMenuSound("Navigation.wav");
        --s.selected;
        inventoryView.listMoveMs = inventoryClockMs();
    } else if ((JoyD & kDown) && s.selected + 1 < s.count) {
        playMenuSound("Navigation.wav");
        ++s.selected;
        inventoryView.listMoveMs = inventoryClockMs();
    }
}

void handleActionInput(InventoryScreen& s) {
    if (key == kInventoryConfirm || Click) {
        if (s.action < 0 || s.action >= inventoryView.actionCount)
            return; // no action to choose: only the directions and Escape lead out
        playMenuSound("Select.wav");
        currentAction = 1 << (inventoryView.actions[s.action] - kFirstActionMessage);
        s.actionChosen = s.closing = true;
    } else if (JoyD & (kLeft | kRight)) {
        backToList(s);
    } else if (JoyD & kUp) {
        if (s.action <= 0)
            return backToList(s);
        playMenuSound("Navigation.wav");
        --s.action;
        inventoryView.actionMoveMs = inventoryClockMs();
        drawActionList(s.action);
    } else if (JoyD & kDown) {
        if (s.action + 1 >= inventoryView.actionCount)
            return backToList(s);
        playMenuSound("Navigation.wav");
        ++s.action;
        inventoryView.actionMoveMs = inventoryClockMs();
        drawActionList(s.action);
    }
}

// The input latch: a key is handled once, then everything must be let go (or the key held past
// the repeat delay) before the next.
void handleInput(InventoryScreen& s) {
    const bool held = isAnyInputHeld();
    if (s.latched) {
        s.heldTicks += countedTurnTicks();
        if (held && s.heldTicks < kKeyRepeatTicks)
            return;
        s.latched = false;
        if (!held)
            return;
    }
    if (!held)
        return;
    s.latched = true;
    s.heldTicks = 0;
    if (key == kInventoryEscape) {
        playMenuSound("Back.wav");
        s.closing = true;
    } else if (s.inActions) {
        handleActionInput(s);
    } else {
        handleListInput(s);
    }
}

// The model box cleared, the model turned and drawn, the selected object's counter and the
// game's inventory sprites.
void drawModel(int object) {
    const int32_t* box = inventoryView.modelBox;
    if (gameId == VELD3)
        restoreDimmedRect(box[0], box[1], box[2], box[3]);
    else
        fillScreenRect(box[0], box[1], box[2], box[3], 0);
    inventoryView.angle -= 8 * countedTurnTicks();
    placeCameraAroundTarget(0, 0, 0, 60, inventoryView.angle, 0, kModelDistance);
    setDrawnBodyNumber(inventoryView.bodyNumber);
    if (Body* body = findBody(inventoryView.bodyNumber))
        drawBodyModel(0, 0, 0, 0, 0, 0, body);
    const int counter = object >= 0 ? worldObjects[size_t(object)].stageLife : -1;
    if (counter != -1 && vars && counter >= 0 && counter < varsSize / 2) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", vars[counter]);
        useFont(gameFont, gameId == VELD3 ? 64 : 4);
        drawGameText(box[0] + 4, box[1] + 4, text);
    }
    if (gameId == VELD2)
        drawInventorySpriteVeld2();
    else if (gameId == VELD3)
        drawInventorySpritesVeld3();
}

// The entries the screen may show: the count, or 0 with a line when the list is not one.
int usableCount(int list) {
    const int count = inventoryCounts[list];
    const int limit = std::min(getInventoryCapacity(), kInventoryListSize);
    if (count < 0 || count > limit) {
        std::printf("[INV] Inventory %d holds %d objects (at most %d): shown up to the limit\n", list, count, limit);
        return std::clamp(count, 0, limit);
    }
    return count;
}

} // namespace

void runObjectAction(int object, int32_t action) {
    currentAction = action;
    processFoundLife(object);
}

void runInventory() {
    if (currentInventory != 0 && currentInventory != 1) {
        std::printf("[INV] No inventory %d: not opened\n", currentInventory);
        return;
    }
    InventoryScreen s;
    s.latched = isAnyInputHeld(); // what is held at opening was meant for the game
    s.count = usableCount(currentInventory);
    if (s.count == 0)
        return;
    if (gameId == ORVANE) {
        changeMenuScreenDepth(true); // the zoomed view stops following while the screen covers it
        runOrvaneInventory();
        changeMenuScreenDepth(false);
        return;
    }

    playMenuSound("Expand.wav");
    inventoryView.angle = 0;
    freezeGameClock();
    const int16_t savedShake = shakeAmplitude;
    const int16_t savedWater = LM_WATER;
    resetShakeOffsets();
    drawBackdrop(true);
    showSelection(s);
    presentScreenPicture();

    for (bool firstFrame = true; !s.closing; firstFrame = false) {
        if (isQuitRequested())
            break; // the program is ending: no frame is waited for, no choice is made
        waitNextFrame();
        presentScreenPicture(); // the backdrop with the frames and sprites of the last pass
        submitBackgroundLayer();
        const bool dimmedReady = gameId == VELD3 && updateDimmedScreen();
        if (windowChanged || dimmedReady) {
            clearWindowChangedFlag();
            drawBackdrop(false);
            drawLists(s);
        }
        copyFrameInput();
        handleInput(s);
        if (s.closing)
            break;
        if (s.selected < s.first)
            --s.first;
        else if (s.selected >= s.first + kInventoryVisibleLines)
            ++s.first;
        if (!s.inActions && (s.selected != s.shownSelected || s.first != s.shownFirst))
            showSelection(s);
        else if (gameId == VELD1 || gameId == PIMB)
            drawLists(s); // the highlight pulses
        drawModel(selectedObject(s));
        if (firstFrame && roomDarkness != 0)
            fadeInScreen(64, 0);
    }

    const int object = selectedObject(s);
    unfreezeGameClock();
    needCameraRefresh = 1;
    if (gameId == VELD3)
        freeDimmedScreen();
    waitUntilInputReleased();
    clearFrameInput();
    std::printf("[INV] Inventory closed: %s (object %d, action 0x%X)\n", s.actionChosen ? "action chosen" : "no action", object,
                unsigned(currentAction));
    if (s.actionChosen)
        processFoundLife(object);
    std::memset(screenBuffer, 0, sizeof screenBuffer);
    shakeAmplitude = savedShake;
    LM_WATER = savedWater;
    updateShake();
}
