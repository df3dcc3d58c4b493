// Start, stop and the frame hand-over between the API thread and the render thread.
#include "gpu/apiState.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace gpu {
namespace detail {

namespace {

ApiState state;
std::atomic<ThreadMode> threadMode{ThreadMode::Idle};
// One frame in flight: the API thread takes frameRendered before handing a frame over and gives
// frameSubmitted; the render thread takes frameSubmitted and gives frameRendered when done.
std::counting_semaphore<2> frameSubmitted{0};
std::counting_semaphore<2> frameRendered{1};
Executor executor;
// Written by the render thread while it executes the first frame; read after the hand-over.
bool startSucceeded = false;
// Render thread: the driver's one-time work is done (after the first frame that presents nothing).
bool warmedUp = false;
Caps startedCaps;

// Executes one frame on the calling thread; true when it was the last one.
bool executeFrame(const Frame& frame) {
    if (frame.initRequest) {
        startSucceeded = executor.start(frame.initSettings, &startedCaps);
        warmedUp = false;
    }
    executor.run(frame);
    if (frame.shutdownRequest) {
        executor.stop();
        return true;
    }
    return false;
}

void giveBackHandles(const Frame& frame) {
    ApiState& s = state;
    for (const DestroyedHandle& destroyed : frame.destroyed) {
        switch (destroyed.kind) {
        case CommandKind::DestroyTexture: s.textures.giveBack(destroyed.handle); break;
        case CommandKind::DestroyFrameBuffer: s.frameBuffers.giveBack(destroyed.handle); break;
        case CommandKind::DestroyShader: s.shaders.giveBack(destroyed.handle); break;
        case CommandKind::DestroyProgram: s.programs.giveBack(destroyed.handle); break;
        case CommandKind::DestroyUniform: s.uniforms.giveBack(destroyed.handle); break;
        case CommandKind::DestroyVertexBuffer: s.vertexBuffers.giveBack(destroyed.handle); break;
        default: break;
        }
    }
}

void resetApiState(const Init* settings) {
    ApiState& s = state;
    s.caps = Caps{};
    s.textures.reset(MaxTextures);
    s.frameBuffers.reset(MaxFrameBuffers);
    s.shaders.reset(MaxShaders);
    s.programs.reset(MaxPrograms);
    s.uniforms.reset(MaxUniforms);
    s.vertexBuffers.reset(MaxVertexBuffers);
    for (auto& info : s.textureInfo)
        info = ApiTexture{};
    for (auto& info : s.frameBufferInfo)
        info = ApiFrameBuffer{};
    for (auto& info : s.uniformInfo)
        info = ApiUniform{};
    for (auto& info : s.vertexBufferInfo)
        info = ApiVertexBuffer{};
    for (auto& view : s.views)
        view = ViewSettings{};
    s.building = DrawItem{};
    s.keptTargetsWhole = false;
    s.submitted = 0;
    for (auto& frame : s.frames)
        frame.reset();
    s.recording = s.executing = nullptr;
    forgetTextureReads();
    if (!settings)
        return;
    for (auto& frame : s.frames) {
        frame = std::make_unique<Frame>();
        frame->transientVertices.resize(settings->transientVertexBytes);
        frame->transientIndices.resize(settings->transientIndexBytes);
    }
    s.recording = s.frames[0].get();
    s.executing = s.frames[1].get();
    s.width = settings->width;
    s.height = settings->height;
    s.resetFlags = settings->resetFlags;
}

// Waits until the render thread has executed everything submitted so far.
void waitForRenderThread() {
    if (threadMode.load() != ThreadMode::Multi)
        return;
    frameRendered.acquire();
    frameRendered.release();
}

} // namespace

ApiState& api() { return state; }

void HandlePool::reset(uint16_t capacity) {
    alive.assign(capacity, 0);
    freeList.clear();
    freeList.reserve(capacity);
    for (uint32_t handle = capacity; handle-- > 0;)
        freeList.push_back(uint16_t(handle));
}

uint16_t HandlePool::take() {
    if (freeList.empty())
        return InvalidHandle;
    const uint16_t handle = freeList.back();
    freeList.pop_back();
    alive[handle] = 1;
    return handle;
}

void queueDestroy(CommandKind kind, HandlePool& pool, uint16_t handle) {
    pool.kill(handle);
    Command command{kind};
    command.handle = handle;
    state.recording->post.push_back(std::move(command));
    state.recording->destroyed.push_back({kind, handle});
}

} // namespace detail

using namespace detail;

void setWindowAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

const char* getRendererName(RendererType type) {
    switch (type) {
    case RendererType::Noop: return "Noop";
    case RendererType::Direct3D11: return "Direct3D 11";
    case RendererType::Direct3D12: return "Direct3D 12";
    case RendererType::OpenGL: return "OpenGL";
    case RendererType::OpenGLES: return "OpenGL ES";
    case RendererType::Vulkan: return "Vulkan";
    case RendererType::Metal: return "Metal";
    case RendererType::Count: break;
    }
    return "unknown";
}

bool init(const Init& settings) {
    ApiState& s = state;
    if (s.initialized) {
        std::printf("[GPU] ERROR: the rendering library is already started\n");
        return false;
    }
    Init run = settings;
    if (run.type == RendererType::Count) {
        run.type = RendererType::OpenGL; // no back end asked for: this platform's own, without a line
    } else if (run.type != RendererType::Noop && run.type != RendererType::OpenGL) {
        // Only OpenGL exists on this platform; every other back end the options know maps to it.
        std::printf("[GPU] %s requested: starting the OpenGL back end\n", getRendererName(run.type));
        run.type = RendererType::OpenGL;
    }
    run.transientVertexBytes = std::clamp<uint32_t>(run.transientVertexBytes, 1u << 16, 1u << 28);
    run.transientIndexBytes = std::clamp<uint32_t>(run.transientIndexBytes, 1u << 16, 1u << 28);
    resetApiState(&run);

    ThreadMode expected = ThreadMode::Claimed;
    if (!threadMode.compare_exchange_strong(expected, ThreadMode::Multi))
        threadMode.store(ThreadMode::Single);
    s.initialized = true;
    startSucceeded = false;
    s.recording->initRequest = true;
    s.recording->initSettings = run;
    frame();
    waitForRenderThread();
    if (!startSucceeded) {
        std::printf("[GPU] ERROR: the %s back end did not start\n", getRendererName(run.type));
        s.initialized = false;
        threadMode.store(threadMode.load() == ThreadMode::Multi ? ThreadMode::Claimed : ThreadMode::Idle);
        resetApiState(nullptr);
        return false;
    }
    s.caps = startedCaps;
    std::printf("[GPU] Started the %s back end (%s)\n", getRendererName(s.caps.rendererType),
                threadMode.load() == ThreadMode::Multi ? "separate render thread" : "rendering on the API thread");
    return true;
}

void shutdown() {
    ApiState& s = state;
    if (!s.initialized)
        return;
    s.recording->shutdownRequest = true;
    frame();
    waitForRenderThread();
    s.initialized = false;
    resetApiState(nullptr);
    threadMode.store(ThreadMode::Idle);
}

void reset(uint32_t width, uint32_t height, uint32_t flags) {
    state.width = width;
    state.height = height;
    state.resetFlags = flags;
}

uint32_t frame() {
    ApiState& s = state;
    if (!s.initialized)
        return 0;
    Frame& recorded = *s.recording;
    std::copy(std::begin(s.views), std::end(s.views), std::begin(recorded.views));
    recorded.keptTargetsWhole = s.keptTargetsWhole;
    // Views whose frame buffer goes away with this frame draw into the back buffer from the next one.
    for (const DestroyedHandle& destroyed : recorded.destroyed)
        if (destroyed.kind == CommandKind::DestroyFrameBuffer)
            for (ViewSettings& view : s.views)
                if (view.frameBuffer == destroyed.handle)
                    view.frameBuffer = InvalidHandle;
    recorded.width = s.width;
    recorded.height = s.height;
    recorded.resetFlags = s.resetFlags;
    const uint32_t number = recorded.number = ++s.submitted;
    if (threadMode.load() == ThreadMode::Multi) {
        frameRendered.acquire();
        std::swap(s.recording, s.executing);
        giveBackHandles(*s.executing);
        frameSubmitted.release();
    } else {
        executeFrame(recorded);
        giveBackHandles(recorded);
    }
    s.recording->clear();
    return number;
}

uint32_t submitResources() {
    if (!state.initialized)
        return 0;
    state.recording->present = false;
    return frame();
}

RenderResult renderFrame(int32_t timeoutMs) {
    ThreadMode mode = threadMode.load();
    if (mode == ThreadMode::Idle) {
        if (threadMode.compare_exchange_strong(mode, ThreadMode::Claimed))
            return RenderResult::NoContext;
    }
    if (mode == ThreadMode::Single)
        return RenderResult::NoContext;
    if (timeoutMs < 0)
        frameSubmitted.acquire();
    else if (!frameSubmitted.try_acquire_for(std::chrono::milliseconds(timeoutMs)))
        return RenderResult::Timeout;
    const Frame& executing = *state.executing;
    const bool last = executeFrame(executing);
    // Read before the API thread goes on. After the frame of resources, which has readied the
    // driver for the first frame's own draws already.
    const bool warmUp = !executing.present && !warmedUp && executor.running() && !last;
    frameRendered.release();
    // The API thread goes on with its start meanwhile; its first frame waits only for what is
    // left of this.
    if (warmUp) {
        warmedUp = true;
        executor.warmUp();
    }
    return last ? RenderResult::Exiting : RenderResult::Rendered;
}

RendererType getRendererType() { return state.initialized ? state.caps.rendererType : RendererType::Noop; }

const Caps* getCaps() { return &state.caps; }

Stats getStats() { return executor.stats(); }
std::vector<ViewTime> takeViewTimes() { return executor.takeViewTimes(); }

} // namespace gpu
