// Stand-in until the controls window, the cheats window, the touch layout editor's window and the
// controller drawing land: the options window's CONTROLS and CHEATS buttons lead nowhere yet.
#include "options/optionsWindowParts.h"

struct ControllerFrameState {};

void openControlsWindow() {}

bool drawControlsWindow(ControlsEditorState&, std::vector<std::vector<InputBinding>>&, bool&, bool&, int,
                        const ControllerFrameState*, bool, const OptionsUiStyle&) {
    return false;
}

const ControllerFrameState* currentControllerFrame() { return nullptr; }

void drawCheatsWindow(float) { cheatsWindowOpen = false; }

void drawTouchEditWindow(float) {}

bool getControllerDrawingTexture(ImTextureID*, float*) { return false; }

void drawControllerHelp() {}

void installControllerHelpHook() {}
