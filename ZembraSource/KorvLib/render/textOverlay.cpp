// The overlay's records and frame work: which recorded texts still show, erasing their pixels
// from the texts view's frame, and the canvas of smooth texts drawn over the frame.
#include "render/textOverlay.h"

#include "data/data.h"
#include "gpu/gpu.h"
#include "platform/engineHooks.h"
#include "platform/platform.h"
#include "render/gameFont.h"
#include "render/render.h"
#include "render/renderBackend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Oldest first. A text drawn again moves to the end, and so does the order in which
// composeOverlayCanvas paints them.
std::vector<OverlayTextItem> overlayItems;
// Positions in overlayItems as captureTextFrame left it. Recording a text can remove or shift
// records, so the capture has to follow the frame's texts and come right before drawTextOverlay.
std::vector<int32_t> visibleOverlayItems;
std::unordered_map<std::string, RenderedText> renderedTextCache;
std::vector<uint8_t> overlayCanvas;
uint16_t overlayTexture = 0xFFFF;
int32_t overlayScale = 0;
std::string overlaySignature;
int32_t overlayCanvasBuilds = 0;

namespace {

constexpr size_t maxItems = 800;
// Dropped in one go, because erasing at the front moves all later records: 801 records become 601,
// and the next 199 texts cost no trimming.
constexpr size_t dropOnOverflow = 200;
uint8_t textFrameCopy[screenBytes];
uint8_t eraseMask[screenBytes];
uint16_t overlayProgram = 0xFFFF;

// The game range matches the five entries of overlayFaces.
bool overlayWanted() { return gameId >= 0 && gameId < 5 && options.enhancedText && gameFont.bytes; }

bool boxesOverlap(const OverlayTextItem& a, const OverlayTextItem& b) {
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

} // namespace

// The three steps of a frame: each text is recorded as it is drawn, the finished frame is captured
// and cleaned, then the smooth texts are drawn over it.
void installTextOverlayHooks() {
    textDrawnHook = recordOverlayText;
    textOverlayCaptureHook = captureTextFrame;
    textOverlayDrawHook = drawTextOverlay;
}

void recordOverlayText(int x, int y, const char* text, int colour) {
    if (!overlayWanted() || colour == 0 || !text || !*text)
        return;
    // The colour is not compared, so a text drawn again in another colour replaces its old record
    // instead of doubling it.
    auto same = std::find_if(overlayItems.begin(), overlayItems.end(),
                             [&](const OverlayTextItem& item) { return item.x == x && item.y == y && item.text == text; });
    if (same != overlayItems.end())
        overlayItems.erase(same); // a re-drawn text moves to the end
    // The same text at (10, 21) and then at (10, 20) marks the first as the shadow of the second.
    // Only the newest record is looked at, so nothing may be recorded between the two.
    if (!overlayItems.empty()) {
        OverlayTextItem& last = overlayItems.back();
        if (last.text == text && last.y == y + 1 && std::abs(last.x - x) <= 1)
            last.isShadow = true; // the games draw the shadow one pixel lower first
    }
    OverlayTextItem item;
    item.x = x;
    item.y = y;
    item.colour = colour;
    item.text = text;
    computeTextCoverage(x, y, text, item.coverage);
    // A text that sets no pixel is not kept; captureTextFrame divides by the size of the coverage.
    if (item.coverage.empty())
        return;
    // The box starts inside out (320, 200, -1, -1), so the first pixel sets all four sides.
    for (int32_t at : item.coverage) {
        item.minX = std::min(item.minX, at % screenWidth);
        item.maxX = std::max(item.maxX, at % screenWidth);
        item.minY = std::min(item.minY, at / screenWidth);
        item.maxY = std::max(item.maxY, at / screenWidth);
    }
    // Texts the new one covers by a third or more are gone; shadow pairs stay.
    std::erase_if(overlayItems, [&](const OverlayTextItem& old) {
        if (!boxesOverlap(old, item))
            return false;
        if (old.text == item.text && std::abs(old.x - x) <= 1 && std::abs(old.y - y) <= 1)
            return false;
        // Counts old pixels inside the new text's box, not under its glyphs. An old text of 90
        // pixels goes with 30 inside and stays with 29.
        size_t inside = 0;
        for (int32_t at : old.coverage) {
            const int px = at % screenWidth, py = at / screenWidth;
            inside += px >= item.minX && px <= item.maxX && py >= item.minY && py <= item.maxY;
        }
        return 3 * inside >= old.coverage.size();
    });
    overlayItems.push_back(std::move(item));
    if (overlayItems.size() > maxItems)
        overlayItems.erase(overlayItems.begin(), overlayItems.begin() + dropOnOverflow);
}

// First measures how much of each record still shows in its own colour, then fills the pixels of
// the erased ones in a copy. The result points to a static buffer that the next call overwrites;
// the given frame is not changed.
const uint8_t* captureTextFrame(const uint8_t* frame) {
    // Emptied before the early return, so that drawTextOverlay draws nothing when the frame was
    // left as it is.
    visibleOverlayItems.clear();
    // Without the TrueType face the overlay draws nothing, so nothing may be erased either.
    if (!overlayWanted() || !prepareOverlayFont()) {
        overlayItems.clear();
        return nullptr;
    }
    std::memcpy(textFrameCopy, frame, screenBytes);
    std::vector<OverlayTextItem> kept;
    kept.reserve(overlayItems.size());
    for (OverlayTextItem& item : overlayItems) {
        size_t showing = 0;
        for (int32_t at : item.coverage)
            showing += frame[at] == item.colour;
        const double ratio = double(showing) / double(item.coverage.size());
        // Of 200 pixels, 3 still showing (0.015) drop the record and 4 (0.02) keep it.
        if (ratio < 0.02)
            continue; // gone
        // A text showing between 2 % and 60 % stays in the game's own pixels but keeps its record,
        // so it can turn smooth in a later frame. A shadow is erased at any share, since the text
        // drawn over it can hide much of it.
        const bool erase = item.isShadow || ratio >= 0.6;
        if (erase)
            for (int32_t at : item.coverage)
                if (frame[at] == item.colour)
                    eraseMask[at] = 1;
        // Taken before the push below, so the number is the record's place in the new list.
        if (!item.isShadow && ratio >= 0.6)
            visibleOverlayItems.push_back(int32_t(kept.size()));
        kept.push_back(std::move(item));
    }
    overlayItems = std::move(kept);
    // An erased pixel takes the colour of its nearest clean neighbours when both sides agree.
    for (int y = 0; y < screenHeight; ++y) {
        const uint8_t* row = frame + y * screenWidth;
        const uint8_t* mask = eraseMask + y * screenWidth;
        for (int x = 0; x < screenWidth; ++x) {
            if (!mask[x])
                continue;
            // Looks up to 12 pixels to each side for an unmasked one, in the original frame, so
            // earlier fills do not spread. Neighbours 7 and 7 give 7; 7 and 9, or a side without
            // any, give 0.
            int left = -1, right = -1;
            for (int i = 1; i <= 12 && x - i >= 0 && left < 0; ++i)
                if (!mask[x - i])
                    left = x - i;
            for (int i = 1; i <= 12 && x + i < screenWidth && right < 0; ++i)
                if (!mask[x + i])
                    right = x + i;
            textFrameCopy[y * screenWidth + x] = left >= 0 && right >= 0 && row[left] == row[right] ? row[left] : 0;
        }
    }
    // Left empty for the next frame, which only adds marks.
    std::memset(eraseMask, 0, sizeof eraseMask);
    return textFrameCopy;
}

// The colour is left out because the cached images hold only coverage and are tinted while
// composing. The text comes last, so commas in it cannot blur the numbers.
std::string makeOverlayTextKey(const OverlayTextItem& item, int R) {
    return std::to_string(item.x) + "," + std::to_string(item.y) + "," + std::to_string(R) + "," + item.text;
}

int overlayScaleFor(int renderHeight) {
    if (renderHeight <= 0)
        return 4;
    // Rounds up in whole numbers: 1080 gives 1279 / 200 = 6, while 200 gives 1 and is raised to 2.
    return std::clamp((renderHeight + 199) / 200, 2, 8);
}

void composeOverlayCanvas(int R) {
    ++overlayCanvasBuilds;
    const int width = R * screenWidth, height = R * screenHeight;
    overlayCanvas.assign(size_t(width) * size_t(height) * 4, 0);
    // Checked once before the loop, so a single canvas may take the cache past the limit.
    if (renderedTextCache.size() > 600)
        renderedTextCache.clear();
    for (int32_t index : visibleOverlayItems) {
        const OverlayTextItem& item = overlayItems[size_t(index)];
        const std::string key = makeOverlayTextKey(item, R);
        auto found = renderedTextCache.find(key);
        if (found == renderedTextCache.end())
            found = renderedTextCache.emplace(key, renderOverlayText(item.x, item.y, item.text, R)).first;
        const RenderedText& rendered = found->second;
        const uint8_t* p = paletteStaging + (item.colour & 0xFF) * 3;
        const float text[3] = {float(p[0]) / 255.0f, float(p[1]) / 255.0f, float(p[2]) / 255.0f};
        // Brightness by the usual red, green and blue weights: white text gets a black shadow, a
        // grey of 100 (0.39) gets a pale one.
        const bool light = 0.299f * text[0] + 0.587f * text[1] + 0.114f * text[2] > 0.45f;
        const float shade[3] = {light ? 0.0f : 0.92f, light ? 0.0f : 0.86f, light ? 0.0f : 0.75f};
        for (int j = 0; j < rendered.glyphs.height; ++j) {
            const int cy = rendered.y0 + j;
            if (cy < 0 || cy >= height)
                continue;
            for (int i = 0; i < rendered.glyphs.width; ++i) {
                const int cx = rendered.x0 + i;
                if (cx < 0 || cx >= width)
                    continue;
                const float g = rendered.glyphs.at(i, j), s = rendered.shadow.at(i, j) * 0.85f;
                if (g <= 0.0f && s <= 0.0f)
                    continue;
                uint8_t* out = &overlayCanvas[(size_t(cy) * size_t(width) + size_t(cx)) * 4];
                // The shadow is laid over the canvas, then the glyph over both, with colours
                // already multiplied by alpha. On an empty pixel, s 0.85 and g 0.5 give alpha
                // 0.925, stored as 236.
                for (int c = 0; c < 3; ++c)
                    out[c] = uint8_t(((float(out[c]) / 255.0f * (1 - s) + s * shade[c]) * (1 - g) + g * text[c]) * 255.0f + 0.5f);
                out[3] = uint8_t(((float(out[3]) / 255.0f * (1 - s) + s) * (1 - g) + g) * 255.0f + 0.5f);
            }
        }
    }
}

void drawTextOverlay(uint16_t view) {
    if (visibleOverlayItems.empty() || !prepareOverlayFont())
        return;
    const int R = overlayScaleFor(gameRenderSize.height);
    // Holds all that the canvas depends on, the current palette colours included, so a palette
    // change composes it again and a still frame reuses the texture.
    std::string signature = std::to_string(R);
    for (int32_t index : visibleOverlayItems) {
        const OverlayTextItem& item = overlayItems[size_t(index)];
        const uint8_t* p = paletteStaging + (item.colour & 0xFF) * 3;
        // Appended piece by piece: no temporary strings each frame.
        signature += '|';
        signature += makeOverlayTextKey(item, R);
        signature += '#';
        signature += std::to_string(item.colour);
        signature += ':';
        signature += std::to_string(p[0]);
        signature += ',';
        signature += std::to_string(p[1]);
        signature += ',';
        signature += std::to_string(p[2]);
    }
    // A texture's size is fixed when it is created, so a new scale needs a new one; the cleared
    // signature makes sure it gets filled.
    if (R != overlayScale) {
        if (overlayTexture != 0xFFFF)
            gpu::destroy(gpu::TextureHandle{overlayTexture});
        overlayTexture = gpu::createTexture2D(uint16_t(R * screenWidth), uint16_t(R * screenHeight), false,
                                              gpu::TextureFormat::RGBA8, gpu::SamplerClamp)
                             .idx;
        overlayScale = R;
        overlaySignature.clear();
    }
    if (signature != overlaySignature) {
        composeOverlayCanvas(R);
        gpu::updateTexture2D(gpu::TextureHandle{overlayTexture}, 0, 0, uint16_t(R * screenWidth), uint16_t(R * screenHeight),
                             gpu::copy(overlayCanvas.data(), uint32_t(overlayCanvas.size())));
        overlaySignature = std::move(signature);
    }
    if (overlayProgram == 0xFFFF)
        overlayProgram = loadShaderProgram("background_vs", "imageBackground_ps");
    if (gpu::getAvailTransientVertexBuffer(6, quadLayout()) < 6)
        return;
    // Two triangles in game pixels, so the canvas covers the same 320 x 200 area at any scale.
    const QuadVertex quad[6] = {{0, 0, 1000, 0, 0}, {320, 200, 1000, 1, 1}, {320, 0, 1000, 1, 0},
                                {0, 0, 1000, 0, 0}, {0, 200, 1000, 0, 1},   {320, 200, 1000, 1, 1}};
    gpu::TransientVertexBuffer buffer;
    gpu::allocTransientVertexBuffer(&buffer, 6, quadLayout());
    std::memcpy(buffer.data, quad, sizeof quad);
    gpu::setVertexBuffer(&buffer);
    gpu::setTexture(0, gpu::createUniform("s_backgroundTexture", gpu::UniformType::Sampler), gpu::TextureHandle{overlayTexture});
    // Passed to the shader instead of being composed in, so a fade does not rebuild the canvas.
    const float fade[4] = {getZoomedTextFadeLevel(), 0, 0, 0};
    gpu::setUniform(gpu::createUniform("u_fadeLevel", gpu::UniformType::Vec4), fade);
    gpu::setState(gpu::StateWriteRgb | gpu::StateDepthAlways | gpu::StateBlendPremultiplied | gpu::StateMsaa);
    gpu::submit(view, gpu::ProgramHandle{overlayProgram}, 0, gpu::DiscardAll);
}

// Handles are forgotten, not destroyed.
void resetTextOverlayForTests() {
    overlayItems.clear();
    visibleOverlayItems.clear();
    renderedTextCache.clear();
    overlayCanvas.clear();
    overlayTexture = 0xFFFF;
    overlayScale = 0;
    overlaySignature.clear();
    overlayCanvasBuilds = 0;
    overlayProgram = 0xFFFF;
    std::memset(eraseMask, 0, sizeof eraseMask);
    resetOverlayTextForTests();
}
