// The options window: the program's own settings screen, drawn over the frozen game with the UI
// library and opened and closed by the options action (F1 by default). The game program points the
// engine's hooks at these once the graphics are ready.
#pragma once
#include <cstddef>

struct ImFont;
struct ImVec2;

// One UI frame of the window; the end of every displayed frame calls it, open or not (game thread).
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
// Game thread, at the start of each displayed frame: installs and releases the replacements of the
// shown pictures and, every half second, looks at their files again.
void updateCustomPictures();

// ---- Shared with the launcher ----
// A TrueType or OpenType face from bytes the program keeps for its whole run, at a pixel size, into
// the current UI's font atlas (which never frees the bytes); `name` names it in the atlas.
ImFont* addFontFromBytes(const unsigned char* bytes, size_t size, const char* name, float pixelSize);
// The embedded serif face (DejaVu Serif, or its bold) at a size; the atlas never frees its data.
ImFont* addEmbeddedMenuFont(bool bold, float pixelSize);
// The options theme on the UI's current style: sizes scaled by `scale`, touch sizes in touch mode,
// window backgrounds at the opacity windowAlpha.
void applyOptionsTheme(float windowAlpha, float scale, bool touchMode);
// The navigation focus ring (2 pixels, 3 outside the rectangle) around the last item when it holds
// the keyboard or gamepad focus; the launcher's controls use it too.
void drawNavFocusRing(const ImVec2& rectMin, const ImVec2& rectMax, float rounding);
