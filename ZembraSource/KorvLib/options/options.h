// The options window: the program's own settings screen, drawn over the frozen game with the UI
// library and opened and closed by the options action (F1 by default). The game program points the
// engine's hooks at these once the graphics are ready.
#pragma once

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
// Game thread, once when the renderer runs and before the hooks above are installed: the UI scale
// of the primary display and the menu fonts at that scale.
void initMenuFonts();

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

// The navigation focus ring (2 pixels, 3 outside the rectangle) around the last item when it holds
// the keyboard or gamepad focus; the launcher's controls use it too.
struct ImVec2;
void drawNavFocusRing(const ImVec2& rectMin, const ImVec2& rectMax, float rounding);
