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
// Sets the UI scale and adds the three menu fonts at it to the current UI's atlas (no texture):
// georgia.ttf and georgiab.ttf of the fonts folder (may be empty), else the embedded serif.
void makeMenuFonts(float scale, const std::string& fontsFolder);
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
// Where the main page's controls start: 0.4 x winW, or right after the longest label and help
// marker of its rows with a control beside the label, in that language.
float mainPageControlColumn(float winW, int language);
// The rows, in the main page's layout (label, help marker, control from the column).
void drawResolutionRow(float column, int32_t& resolution, bool disabled);
void drawIntegerScaleRow(float column, int32_t& integerScale, int aspect);
void drawIntegerResolutionRow(float column, int32_t& integerResolution, int integerScale, int aspect);
void drawRendererRow(float column);
void drawAntialiasingRow(float column, int32_t& antialiasing);
// A row's label at the left, its help marker, and the cursor at the control's column.
void beginOptionRow(float column, const char* label, const char* help);
