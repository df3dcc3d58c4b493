// What the pieces of the options window share with each other: the main window and its pages,
// the controls window, the cheats window, the touch layout editor, the help markers, the fonts
// and the texts. Internal to options/ (the rest of the program uses options/options.h).
#pragma once
#include "data/inputBinding.h"
#include "options/options.h"
#include "platform/platform.h"

#include <imgui.h>

#include <bitset>
#include <cstdint>
#include <vector>

// ---- Window state (game thread unless said otherwise) ----

extern bool cheatsWindowOpen;
extern bool cheatsWindowFocus;
extern bool touchEditing; // the touch layout editor is active

// What the options window hands to the controls window each frame (the launcher builds its own).
struct OptionsUiStyle {
    float scale = 1.0f;     // window scale
    float fontScale = 1.0f; // a receiver uses `scale` when this is not above 0
    ImVec4 titleColour = ImVec4(1, 1, 1, 1);
    ImFont* titleFont = nullptr;
    ImTextureID drawingTexture = nullptr; // the controller drawing, or null
    float drawingAspect = 0.616f;         // its height / width
};

extern ControlsEditorState controlsEditor;

// The controls window's working copy of the twelve binding lists.
extern std::vector<std::vector<InputBinding>> editedBindings;

// A copy of the keyboard and of the open controller's state taken by the input code once per
// frame, so the UI never touches a controller handle the main thread may close nor the keyboard
// array its event pump rewrites. Defined with the input code's copy (frontend/frontend.h).
struct ControllerFrameState;

// ---- The window's theme and rows ----

// A colour made before main as the UI's colour.
ImVec4 uiColour(const ColourF& colour);


// ---- Controls window ----

// Copies the live binding lists into editedBindings and opens the controls window.
void openControlsWindow();
// One frame of the controls window (window mode, or a modal popup of the same name for the
// launcher); true when the lists or the two flags changed in this frame. `controller` is this
// frame's copy of the keyboard and the open controller (its controllerOpen says whether one is
// open); null reads as nothing held.
bool drawControlsWindow(ControlsEditorState& state, std::vector<std::vector<InputBinding>>& lists,
                        bool& modernStick, bool& vibration, int language, const ControllerFrameState* controller,
                        bool popupMode, const OptionsUiStyle& style);
// This frame's copy of the keyboard and the open controller's state (game thread; never null).
const ControllerFrameState* currentControllerFrame();

// ---- Cheats window, touch layout editor, help ----

void drawCheatsWindow(float scale);
void drawTouchEditWindow(float scale);
// Leaves the touch layout editor (Done, Escape, the B button): stops the editing, logs the
// opacity and opens the controls window again.
void endTouchEditing();
// A centred sub-window of the given width and fitted height; takes the focus when asked (and
// clears the request). The caller ends it.
void beginSubWindow(const char* name, float width, bool* focusRequest);
// A sub-window's title in the large menu font and the title colour, then a separator.
void drawSubWindowTitle(int row, int language);
// Escape went down in this frame while no control is being used.
bool escapeWithNothingActive();
// Whether the navigation has rested on the last item long enough for its help (never a disabled
// item's: it takes no press, and its help would speak of a control that is off).
bool hasNavRested();
void pushHelpColours(); // three colours; the caller pops them
// A button that turns off while `off` (an export that runs): then it takes no press, lights up
// neither under the focus nor the pointer, shows no focus ring, and the focus that shows moves on
// from it as drawNavFocusRing's does. True when pressed while on.
bool buttonUnlessOff(const char* label, bool off);

// ---- Fonts and scale ----

struct MenuFonts {
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;
    ImFont* large = nullptr;
};
const MenuFonts& getMenuFonts();
float getUiScale();

// ---- Controller drawing and help ----

// The controller drawing's UI texture and its height / width; false (outputs untouched) without one.
bool getControllerDrawingTexture(ImTextureID* texture, float* aspect);
// The controller hint over the bottom of the game picture while a controller is connected.
void drawControllerHelp();

// ---- Texts ----

constexpr int optionsTextRows = 134;
constexpr int optionsLanguageCount = 5;
// 0..4 for a known interface language, 5 when missing or unknown.
int getUiLanguage();
