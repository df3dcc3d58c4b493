// Saving the running game into a slot and loading one, around the slot screen; a save or a load
// that fails is logged and told to the player.
#include "frontend/frontend.h"
#include "frontend/menuInput.h"
#include "frontend/saveSlots.h"

#include "platform/platform.h"
#include "render/render.h"

#include <cstdio>
#include <string>

SaveSlotCalls saveSlotCalls = {saveGame, loadGame, slotLanguageMatches};

namespace {

// A frame with the failure's two lines until the player presses and releases something.
void showSlotFailure(bool saving, int slot) {
    const SaveFailureTexts& texts = saveFailureTexts();
    const char* what = saving ? texts.notSaved : texts.notLoaded;
    char first[48];
    std::snprintf(first, sizeof first, texts.slot, slot);
    showUntilPressed([&] {
        drawBigFrame(160, 100, 200, 60);
        useFont(gameFont, 15);
        drawGameText(160 - measureTextWidth(first) / 2, 86, first);
        drawGameText(160 - measureTextWidth(what) / 2, 102, what);
        presentSlotScreen();
        flushPrimitiveBatches();
    });
    menuKeyLatch = false;
}

// The end of a flow: its log line, and a failure told to the player; 1 when the save or load succeeded.
int32_t finishFlow(int32_t slot, bool succeeded, bool saving) {
    const char* action = saving ? "saved in" : "loaded from";
    const std::string path = makeSaveFileName(slot, ".OBR");
    if (succeeded) {
        std::printf("[SAVE] Game %s slot %d (%s)\n", action, slot, escapeControlCharacters(path).c_str());
        return 1;
    }
    std::printf("[SAVE] ERROR: the game could not be %s slot %d (%s)\n", action, slot, escapeControlCharacters(path).c_str());
    showSlotFailure(saving, slot);
    return 0;
}

} // namespace

int32_t saveGameToSlot() {
    const int32_t slot = runSaveSlotScreen(1);
    return slot < 0 ? 0 : finishFlow(slot, saveSlotCalls.saveGame(slot), true);
}

int32_t loadGameFromSlot(bool inGame) {
    if (!inGame) {
        clearScreenBuffers();
        flushPrimitiveBatches();
        fadeInScreen(64, 0);
    }
    const int32_t slot = runSaveSlotScreen(0);
    return slot < 0 ? 0 : finishFlow(slot, saveSlotCalls.loadGame(slot), false);
}
