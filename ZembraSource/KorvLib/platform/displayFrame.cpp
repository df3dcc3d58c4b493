// The display layer's frame: starting the renderer, following the window's size every frame,
// submitting the frame and holding the frame limit.
#include "platform/displayLayer.h"

#include "platform/frameHandOver.h"
#include "platform/imguiInput.h"
#include "platform/imguiRenderer.h"
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#if ZEMBRA_HAVE_GPU
#include "gpu/gpu.h"

// Carries each frame from the game to the window in two steps: the game draws into view 0's
// off-screen target at gameRenderSize, then view 210 lays that picture into the viewport.
// initGraphics has to come first, because it fills backBufferSize, viewport and gameRenderSize,
// which beginDisplayFrame later compares and updates. A frame is then beginDisplayFrame, the
// drawing, and endDisplayFrame, which hands it over and sleeps to hold the limit.
// renderSubmittedFrame is the receiving end and waits for a handed-over frame. Without the
// rendering library the same calls run, with a semaphore standing for the hand-over.
void prepareWindowForRendering() { gpu::setWindowAttributes(); }

bool becomeRenderThread() {
    gpu::renderFrame(-1); // before the library starts: this thread becomes its render thread
    return true;
}

RenderResult renderSubmittedFrame(int timeoutMs) {
    gpu::RenderResult r = gpu::renderFrame(timeoutMs);
    // Exiting counts as Rendered, so a closing renderer does not look like a missed wait; every
    // other result becomes Timeout.
    return r == gpu::RenderResult::Rendered || r == gpu::RenderResult::Exiting ? RenderResult::Rendered : RenderResult::Timeout;
}
#else
// Without the rendering library a submitted frame is only counted: the render thread waits for
// the submission as it would wait for a frame to render.
static FrameSemaphore frameSubmitted(0);

void prepareWindowForRendering() {}

bool becomeRenderThread() { return true; }

RenderResult renderSubmittedFrame(int timeoutMs) {
    // The semaphore starts at 0 and each success takes one release made by endDisplayFrame, so a
    // frame submitted before this wait begins still ends it at once.
    if (frameSubmitted.try_acquire_for(std::chrono::milliseconds(timeoutMs)))
        return RenderResult::Rendered;
    return RenderResult::Timeout;
}
#endif

// One exact spelling of a flag and the line it logs. The type is a plain int because the enum is
// declared only below.
struct RendererFlag {
    const char* flag;
    const char* line;
    int type; // RendererChoice
};

// The order matters: initGraphics uses these values as indices into its types table, so
// RendererOpenGL (2) must match types[2]. Change both together.
enum RendererChoice { RendererD3D11, RendererD3D12, RendererOpenGL, RendererOpenGLES, RendererVulkan, RendererMetal };

// Flags are compared whole, hence one entry for each dash spelling. OpenGL ES and Metal have no
// flag and can be chosen only by the option.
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
    // -1 means that no flag was seen, since 0 is already RendererD3D11. With "-vulkan --opengl"
    // both lines are logged and RendererOpenGL is returned.
    int chosen = -1;
    for (int i = 1; i < argc; ++i)
        for (const RendererFlag& f : rendererFlags)
            if (std::strcmp(argv[i], f.flag) == 0) {
                std::printf("%s\n", f.line);
                chosen = f.type;
            }
    if (chosen >= 0)
        return chosen;
    chosen = RendererD3D11; // "auto" and anything unknown
    for (const RendererName& n : rendererNames)
        if (std::strcmp(option, n.name) == 0)
            chosen = n.type;
    // Logs the option's own text, not the choice made from it: "auto" is printed as "auto"
    // although the value returned is RendererD3D11.
    std::printf("[BGFX] Using %s renderer (from config)\n", option);
    return chosen;
}

static bool lastVsync = false;
static bool firstDisplayFrame = true;
// Steady clock ticks at the end of the last holdFrameLimit; 0 means that no frame has been timed
// yet.
static uint64_t lastFrameTime = 0;

#if ZEMBRA_HAVE_GPU
// Never returns, so initGraphics can go on after its check as if the renderer had started. The box
// text is cut to fit the buffer.
[[noreturn]] static void fatalGraphicsError(const char* what) {
    std::printf("[BGFX] FATAL: %s\n", what);
    char text[512];
    std::snprintf(text, sizeof text, "%s.\n\nDetails have been logged to zembra.log", what);
    endWithError("Critical Error", text, what,
                 "Zembra needs OpenGL 3.3: update the graphics driver, or start it with LIBGL_ALWAYS_SOFTWARE=1 "
                 "to draw with Mesa's software renderer.");
}

// Until the post effects are built, the scene target is copied into the game picture's place in
// the window: view 0 draws into a target of the render size, view 210 lays it into the viewport.
namespace {

const char* const copyVertexShader = R"(#version 330 core
uniform mat4 u_viewProj;
in vec2 a_position;
in vec2 a_texcoord0;
out vec2 v_texcoord0;
void main() {
    gl_Position = u_viewProj * vec4(a_position, 0.0, 1.0);
    v_texcoord0 = a_texcoord0;
}
)";

// Alpha is forced to 1, so whatever alpha the game left in its target does not reach the window.
// The sampler's name must match the uniform made in startSceneCopy.
const char* const copyFragmentShader = R"(#version 330 core
uniform sampler2D s_scene;
in vec2 v_texcoord0;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(s_scene, v_texcoord0).rgb, 1.0);
}
)";

struct SceneCopy {
    gpu::TextureHandle colour, depth;
    gpu::FrameBufferHandle target;
    gpu::ProgramHandle program;
    gpu::UniformHandle sampler;
    gpu::VertexLayout layout;
    DisplaySize size;
} sceneCopy;

// Called once at the start and again whenever the render size changes. The old target handle is
// dead afterwards, so view 0 must be bound again before it draws; beginDisplayFrame does that
// every frame.
void makeSceneTarget(DisplaySize size) {
    if (gpu::isValid(sceneCopy.target))
        gpu::destroy(sceneCopy.target);
    sceneCopy.size = size;
    // A size of 0 becomes 1, so that no empty texture is asked for. The sizes must fit 16 bits.
    uint16_t w = uint16_t(std::max(size.width, 1)), h = uint16_t(std::max(size.height, 1));
    sceneCopy.colour = gpu::createTexture2D(w, h, false, gpu::TextureFormat::RGBA8, gpu::TextureRenderTarget | gpu::SamplerClamp);
    sceneCopy.depth = gpu::createTexture2D(w, h, false, gpu::TextureFormat::D24S8, gpu::TextureRenderTarget);
    gpu::TextureHandle textures[2] = {sceneCopy.colour, sceneCopy.depth};
    sceneCopy.target = gpu::createFrameBuffer(2, textures, true);
}

// Needs a running renderer and a computed gameRenderSize, as the first target is made from it.
void startSceneCopy() {
    gpu::ShaderHandle vs =
        gpu::createShader(gpu::ShaderStage::Vertex, gpu::copy(copyVertexShader, uint32_t(std::strlen(copyVertexShader) + 1)));
    gpu::ShaderHandle fs = gpu::createShader(gpu::ShaderStage::Fragment,
                                             gpu::copy(copyFragmentShader, uint32_t(std::strlen(copyFragmentShader) + 1)));
    sceneCopy.program = gpu::createProgram(vs, fs, true);
    sceneCopy.sampler = gpu::createUniform("s_scene", gpu::UniformType::Sampler);
    // Four floats a vertex, 16 bytes, in the order in which copySceneIntoWindow fills its array; a
    // change here needs the same change there.
    sceneCopy.layout.begin()
        .add(gpu::Attrib::Position, 2, gpu::AttribType::Float)
        .add(gpu::Attrib::TexCoord0, 2, gpu::AttribType::Float)
        .end();
    makeSceneTarget(gameRenderSize);
}

void bindSceneTarget() { gpu::setViewFrameBuffer(0, sceneCopy.target); }

void copySceneIntoWindow() {
    const gpu::ViewId view = 210;
    gpu::setViewName(view, "Composite");
    gpu::setViewFrameBuffer(view, gpu::FrameBufferHandle{});
    // The view covers the whole back buffer, not just the viewport, so its clear also wipes the
    // borders around the game picture.
    gpu::setViewRect(view, 0, 0, uint16_t(std::max(backBufferSize.width, 1)), uint16_t(std::max(backBufferSize.height, 1)));
    gpu::setViewClear(view, gpu::ClearColor | gpu::ClearDepth, 0x000000FF, 1.0f, 0);
    float ortho[16];
    // Bottom is the height and top is 0, so vertices are given in pixels from the upper left
    // corner with y growing downwards.
    gpu::orthoMatrix(ortho, 0.0f, float(backBufferSize.width), float(backBufferSize.height), 0.0f, 0.0f, 1.0f,
                     gpu::getCaps()->homogeneousDepth);
    gpu::setViewTransform(view, nullptr, ortho);
    // Keeps the view, and with it the clear, in the frame even when the return below skips the
    // quad.
    gpu::touch(view);
    if (gpu::getAvailTransientVertexBuffer(4, sceneCopy.layout) < 4)
        return;
    gpu::TransientVertexBuffer quad;
    gpu::allocTransientVertexBuffer(&quad, 4, sceneCopy.layout);
    float x0 = float(viewport.x), y0 = float(viewport.y);
    float x1 = x0 + float(viewport.width), y1 = y0 + float(viewport.height);
    // Rendered textures may hold their bottom row first.
    float top = gpu::getCaps()->originBottomLeft ? 1.0f : 0.0f, bottom = 1.0f - top;
    // Corners in strip order: upper left, upper right, lower left, lower right, each as x, y, u,
    // v. A viewport at 100,0 of 800x600 gives x0 = 100 and x1 = 900; with a bottom-left origin the
    // upper corners take v = 1.
    const float vertices[16] = {x0, y0, 0, top, x1, y0, 1, top, x0, y1, 0, bottom, x1, y1, 1, bottom};
    std::memcpy(quad.data, vertices, sizeof vertices);
    gpu::setState(gpu::StateWriteRgb | gpu::StateWriteA | gpu::StatePrimitiveTriStrip);
    gpu::setTexture(0, sceneCopy.sampler, sceneCopy.colour);
    gpu::setVertexBuffer(&quad);
    gpu::submit(view, sceneCopy.program);
}

} // namespace
#endif

// Returns 1 when it returns at all: a renderer that fails to start ends the program in
// fatalGraphicsError.
int initGraphics(int argc, char** argv) {
    const DisplayOptions& o = displayOptions;
    int choice = chooseRenderer(argc, argv, o.renderer);
    int W = windowView.pixelWidth, H = windowView.pixelHeight;
    std::printf("[BGFX] Initializing BGFX with resolution: %dx%d\n", W, H);
#if ZEMBRA_HAVE_GPU
    static const gpu::RendererType types[] = {gpu::RendererType::Direct3D11, gpu::RendererType::Direct3D12,
                                              gpu::RendererType::OpenGL,     gpu::RendererType::OpenGLES,
                                              gpu::RendererType::Vulkan,     gpu::RendererType::Metal};
    gpu::Init init;
    init.type = types[choice];
    init.window = mainWindow;
    init.width = uint32_t(std::max(W, 1));
    init.height = uint32_t(std::max(H, 1));
    init.resetFlags = *o.vsync ? gpu::ResetVsync : gpu::ResetNone;
    init.transientVertexBytes = 0x600000;
    init.transientIndexBytes = 0x200000;
    if (!gpu::init(init))
        fatalGraphicsError("Couldn't start the renderer: the OpenGL context could not be created");
    std::printf("[BGFX] BGFX initialized successfully with renderer: %s\n", gpu::getRendererName(gpu::getRendererType()));
#else
    (void)choice;
    std::printf("[BGFX] BGFX initialized successfully with renderer: %s\n", "none (no rendering library in this build)");
#endif
    SDL_Delay(100);
    initImGuiRenderer(18.0f, nullptr);
    startImGuiPlatform();

    // These are set before startSceneCopy, which reads the render size, and they spare the first
    // beginDisplayFrame a reset if the window has not changed since.
    backBufferSize = {W, H};
    computeViewport(W, H, &viewport);
    computeGameRenderSize(viewport, &gameRenderSize);
#if ZEMBRA_HAVE_GPU
    startSceneCopy();
#endif
    std::printf("[BGFX] Screen effects initialized (bloom %s, film grain %s, SSAO %s)\n", *o.bloom ? "on" : "off",
                *o.filmGrain ? "on" : "off", *o.ssao ? "on" : "off");
    // Runs last, when the renderer, the ImGui parts and the scene target exist, so the hook may
    // use them.
    if (graphicsReadyHook)
        graphicsReadyHook();
    return 1;
}

void beginDisplayFrame() {
    int W = windowView.pixelWidth, H = windowView.pixelHeight;
    bool vsync = *displayOptions.vsync;
    // The first frame takes the option as it stands, so it does not count as a change.
    if (firstDisplayFrame)
        lastVsync = vsync;
    firstDisplayFrame = false;
    bool changed = vsync != lastVsync;
    lastVsync = vsync;
    if (W > 0 && H > 0) { // minimised: keep the previous frame's sizes
        if (backBufferSize != DisplaySize{W, H} || changed) {
            backBufferSize = {W, H};
#if ZEMBRA_HAVE_GPU
            gpu::reset(uint32_t(W), uint32_t(H), vsync ? gpu::ResetVsync : gpu::ResetNone);
#endif
        }
        computeViewport(W, H, &viewport);
        DisplaySize size;
        computeGameRenderSize(viewport, &size);
        // Compared apart from the window size, so a new render size in an unchanged window still
        // gets a new target.
        if (size != gameRenderSize) {
            gameRenderSize = size;
#if ZEMBRA_HAVE_GPU
            makeSceneTarget(size);
#endif
        }
    }
    // The hook comes after the sizes are settled and before the ImGui frame begins.
    if (frameBeginHook)
        frameBeginHook();
    newImGuiPlatformFrame();
    feedGamepadToImGui(uiGamepadHook ? uiGamepadHook() : nullptr);
    beginImGuiFrame(255);
#if ZEMBRA_HAVE_GPU
    bindSceneTarget();
    gpu::setViewName(0, "Game");
    gpu::setViewRect(0, 0, 0, uint16_t(std::max(gameRenderSize.width, 1)), uint16_t(std::max(gameRenderSize.height, 1)));
    gpu::setViewClear(0, gpu::ClearColor | gpu::ClearDepth | gpu::ClearStencil, 0x000000FF, 1.0f, 0);
    // View 0 is cleared even in a frame where the game draws nothing.
    gpu::touch(0);
#endif
}

static void holdFrameLimit() {
    using clock = std::chrono::steady_clock;
    uint64_t now = uint64_t(clock::now().time_since_epoch().count());
    // On the first call the elapsed time becomes 0, instead of everything since the clock's epoch.
    if (lastFrameTime == 0)
        lastFrameTime = now;
    // Ticks become seconds: with a nanosecond clock, 16000000 ticks give 0.016.
    double elapsed = double(now - lastFrameTime) * clock::period::num / clock::period::den;
    double waitMs = frameLimitWaitMs(*displayOptions.frameLimit, elapsed);
    // Milliseconds become nanoseconds, so 2.5 sleeps for 2500000. The test also keeps a negative
    // wait out of the unsigned cast.
    if (waitMs > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(uint64_t(waitMs * 1000000.0)));
    // The clock is read again after the sleep, so the next elapsed time covers only the work
    // between two calls, not this wait.
    lastFrameTime = uint64_t(clock::now().time_since_epoch().count());
}

// Both hooks run before endImGuiFrame, while the ImGui frame is still open, and the scene copy is
// queued before gpu::frame submits everything. The limit is held last, so the sleep does not delay
// the frame just handed over.
void endDisplayFrame() {
    if (touchControlsHook)
        touchControlsHook();
    if (optionsWindowHook)
        optionsWindowHook();
    endImGuiFrame();
#if ZEMBRA_HAVE_GPU
    copySceneIntoWindow();
    gpu::frame();
#else
    frameSubmitted.release();
#endif
    holdFrameLimit();
}

// Post effects: none yet, so the neutral values.
bool hasScreenEffects() { return false; }
float getScreenFadeLevel() { return 1.0f; }
// The value is dropped, so getScreenFadeLevel stays at 1 whatever is set here.
void setScreenFadeLevel(float) {}
float getZoomedTextFadeLevel() { return 1.0f; }
void setSmokeArea(float, float, float, float) {}
void suspendScreenEffects(bool) {}
