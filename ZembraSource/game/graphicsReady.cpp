// What plugs into the engine once the renderer runs: the options window (its menu fonts are made
// when it first opens), the controller help, the player's custom pictures, the text overlay and
// the per-object visual fixes.
#include "game/game.h"

#include "options/options.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

namespace {

void ignoreKey(int) {}
// A press while the controls window waits for a key is that key's binding, not a toggle.
bool optionsAction() { return isCapturingBinding() ? true : toggleOptionsWindow(); }

} // namespace

void drawOptionsUi() { drawOptionsWindow(); }

void beginOptionsUiFrame() {
    prepareMenuFonts();
    updateCustomPictures();
}

void onGraphicsReady() {
    optionsWindowHook = drawOptionsUi;
    keyDownHook = ignoreKey;
    optionsActionHook = optionsAction;
    uiInputCaptureHook = isOptionsWindowOpen;
    optionsLoopHook = isOptionsLoopNeeded;
    installCustomPictureHooks();
    frameBeginHook = beginOptionsUiFrame;
    installTextOverlayHooks();
    installControllerHelpHook();
    loadObjectVisualFixes();
}
