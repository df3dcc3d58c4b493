/*
 * Draws numbered texts centred on an x, either at once or through a shared list of message slots.
 * showGameMessage puts a text in a free slot, or restarts its time when it is already shown; with
 * all slots taken the new text is dropped. drawGameMessages ages and draws the held slots on each
 * call, frees those whose time is over and leaves the covered area in lastDrawnBox.
 */
#include "render/messages.h"

#include "data/data.h"
#include "platform/platform.h"
#include "render/gameFont.h"
#include "render/render.h"

MessageSlot messageSlots[messageSlotCount];

void drawCentredMessage(int x, int y, int number, int colour, int shadowColour) {
    const TextEntry* entry = findTextEntry(number);
    if (!entry || !entry->text)
        return;
    const int left = x - entry->width / 2;
    useFont(gameFont, shadowColour);
    drawGameText(left, y + 1, entry->text);
    useFont(gameFont, colour);
    drawGameText(left, y, entry->text);
}

void drawCentredMessageShadow(int x, int y, int number, int colour) {
    const TextEntry* entry = findTextEntry(number);
    if (!entry || !entry->text)
        return;
    useFont(gameFont, colour);
    drawGameText(x - entry->width / 2, y + 1, entry->text);
}

void showGameMessage(int number) {
    TextEntry* entry = findTextEntry(number);
    if (!entry)
        return;
    for (MessageSlot& slot : messageSlots)
        if (slot.entry == entry) {
            slot.ticks = 0;
            return;
        }
    for (MessageSlot& slot : messageSlots)
        if (!slot.entry) {
            slot.entry = entry;
            slot.ticks = 0;
            return;
        }
}

bool drawGameMessages() {
    const int fadeStart = gameId == VELD3 ? 116 : 86;
    const int colourBase = gameId == ORVANE ? 80 : 16;
    int left = 319, right = 0, row = 183;
    bool any = false;
    for (MessageSlot& slot : messageSlots) {
        if (!slot.entry)
            continue;
        any = true;
        const int width = slot.entry->width;
        const int x = 160 - width / 2;
        left = x < left ? x : left;
        right = x + width > right ? x + width : right;
        slot.ticks = int16_t(slot.ticks + frameTicks);
        // With fadeStart 86 the text keeps colourBase up to tick 87, then moves one colour on
        // every two ticks and reaches colourBase + 15 at tick 116; from 117 on the slot is freed.
        if (slot.ticks > fadeStart + 30) {
            slot.entry = nullptr;
        } else {
            const int colour = slot.ticks < fadeStart ? colourBase : colourBase + (slot.ticks - fadeStart) / 2;
            useFont(gameFont, colour);
            drawGameText(x, row + 1, slot.entry->text);
        }
        // A slot that expires in this call still takes its row, so the messages above it move down
        // only at the next call.
        row -= 16;
    }
    lastDrawnBox[0] = left;
    lastDrawnBox[1] = row;
    lastDrawnBox[2] = right;
    lastDrawnBox[3] = 199;
    return any;
}

void clearGameMessages() {
    for (MessageSlot& slot : messageSlots)
        slot = {};
}
