// The post effects' object: its programs, uniforms and targets, the scene target binding, and the
// accessors and steps through which the display layer and the game reach it.
#include "render/screenEffects.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "gpu/gpu.h"
#include "platform/engineHooks.h"
#include "platform/platform.h"
#include "render/render.h"
#include "render/renderBackend.h"

#include <algorithm>

// Owns the targets, programs and uniforms of the post effects and sends each frame either straight
// into the window or through a scene target. startScreenEffects makes only the uniforms; other
// handles stay 0xFFFF until something needs them. Each frame, bindEffectsSceneTarget settles the
// size and the route, kept in the direct flag, and finishEffectsFrame later follows that flag for
// the glass, the passes and the snapshot. The accessors read the same object, so their answers
// change with the route.
ScreenEffects screenEffects;

namespace {

uint16_t makeUniform(const char* name, gpu::UniformType type) { return gpu::createUniform(name, type).idx; }

uint16_t makeTarget(int width, int height, gpu::TextureFormat format, uint64_t flags) {
    return gpu::createTexture2D(uint16_t(width), uint16_t(height), false, format, flags).idx;
}

uint16_t makeFrameBuffer(uint16_t texture) {
    const gpu::TextureHandle textures[1] = {{texture}};
    return gpu::createFrameBuffer(1, textures).idx;
}

// Never below 1, so the bloom chain of a tiny window still gets valid sizes.
int half(int size) { return std::max(1, size / 2); }

// The copy of the scene for the glass, the fade and the smoke: the one target a picture drawn
// straight into the window may need.
void makeSceneCopy() {
    // Overwrites the handle without destroying the old texture, so callers first check that it is
    // 0xFFFF or have just run destroyEffectTargets.
    ScreenEffects& fx = screenEffects;
    fx.sceneCopy = makeTarget(fx.renderWidth, fx.renderHeight, gpu::TextureFormat::RGBA8,
                              gpu::TextureBlitDestination | gpu::SamplerClamp | gpu::SamplerPoint);
}

template <class Handle> void destroyHandle(uint16_t& handle) {
    // Resetting the handle makes a second call do nothing and lets the "not made yet" checks work
    // again.
    if (handle != 0xFFFF)
        gpu::destroy(Handle{handle});
    handle = 0xFFFF;
}

} // namespace

uint16_t makeOnePixel(uint32_t rgba) {
    // The highest byte is red and the lowest alpha, so 0x000000FF gives opaque black.
    const uint8_t texel[4] = {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
    return gpu::createTexture2D(1, 1, false, gpu::TextureFormat::RGBA8, gpu::SamplerPoint | gpu::SamplerClamp,
                                gpu::copy(texel, 4))
        .idx;
}

void createEffectTargets() {
    ScreenEffects& fx = screenEffects;
    const int W = fx.renderWidth, H = fx.renderHeight;
    constexpr uint64_t target = gpu::TextureRenderTarget | gpu::SamplerClamp;
    fx.sceneColour = makeTarget(W, H, gpu::TextureFormat::RGBA8, target);
    fx.sceneDepth = makeTarget(W, H, gpu::TextureFormat::D24S8, target | gpu::SamplerPoint);
    const gpu::TextureHandle scene[2] = {{fx.sceneColour}, {fx.sceneDepth}};
    fx.sceneFrameBuffer = gpu::createFrameBuffer(2, scene).idx;
    // A direct frame may already have made the copy through copySceneForPass; making it again
    // would lose that handle.
    if (fx.sceneCopy == 0xFFFF)
        makeSceneCopy();
    fx.antialiasTexture = makeTarget(W, H, gpu::TextureFormat::RGBA8, target);
    fx.antialiasFrameBuffer = makeFrameBuffer(fx.antialiasTexture);
    fx.halfWidth = half(W);
    fx.halfHeight = half(H);
    fx.occlusionTexture = makeTarget(fx.halfWidth, fx.halfHeight, gpu::TextureFormat::R8, target | gpu::SamplerPoint);
    fx.occlusionFrameBuffer = makeFrameBuffer(fx.occlusionTexture);
    fx.occlusionBlurTexture = makeTarget(fx.halfWidth, fx.halfHeight, gpu::TextureFormat::R8, target);
    fx.occlusionBlurFrameBuffer = makeFrameBuffer(fx.occlusionBlurTexture);
    int w = W, h = H;
    // Each level halves the one before, rounding down: 1920 x 1080 gives 960 x 540, 480 x 270, 240
    // x 135 and 120 x 67. The smallest level has a down target but no up target.
    for (int level = 0; level < 4; ++level) {
        w = half(w);
        h = half(h);
        fx.bloomWidths[level] = w;
        fx.bloomHeights[level] = h;
        fx.bloomDownTextures[level] = makeTarget(w, h, gpu::TextureFormat::RGBA8, target);
        fx.bloomDownFrameBuffers[level] = makeFrameBuffer(fx.bloomDownTextures[level]);
        if (level < 3) {
            fx.bloomUpTextures[level] = makeTarget(w, h, gpu::TextureFormat::RGBA8, target);
            fx.bloomUpFrameBuffers[level] = makeFrameBuffer(fx.bloomUpTextures[level]);
        }
    }
    fx.sceneOutput = fx.sceneColour;
}

void destroyEffectTargets() {
    ScreenEffects& fx = screenEffects;
    // Frame buffers first: they only refer to their textures.
    destroyHandle<gpu::FrameBufferHandle>(fx.sceneFrameBuffer);
    destroyHandle<gpu::FrameBufferHandle>(fx.antialiasFrameBuffer);
    destroyHandle<gpu::FrameBufferHandle>(fx.occlusionFrameBuffer);
    destroyHandle<gpu::FrameBufferHandle>(fx.occlusionBlurFrameBuffer);
    for (uint16_t& handle : fx.bloomDownFrameBuffers)
        destroyHandle<gpu::FrameBufferHandle>(handle);
    for (uint16_t& handle : fx.bloomUpFrameBuffers)
        destroyHandle<gpu::FrameBufferHandle>(handle);
    destroyHandle<gpu::TextureHandle>(fx.sceneColour);
    destroyHandle<gpu::TextureHandle>(fx.sceneDepth);
    destroyHandle<gpu::TextureHandle>(fx.sceneCopy);
    destroyHandle<gpu::TextureHandle>(fx.antialiasTexture);
    destroyHandle<gpu::TextureHandle>(fx.occlusionTexture);
    destroyHandle<gpu::TextureHandle>(fx.occlusionBlurTexture);
    for (uint16_t& handle : fx.bloomDownTextures)
        destroyHandle<gpu::TextureHandle>(handle);
    for (uint16_t& handle : fx.bloomUpTextures)
        destroyHandle<gpu::TextureHandle>(handle);
    // sceneOutput only borrows a texture handle, so it is cleared rather than destroyed. The
    // occlusion result went with its texture and must not be taken for a current one.
    fx.sceneOutput = 0xFFFF;
    fx.occlusionValid = false;
}

// The uniforms and the render size: all that exists of the effects before a frame needs more.
static void createEffectUniforms(int width, int height) {
    ScreenEffects& fx = screenEffects;
    fx.renderWidth = std::max(1, width);
    fx.renderHeight = std::max(1, height);
    using gpu::UniformType;
    fx.sFxScene = makeUniform("s_fxScene", UniformType::Sampler);
    fx.sFxBloom = makeUniform("s_fxBloom", UniformType::Sampler);
    fx.sFxAO = makeUniform("s_fxAO", UniformType::Sampler);
    fx.sFxDepth = makeUniform("s_fxDepth", UniformType::Sampler);
    fx.uFxComposite = makeUniform("u_fxComposite", UniformType::Vec4);
    fx.uFxGrain = makeUniform("u_fxGrain", UniformType::Vec4);
    fx.uFxSmoke = makeUniform("u_fxSmoke", UniformType::Vec4);
    fx.uFxSmokeTime = makeUniform("u_fxSmokeTime", UniformType::Vec4);
    fx.uFxBloom = makeUniform("u_fxBloom", UniformType::Vec4);
    fx.uFxSsao = makeUniform("u_fxSsao", UniformType::Vec4);
    fx.uFxCamera = makeUniform("u_fxCamera", UniformType::Vec4);
    fx.uFxTexel = makeUniform("u_fxTexel", UniformType::Vec4);
    fx.uFxDepth = makeUniform("u_fxDepth", UniformType::Vec4);
    fx.created = true;
}

void loadEffectPrograms() {
    ScreenEffects& fx = screenEffects;
    if (fx.programsLoaded)
        return;
    fx.programsLoaded = true;
    // The direct frame makes the composite, the side bars' program and the black pixel on its own
    // when it first needs them: what is there already is kept, not made twice.
    const auto program = [](uint16_t& handle, const char* fragment) {
        if (handle == 0xFFFF)
            handle = loadShaderProgram("effects_vs", fragment);
    };
    program(fx.compositeProgram, "effectsComposite_ps");
    program(fx.bloomDownProgram, "effectsBloomDown_ps");
    program(fx.bloomUpProgram, "effectsBloomUp_ps");
    program(fx.occlusionProgram, "effectsSsao_ps");
    program(fx.occlusionBlurProgram, "effectsSsaoBlur_ps");
    program(fx.antialiasProgram, "effectsAntialias_ps");
    program(fx.sidesProgram, "effectsSides_ps");
    if (fx.whiteTexture == 0xFFFF)
        fx.whiteTexture = makeOnePixel(0xFFFFFFFF);
    if (fx.blackTexture == 0xFFFF)
        fx.blackTexture = makeOnePixel(0x000000FF);
}

void createEffectPrograms(int width, int height) {
    // The uniforms' step also stores the render size, which createEffectTargets reads, so it has
    // to come first.
    createEffectUniforms(width, height);
    loadEffectPrograms();
    createEffectTargets();
}

void ensureEffectTargets() {
    // sceneColour stands for the whole set, since createEffectTargets makes it along with the
    // others. sceneCopy alone says nothing, as it can exist without them.
    if (screenEffects.sceneColour == 0xFFFF)
        createEffectTargets();
}

void resizeScreenEffects(int width, int height) {
    ScreenEffects& fx = screenEffects;
    width = std::max(1, width);
    height = std::max(1, height);
    // An unchanged size keeps the targets and what is drawn in them, which the next frame may
    // build on.
    if (width == fx.renderWidth && height == fx.renderHeight)
        return;
    fx.renderWidth = width;
    fx.renderHeight = height;
    // Noted before the destruction, which resets both handles to 0xFFFF. Only what existed is made
    // again: if direct frames had needed just the copy, just the copy returns at the new size.
    const bool all = fx.sceneColour != 0xFFFF, copy = fx.sceneCopy != 0xFFFF;
    destroyEffectTargets(); // those not made yet are made at this size when first needed
    if (all)
        createEffectTargets();
    else if (copy)
        makeSceneCopy();
}

void bindSceneTarget() { gpu::setViewFrameBuffer(0, gpu::FrameBufferHandle{screenEffects.sceneFrameBuffer}); }

bool getGlassTargets(uint16_t* sceneFrameBuffer, uint16_t* sceneColour, uint16_t* sceneCopy) {
    const ScreenEffects& fx = screenEffects;
    if (!fx.created)
        return false;
    // Must run before the handles are read, since they may still be 0xFFFF after direct frames.
    ensureEffectTargets();
    *sceneFrameBuffer = fx.sceneFrameBuffer;
    *sceneColour = fx.sceneColour;
    *sceneCopy = fx.sceneCopy;
    return true;
}

// ---- Accessors ----
bool hasScreenEffects() { return screenEffects.created; }

bool getScenePictureSize(int* width, int* height) {
    const ScreenEffects& fx = screenEffects;
    // A direct frame has a picture size without any scene target; otherwise there is no picture
    // until the target exists.
    if (!fx.created || (!fx.direct && fx.sceneColour == 0xFFFF))
        return false;
    *width = fx.renderWidth;
    *height = fx.renderHeight;
    return true;
}

void copyScenePicture(uint16_t view, uint16_t texture) {
    const ScreenEffects& fx = screenEffects;
    if (!fx.created)
        return;
    if (!fx.direct) {
        if (fx.sceneColour != 0xFFFF)
            gpu::blit(view, gpu::TextureHandle{texture}, 0, 0, gpu::TextureHandle{fx.sceneColour});
        return;
    }
    // The picture lies at the viewport, which the window stores bottom row first where the origin
    // is at the bottom left, as a target would.
    const DisplayRect& v = fx.viewport;
    // For a bottom-left origin the offset is counted from the window's lower edge: a 1000-row
    // picture at y 0 in a 1080-row window starts at row 80. Negative offsets are raised to 0
    // below, because the cast to uint16_t would wrap them to large values.
    const int y = gpu::getCaps()->originBottomLeft ? effectsWindowSize().height - (v.y + fx.renderHeight) : v.y;
    gpu::blitFromBackBuffer(view, gpu::TextureHandle{texture}, 0, 0, uint16_t(std::max(0, v.x)), uint16_t(std::max(0, y)),
                            uint16_t(fx.renderWidth), uint16_t(fx.renderHeight));
}

uint16_t copySceneForPass(uint16_t view) {
    ScreenEffects& fx = screenEffects;
    if (!fx.created)
        return 0xFFFF;
    // Makes only the copy, not the full set of targets, so a direct frame stays cheap. The handle
    // returned lasts until the next change of render size.
    if (fx.sceneCopy == 0xFFFF)
        makeSceneCopy();
    copyScenePicture(view, fx.sceneCopy);
    return fx.sceneCopy;
}

// 0xFFFF on the direct route, where the picture goes to the window and has no frame buffer of its
// own.
uint16_t gameViewFrameBuffer() { return screenEffects.direct ? 0xFFFF : screenEffects.sceneFrameBuffer; }

void getGameViewOrigin(int* x, int* y) {
    const ScreenEffects& fx = screenEffects;
    *x = fx.direct ? fx.viewport.x : 0;
    *y = fx.direct ? fx.viewport.y : 0;
}
float getScreenFadeLevel() { return screenEffects.created ? screenEffects.fadeLevel : 1.0f; }
void setScreenFadeLevel(float level) { screenEffects.fadeLevel = level; }
float getZoomedTextFadeLevel() { return isZoomedAspect() ? getScreenFadeLevel() : 1.0f; }

void setSmokeArea(float centreX, float centreY, float halfWidth, float halfHeight) {
    float* area = screenEffects.smokeArea;
    // Stored as fractions of the 320 x 200 screen, independent of the render size: a centre of
    // 160, 100 becomes 0.5, 0.5.
    area[0] = centreX / 320.0f;
    area[1] = centreY / 200.0f;
    area[2] = halfWidth / 320.0f;
    area[3] = halfHeight / 200.0f;
}

void suspendScreenEffects(bool on) {
    // A count rather than a flag, so suspensions can nest: after two calls with true, one with
    // false leaves the effects off. A surplus false is ignored and cannot cancel a later
    // suspension.
    int32_t& count = screenEffects.suspendCount;
    if (on)
        ++count;
    else if (count > 0)
        --count;
}

bool screenEffectsSuspended() { return screenEffects.suspendCount > 0; }

void setSidePicture(uint16_t texture, float cropLeft, float cropRight) {
    screenEffects.sidePicture = texture;
    // Without a picture the crop returns to the full width, 0 to 1, whatever the caller passed.
    screenEffects.sideCropLeft = texture != 0xFFFF ? cropLeft : 0.0f;
    screenEffects.sideCropRight = texture != 0xFFFF ? cropRight : 1.0f;
}

// ---- The display layer's steps ----

void startScreenEffects(int width, int height) {
    createEffectUniforms(width, height);
    screenEffects.viewport = viewport;
    screenEffects.backBufferWidth = backBufferSize.width;
    screenEffects.backBufferHeight = backBufferSize.height;
}

bool screenEffectsOn() {
    // Only the antialiasing value 1 is done as a pass here; any other value does not by itself
    // call for the scene target.
    return screenEffects.suspendCount <= 0 &&
           (options.bloom || options.filmGrain || options.scanlines || options.ssao || options.antialiasing == 1);
}

// The zoomed aspect needs the target even with every effect off or suspended.
static bool effectsNeedSceneTarget() { return isZoomedAspect() || screenEffectsOn(); }

static bool insideWindow(const DisplayRect& v, int windowWidth, int windowHeight) {
    // The far edges may touch the window's: a viewport 1920 wide at x 0 fits a window 1920 wide.
    return v.x >= 0 && v.y >= 0 && v.x + v.width <= windowWidth && v.y + v.height <= windowHeight;
}

bool needsSceneTarget() {
    const ScreenEffects& fx = screenEffects;
    const DisplayRect& v = fx.viewport;
    // Drawing straight into the window cannot scale the picture, so the render size must equal the
    // viewport. A 1280 x 720 picture for a 1920 x 1080 viewport therefore goes through the target.
    return effectsNeedSceneTarget() || v.width != fx.renderWidth || v.height != fx.renderHeight ||
           !insideWindow(v, fx.backBufferWidth, fx.backBufferHeight);
}

DisplaySize chooseFrameRenderSize(const DisplayRect& v, const DisplaySize& windowSize, const DisplaySize& size) {
    // The viewport's own size is chosen only when the render size is automatic and nothing else
    // calls for the target. needsSceneTarget then finds the two sizes equal and the frame can go
    // direct. In the other cases the caller's size stands.
    if (v.width < 1 || v.height < 1 || effectsNeedSceneTarget() || !insideWindow(v, windowSize.width, windowSize.height) ||
        !isRenderSizeAutomatic(v))
        return size;
    return {v.width, v.height};
}

void bindEffectsSceneTarget(int width, int height) {
    ScreenEffects& fx = screenEffects;
    if (!fx.created)
        return;
    resetZoomedPlacement();
    resizeScreenEffects(width, height);
    fx.viewport = viewport;
    fx.backBufferWidth = backBufferSize.width;
    fx.backBufferHeight = backBufferSize.height;
    // Decided only after the resize and the copies of the viewport and window size, because
    // needsSceneTarget compares those stored values. Deciding earlier would judge this frame by
    // the last one's sizes.
    fx.direct = !needsSceneTarget();
    if (fx.direct) {
        // With ssao on, a direct frame can occur only while the effects are suspended, and then
        // the last occlusion stays marked valid. With the option off it is dropped.
        if (!options.ssao)
            fx.occlusionValid = false;
        gpu::setViewFrameBuffer(0, gpu::FrameBufferHandle{});
        // On this route the view is placed at the viewport's corner within the window; in the
        // scene target below it starts at 0, 0. getGameViewOrigin reports the same offsets.
        gpu::setViewRect(0, uint16_t(viewport.x), uint16_t(viewport.y), uint16_t(fx.renderWidth), uint16_t(fx.renderHeight));
        return;
    }
    ensureEffectTargets();
    bindSceneTarget();
    gpu::setViewRect(0, 0, 0, uint16_t(fx.renderWidth), uint16_t(fx.renderHeight));
    gpu::setViewKeepsTarget(0, true); // most of a still room's picture is the last frame's
}

// The glass kept while depth slices were on, over the finished scene; then the frame's passes
// (occlusion kept where the snapshot stood in for the scene), then the copy of the finished scene
// into the snapshot while one is requested.
void finishEffectsFrame() {
    const bool placed = placeZoomedPicture(); // before the glass, which keeps the scene target
    drawGlassPass();
    // A placed zoomed picture ends its frame like a direct one, although it was drawn into the
    // scene target. The snapshot comes before the closing step here, but after the effect passes
    // on the other route.
    if (screenEffects.direct || placed) {
        takeBackgroundDrawnFlag();
        takeSnapshot(); // a view before the fade's, as from the scene target
        finishDirectFrame();
        return;
    }
    applyScreenEffects(primitivesDrawn, takeBackgroundDrawnFlag());
    takeSnapshot();
}

void resetScreenEffectsForTests() {
    // Forgets the handles without destroying them, so it suits only a gpu library that has been
    // shut down; on a running one the textures and programs would leak.
    screenEffects = ScreenEffects{};
    zoomFollow = ZoomFollow{};
}
