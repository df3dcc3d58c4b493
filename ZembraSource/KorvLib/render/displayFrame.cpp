// The display layer's frame, the one owner of what every frame does on the game thread: starting
// the renderer, then at each turn of the frame (drawFrame) the frame's close (the game view's
// batches and texts, the touch controls, the options window's hook, the UI pass, the glass and the
// post effects, the submission, the frame limit), the hand-over, and the next frame's open (the
// window's size, the frame-begin hook, the UI frame, the scene target, the game view). The options
// window and the custom pictures are reached only through their hooks: a build without them runs.
#include "render/render.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "gpu/gpu.h"
#include "platform/platform.h"
#include "render/imguiRenderer.h"
#include "render/screenEffects.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

struct RendererFlag {
    const char* flag;
    const char* line;
    int type; // RendererChoice
};

enum RendererChoice {
    RendererD3D11,
    RendererD3D12,
    RendererOpenGL,
    RendererOpenGLES,
    RendererVulkan,
    RendererMetal,
    RendererAuto, // the rendering library picks the back end of this platform
};

static const RendererFlag rendererFlags[] = {
    {"-d3d11", "[BGFX] Forcing DirectX 11 renderer", RendererD3D11},
    {"--d3d11", "[BGFX] Forcing DirectX 11 renderer", RendererD3D11},
    {"-d3d12", "[BGFX] Forcing DirectX 12 renderer", RendererD3D12},
    {"--d3d12", "[BGFX] Forcing DirectX 12 renderer", RendererD3D12},
    {"-opengl", "[BGFX] Forcing OpenGL renderer", RendererOpenGL},
    {"--opengl", "[BGFX] Forcing OpenGL renderer", RendererOpenGL},
    {"-vulkan", "[BGFX] Forcing Vulkan renderer", RendererVulkan},
    {"--vulkan", "[BGFX] Forcing Vulkan renderer", RendererVulkan},
};

struct RendererName {
    const char* name;
    int type;
};

static const RendererName rendererNames[] = {
    {"d3d11", RendererD3D11},       {"d3d12", RendererD3D12},   {"opengl", RendererOpenGL},
    {"opengles", RendererOpenGLES}, {"vulkan", RendererVulkan}, {"metal", RendererMetal},
};

// The renderer from the command line (the last flag wins, each logs its line) or else the option.
static int chooseRenderer(int argc, char** argv, const char* option) {
    int chosen = -1;
    for (int i = 1; i < argc; ++i)
        for (const RendererFlag& f : rendererFlags)
            if (std::strcmp(argv[i], f.flag) == 0) {
                std::printf("%s\n", f.line);
                chosen = f.type;
            }
    if (chosen >= 0)
        return chosen;
    for (const RendererName& n : rendererNames)
        if (std::strcmp(option, n.name) == 0)
            chosen = n.type;
    if (chosen >= 0 || std::strcmp(option, "auto") == 0)
        std::printf("[BGFX] Using %s renderer (from config)\n", escapeControlCharacters(option).c_str());
    else
        std::printf("[BGFX] Renderer \"%s\" (from config) is not known: chosen automatically\n",
                    escapeControlCharacters(option).c_str());
    return chosen >= 0 ? chosen : RendererAuto;
}

static bool lastVsync = false;
static bool firstDisplayFrame = true;
static uint64_t lastFrameTime = 0;

[[noreturn]] static void fatalGraphicsError(const char* what) {
    std::printf("[BGFX] FATAL: %s\n", what);
    char text[512];
    std::snprintf(text, sizeof text, "%s.\n\nDetails have been logged to zembra.log", what);
    endWithError("Critical Error", text, what,
                 "Zembra needs OpenGL 3.3: update the graphics driver, or start it with LIBGL_ALWAYS_SOFTWARE=1 "
                 "to draw with Mesa's software renderer.");
}

void passDisplayOptions() {
    const Options& o = options;
    displayOptions = {o.fullscreen, o.aspect, o.resolution, o.integerScale, o.integerResolution};
}

void takeBackDisplayOptions() {
    Options& o = options;
    o.aspect = displayOptions.aspect;
    if (o.fullscreen != displayOptions.fullscreen) {
        o.fullscreen = displayOptions.fullscreen;
        saveOptionsFile();
    }
}

int initGraphics(int argc, char** argv) {
    const Options& o = options;
    passDisplayOptions(); // the launch options are in; the main thread renders the start-up frames
    int choice = chooseRenderer(argc, argv, o.renderer);
    int W = windowView.pixelWidth, H = windowView.pixelHeight;
    std::printf("[BGFX] Initializing BGFX with resolution: %dx%d\n", W, H);
    static const gpu::RendererType types[] = {gpu::RendererType::Direct3D11, gpu::RendererType::Direct3D12,
                                              gpu::RendererType::OpenGL,     gpu::RendererType::OpenGLES,
                                              gpu::RendererType::Vulkan,     gpu::RendererType::Metal,
                                              gpu::RendererType::Count};
    gpu::Init init;
    init.type = types[choice];
    init.window = mainWindow;
    init.width = uint32_t(std::max(W, 1));
    init.height = uint32_t(std::max(H, 1));
    init.resetFlags = o.vsync ? gpu::ResetVsync : gpu::ResetNone;
    init.transientVertexBytes = 0x600000;
    init.transientIndexBytes = 0x200000;
    if (!gpu::init(init))
        fatalGraphicsError("Couldn't start the renderer: the OpenGL context could not be created");
    std::printf("[BGFX] BGFX initialized successfully with renderer: %s\n", gpu::getRendererName(gpu::getRendererType()));
    backBufferSize = {W, H};
    computeViewport(W, H, &viewport);
    computeGameRenderSize(viewport, &gameRenderSize);
    gameRenderSize = chooseFrameRenderSize(viewport, backBufferSize, gameRenderSize);
    // What every first frame draws with goes to the render thread before the wait, which makes it
    // while this thread waits (its textures take page faults, its programs the compiler, and the
    // draws of a picture straight into the window, rehearsed, the code the driver makes for them),
    // instead of in the first frame.
    rehearseGameView();
    rehearseDirectFrame(W, H);
    prepareSnapshot(gameRenderSize.width, gameRenderSize.height);
    gpu::submitResources();
    // The UI's font and the gamepad part of the windowing library, which neither draw nor log, are
    // made on a helper during the wait instead of after it (a thread of the library's own, whose
    // error texts go with it).
    constexpr float uiFontSize = 18.0f;
    const SDL_ThreadFunction readyAhead = [](void*) {
        prepareThreadForCrashReports(nullptr);
        prepareImGuiFont(uiFontSize);
        startControllerSupport();
        return 0;
    };
    SDL_Thread* helper = SDL_CreateThread(readyAhead, "KorvStartHelper", nullptr);
    if (!helper)
        readyAhead(nullptr); // no thread to be had: made here, before the wait
    SDL_Delay(100);
    if (helper)
        SDL_WaitThread(helper, nullptr);
    initImGuiRenderer(uiFontSize, nullptr);
    startImGuiPlatform();

    startScreenEffects(gameRenderSize.width, gameRenderSize.height);
    std::printf("[BGFX] Screen effects initialized (bloom %s, film grain %s, SSAO %s)\n", o.bloom ? "on" : "off",
                o.filmGrain ? "on" : "off", o.ssao ? "on" : "off");
    gpu::submitResources(); // the UI's font, made while this thread goes on
    if (graphicsReadyHook)
        graphicsReadyHook();
    return 1;
}

// In full screen, a custom picture wider than 4:3 fills the bars beside the game picture.
static void passSidePicture() {
    CustomBackgroundInfo info{};
    if (isWindowFullscreen() && customBackgroundHook && customBackgroundHook(&info) && info.cropLeft > 0.0f)
        setSidePicture(info.customTexture, info.cropLeft, info.cropRight);
    else
        setSidePicture(0xFFFF, 0.0f, 1.0f);
}

void beginDisplayFrame() {
    int W = windowView.pixelWidth, H = windowView.pixelHeight;
    bool vsync = options.vsync;
    if (firstDisplayFrame)
        lastVsync = vsync;
    firstDisplayFrame = false;
    bool changed = vsync != lastVsync;
    lastVsync = vsync;
    if (W > 0 && H > 0) { // minimised: keep the previous frame's sizes
        if (backBufferSize != DisplaySize{W, H} || changed) {
            backBufferSize = {W, H};
            gpu::reset(uint32_t(W), uint32_t(H), vsync ? gpu::ResetVsync : gpu::ResetNone);
        }
        computeViewport(W, H, &viewport);
        DisplaySize size;
        computeGameRenderSize(viewport, &size);
        size = chooseFrameRenderSize(viewport, backBufferSize, size);
        if (size != gameRenderSize)
            gameRenderSize = size;
    }
    // The replacements of the shown pictures are in place before anything of the frame is drawn;
    // the hook runs outside the UI frame, which may not change its fonts.
    if (frameBeginHook)
        frameBeginHook();
    newImGuiPlatformFrame(isGamepadActive());
    feedGamepadToImGui(getOpenController());
    beginImGuiFrame(255);
    gpu::setViewName(0, "Game");
    gpu::setViewRect(0, 0, 0, uint16_t(std::max(gameRenderSize.width, 1)), uint16_t(std::max(gameRenderSize.height, 1)));
    bindEffectsSceneTarget(gameRenderSize.width, gameRenderSize.height); // the scene target, or the window
    gpu::setViewClear(0, gpu::ClearColor | gpu::ClearDepth | gpu::ClearStencil, 0x000000FF, 1.0f, 0);
    gpu::touch(0);
    passSidePicture(); // after the custom pictures' step of the frame begin
}

static void holdFrameLimit() {
    using clock = std::chrono::steady_clock;
    uint64_t now = uint64_t(clock::now().time_since_epoch().count());
    if (lastFrameTime == 0)
        lastFrameTime = now;
    double elapsed = double(now - lastFrameTime) * clock::period::num / clock::period::den;
    double waitMs = frameLimitWaitMs(options.frameLimit, elapsed);
    if (waitMs > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(uint64_t(waitMs * 1000000.0)));
    lastFrameTime = uint64_t(clock::now().time_since_epoch().count());
}

void endDisplayFrame() {
    if (hasImGuiRenderer()) { // the UI's steps draw into the UI frame
        drawTouchControls();
        if (optionsWindowHook)
            optionsWindowHook();
    }
    endImGuiFrame();
    if (hasScreenEffects())
        finishEffectsFrame(); // no snapshot of an earlier frame stands in for the scene yet
    gpu::frame();
    holdFrameLimit();
}

uint32_t drawFrame(FrameTurn turn) {
    if (turn == FrameTurn::Close) {
        flushPrimitiveBatches(); // the game view's end: what the batches hold, then the text layer
        drawTextsView();
        endDisplayFrame();
        passDisplayOptions(); // before the hand-over: the main thread reads them while it renders
        return handOverFrame(turn);
    }
    const uint32_t ticks = handOverFrame(turn);
    takeBackDisplayOptions();
    beginDisplayFrame();
    beginGameView();
    return ticks;
}
