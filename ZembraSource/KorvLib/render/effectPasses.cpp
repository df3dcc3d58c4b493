// The post effects' passes: antialiasing (view 199), ambient occlusion (200, 201), the bloom chain
// (202 to 205 down, 207 to 209 up) and the composite into the window (210).
#include "render/screenEffects.h"

#include "data/data.h"
#include "gpu/gpu.h"
#include "platform/engineHooks.h"
#include "platform/platform.h"
#include "render/cameras.h"
#include "render/renderBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t pointClamp = uint32_t(gpu::SamplerPoint | gpu::SamplerClamp);
constexpr uint32_t linearClamp = uint32_t(gpu::SamplerClamp);
// What the window holds times the pass's colour (its alpha written as it is, opaque): the fade's
// grey scales it, black clears it. The fade's quad and the black bars share it, so the driver makes
// one variant of their program.
constexpr uint64_t multiplyState = gpu::StateWriteRgb | gpu::StateWriteA |
                                   gpu::stateBlendSeparate(gpu::BlendZero, gpu::BlendSrcColor, gpu::BlendOne, gpu::BlendZero);

void setVec4(uint16_t uniform, float x, float y, float z, float w) {
    const float value[4] = {x, y, z, w};
    gpu::setUniform(gpu::UniformHandle{uniform}, value);
}

void bind(uint8_t stage, uint16_t sampler, uint16_t texture, uint32_t flags = gpu::SamplerFromTexture) {
    gpu::setTexture(stage, gpu::UniformHandle{sampler}, gpu::TextureHandle{texture}, flags);
}

// The depth convention of the effect shaders: slices unwrapped by 128 when they were used. The
// primitive shaders already spread their depth over the whole stored range, so no homogeneous
// mapping is needed when reading it back.
void setDepthConvention() { setVec4(screenEffects.uFxDepth, depthSlicesUsed() ? 128.0f : 0.0f, 0, 0, 0); }

// What a pass reads of earlier passes' targets, each with its reach in that target's texels (the
// farthest tap from the pixel's centre, plus one for a filtered read): the pass keeps its target
// and redraws only what those changes reach.
struct PassInput {
    uint16_t view;
    float reach;
};
void keepPassTarget(uint16_t view, std::initializer_list<PassInput> inputs) {
    gpu::setViewKeepsTarget(view, true);
    uint8_t slot = 0;
    for (const PassInput& input : inputs)
        gpu::setViewInput(view, slot++, input.view, input.reach);
    for (; slot < 4; ++slot)
        gpu::setViewInput(view, slot, gpu::InvalidHandle, 0.0f);
}

void setScissorRect(const DisplayRect& r) {
    gpu::setScissor(uint16_t(std::max(0, r.x)), uint16_t(std::max(0, r.y)), uint16_t(std::max(0, r.width)),
                    uint16_t(std::max(0, r.height)));
}

} // namespace

void drawEffectPass(uint16_t view, uint16_t frameBuffer, int x, int y, int width, int height, int targetWidth, int targetHeight,
                    uint16_t program, const char* name, uint16_t clearFlags, uint64_t state) {
    if (program == 0xFFFF || gpu::getAvailTransientVertexBuffer(6, quadLayout()) < 6)
        return;
    targetWidth = std::max(1, targetWidth);
    targetHeight = std::max(1, targetHeight);
    const float x0 = float(x) * 2.0f / float(targetWidth) - 1.0f, x1 = float(x + width) * 2.0f / float(targetWidth) - 1.0f;
    const float y0 = 1.0f - float(y) * 2.0f / float(targetHeight), y1 = 1.0f - float(y + height) * 2.0f / float(targetHeight);
    const bool flip = gpu::getCaps()->originBottomLeft;
    const float vTop = flip ? 1.0f : 0.0f, vBottom = flip ? 0.0f : 1.0f;
    const float vertices[6][5] = {{x0, y0, 0, 0, vTop}, {x1, y0, 0, 1, vTop},    {x1, y1, 0, 1, vBottom},
                                  {x0, y0, 0, 0, vTop}, {x1, y1, 0, 1, vBottom}, {x0, y1, 0, 0, vBottom}};
    gpu::TransientVertexBuffer buffer;
    gpu::allocTransientVertexBuffer(&buffer, 6, quadLayout());
    if (buffer.size < sizeof vertices)
        return;
    std::memcpy(buffer.data, vertices, sizeof vertices);
    gpu::setViewName(view, name);
    gpu::setViewRect(view, 0, 0, uint16_t(targetWidth), uint16_t(targetHeight));
    gpu::setViewFrameBuffer(view, gpu::FrameBufferHandle{frameBuffer});
    gpu::setViewClear(view, clearFlags, 0x000000FF, 1.0f, 0);
    gpu::setVertexBuffer(&buffer);
    gpu::setState(state);
    gpu::submit(view, gpu::ProgramHandle{program});
}

// The primitives' box in render pixels, grown by margin and cut to `limit`.
static std::optional<DisplayRect> primitiveBox(int margin, const DisplayRect& limit) {
    const ScreenEffects& fx = screenEffects;
    float bounds[4];
    if (!getBatchBounds(bounds))
        return std::nullopt;
    const float W = float(fx.renderWidth), H = float(fx.renderHeight);
    const int x0 = int(std::floor(bounds[0] / 320.0f * W)) - margin, y0 = int(std::floor(bounds[1] / 200.0f * H)) - margin;
    const int x1 = int(std::ceil(bounds[2] / 320.0f * W)) + margin, y1 = int(std::ceil(bounds[3] / 200.0f * H)) + margin;
    const DisplayRect cut = intersectRects(DisplayRect{x0, y0, x1 - x0, y1 - y0}, limit);
    if (cut.width <= 0 || cut.height <= 0)
        return std::nullopt;
    return cut;
}

std::optional<DisplayRect> boundsScissorRect(int margin) { return primitiveBox(margin, screenEffects.visibleRect); }

std::optional<DisplayRect> bodyBoxRect(int margin) {
    return primitiveBox(margin, DisplayRect{0, 0, screenEffects.renderWidth, screenEffects.renderHeight});
}

void prepareDirectFrame() {
    ScreenEffects& fx = screenEffects;
    if (fx.sidesProgram == 0xFFFF)
        fx.sidesProgram = loadShaderProgram("effects_vs", "effectsSides_ps");
}

void rehearseDirectFrame(int windowWidth, int windowHeight) {
    ScreenEffects& fx = screenEffects;
    prepareDirectFrame();
    if (fx.whiteTexture == 0xFFFF) // the black pixel of the bars is of the same kind
        fx.whiteTexture = makeOnePixel(0xFFFFFFFF);
    bind(0, gpu::createUniform("s_fxScene", gpu::UniformType::Sampler).idx, fx.whiteTexture); // the effects' one
    drawEffectPass(210, 0xFFFF, 0, 0, windowWidth, windowHeight, windowWidth, windowHeight, fx.sidesProgram, "Composite",
                   gpu::ClearNone, multiplyState);
}

void cutToPrimitives() {
    const ScreenEffects& fx = screenEffects;
    if (!fx.created)
        return;
    const int x = fx.direct ? fx.viewport.x : 0, y = fx.direct ? fx.viewport.y : 0;
    if (const std::optional<DisplayRect> box = bodyBoxRect(2))
        setScissorRect({x + box->x, y + box->y, box->width, box->height});
}

DisplayRect intersectRects(const DisplayRect& a, const DisplayRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

int splitAroundBox(const DisplayRect& limit, const DisplayRect& box, DisplayRect out[4]) {
    const DisplayRect in = intersectRects(box, limit);
    if (in.width <= 0 || in.height <= 0) {
        out[0] = limit;
        return limit.width > 0 && limit.height > 0 ? 1 : 0;
    }
    const DisplayRect bands[4] = {{limit.x, limit.y, limit.width, in.y - limit.y},
                                  {limit.x, in.y + in.height, limit.width, limit.y + limit.height - (in.y + in.height)},
                                  {limit.x, in.y, in.x - limit.x, in.height},
                                  {in.x + in.width, in.y, limit.x + limit.width - (in.x + in.width), in.height}};
    int count = 0;
    for (const DisplayRect& band : bands)
        if (band.width > 0 && band.height > 0)
            out[count++] = band;
    return count;
}

DisplayRect visibleScissorRect(int targetWidth, int targetHeight, int margin) {
    const ScreenEffects& fx = screenEffects;
    const DisplayRect& v = fx.visibleRect;
    const double sx = double(targetWidth) / fx.renderWidth, sy = double(targetHeight) / fx.renderHeight;
    const int x0 = std::max(0, int(std::floor(v.x * sx)) - margin), y0 = std::max(0, int(std::floor(v.y * sy)) - margin);
    const int x1 = std::min(targetWidth, int(std::ceil((v.x + v.width) * sx)) + margin);
    const int y1 = std::min(targetHeight, int(std::ceil((v.y + v.height) * sy)) + margin);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void setVisibleScissor(int targetWidth, int targetHeight, int margin) {
    setScissorRect(visibleScissorRect(targetWidth, targetHeight, margin));
}

int compositeReach() {
    const ScreenEffects& fx = screenEffects;
    const DisplayRect& d = fx.displayRect;
    if (d.width <= 0 || d.height <= 0)
        return 1;
    const double reach = std::max({1.0, double(fx.renderWidth) / d.width, double(fx.renderHeight) / d.height});
    return int(std::ceil(reach));
}

bool runAntialiasPass(bool whole) {
    ScreenEffects& fx = screenEffects;
    const int W = fx.renderWidth, H = fx.renderHeight;
    gpu::setViewMode(199, gpu::ViewMode::Sequential);
    setVec4(fx.uFxTexel, 1.0f / float(W), 1.0f / float(H), 0, 0);
    setDepthConvention();
    gpu::setViewName(199, "Antialias");
    // Antialiasing changes only pixels beside the bodies' depth. The passes after it read the
    // antialiased picture within the body box and the scene elsewhere, so only the box grown by what
    // they read around it is drawn; a frame that reads it all gets the rest copied first (a copy,
    // not a pass that samples every texel).
    if (whole)
        gpu::blit(199, gpu::TextureHandle{fx.antialiasTexture}, 0, 0, gpu::TextureHandle{fx.sceneColour});
    const std::optional<DisplayRect> rect = bodyBoxRect(bodyReadMargin + compositeReach() + 1);
    if (!rect)
        return whole;
    bind(0, fx.sFxScene, fx.sceneColour, linearClamp);
    bind(1, fx.sFxDepth, fx.sceneDepth, pointClamp);
    setScissorRect(*rect);
    // Its farthest reads: half the blur direction (at most 4 texels) from the centre, filtered.
    keepPassTarget(199, {{sceneView, 5.0f}});
    drawEffectPass(199, fx.antialiasFrameBuffer, 0, 0, W, H, W, H, fx.antialiasProgram, "Antialias", gpu::ClearNone);
    return true;
}

bool runSsaoPasses() {
    const ScreenEffects& fx = screenEffects;
    const int W = fx.renderWidth, H = fx.renderHeight;
    const bool flip = gpu::getCaps()->originBottomLeft;
    const ProjectionParameters& p = projectionParameters;
    setVec4(fx.uFxSsao, 250.0f, 1.0f, flip ? 1.0f : 0.0f, 0);
    setVec4(fx.uFxCamera, float(p.focalX), float(p.focalY), float(p.centreX), float(p.centreY));
    setVec4(fx.uFxTexel, 1.0f / float(W), 1.0f / float(H), 0, 0);
    setDepthConvention();
    if (p.focalX <= 0 || p.focalY <= 0)
        return false;
    const DisplayRect rect = boundsScissorRect(4).value_or(DisplayRect{0, 0, W, H});
    const int sx = rect.x / 2, sy = rect.y / 2;
    const DisplayRect scissor{sx, sy, (rect.x + rect.width + 1) / 2 - sx, (rect.y + rect.height + 1) / 2 - sy};
    const int hw = fx.halfWidth, hh = fx.halfHeight;
    bind(0, fx.sFxDepth, fx.sceneDepth, pointClamp);
    setScissorRect(scissor);
    drawEffectPass(200, fx.occlusionFrameBuffer, 0, 0, hw, hh, hw, hh, fx.occlusionProgram, "SSAO", gpu::ClearNone);
    gpu::setViewClear(200, gpu::ClearColor, 0xFFFFFFFF); // no occlusion outside the scissor
    setVec4(fx.uFxTexel, 1.0f / float(hw), 1.0f / float(hh), 0, 0);
    bind(0, fx.sFxAO, fx.occlusionTexture);
    bind(1, fx.sFxDepth, fx.sceneDepth, pointClamp);
    setScissorRect(scissor);
    drawEffectPass(201, fx.occlusionBlurFrameBuffer, 0, 0, hw, hh, hw, hh, fx.occlusionBlurProgram, "SSAO blur", gpu::ClearNone);
    gpu::setViewClear(201, gpu::ClearColor, 0xFFFFFFFF);
    return true;
}

void runBloomPasses() {
    ScreenEffects& fx = screenEffects;
    if (fx.bloomSmallerProgram == 0xFFFF)
        fx.bloomSmallerProgram = loadShaderProgram("effects_vs", "effectsBloomDown_ps", "#define BLOOM_THRESHOLD 0");
    if (fx.bloomOpenProgram == 0xFFFF)
        fx.bloomOpenProgram = loadShaderProgram("effects_vs", "effectsBloomDown_ps", "#define BLOOM_GEOMETRY 0");
    // The first step reads the depth (no glow from the bodies) and the antialiased picture only
    // within the box of the half-size pixels whose taps (two texels each way) reach the bodies.
    const std::optional<DisplayRect> reach = bodyBoxRect(3);
    const DisplayRect bodies = reach ? DisplayRect{reach->x / 2, reach->y / 2, (reach->x + reach->width + 1) / 2 - reach->x / 2,
                                                   (reach->y + reach->height + 1) / 2 - reach->y / 2}
                                     : DisplayRect{};
    for (int i = 0; i < 4; ++i) {
        const int sw = i == 0 ? fx.renderWidth : fx.bloomWidths[i - 1], sh = i == 0 ? fx.renderHeight : fx.bloomHeights[i - 1];
        const int w = fx.bloomWidths[i], h = fx.bloomHeights[i];
        setVec4(fx.uFxBloom, 1.0f / float(sw), 1.0f / float(sh), i == 0 ? 0.5f : 0.0f, 0.25f);
        setDepthConvention();
        const DisplayRect visible = visibleScissorRect(w, h, 4);
        // Five filtered taps one source texel apart, diagonally.
        if (i > 0)
            keepPassTarget(uint16_t(202 + i), {{uint16_t(202 + i - 1), 2.0f}});
        else if (fx.sceneOutput != fx.sceneColour)
            keepPassTarget(202, {{sceneView, 2.0f}, {199, 2.0f}});
        else
            keepPassTarget(202, {{sceneView, 2.0f}});
        if (i > 0) {
            bind(0, fx.sFxScene, fx.bloomDownTextures[i - 1]);
            setScissorRect(visible);
            drawEffectPass(uint16_t(202 + i), fx.bloomDownFrameBuffers[i], 0, 0, w, h, w, h, fx.bloomSmallerProgram, "Bloom down",
                           gpu::ClearNone);
            continue;
        }
        DisplayRect away[4];
        const int count = splitAroundBox(visible, bodies, away);
        for (int k = 0; k < count; ++k) {
            bind(0, fx.sFxScene, fx.sceneColour);
            setScissorRect(away[k]);
            drawEffectPass(202, fx.bloomDownFrameBuffers[0], 0, 0, w, h, w, h, fx.bloomOpenProgram, "Bloom down", gpu::ClearNone);
        }
        const DisplayRect inside = intersectRects(bodies, visible);
        if (inside.width > 0 && inside.height > 0) {
            bind(0, fx.sFxScene, fx.sceneOutput);
            bind(1, fx.sFxDepth, fx.sceneDepth, pointClamp);
            setScissorRect(inside);
            drawEffectPass(202, fx.bloomDownFrameBuffers[0], 0, 0, w, h, w, h, fx.bloomDownProgram, "Bloom down", gpu::ClearNone);
        }
    }
    // 207 into level 2 from down 3 and down 2, 208 into level 1, 209 into level 0.
    for (int step = 0; step < 3; ++step) {
        const int level = 2 - step;
        const uint16_t smaller = step == 0 ? fx.bloomDownTextures[3] : fx.bloomUpTextures[level + 1];
        const int sw = fx.bloomWidths[level + 1], sh = fx.bloomHeights[level + 1];
        const int w = fx.bloomWidths[level], h = fx.bloomHeights[level];
        setVec4(fx.uFxBloom, 1.0f / float(sw), 1.0f / float(sh), 0.6f, 0);
        bind(0, fx.sFxScene, smaller);
        bind(1, fx.sFxBloom, fx.bloomDownTextures[level]);
        setVisibleScissor(w, h, 4);
        // The smaller level's filtered taps reach two of its texels away; the level's own is read at
        // the pixel's centre.
        keepPassTarget(uint16_t(207 + step), {{uint16_t(step == 0 ? 205 : 207 + step - 1), 3.0f}, {uint16_t(202 + level), 1.0f}});
        drawEffectPass(uint16_t(207 + step), fx.bloomUpFrameBuffers[level], 0, 0, w, h, w, h, fx.bloomUpProgram, "Bloom up",
                       gpu::ClearNone);
    }
}

float scanlineStrength(int level) {
    static const float strengths[4] = {0.2f, 0.35f, 0.5f, 0.65f};
    return strengths[std::clamp(level, 1, 4) - 1];
}

void setCompositeUniforms(bool bloom, bool grain, bool scanlines, bool useAO) {
    ScreenEffects& fx = screenEffects;
    const double t = double(frameClockNs()) * 1e-9;
    const float bloomWeight = 1.0f / (1.0f + 0.6f + 0.36f + 0.216f);
    setVec4(fx.uFxComposite, bloom ? bloomWeight : 0.0f, grain ? 0.035f : 0.0f, float(std::fmod(std::floor(t * 24.0), 1000.0)),
            fx.fadeLevel);
    // The last one says whether the occlusion is read at all (a pass samples no texel it does not use).
    setVec4(fx.uFxGrain, fx.renderHeight > 1200 ? 2.0f : 1.0f, scanlines ? scanlineStrength(options.scanlineLevel) : 0.0f, 400.0f,
            useAO ? 1.0f : 0.0f);
    gpu::setUniform(gpu::UniformHandle{fx.uFxSmoke}, fx.smokeArea);
    setVec4(fx.uFxSmokeTime, float(std::fmod(t, 10000.0)), gpu::getCaps()->originBottomLeft ? 1.0f : 0.0f, 0, 0);
}

uint16_t compositeProgramFor(bool useAO, bool bloom, bool smoke, bool grain, bool scanlines) {
    ScreenEffects& fx = screenEffects;
    const int parts = (useAO ? 1 : 0) | (bloom ? 2 : 0) | (smoke ? 4 : 0) | (grain ? 8 : 0) | (scanlines ? 16 : 0);
    uint16_t& program = parts == 31 ? fx.compositeProgram : fx.compositeVariants[parts];
    if (program == 0xFFFF) {
        char defines[40];
        std::snprintf(defines, sizeof defines, "#define COMPOSITE_PARTS %d", parts);
        program = loadShaderProgram("effects_vs", "effectsComposite_ps", parts == 31 ? nullptr : defines);
    }
    return program;
}

void drawSideBars(int bbw, int bbh) {
    ScreenEffects& fx = screenEffects;
    const DisplayRect vp = {fx.viewport.x, fx.viewport.y, fx.viewport.width > 0 ? fx.viewport.width : fx.renderWidth,
                            fx.viewport.height > 0 ? fx.viewport.height : fx.renderHeight};
    const bool picture = !isZoomedAspect() && fx.sidePicture != 0xFFFF && fx.sideCropRight > fx.sideCropLeft;
    const bool black = fx.direct; // else the composite's clear made them black
    if (!picture && !black)
        return;
    prepareDirectFrame();
    if (black && fx.blackTexture == 0xFFFF)
        fx.blackTexture = makeOnePixel(0x000000FF);
    const int right = vp.x + vp.width, bottom = vp.y + vp.height;
    const DisplayRect bars[4] = {{0, 0, vp.x, bbh}, {right, 0, bbw - right, bbh}, {vp.x, 0, vp.width, vp.y},
                                 {vp.x, bottom, vp.width, bbh - bottom}};
    const float scale = picture ? float(vp.width) / (fx.sideCropRight - fx.sideCropLeft) : 0.0f;
    for (const DisplayRect& bar : bars) {
        if (bar.width <= 0 || bar.height <= 0)
            continue;
        if (black) {
            bind(0, fx.sFxScene, fx.blackTexture);
            setScissorRect(bar);
            drawEffectPass(210, 0xFFFF, bar.x, bar.y, bar.width, bar.height, bbw, bbh, fx.sidesProgram, "Composite", gpu::ClearNone,
                           multiplyState);
        }
        if (picture) {
            bind(0, fx.sFxScene, fx.sidePicture);
            setScissorRect(bar);
            drawEffectPass(210, 0xFFFF, vp.x - int(scale * fx.sideCropLeft + 0.5f), vp.y, int(scale + 0.5f), vp.height, bbw, bbh,
                           fx.sidesProgram, "Composite", gpu::ClearNone);
        }
    }
}

// Around a zoomed picture drawn straight into the window: the backdrop at the fade over the rest of
// the window, else black.
static void drawZoomedSurround(int bbw, int bbh) {
    ScreenEffects& fx = screenEffects;
    const DisplayRect window{0, 0, bbw, bbh};
    DisplayRect around[4];
    const int count = splitAroundBox(window, intersectRects(fx.displayRect, window), around);
    if (count == 0)
        return;
    float aspect = 0.0f;
    const uint16_t backdrop = backdropTextureHook ? backdropTextureHook(&aspect) : 0xFFFF;
    const bool cover = backdrop != 0xFFFF && aspect > 0.0f;
    prepareDirectFrame();
    if (!cover && fx.blackTexture == 0xFFFF)
        fx.blackTexture = makeOnePixel(0x000000FF);
    const DisplayRect c = cover ? coverWindow(bbw, bbh, aspect) : window;
    for (int k = 0; k < count; ++k) {
        bind(0, fx.sFxScene, cover ? backdrop : fx.blackTexture);
        setScissorRect(around[k]);
        drawEffectPass(210, 0xFFFF, c.x, c.y, c.width, c.height, bbw, bbh, fx.sidesProgram, "Composite", gpu::ClearNone,
                       cover ? gpu::StateWriteRgb | gpu::StateWriteA : multiplyState);
    }
}

void finishDirectFrame() {
    ScreenEffects& fx = screenEffects;
    takeFrameViewRects();
    const int bbw = effectsWindowSize().width, bbh = effectsWindowSize().height;
    gpu::setViewMode(210, gpu::ViewMode::Sequential);
    setCompositeUniforms(false, false, false, false);
    const bool smoke = fx.smokeArea[2] > 0.0f, fade = fx.fadeLevel != 1.0f;
    const DisplayRect window{0, 0, bbw, bbh}; // a zoomed picture reaches past the window
    if (fade && !smoke && fx.fadeLevel >= 0.0f && fx.fadeLevel < 1.0f) {
        // A darkening fade alone scales what the window holds: a quad of the fade's grey multiplies
        // it, with no copy of the picture and no composite (a copy costs as much as a pass).
        prepareDirectFrame();
        if (fx.whiteTexture == 0xFFFF)
            fx.whiteTexture = makeOnePixel(0xFFFFFFFF);
        const DisplayRect& d = fx.displayRect;
        bind(0, fx.sFxScene, fx.whiteTexture);
        setScissorRect(intersectRects(d, window));
        drawEffectPass(210, 0xFFFF, d.x, d.y, d.width, d.height, bbw, bbh, fx.sidesProgram, "Composite", gpu::ClearNone,
                       multiplyState);
    } else if (smoke || fade) { // the composite over a copy of the picture, where it changes something
        const uint16_t program = compositeProgramFor(false, false, smoke, false, false);
        const uint16_t copy = copySceneForPass(210);
        const DisplayRect& d = fx.displayRect;
        DisplayRect area = d;
        if (!fade) { // beyond 1.3 half sizes no smoke shows; a 320 x 200 cell more for its rounding
            const float* s = fx.smokeArea;
            const float cellX = float(d.width) / 320.0f, cellY = float(d.height) / 200.0f;
            const int x0 = int(std::floor(d.x + (s[0] - 1.3f * s[2]) * d.width - cellX)) - 1;
            const int y0 = int(std::floor(d.y + (s[1] - 1.3f * s[3]) * d.height - cellY)) - 1;
            const int x1 = int(std::ceil(d.x + (s[0] + 1.3f * s[2]) * d.width + cellX)) + 1;
            const int y1 = int(std::ceil(d.y + (s[1] + 1.3f * s[3]) * d.height + cellY)) + 1;
            area.x = std::max(d.x, x0);
            area.y = std::max(d.y, y0);
            area.width = std::min(d.x + d.width, x1) - area.x;
            area.height = std::min(d.y + d.height, y1) - area.y;
        }
        area = intersectRects(area, window);
        if (area.width > 0 && area.height > 0) {
            for (uint8_t stage = 0; stage < 3; ++stage) // read only at stage 0: the others are not sampled
                bind(stage, stage == 0 ? fx.sFxScene : stage == 1 ? fx.sFxBloom : fx.sFxAO, copy, pointClamp);
            setScissorRect(area);
            drawEffectPass(210, 0xFFFF, d.x, d.y, d.width, d.height, bbw, bbh, program, "Composite", gpu::ClearNone);
        }
    }
    fx.smokeArea[2] = fx.smokeArea[3] = 0.0f;
    if (fx.zoomedDirect)
        drawZoomedSurround(bbw, bbh);
    else
        drawSideBars(bbw, bbh);
}

// A box of render pixels as the window pixels whose centres land in it, where the picture lies on
// the display rect.
static DisplayRect windowRectOf(const DisplayRect& r) {
    const ScreenEffects& fx = screenEffects;
    const DisplayRect& d = fx.displayRect;
    const double sx = double(d.width) / fx.renderWidth, sy = double(d.height) / fx.renderHeight;
    const int x0 = d.x + int(std::floor(r.x * sx)), y0 = d.y + int(std::floor(r.y * sy));
    const int x1 = d.x + int(std::ceil((r.x + r.width) * sx)), y1 = d.y + int(std::ceil((r.y + r.height) * sy));
    return {x0, y0, x1 - x0, y1 - y0};
}

void runCompositePass(bool bloom, bool grain, bool scanlines, bool useAO, bool whole) {
    ScreenEffects& fx = screenEffects;
    setCompositeUniforms(bloom, grain, scanlines, useAO);
    const DisplayRect vp = {fx.viewport.x, fx.viewport.y, fx.viewport.width > 0 ? fx.viewport.width : fx.renderWidth,
                            fx.viewport.height > 0 ? fx.viewport.height : fx.renderHeight};
    const int bbw = effectsWindowSize().width, bbh = effectsWindowSize().height;
    const DisplayRect& d = fx.displayRect;
    // Point sampling where the picture is scaled up (crisp pixels) and where it lands one texel on
    // one pixel: there a filtered read gives the texel itself, at four times the reads.
    const bool crisp = fx.renderWidth < vp.width || fx.renderHeight < vp.height ||
                       (d.width == fx.renderWidth && d.height == fx.renderHeight);
    auto bindPicture = [&](bool bodies) {
        bind(0, fx.sFxScene, bodies ? fx.sceneOutput : fx.sceneColour, crisp ? pointClamp : linearClamp);
        bind(1, fx.sFxBloom, bloom ? fx.bloomUpTextures[0] : fx.blackTexture);
        bind(2, fx.sFxAO, bodies && useAO ? fx.occlusionBlurTexture : fx.whiteTexture);
    };
    gpu::setViewMode(210, gpu::ViewMode::Sequential);
    const DisplayRect window{0, 0, bbw, bbh}; // each draw into the window sets its own scissor
    float aspect = 0.0f;
    const uint16_t backdrop = isZoomedAspect() && backdropTextureHook ? backdropTextureHook(&aspect) : 0xFFFF;
    if (backdrop != 0xFFFF && aspect > 0.0f) {
        const DisplayRect c = coverWindow(bbw, bbh, aspect);
        bind(0, fx.sFxScene, backdrop);
        setScissorRect(window);
        drawEffectPass(210, 0xFFFF, c.x, c.y, c.width, c.height, bbw, bbh, fx.sidesProgram, "Composite", gpu::ClearColor);
    } else {
        drawSideBars(bbw, bbh); // only over the bars: the picture covers the rest
    }
    // The occlusion and the antialiased picture differ from white and the scene only around the
    // bodies: the rest of the picture is drawn without reading them. Where the occlusion is an
    // earlier frame's (its box unknown), all of it reads them.
    const bool smoke = fx.smokeArea[2] > 0.0f;
    DisplayRect inside{};
    if (whole)
        inside = window;
    else if (useAO || fx.sceneOutput != fx.sceneColour)
        if (const std::optional<DisplayRect> box = bodyBoxRect(bodyReadMargin))
            inside = intersectRects(windowRectOf(*box), window);
    DisplayRect away[4];
    const int count = splitAroundBox(window, inside, away);
    for (int k = 0; k < count; ++k) {
        bindPicture(false);
        setScissorRect(away[k]);
        drawEffectPass(210, 0xFFFF, d.x, d.y, d.width, d.height, bbw, bbh, compositeProgramFor(false, bloom, smoke, grain, scanlines),
                       "Composite", gpu::ClearColor);
    }
    if (inside.width > 0 && inside.height > 0) {
        bindPicture(true);
        setScissorRect(inside);
        drawEffectPass(210, 0xFFFF, d.x, d.y, d.width, d.height, bbw, bbh, compositeProgramFor(useAO, bloom, smoke, grain, scanlines),
                       "Composite", gpu::ClearColor);
    }
    fx.smokeArea[2] = fx.smokeArea[3] = 0.0f; // the smoke shows only in frames that set it
}

void applyScreenEffects(bool sceneDrawn, bool snapshotDrawn) {
    ScreenEffects& fx = screenEffects;
    if (fx.sceneColour != 0xFFFF)
        loadEffectPrograms();
    if (fx.sceneColour == 0xFFFF || fx.compositeProgram == 0xFFFF)
        return;
    const bool on = fx.suspendCount <= 0;
    const bool bloom = on && options.bloom, grain = on && options.filmGrain, scanlines = on && options.scanlines;
    const bool ssao = on && options.ssao;
    takeFrameViewRects();
    bool useAO = false;
    if (ssao && sceneDrawn)
        useAO = fx.occlusionValid = runSsaoPasses();
    else if (ssao && snapshotDrawn)
        useAO = fx.occlusionValid;
    else if (!options.ssao)
        fx.occlusionValid = false;
    const bool whole = useAO && !sceneDrawn; // an earlier frame's occlusion, around other bodies
    fx.sceneOutput = fx.sceneColour;
    if (on && options.antialiasing == 1 && fx.antialiasProgram != 0xFFFF && runAntialiasPass(whole))
        fx.sceneOutput = fx.antialiasTexture;
    if (bloom)
        runBloomPasses();
    runCompositePass(bloom, grain, scanlines, useAO, whole);
}
