// Stand-in until the options window's main page, texts and help markers land: the shared state and
// the few pieces the controls window calls, in their plainest form.
#include "options/optionsWindowParts.h"

#include <imgui.h>

#include <string>

ControlsEditorState controlsEditor;
std::vector<std::vector<InputBinding>> editedBindings;
bool cheatsWindowOpen = false;
bool cheatsWindowFocus = false;
bool touchEditing = false;

const char* optionsText(int row, int) {
    static std::string texts[optionsTextRows];
    if (row < 0 || row >= optionsTextRows)
        return "";
    if (texts[row].empty())
        texts[row] = row == 61 ? "Press a key for %s" : "row " + std::to_string(row);
    return texts[row].c_str();
}

void drawHelpMarker(const char*) {}
void drawNavHelpTooltip(const char*) {}

const MenuFonts& getMenuFonts() {
    static MenuFonts fonts;
    return fonts;
}
int getUiLanguage() { return 0; }
