// The UI library's draw lists drawn through the rendering library, into the last view of the frame.
#pragma once
#include <cstdint>

struct ImDrawData;
struct ImFontAtlas;

// Texture ids handed to the UI's image calls: bits 0-15 the texture handle, bit 16 alpha
// blending, bits 24-31 a mip level to sample (the image program). 0 is the font texture.
constexpr uint64_t imguiBlendBit = 1ull << 16;
inline uint64_t makeImGuiTextureId(uint16_t texture, bool blend, uint8_t mipLevel = 0) {
    return uint64_t(texture) | (blend ? imguiBlendBit : 0) | (uint64_t(mipLevel) << 24);
}

// How one draw command is drawn: pure, so that it can be checked without a renderer.
struct ImGuiDrawPlan {
    bool fontTexture = false; // texture id 0
    uint16_t texture = 0xFFFF;
    bool blend = true;
    bool imageProgram = false; // a mip level was asked for
    float lod = 0;
    bool visible = true; // false: an empty scissor, nothing to draw
    uint16_t scissorX = 0, scissorY = 0, scissorWidth = 0, scissorHeight = 0;
};
// clip: x1, y1, x2, y2 in display units; scale: pixels per display unit.
ImGuiDrawPlan planImGuiDraw(uint64_t textureId, const float clip[4], float scaleX, float scaleY);

// The UI's fonts, carried in the program: Roboto at the font size (the UI's default font), a
// monospaced face at size - 3, and the icons (U+F000 to U+F2E0) at size - 3 merged into the first.
void addUiFonts(ImFontAtlas& atlas, float fontSize);
// The UI's font of that size rasterised ahead, on any thread while there is no UI context yet;
// initImGuiRenderer of the same size then takes it instead of making its own.
void prepareImGuiFont(float fontSize);
// Creates the one renderer and the UI context (font size in pixels; allocator unused: null).
void initImGuiRenderer(float fontSize, void* allocator);
// Whether initImGuiRenderer has made the UI context.
bool hasImGuiRenderer();
// Tests: drops the UI context, a font prepared ahead and the renderer's handles (the rendering
// library stopped, its resources gone with it), so that the next initImGuiRenderer starts anew.
void resetImGuiRendererForTests();
// Starts a UI frame drawn into the view.
void beginImGuiFrame(uint16_t view);
// Ends the UI frame and draws it.
void endImGuiFrame();
// Draws the UI library's draw lists into the view.
void submitImGuiDrawData(const ImDrawData* drawData);
