// The high-resolution text overlay: the game's texts recorded as they are drawn, erased from the
// frame of the texts view and drawn again smoothly at a multiple of the game resolution, over the
// frame, with a soft shadow. Game thread only. Render-module header; the engine reaches it through
// the hooks that installTextOverlayHooks sets.
#pragma once
#include "render/floatImage.h"
#include "render/render.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct OverlayTextItem {
    int32_t x = 0, y = 0;          // where drawGameText put it, game pixels
    int32_t colour = 0;            // palette index
    std::string text;              // code page 437, as the game passed it
    std::vector<int32_t> coverage; // picture pixels (y x 320 + x) its glyphs set, in drawing order
    bool isShadow = false;         // the one-pixel-lower copy drawn before the text itself
    int32_t minX = 320, minY = 200, maxX = -1, maxY = -1;
};

struct RenderedText {
    int32_t x0 = 0, y0 = 0; // canvas pixels of the images' top-left corner
    FloatImage glyphs, shadow;
};

extern std::vector<OverlayTextItem> overlayItems; // oldest first, at most 800
extern std::vector<int32_t> visibleOverlayItems;  // indexes drawn this frame
extern std::unordered_map<std::string, RenderedText> renderedTextCache;
extern std::vector<uint8_t> overlayCanvas; // R x 320 by R x 200 premultiplied RGBA
extern uint16_t overlayTexture;
extern int32_t overlayScale;
extern std::string overlaySignature;
extern int32_t overlayCanvasBuilds; // how many times the canvas was composed
// A TrueType face held in memory for as long as the program runs.
struct OverlayFace {
    const uint8_t* bytes;
    size_t size;
    const char* name;
};
// The TrueType face of each game, carried in the program (from the Debian font packages, see
// README.md).
extern OverlayFace overlayFaces[5];
extern bool overlayFontReady;
extern int32_t gameFontBaseline;

void recordOverlayText(int x, int y, const char* text, int colour);
// The frame the texts view should upload instead (the overlay's texts erased), or null.
const uint8_t* captureTextFrame(const uint8_t* frame);
void drawTextOverlay(uint16_t view);
void composeOverlayCanvas(int R);
std::string makeOverlayTextKey(const OverlayTextItem& item, int R);
// The overlay's scale for a render height: ceil(h / 200) in 2..8; 4 without a height.
int overlayScaleFor(int renderHeight);

// ---- Rendering one text ----
// Once: the current game's TrueType face and the game font's baseline; whether the face is ready.
bool prepareOverlayFont();
RenderedText renderOverlayText(int x, int y, const std::string& text, int R);
FloatImage renderOverlayWord(const uint8_t* chars, int count, int R, int height, int top);
FloatImage renderTrueTypeRun(const uint8_t* chars, int count, int R, int height, int baseline);
const FloatImage& getSmoothGameGlyph(uint8_t c, int R);
// Drawn from the game's own font: digits, capitals, a few accented capitals, and whatever the
// TrueType face lacks (everything while it is not ready); never an empty game glyph.
bool isGameFontGlyph(uint8_t c);
uint32_t codePage437ToUnicode(uint8_t c);
// How a line of words is squeezed into 1.2 times the game's span: the words' and the gaps' scales.
struct LineSqueeze {
    float wordScale = 1.0f, gapScale = 1.0f;
};
LineSqueeze computeLineSqueeze(int span, int wordsWidth, int gapsWidth);
// The width one word is squeezed to (its canvas width W): min(W - 2R, 94 % of W).
int singleWordTarget(int canvasWidth, int R);

// Tests: forget every record, cache and handle (after the library was shut down); the second only
// the face, the smoothed glyphs and the baseline.
void resetTextOverlayForTests();
void resetOverlayTextForTests();
