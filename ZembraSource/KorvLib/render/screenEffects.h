// The post effects: the scene target that the game view draws into, and the passes that turn it
// into the window's picture (antialiasing, ambient occlusion, bloom, then a composite with grain,
// scanlines, cigar smoke, the fade, the side bars or backdrop and the zoomed wide view's pan).
// Game thread only. Render-module header: the rest of the program reaches this through render.h
// and the display layer's frame.
#pragma once
#include "gpu/gpu.h"
#include "platform/platform.h"

#include <cstdint>
#include <optional>

struct ScreenEffects {
    int32_t renderWidth = 0, renderHeight = 0;
    int32_t halfWidth = 0, halfHeight = 0;
    DisplayRect displayRect; // where the whole scene target lands in the window, window pixels
    DisplayRect visibleRect; // the part of the scene target inside the window, render pixels
    DisplayRect viewport;    // the display layer's; 0 or less means the render size
    int32_t backBufferWidth = 0, backBufferHeight = 0;
    float fadeLevel = 1.0f;
    float smokeArea[4] = {};  // centre x / 320, centre y / 200, half width / 320, half height / 200
    int32_t suspendCount = 0; // above 0: bloom, grain, scanlines, occlusion and antialiasing off
    uint16_t sidePicture = 0xFFFF;
    float sideCropLeft = 0.0f, sideCropRight = 1.0f;
    uint16_t sidesProgram = 0xFFFF;
    bool occlusionValid = false;
    uint16_t sceneColour = 0xFFFF, sceneDepth = 0xFFFF, sceneFrameBuffer = 0xFFFF;
    uint16_t sceneCopy = 0xFFFF;
    uint16_t antialiasTexture = 0xFFFF, antialiasFrameBuffer = 0xFFFF;
    uint16_t sceneOutput = 0xFFFF;
    uint16_t occlusionTexture = 0xFFFF, occlusionFrameBuffer = 0xFFFF;
    uint16_t occlusionBlurTexture = 0xFFFF, occlusionBlurFrameBuffer = 0xFFFF;
    uint16_t bloomDownTextures[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint16_t bloomDownFrameBuffers[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint16_t bloomUpTextures[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    uint16_t bloomUpFrameBuffers[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    int32_t bloomWidths[4] = {}, bloomHeights[4] = {};
    uint16_t whiteTexture = 0xFFFF, blackTexture = 0xFFFF;
    uint16_t compositeProgram = 0xFFFF, bloomDownProgram = 0xFFFF, bloomUpProgram = 0xFFFF;
    uint16_t bloomSmallerProgram = 0xFFFF; // the steps down after the first: no threshold
    uint16_t bloomOpenProgram = 0xFFFF;    // the first step away from the bodies: no depth read
    // The composite made with only some of its parts, by the bits of compositeProgramFor; 31 (all
    // of them) is compositeProgram.
    uint16_t compositeVariants[32] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint16_t occlusionProgram = 0xFFFF, occlusionBlurProgram = 0xFFFF, antialiasProgram = 0xFFFF;
    uint16_t sFxScene = 0xFFFF, sFxBloom = 0xFFFF, sFxAO = 0xFFFF, sFxDepth = 0xFFFF;
    uint16_t uFxComposite = 0xFFFF, uFxGrain = 0xFFFF, uFxSmoke = 0xFFFF, uFxSmokeTime = 0xFFFF, uFxBloom = 0xFFFF;
    uint16_t uFxSsao = 0xFFFF, uFxCamera = 0xFFFF, uFxTexel = 0xFFFF, uFxDepth = 0xFFFF;
    bool created = false;  // startScreenEffects or createEffectPrograms has run
    bool direct = false;   // this frame's picture is drawn straight into the window, at the viewport
    // This zoomed frame's picture went straight into the window at the display rect (decided at
    // the frame's end, when the pan is known); the scene target holds it too when it is copied.
    bool zoomedDirect = false;
    bool viewRectsReady = false; // this frame's display and visible rects are computed
    bool keepSceneTarget = false; // tests and benchmarks: every zoomed frame composited, the other path
    bool programsLoaded = false;
};
extern ScreenEffects screenEffects;

// The zoomed wide view's follow state.
struct ZoomFollow {
    int32_t extents[5] = {-1, -1, -1, -1, 0}; // followed top, bottom, all-actor top, bottom, view key
    int32_t lastViewKey = 0;
    float followOffset = 0.0f; // how far the picture's top lies above the viewport's, window pixels
    bool followStarted = false;
    float lookBlend = 0.0f; // smoothed look input, -1 up .. 1 down
    uint64_t lastFollowTime = 0;
    int32_t menuScreenDepth = 0;
};
extern ZoomFollow zoomFollow;
// Whether the game scene runs, so that the pan follows: the game loop's own; tests put another.
extern bool (*zoomedSceneRunning)();

// Programs, uniforms, the 1 x 1 textures and the targets for a render size (once).
void createEffectPrograms(int width, int height);
// The programs and the 1 x 1 textures, loaded the first time a pass needs them.
void loadEffectPrograms();
// The targets, made the first time a frame draws into the scene target (or needs the scene copy).
void createEffectTargets();
void ensureEffectTargets();
// A 1 x 1 RGBA8 texture of that colour (0xRRGGBBAA), point sampled.
uint16_t makeOnePixel(uint32_t rgba);
// Whether this frame's picture needs the scene target: an effect on, the zoomed view, or a render
// size other than the viewport's; else the game view draws straight into the window.
bool needsSceneTarget();
// The render size of a frame: the viewport's own where the picture can go straight into the window
// (no effect, not zoomed, the viewport inside the window and the size chosen by the options
// themselves, which a stretch to the viewport would only scale), else `size`.
DisplaySize chooseFrameRenderSize(const DisplayRect& viewport, const DisplaySize& windowSize, const DisplaySize& size);
// An effect that needs the scene target is on (suspended effects are off).
bool screenEffectsOn();
// The frame's start: the game view at its rect, nothing drawn again elsewhere.
void resetZoomedPlacement();
// The frame's end in a zoomed mode: when no effect, glass or scaling needs the scene target, the
// game view is placed at the display rect in the window (and drawn again into the scene target
// when the whole picture is copied: the snapshot, the smoke, the fade) and true; else false.
// Computes the frame's view rects either way.
bool placeZoomedPicture();
// Where a backdrop of that aspect covers a bbw x bbh window, centred.
DisplayRect coverWindow(int bbw, int bbh, float aspect);
// The frame's end when the picture went straight into the window: the fade and the smoke (the
// composite over a copy of the picture, only then) and the side bars around the viewport.
void finishDirectFrame();
// The bars around the viewport: black, or the side picture where one is set, at the fade.
void drawSideBars(int backBufferWidth, int backBufferHeight);
void destroyEffectTargets();
// Re-creates the targets when the render size changed (sizes below 1 become 1).
void resizeScreenEffects(int width, int height);
// Points view 0 at the scene frame buffer.
void bindSceneTarget();
// The scene copy (made when missing) holding this frame's picture, copied in that view; 0xFFFF
// before the post effects exist.
uint16_t copySceneForPass(uint16_t view);
// Where the game view lies in its target: the viewport's corner when it draws into the window.
void getGameViewOrigin(int* x, int* y);
// The frame buffer the game view draws into (0xFFFF: the window).
uint16_t gameViewFrameBuffer();
// The display layer's frame start: the targets at the render size (re-created when it changed),
// the viewport and window size, and view 0 pointed at the scene target; nothing before the post
// effects exist.
void bindEffectsSceneTarget(int renderWidth, int renderHeight);
// The display layer's frame end: the glass pass, the post effects into the window and the snapshot.
void finishEffectsFrame();
// The frame's passes into the window.
void applyScreenEffects(bool sceneDrawn, bool snapshotDrawn);
// The display and visible rects from the viewport, the back buffer and the aspect mode.
void computeViewRects();
// The frame's end: the view rects, unless the zoomed picture's placement computed them this frame
// (the pan takes one step a frame).
void takeFrameViewRects();
// The window's size in pixels (the render size until the window's is known).
DisplaySize effectsWindowSize();
// The part of a W x H target inside a window of bbw x bbh when the target lands on displayRect.
DisplayRect computeVisibleRect(const DisplayRect& displayRect, int W, int H, int bbw, int bbh);
// One step of the zoomed view's pan; the display rect for the viewport.
DisplayRect computeZoomedDisplayRect(const DisplayRect& vp);
// The pan's maths: `active` says whether following runs, dt is the seconds since the last step
// (already at most 0.1), look the look input (-1 up .. 1 down).
DisplayRect followZoomedView(ZoomFollow& state, const DisplayRect& vp, bool active, float dt, float look);
// One full-rectangle pass into a frame buffer (0xFFFF the window), by default writing its colour as it is.
void drawEffectPass(uint16_t view, uint16_t frameBuffer, int x, int y, int width, int height, int targetWidth, int targetHeight,
                    uint16_t program, const char* name, uint16_t clearFlags,
                    uint64_t state = gpu::StateWriteRgb | gpu::StateWriteA);
// The drawn primitives' box (this and the last frame) in render pixels, grown by margin and cut to
// the visible rect; none without primitives or when nothing is left.
std::optional<DisplayRect> boundsScissorRect(int margin);
// The primitives' box in render pixels grown by margin, cut to the render target only (the passes
// read around what shows); none without primitives.
std::optional<DisplayRect> bodyBoxRect(int margin);
// The game view, which draws the scene into the scene target (or straight into the window).
constexpr uint16_t sceneView = 0;
// How far around the primitives' box (render pixels) the occlusion, the antialiasing and the depth
// can change what the composite shows: the occlusion's half-size texels, blurred and filtered.
constexpr int bodyReadMargin = 8;
// The render pixels one window pixel of the composite spans (at least 1).
int compositeReach();
DisplayRect intersectRects(const DisplayRect& a, const DisplayRect& b);
// The parts of `limit` outside `box` (at most four bands; all of it when they do not meet): their
// count, written to out.
int splitAroundBox(const DisplayRect& limit, const DisplayRect& box, DisplayRect out[4]);
// The visible rect scaled to a target of that size, grown by margin (cut to the target).
DisplayRect visibleScissorRect(int targetWidth, int targetHeight, int margin);
// The next draw cut to the primitives' box (with a margin): nothing of them lies outside it, and
// the copy of a picture drawn straight into the window, or the scene target kept from the last
// frame, then finds the rest unchanged.
void cutToPrimitives();
// The program of the side bars and of a darkening fade over a picture drawn straight into the
// window, made ahead of the first frame.
void prepareDirectFrame();
// That program, and its draw of the fade and the black bars into a window of that size rehearsed
// (see gpu::submitResources), so that the driver has made its code for it before the first frame.
void rehearseDirectFrame(int windowWidth, int windowHeight);
// The same as the next draw's scissor.
void setVisibleScissor(int targetWidth, int targetHeight, int margin);
// The antialiased picture around the bodies, and with `whole` a copy of the rest beside it; false
// when nothing was written (no bodies, not whole).
bool runAntialiasPass(bool whole);
bool runSsaoPasses();
void runBloomPasses();
// `whole`: the occlusion and the antialiased picture read over all of the picture, not only around
// the bodies.
void runCompositePass(bool bloom, bool grain, bool scanlines, bool useAO, bool whole);
// The composite's uniforms for this frame (bloom weight, grain, scanlines, fade, smoke, occlusion).
void setCompositeUniforms(bool bloom, bool grain, bool scanlines, bool useAO);
// The composite with only the parts a frame uses (made the first time a frame needs it): the same
// picture as the whole one, without the work of the parts left out.
uint16_t compositeProgramFor(bool useAO, bool bloom, bool smoke, bool grain, bool scanlines);
// The composite's scanline strength for postprocessing.scanlineLevel (clamped to 1..4).
float scanlineStrength(int level);
// Tests: forget every handle and state (after the library was shut down).
void resetScreenEffectsForTests();
