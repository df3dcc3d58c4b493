// The fifth game's inventory screen: the objects of the current inventory one after the other,
// turning in 3D in a window, with their names, arrows to step through them and the actions each
// allows; a chosen action runs the object's found life with it.
#include "frontend/orvaneScreens.h"

#include "data/data.h"
#include "frontend/menuInput.h"
#include "platform/platform.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Each pass of the loop draws the flat picture, then the turning body in its window, then reads
// the input that picks another object or an action. The actions come from the object's found flags
// and are worked out again only when the selection changes; the boxes returned by the drawing
// serve as the mouse targets. The clock is frozen and the shake and water values are saved on the
// way in, and all are restored on the way out, before the chosen action runs.
constexpr int kMaxActions = 6, kPictureSlots = 64;
constexpr int kBackground = 5, kTopPicture = 42, kPreviousArrow = 41, kNextArrow = 40;

// The screen's pictures, loaded on first use and kept while it runs.
struct PictureCache {
    std::array<SpriteAnimationHolder, kPictureSlots> holders;
    std::array<bool, kPictureSlots> tried{};
    const SpriteAnimation* get(int entry) {
        if (entry < 0 || entry >= kPictureSlots)
            return nullptr;
        // An entry that fails to load is remembered as tried, so it is not read from the archive
        // again on every frame.
        if (!tried[size_t(entry)]) {
            tried[size_t(entry)] = true;
            holders[size_t(entry)] = loadSpriteAnimation(entry, "OBR_RESS");
        }
        return holders[size_t(entry)].get();
    }
};

// Null for a bit without a button, so callers must test the result.
const OrvaneInventoryAction* actionRow(int bit) {
    for (const OrvaneInventoryAction& row : orvaneInventoryActions)
        if (row.bit == bit)
            return &row;
    return nullptr;
}

// The world object at a place of the list, or null when the list holds no such object.
const WorldObject* objectAt(int list, int index) {
    const int object = inventories[list][index];
    return object >= 0 && size_t(object) < worldObjects.size() ? &worldObjects[size_t(object)] : nullptr;
}

} // namespace

// Bits 5 and 7 have no button: they are offered all the same and chosen with the keys.
std::vector<int> orvaneObjectActions(int16_t foundFlags) {
    // The lowest bits come first and the list stops at six: flags 0x204 give actions 2 and 9,
    // while 0x7FF gives 0 to 5. The cap also keeps the list within actionBoxes.
    std::vector<int> actions;
    for (int bit = 0; bit <= 10 && int(actions.size()) < kMaxActions; ++bit)
        if (foundFlags & (1 << bit))
            actions.push_back(bit);
    return actions;
}

// The angle stays in 0 to 1023: from 4, two ticks give -12, which becomes 1012. Ticks are limited
// to 15, so a long pause turns the object by 120 at most.
int turnInventoryObject(int angle, int ticks) { return ((angle - 8 * std::clamp(ticks, 0, 15)) % 1024 + 1024) % 1024; }

void runOrvaneInventory() {
    const int list = currentInventory;
    if (list != 0 && list != 1)
        return;
    // The clamp keeps every selected index inside the list, whatever the stored count.
    const int count = std::clamp(int(inventoryCounts[list]), 0, kInventoryListSize);
    if (count == 0)
        return;
    const std::vector<uint8_t> background = openOrvaneBackground(kBackground);
    if (background.empty())
        return;
    const CoveringScreen covering;
    // Every early return lies above this line, so the freeze is always matched by the unfreeze
    // after the loop.
    freezeGameClock();
    const int16_t savedShake = shakeAmplitude;
    const int16_t savedWater = LM_WATER;
    resetShakeOffsets();

    PictureCache pictures;
    // With shown at -1 the first pass counts as a change and fills in the actions and the body.
    int selected = 0, shown = -1, selectedAction = 0, angle = 0;
    std::vector<int> actions;
    Body* body = nullptr;
    std::array<PixelBox, kMaxActions> actionBoxes;
    PixelBox previousBox, nextBox;
    bool waitRelease = true, chosen = false, closed = false;
    PointerMemory pointer;
    int32_t lastTick = gameTimer;
    while (!chosen && !closed && !isQuitRequested()) {
        const WorldObject* object = objectAt(list, selected);
        if (selected != shown) {
            shown = selected;
            actions = object ? orvaneObjectActions(int16_t(object->foundFlag)) : std::vector<int>{};
            // Without an object, a body number or the body list, the window simply stays without a
            // model.
            body = object && object->foundBody >= 0 && listBody ? listBody->getBody(object->foundBody) : nullptr;
            selectedAction = 0;
        }
        std::memcpy(auxScreenBuffer, background.data(), size_t(screenBytes));
        renderSpriteAnimationFrame(pictures.get(kTopPicture), 132, 1, auxScreenBuffer, screenWidth, screenHeight);
        for (const OrvaneInventoryAction& row : orvaneInventoryActions)
            renderSpriteAnimationFrame(pictures.get(row.unavailable), row.x, row.y, auxScreenBuffer, screenWidth, screenHeight);
        // A box has the same index as its action. An action without a button keeps a default box,
        // yet it can still be selected with the keys.
        for (size_t i = 0; i < actions.size(); ++i) {
            const OrvaneInventoryAction* row = actionRow(actions[i]);
            actionBoxes[i] =
                row ? renderSpriteAnimationFrame(pictures.get(int(i) == selectedAction ? row->highlighted : row->available),
                                                 row->x, row->y, auxScreenBuffer, screenWidth, screenHeight)
                    : PixelBox{};
        }
        // With a single object no arrow is drawn, and the reset boxes leave nothing to click.
        previousBox = nextBox = PixelBox{};
        if (count >= 2) {
            previousBox =
                renderSpriteAnimationFrame(pictures.get(kPreviousArrow), 102, 156, auxScreenBuffer, screenWidth, screenHeight);
            nextBox = renderSpriteAnimationFrame(pictures.get(kNextArrow), 205, 156, auxScreenBuffer, screenWidth, screenHeight);
        }
        std::memset(screenBuffer, 0, sizeof screenBuffer);
        if (object)
            drawCentredMessageShadow(160, 184, object->foundName, 64);
        uploadBackgroundRect(auxScreenBuffer, 0, 0, screenWidth, screenHeight);
        waitNextFrame();
        submitBackgroundLayer();

        angle = turnInventoryObject(angle, gameTimer - lastTick);
        lastTick = gameTimer;
        // The body is confined to the window in the middle of the picture; the full clip is set
        // again after it so that later drawing is not cut off.
        setScreenClip(98, 34, 220, 152);
        setProjectionParameters(159, 102, 128, 300, 300);
        placeCameraAroundTarget(0, 0, 0, 60, angle, 0, 24000);
        setObjectLight(-1, 0, 0, 0);
        if (body)
            drawBodyModel(0, 0, 0, 0, 0, 0, body);
        setScreenClip(0, 0, screenWidth - 1, screenHeight - 1);

        const MenuMouse mouse = readMenuMouse();
        const GamePoint point = orvaneMousePoint(mouse);
        int actionUnderMouse = -1;
        // The test of point.x is needed because orvaneMousePoint returns a default point when the
        // pointer is outside the picture.
        for (size_t i = 0; i < actions.size(); ++i)
            if (actionBoxes[i].holds(int(point.x), int(point.y)) && point.x >= 0)
                actionUnderMouse = int(i);
        // An object without actions still gives wrapStep a count of 1 rather than 0.
        const int actionCount = std::max(int(actions.size()), 1);
        if (takePointerMove(pointer, mouse, true) && actionUnderMouse >= 0)
            selectedAction = actionUnderMouse;
        if (mouse.clicked && !isGameInputBlocked()) {
            // A click on an action chooses it at once, while a click on an arrow only changes the
            // object.
            if (actionUnderMouse >= 0) {
                selectedAction = actionUnderMouse;
                chosen = true;
            } else if (point.x >= 0 && previousBox.holds(int(point.x), int(point.y))) {
                selected = wrapStep(selected, -1, count);
            } else if (point.x >= 0 && nextBox.holds(int(point.x), int(point.y))) {
                selected = wrapStep(selected, 1, count);
            }
            waitRelease = true;
        } else if (waitRelease) {
            waitRelease = isMenuInputHeld();
        } else if (key == 27) {
            closed = true;
        } else if (JoyD & 0x0C) {
            selected = wrapStep(selected, (JoyD & 0x04) ? -1 : 1, count);
            waitRelease = true;
        } else if (JoyD & 0x03) {
            selectedAction = wrapStep(selectedAction, (JoyD & 0x01) ? -1 : 1, actionCount);
            waitRelease = true;
        } else if (key == 28 || Click) {
            // Confirming an object that allows no action closes the screen, so chosen is never set
            // with an empty action list.
            chosen = !actions.empty();
            closed = !chosen;
            waitRelease = true;
        }
    }

    waitOrvaneRelease(false);
    unfreezeGameClock();
    // The background's palette was only shown, so currentPalette still holds the game's and brings
    // its colours back.
    applyPalette(currentPalette);
    needCameraRefresh = 1;
    shakeAmplitude = savedShake;
    LM_WATER = savedWater;
    updateShake();
    std::printf("[MAIN] Orvane inventory: %s\n", chosen ? "action chosen" : "closed");
    // Runs last, so that restoring the shake and water values cannot overwrite what the action
    // sets. The action is passed as a mask, not as a number: bit 9 becomes 512.
    if (chosen)
        orvaneScreenCalls.runObjectAction(inventories[list][selected], 1 << actions[size_t(selectedAction)]);
}
