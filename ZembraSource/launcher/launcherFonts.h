// The launcher's UI scale, layout and fonts: one layout per frame from the window, the fonts built
// again only when the scale moved by more than 10 % since the last build.
#pragma once
#include "launcher/launcher.h"

struct SDL_Window;
union SDL_Event;

// The layout of a window of w x h screen units on a display scale (not above 0.1 counts as 1).
// References: landscape 960 x 600, portrait (h > 1.05 w) 480 x 900; the scale is at most 3 times
// the display scale, and at least 0.8 times it where the window holds the page at that scale
// (else the scale at which it does, and never below 0.8).
LauncherLayout computeLayout(float width, float height, float displayScale, bool touch);
// The layout of the window as it is now, with the touch mode of the last pointer input.
LauncherLayout computeWindowLayout(SDL_Window* window);
// Empties the UI's font atlas and adds the five fonts at the scale (no texture is made here).
LauncherFonts buildLauncherFonts(float uiScale);
// Whether fonts built at lastScale must be built again for uiScale (never built: lastScale <= 0).
bool needsFontRebuild(float uiScale, float lastScale);
// Every frame after the layout: the fonts and their texture rebuilt past the threshold and the
// style applied again, or only the style when the touch mode changed. True when the fonts were
// rebuilt.
bool updateLauncherFonts(const LauncherLayout& layout, LauncherFonts& fonts);
// Tests: forgets the scale and the touch mode of the last build.
void forgetLauncherFontBuild();
// The launcher's style at the layout's scale (touch sizes in touch mode).
void applyLauncherStyle(const LauncherLayout& layout);
// Pointer events set the touch mode: a touch-screen finger turns it on, a real mouse off.
void noteLauncherPointerEvent(const SDL_Event& event);
bool isLauncherTouchMode();
