// The options window's own sums and rows beside what its pieces share (optionsWindowParts.h):
// the interface language of a code, the UI scale, the help scrolling's inertia, the window scale
// and the display rows, apart so that each can be checked without a window.
#pragma once
#include "options/optionsWindowParts.h"

#include <string>
#include <vector>

// ---- Texts ----
// 0..4 for "en", "es", "fr", "it", "de" (exact, with case), else 5.
int uiLanguageFromCode(const std::string& code);

// ---- Fonts and scale ----
// The UI scale of a display: the largest of 1, the desktop height / 900 and the content scale
// (either not above 0 when not reported).
float computeUiScale(int desktopHeight, float contentScale);
// Sets the UI scale and adds the three menu fonts at it to the current UI's atlas (no texture).
void makeMenuFonts(float scale);
// Tests: forgets the fonts and the scale (the UI context that held them is gone).
void forgetMenuFonts();
// A font from a TrueType file; null when the path is empty or names no regular file.
ImFont* addMenuFontFile(const std::string& path, float pixelSize);

// ---- Help and drag scrolling ----
// One step of a flick's glide after the finger let go: the new scroll and velocity (pixels a second).
struct ScrollGlide {
    float scrollY = 0;
    float velocity = 0;
};
ScrollGlide glideScroll(float scrollY, float maxScrollY, float velocity, float dt);
// Whether the touch screen made the UI's last mouse input.
bool isOptionsTouchMode();

// ---- Window scale ----
struct OptionsWindowMetrics {
    float scale = 1;     // the window scale s
    bool portrait = false;
    float pageWidth = 0; // the main page
    float smallWidth = 0; // the audio and cheats windows
};
// For a display of width x height UI units and a display scale (drawable / window size).
OptionsWindowMetrics computeOptionsWindowMetrics(float width, float height, float displayScale);

// ---- Display rows ----
// The shown name of a resolution width (0 automatic) for an aspect mode.
std::string formatResolution(int width, int language, int aspect);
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

// The rows, in the main page's layout (label, help marker, control from 0.4 x winW).
void drawResolutionRow(float winW, int32_t& resolution, bool disabled);
void drawIntegerScaleRow(float winW, int32_t& integerScale, int aspect);
void drawIntegerResolutionRow(float winW, int32_t& integerResolution, int integerScale, int aspect);
void drawRendererRow(float winW);
void drawAntialiasingRow(float winW, int32_t& antialiasing);
// A row's label at the left, its help marker, and the cursor at the control's column.
void beginOptionRow(float winW, const char* label, const char* help);
