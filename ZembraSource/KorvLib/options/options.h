// The options window: the program's own settings screen, drawn over the frozen game with the UI
// library and opened and closed by the options action (F1 by default). The game program points the
// engine's hooks at these once the graphics are ready.
#pragma once
#include "data/inputBinding.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct ImFont;
struct ImVec2;

// One UI frame of the window; the end of every displayed frame calls it through optionsWindowHook,
// open or not (game thread).
void drawOptionsWindow();
// Opens the window when it is closed and closes it when it is open; returns whether it was open.
// The options action calls it on the main thread.
bool toggleOptionsWindow();
// Whether the window is open: the game then takes no game input.
bool isOptionsWindowOpen();
// Whether the game stands still in the options loop (frozen clock) this frame.
bool isOptionsLoopNeeded();
// Whether the controls window waits for a key to bind: the options action's key then belongs to it.
bool isCapturingBinding();
// Game thread, between two UI frames: the UI scale of the primary display and the menu fonts at
// that scale (once).
void initMenuFonts();
// Game thread, before the UI frame: the menu fonts made the first time the options window is open
// (nothing before draws with them, and rasterising them is much of the start-up's work).
void prepareMenuFonts();

// The graphics engines offered by the options window and the launcher: the `graphics.renderer`
// text and the shown name of each.
struct GraphicsEngineRow {
    const char* option;
    const char* name;
};
extern const GraphicsEngineRow graphicsEngines[];
extern const int graphicsEngineCount;

// Points the engine's controller-help hook at the hint that the games' main menus show while a
// controller is connected (once the renderer runs).
void installControllerHelpHook();

// Custom pictures (replacements of higher resolution for the game's pictures and masks): once the
// renderer runs, fills the engine's picture hooks and creates the custom folders (game thread).
void installCustomPictureHooks();
// Game thread, at the start of each displayed frame (through frameBeginHook): installs and releases
// the replacements of the shown pictures and, every half second, looks at their files again.
void updateCustomPictures();

// ---- Shared with the launcher ----
// A TrueType or OpenType face from bytes the program keeps for its whole run, at a pixel size, into
// the current UI's font atlas (which never frees the bytes); `name` names it in the atlas.
ImFont* addFontFromBytes(const unsigned char* bytes, size_t size, const char* name, float pixelSize);
// The embedded serif face (DejaVu Serif, or its bold) at a size; the atlas never frees its data.
ImFont* addEmbeddedMenuFont(bool bold, float pixelSize);
// The options theme on the UI's current style: sizes scaled by `scale`, touch sizes in touch mode,
// window backgrounds at the opacity windowAlpha.
void applyMenuStyle(float windowAlpha, float scale, bool touchMode);
// The navigation focus ring (2 pixels, 3 outside the rectangle) around the last item when it holds
// the keyboard or gamepad focus; the launcher's controls use it too. A disabled item has none: the
// focus that shows moves on from it to the next enabled item, below it or else above it.
void drawNavFocusRing(const ImVec2& rectMin, const ImVec2& rectMax, float rounding);

// The option texts: row r of the table in language l (l outside 0..4 reads as English).
const char* optionsText(int row, int language);
// A row's "(?)" help marker on the same line, with the text as a tooltip or, when clicked, a popup.
void helpMarker(const char* help);
// The size of the help marker: larger on a touch screen.
ImVec2 helpMarkerSize();
// Where the controls of a window's rows start, from the window's left edge: `minimum`, or right
// after the longest label and help marker of the rows (options texts, in `language`, starting at
// the cursor plus `indent`), so that a window's controls stand in one column in every language.
float holdRowLabels(float minimum, std::initializer_list<int> labelRows, int language, float indent = 0);
// The help text as a tooltip once the navigation has rested on the last item (no popup open).
void helpTooltipForFocusedItem(const char* help);
// At the end of a window's contents: finger dragging scrolls it, with a glide after the release.
void dragScrollWindow();
// A label, its help marker and, from labelColumn, a full-width slider from 0 to 100; true when the
// value changed in this frame.
bool drawSliderRow(const char* id, int labelRow, int helpRow, int32_t& value, int language, float labelColumn);

// Picture sizes of the display rows. The shown name of a resolution width (0 automatic) for an
// aspect mode.
std::string formatResolution(int width, int language, int aspect);
// The resolution widths offered for an aspect mode, 0 (automatic) first.
std::vector<int> resolutionChoices(int aspect);
// The shown name of an integer scaling value (0 off, below 0 automatic, else a height factor).
std::string formatIntegerScale(int value, int aspect, int language);
// The integer scaling values offered for an aspect and a desktop size (0 x 0: unknown).
std::vector<int> integerScaleChoices(int aspect, int desktopWidth, int desktopHeight);
// The 3D resolution row's entries for the integer-scaled picture size: value 0 first, then factors.
struct IntegerResolutionChoice {
    int value = 0;
    int width = 0, height = 0;
};
std::vector<IntegerResolutionChoice> integerResolutionChoices(int fullWidth, int fullHeight);
// The picture size of a wanted factor under the divisor rule.
void integerResolutionSize(int fullWidth, int fullHeight, int factor, int* width, int* height);
// The text of a 3D resolution size.
std::string formatIntegerResolution(int width, int height, int language);
// The index of a graphics engine option text in graphicsEngines; unknown texts count as 0.
int findGraphicsEngine(const char* option);

// The controls window's state; the fields below the close request are its own.
struct ControlsEditorState {
    bool open = false;
    bool focusRequest = false;  // just opened: take the focus (a popup opens)
    int32_t captureAction = -1; // action whose next key press is captured; -1 when none
    bool waitRelease = false;   // after a capture: wait until nothing is held
    bool closeRequest = false;  // closes at the next frame
    bool touchEditRequest = false;
    int32_t selectedPart = -1; // the picture part whose choice list is open
    // The inputs of the previous frame, so that a capture takes only a new press.
    std::bitset<512> previousKeys;
    bool previousButtons[26] = {};
    float previousAxes[6] = {};
    // The UI's keyboard and controller navigation, taken away during a capture and given back after.
    int32_t savedNavigationFlags = 0;
    bool navigationTaken = false;
};
// What another program gives the controls window to look like its own windows.
struct MenuWindowStyle {
    float uiScale = 1.0f;
    float fontScale = 1.0f;
    float titleColour[4] = {1, 1, 1, 1};
    ImFont* titleFont = nullptr;
    void* drawingTexture = nullptr; // the controller drawing's UI texture, or null
    float drawingAspect = 0.616f;   // its height / width
    bool reserved = false;
};
// The controls window as a modal popup ("##controlsWindow", opened when focusRequest is set), with
// the keyboard and the controller (null: none) read by itself; true when the lists or the two
// switches changed in this frame.
struct _SDL_GameController;
bool drawControlsPopup(ControlsEditorState& state, std::vector<std::vector<InputBinding>>& lists, bool& modernStick,
                       bool& vibration, int language, _SDL_GameController* gamepad, const MenuWindowStyle& style);
