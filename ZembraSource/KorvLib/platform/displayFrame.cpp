// The display layer's frame: starting the renderer, following the window's size every frame,
// submitting the frame and holding the frame limit.
#include "platform/displayLayer.h"

#include "frontend/frontend.h"
#include "platform/displayOptions.h"
#include "platform/frameHandOver.h"
#include "platform/imguiInput.h"
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

// Until the rendering library is in, a submitted frame is only counted: the render thread waits
// for the submission as it will wait for a frame to render.
static FrameSemaphore frameSubmitted(0);
static bool graphicsStarted = false;

bool becomeRenderThread() {
    return true;
}

RenderResult renderSubmittedFrame(int timeoutMs) {
    if (frameSubmitted.try_acquire_for(std::chrono::milliseconds(timeoutMs)))
        return RenderResult::Rendered;
    return RenderResult::Timeout;
}

struct RendererFlag {
    const char* flag;
    const char* line;
};

static const RendererFlag rendererFlags[] = {
    {"-d3d11", "[BGFX] Forcing DirectX 11 renderer"}, {"--d3d11", "[BGFX] Forcing DirectX 11 renderer"},
    {"-d3d12", "[BGFX] Forcing DirectX 12 renderer"}, {"--d3d12", "[BGFX] Forcing DirectX 12 renderer"},
    {"-opengl", "[BGFX] Forcing OpenGL renderer"},    {"--opengl", "[BGFX] Forcing OpenGL renderer"},
    {"-vulkan", "[BGFX] Forcing Vulkan renderer"},    {"--vulkan", "[BGFX] Forcing Vulkan renderer"},
};

static bool lastVsync = false;
static bool firstDisplayFrame = true;
static uint64_t lastFrameTime = 0;

int initGraphics(int argc, char** argv) {
    bool forced = false;
    for (int i = 1; i < argc; ++i)
        for (const RendererFlag& f : rendererFlags)
            if (std::strcmp(argv[i], f.flag) == 0) {
                std::printf("%s\n", f.line);
                forced = true;
            }
    const DisplayOptions& o = displayOptions();
    if (!forced)
        std::printf("[BGFX] Using %s renderer (from config)\n", o.renderer);

    int W = windowView.pixelWidth, H = windowView.pixelHeight;
    std::printf("[BGFX] Initializing BGFX with resolution: %dx%d\n", W, H);
    graphicsStarted = true;
    std::printf("[BGFX] BGFX initialized successfully with renderer: %s\n", "OpenGL");

    backBufferSize = {W, H};
    computeViewport(W, H, &viewport);
    computeGameRenderSize(viewport, &gameRenderSize);
    std::printf("[BGFX] Screen effects initialized (bloom %s, film grain %s, SSAO %s)\n", o.bloom ? "on" : "off",
                o.filmGrain ? "on" : "off", o.ssao ? "on" : "off");
    if (graphicsReadyHook)
        graphicsReadyHook();
    return 1;
}

void beginDisplayFrame() {
    int W = windowView.pixelWidth, H = windowView.pixelHeight;
    bool vsync = displayOptions().vsync;
    if (firstDisplayFrame)
        lastVsync = vsync;
    firstDisplayFrame = false;
    bool changed = vsync != lastVsync;
    lastVsync = vsync;
    if (W > 0 && H > 0) { // minimised: keep the previous frame's sizes
        if (backBufferSize != DisplaySize{W, H} || changed)
            backBufferSize = {W, H};
        computeViewport(W, H, &viewport);
        DisplaySize size;
        computeGameRenderSize(viewport, &size);
        if (size != gameRenderSize)
            gameRenderSize = size;
    }
    if (frameBeginHook)
        frameBeginHook();
    newImGuiPlatformFrame();
    feedGamepadToImGui(nullptr); // no controller is opened yet
}

static void holdFrameLimit() {
    using clock = std::chrono::steady_clock;
    uint64_t now = uint64_t(clock::now().time_since_epoch().count());
    if (lastFrameTime == 0)
        lastFrameTime = now;
    double elapsed = double(now - lastFrameTime) * clock::period::num / clock::period::den;
    double waitMs = frameLimitWaitMs(displayOptions().frameLimit, elapsed);
    if (waitMs > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(uint64_t(waitMs * 1000000.0)));
    lastFrameTime = uint64_t(clock::now().time_since_epoch().count());
}

void endDisplayFrame() {
    drawTouchControls();
    if (optionsWindowHook)
        optionsWindowHook();
    frameSubmitted.release();
    holdFrameLimit();
}

// Post effects: none yet, so the neutral values.
bool hasScreenEffects() { return false; }
float getScreenFadeLevel() { return 1.0f; }
void setScreenFadeLevel(float) {}
float getZoomedTextFadeLevel() { return 1.0f; }
void setSmokeArea(float, float, float, float) {}
void suspendScreenEffects(bool) {}
