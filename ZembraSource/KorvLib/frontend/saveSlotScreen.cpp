// The save slot screen of the first four games: nine slots with their dates and the selected
// slot's preview, chosen by keys, the action button, a controller's directions or the mouse.
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "frontend/menuInput.h"
#include "frontend/saveSlots.h"

#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

// Runs the slot screen as a loop of its own: runSaveSlotScreen looks up the nine slots once, then
// in each pass draws rows and preview, presents them and reads the input, until a slot is chosen
// or the player leaves. The drawing helpers take the selection as it stands, while selectSlot
// changes it and stamps slotSelectTime, from which the highlight's widening is worked out.
// menuKeyLatch, shared with the other menu code, holds further actions back until the input is
// released.
uint64_t slotSelectTime = 0;

namespace {

constexpr int kSlotCount = 9;
constexpr int kFirstRowY = 30, kSlotRowHeight = 16;
constexpr int kInputCountdown = 15; // frames in which Enter and clicks do nothing

struct SlotInfo {
    bool exists = false;
    bool languageMatches = true;
    std::string date;
};

// The selected slot's preview, read once per selection.
struct PreviewCache {
    // -1 equals no slot, so the first drawPreview always looks for a file.
    int slot = -1;
    bool loaded = false; // false: "No Preview"
    SlotPreview preview;
};

// Slot 0 starts at y 30 and slot 8 at 158, so the rows end at 174.
int slotRowY(int slot) { return kFirstRowY + kSlotRowHeight * slot; }

// The row under a point in game units (x 28..160), -1 when none.
int slotRowAt(float gameX, float gameY) {
    if (gameX < 28 || gameX > 160)
        return -1;
    // A row owns its top edge but not its bottom one: y 46 belongs to slot 1, not slot 0.
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (gameY >= float(slotRowY(slot)) && gameY < float(slotRowY(slot) + kSlotRowHeight))
            return slot;
    return -1;
}

int mouseSlotRow(const MenuMouse& mouse) {
    float x = 0, y = 0;
    return mouseGamePoint(mouse, &x, &y) ? slotRowAt(x, y) : -1;
}

std::string slotText(int slot, const SlotInfo& info, bool saving) {
    char text[48];
    // A save in another language is marked only when loading, since saving may overwrite it.
    if (!info.exists)
        std::snprintf(text, sizeof text, "Slot %d - Empty", slot);
    else if (!saving && !info.languageMatches)
        std::snprintf(text, sizeof text, "Slot %d - Other language", slot);
    else
        std::snprintf(text, sizeof text, "Slot %d", slot);
    return text;
}

void drawSlotRows(const SlotInfo (&slots)[kSlotCount], int selected, bool saving) {
    drawBigFrame(160, 100, 280, 180);
    const int t = gameId == VELD2 ? frameInnerRect[0] + 2 : 28;
    const uint64_t now = getMillisecondTicks();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const int y = slotRowY(slot);
        const std::string text = slotText(slot, slots[slot], saving);
        int colour = 4;
        if (slot == selected) {
            const int b = menuHighlightWidening(now, slotSelectTime);
            // The bar grows down by the full widening but up by only half of it: with b = 4 a row
            // at y 30 is filled from 27 to 48, and its right edge moves from 160 to 168.
            fillScreenRect(t, y - b / 2 - 1, 160 + 2 * b, y + 14 + b, uint8_t(menuHighlightColour(now)));
            colour = 15;
        }
        useFont(gameFont, colour);
        drawGameText(t + 2, y, text.c_str());
        const SlotInfo& info = slots[slot];
        // The date is empty when the file's time could not be read, and a slot that cannot be
        // loaded shows none.
        if (info.exists && !info.date.empty() && (saving || info.languageMatches))
            drawDigitText(t + 10 + measureTextWidth(text.c_str()), y + 5, info.date.c_str(), uint8_t(colour));
    }
}

void drawPreview(const SlotInfo (&slots)[kSlotCount], int selected, PreviewCache& cache) {
    drawBigFrame(235, 80, 120, 90);
    int box[4] = {183, 43, 286, 126};
    if (gameId == VELD2)
        for (int i = 0; i < 4; ++i)
            box[i] = frameInnerRect[i];
    // A failed load is remembered too, so a missing picture is not looked for again in every
    // frame, only after the selection has changed.
    if (cache.slot != selected) {
        cache.slot = selected;
        cache.preview = SlotPreview();
        cache.loaded = slots[selected].exists && loadSlotPreview(makeSaveFileName(selected, ".png"), cache.preview) &&
                       !cache.preview.rgba.empty();
    }
    if (cache.loaded) {
        scaleThumbnail(box[0], box[1], box[2], box[3], cache.preview.rgba.data(), cache.preview.width,
                       cache.preview.height);
    } else {
        fillScreenRect(box[0], box[1], box[2], box[3], 0);
        useFont(gameFont, 4);
        drawGameText(185, 70, "No Preview");
    }
}

void selectSlot(int& selected, int slot) {
    // Choosing the selected row again keeps its time, so the highlight does not start over.
    if (slot != selected) {
        selected = slot;
        slotSelectTime = getMillisecondTicks();
    }
}

} // namespace

std::string formatSaveTime(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(path, error);
    if (error)
        return {};
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before it becomes calendar time.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    std::tm local{};
    char text[32];
    if (!localtime_r(&seconds, &local) || std::strftime(text, sizeof text, "%d/%m/%y %H:%M", &local) == 0)
        return {};
    return text;
}

void presentSlotScreen() {
    presentComposedScreens(); // the frames' pieces lie in the screen picture, the rows in screenBuffer
    beginGameView();
    drawTextsView();
    waitNextFrame();
    // Cleared after presenting, so the next frame starts empty; callers must draw everything again
    // before each call.
    clearScreenBuffers();
}

// Returns the slot, 0 to 8, or -1 when the player leaves or the game is quitting; callers take a
// negative result as nothing to do.
int32_t runSaveSlotScreen(int32_t mode) {
    const bool saving = mode == 1;
    removeLeftoverSaveTemporaries(-1);
    SlotInfo slots[kSlotCount];
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string path = makeSaveFileName(slot, ".OBR");
        SlotInfo& info = slots[slot];
        info.exists = fileExists(path.c_str());
        if (info.exists) {
            info.languageMatches = saveSlotCalls.slotLanguageMatches(slot);
            info.date = formatSaveTime(path);
        }
    }
    // The press that opened the screen must be let go first, or it could count as a choice here.
    waitForMenuInputRelease();

    PointerMemory pointer; // each opening starts from the pointer where it rests
    PreviewCache cache;
    // -2 means still choosing, which keeps it apart from -1, left without a slot.
    int selected = 0, result = -2, countdown = kInputCountdown;
    while (result == -2) {
        if (isQuitRequested()) {
            result = -1;
            break;
        }
        drawSlotRows(slots, selected, saving);
        drawPreview(slots, selected, cache);
        presentSlotScreen();

        // Counted down before the tests below, so from 15 it reaches 0 in the fifteenth pass, the
        // first to read the mouse or accept a choice. Cancel and the directions do not wait for
        // it.
        if (countdown > 0)
            --countdown;
        bool click = Click != 0;
        if (countdown == 0) {
            const MenuMouse mouse = readMenuMouse();
            // Hovering selects only when a pointer move is reported, so a mouse at rest does not
            // undo a selection made by keys.
            if (takePointerMove(pointer, mouse, true) && mouseSlotRow(mouse) >= 0)
                selectSlot(selected, mouseSlotRow(mouse));
            // A click chooses the row it lands on, even when the keys moved the selection away.
            if (mouse.clicked && !isGameInputBlocked() && mouseSlotRow(mouse) >= 0) {
                selectSlot(selected, mouseSlotRow(mouse));
                click = true;
            }
        }

        // One press gives one action: the key, the direction and the click must all be released in
        // the same pass before the next counts, so holding down moves a single row.
        if (menuKeyLatch) {
            if (key == 0 && JoyD == 0 && !click)
                menuKeyLatch = false;
        } else if (!isGameInputBlocked()) {
            if ((key == kKeyConfirm || click) && countdown == 0) {
                const SlotInfo& info = slots[selected];
                // Confirming an empty or other-language slot when loading leaves the result at -2
                // and the screen open, but still sets the latch.
                if (saving || (info.exists && info.languageMatches))
                    result = selected;
                menuKeyLatch = true;
            } else if (key == kKeyCancel) {
                result = -1;
                menuKeyLatch = true;
            } else if (JoyD == kJoyUp || JoyD == kJoyDown) {
                // Adding 8 steps back one row without going negative: up from slot 0 gives 8 % 9 =
                // 8, and down from slot 8 gives 9 % 9 = 0.
                selectSlot(selected, (selected + (JoyD == kJoyUp ? kSlotCount - 1 : 1)) % kSlotCount);
                menuKeyLatch = true;
            }
        }
        flushPrimitiveBatches();
    }

    // Waits again so that the closing press does not carry over into whatever reads the input
    // next.
    waitForMenuInputRelease();
    if (result >= 0)
        std::printf("[MENU] Slot screen (%s): slot %d\n", saving ? "save" : "load", result);
    else
        std::printf("[MENU] Slot screen (%s): left without a slot\n", saving ? "save" : "load");
    return result;
}
