// What the found-object and inventory screens draw into the 320 x 200 screen: their texts, the
// highlighted lines and the turning model of the object.
#include "world/inventory.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "render/render.h"
#include "world/inventoryInput.h"
#include "world/world.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int kVisibleLines = 5;

bool isOlderGame() { return gameId == VELD1 || gameId == PIMB; }
int unselectedColour() { return gameId == VELD3 ? 64 : 4; }

// The stored count is bounded by both the game's capacity and the array size, so a damaged count
// cannot make the drawing read past the list; a negative one counts as empty.
int shownCount() {
    const int count = inventoryCounts[currentInventory & 1];
    return std::clamp(count, 0, std::min(getInventoryCapacity(), kInventoryListSize));
}

// The world object of an inventory entry, -1 when the entry holds none.
int objectAt(int index) {
    if (index < 0 || index >= shownCount())
        return -1;
    const int object = inventories[currentInventory & 1][index];
    return object >= 0 && object < int(worldObjects.size()) ? object : -1;
}

// The highlight bar of the first two games, as the main menu's: it pulses with the clock and swells
// for 250 ms after a move.
void drawHighlightBar(int left, int y, uint64_t movedMs) {
    const uint64_t now = inventoryClockMs();
    const int swell = menuHighlightWidening(now, movedMs);
    // With left 8, a swell of 0 fills from 10 to 309 and a swell of 2 from 8 to 311; a larger
    // swell stays at those outer edges.
    fillScreenRect(std::max(left, left + 2 - swell), y, std::min(311, 309 + swell), y + 15, uint8_t(menuHighlightColour(now)));
}

// The box of a list of the later games: restored from the dimmed screen (third game) or cleared,
// made the clip box, with the frame's inner box given.
void clearListBox(int x1, int y1, int x2, int y2, const int32_t (&window)[4]) {
    setScreenClip(x1, y1, x2, y2);
    if (gameId == VELD3)
        restoreDimmedRect(x1, y1, x2, y2);
    else
        fillScreenRect(x1, y1, x2, y2, 0);
    // The later games draw no frame here, so the inner box is written by hand into frameWindow,
    // the global that the older games' list reads back after drawBigFrame.
    std::copy(std::begin(window), std::end(window), frameWindow);
}

} // namespace

void drawFoundObjectScreen(int choice, int name, int distance) {
    const bool fifth = gameId == ORVANE;
    const int x1 = fifth ? 0 : frameWindow[0], y1 = fifth ? 0 : frameWindow[1];
    const int x2 = fifth ? screenWidth - 1 : frameWindow[2], y2 = fifth ? screenHeight - 1 : frameWindow[3];
    fillScreenRect(x1, y1, x2, y2, 0);
    // Until the snapshot is ready nothing is copied, and the model and texts are drawn over the
    // cleared rectangle alone.
    if (fifth && dimmedSnapshotReady && auxScreenBuffer)
        copyScreen(dimmedSnapshot, auxScreenBuffer);

    placeCameraAroundTarget(0, 0, 0, 60, inventoryView.angle, 0, distance);
    setDrawnBodyNumber(inventoryView.bodyNumber);
    if (fifth)
        setObjectLight(-1, 0, 0, 0);
    // A body number that finds no body, such as the initial -1, leaves out the model, but the
    // texts and the choice are still drawn.
    if (Body* body = findBody(inventoryView.bodyNumber))
        drawBodyModel(0, 0, 0, 0, 0, 0, body);

    const int textColour = fifth ? 16 : 1, chosenShadow = fifth ? 53 : 4, otherColour = fifth ? 53 : 4;
    const int choiceY = fifth ? 132 : y2 - 16;
    drawCentredMessageShadow(160, fifth ? 20 : y1, 20, textColour);
    drawCentredMessageShadow(160, fifth ? 34 : y1 + 16, name, textColour);
    // An object that cannot be taken gets one message in place of the two choices; past this
    // return, any value but 0 highlights taking.
    if (choice == 2) {
        drawCentredMessage(160, choiceY, 10, textColour, chosenShadow);
        return;
    }
    const int leaveX = fifth ? 100 : 130, takeX = fifth ? 220 : 190;
    if (choice == 0) {
        drawCentredMessage(leaveX, choiceY, 21, textColour, chosenShadow);
        drawCentredMessageShadow(takeX, choiceY, 22, otherColour);
    } else {
        drawCentredMessageShadow(leaveX, choiceY, 21, otherColour);
        drawCentredMessage(takeX, choiceY, 22, textColour, chosenShadow);
    }
}

int drawInventoryList(int first, int selected, int colour) {
    int top = 0;
    if (isOlderGame()) {
        drawBigFrame(160, 50, 320, 100);
        top = frameWindow[1] + 1;
    } else {
        clearListBox(27, 25, 292, 98, {30, 27, 288, 95});
        top = 28;
    }
    const int count = shownCount();
    // Stops at the fifth line or the end of the list, whichever comes first: with 7 entries and
    // first at 5, two lines are drawn.
    for (int line = 0; line < kVisibleLines && first + line < count; ++line) {
        const int index = first + line;
        const int object = objectAt(index);
        if (object < 0)
            continue; // a damaged entry shows as an empty line
        const int name = worldObjects[size_t(object)].foundName;
        const int y = top + line * messageLineHeight;
        if (index != selected) {
            drawCentredMessageShadow(160, y, name, unselectedColour());
        } else if (!isOlderGame()) {
            // Later games mark the selection by text colour alone, with no bar behind it.
            drawCentredMessageShadow(160, y, name, colour);
        } else {
            // The inventory screen passes 15 while the list has the input and 14 while the actions
            // have it, so the bar shows in one of the two lists at a time.
            if (colour == 15)
                drawHighlightBar(8, y, inventoryView.listMoveMs);
            drawCentredMessage(160, y, name, colour, 4);
        }
    }
    if (first > 0)
        drawSprite(298, 10, 10, interfaceSprites());
    // With 7 entries this sprite shows at first 0 and 1 and is gone at 2, where the last entry is
    // visible; the one above appears as soon as first leaves 0.
    if (first + kVisibleLines < count)
        drawSprite(298, 74, 9, interfaceSprites());
    // The selection is looked up again here, so the result does not depend on its line having been
    // drawn.
    return objectAt(selected);
}

void drawActionList(int selected) {
    // Bounded by the size of the actions array, which the loop below indexes with each line.
    const int count = std::clamp(inventoryView.actionCount, 0, kMaxObjectActions);
    int top = 0;
    if (isOlderGame()) {
        drawBigFrame(240, 150, 160, 100);
        // Centres the block on y 150 by moving up 8 for each action: 3 actions start at 126. The
        // later games do the same around 139, with half the real line height.
        top = 150 - 8 * count;
    } else {
        clearListBox(162, 100, 292, 174, {166, 104, 288, 170});
        top = 139 - (messageLineHeight * count) / 2;
    }
    for (int line = 0; line < count; ++line) {
        const int message = inventoryView.actions[line];
        const int y = top + line * messageLineHeight;
        if (line != selected) {
            drawCentredMessageShadow(240, y, message, unselectedColour());
        } else if (!isOlderGame()) {
            drawCentredMessageShadow(240, y, message, 1);
        } else {
            drawHighlightBar(168, y, inventoryView.actionMoveMs);
            drawCentredMessage(240, y, message, 15, 4);
        }
    }
    // Drawn after the box is cleared and the lines are written, so that neither covers the sprites
    // where they overlap.
    if (gameId == VELD2)
        drawInventorySpriteVeld2();
    else if (gameId == VELD3)
        drawInventorySpritesVeld3();
}
