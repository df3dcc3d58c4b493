// The rendering library: views, programs, textures, frame buffers, transient buffers and uniforms over
// OpenGL 3.3 core. Calls are recorded on the API thread (the thread that calls init) into a frame;
// frame() submits it and renderFrame() executes it on the render thread, which owns the GL context.
// When renderFrame is never called before init, the API thread renders too, inside frame().
// Every handle is 16 bits, 0xFFFF meaning none; a draw that misses a handle is skipped silently.
#pragma once
#include "gpu/gpuFlags.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gpu {

constexpr uint16_t InvalidHandle = 0xFFFF;
struct TextureHandle {
    uint16_t idx = InvalidHandle;
};
struct FrameBufferHandle {
    uint16_t idx = InvalidHandle;
};
struct ShaderHandle {
    uint16_t idx = InvalidHandle;
};
struct ProgramHandle {
    uint16_t idx = InvalidHandle;
};
struct UniformHandle {
    uint16_t idx = InvalidHandle;
};
struct VertexBufferHandle {
    uint16_t idx = InvalidHandle;
};
template <class Handle> constexpr bool isValid(Handle handle) { return handle.idx != InvalidHandle; }

using ViewId = uint16_t;
constexpr int ViewCount = 256;
constexpr int TextureStages = 8;

enum class RendererType : uint8_t { Noop, Direct3D11, Direct3D12, OpenGL, OpenGLES, Vulkan, Metal, Count };
enum class RenderResult : uint8_t { NoContext, Rendered, Timeout, Exiting };

struct Init {
    // Any back end but Noop starts OpenGL (with a line naming the one asked for); Count asks for
    // none and starts OpenGL; Noop records and executes nothing (tests, tools).
    RendererType type = RendererType::OpenGL;
    void* window = nullptr; // the SDL_Window, made after setWindowAttributes with SDL_WINDOW_OPENGL
    uint32_t width = 0, height = 0;
    uint32_t resetFlags = ResetNone;
    uint32_t transientVertexBytes = 0x600000;
    uint32_t transientIndexBytes = 0x200000;
};

struct Caps {
    RendererType rendererType = RendererType::Noop;
    bool homogeneousDepth = false; // clip depth runs -1..1
    bool originBottomLeft = false; // rendered textures hold their bottom row first
    uint16_t maxTextureSize = 0;
};

struct Stats {
    uint32_t frameNumber = 0;       // last frame executed
    uint32_t numDraws = 0;          // draws executed in it
    uint32_t numSkippedDraws = 0;   // draws dropped for a missing handle or buffer
    uint32_t numRehearsedDraws = 0; // draws into the window of a frame that presents nothing
    uint32_t numViews = 0;          // views that cleared or drew in it
    uint32_t numBlits = 0;
    uint32_t glErrors = 0; // GL errors seen since init
};

// ---- Life cycle ----
// Asks SDL for a GL 3.3 core context with a depth and stencil back buffer; call before making the window.
void setWindowAttributes();
// Starts the library; false (with a log line) when the back end could not start.
bool init(const Init& settings);
// Stops the library and frees everything it made; init may be called again afterwards.
void shutdown();
// New back-buffer size and flags (ResetVsync), applied from the next frame.
void reset(uint32_t width, uint32_t height, uint32_t flags = ResetNone);
// Submits the recorded frame and returns its number (frames count from 1). Waits while the render
// thread still executes the previous frame.
uint32_t frame();
// Submits what was recorded as a frame that presents nothing: the render thread makes the textures,
// programs and buffers created so far (and runs whatever was drawn into targets) while the caller
// goes on, without a picture of the window. Its draws into the window are rehearsed: the driver
// readies their programs in the state they are drawn with (its code for them) and draws nothing;
// the window is neither cleared nor drawn into. Returns its number, as frame() does. The first such
// frame after init is followed by the driver's one-time work (see warmUp in the back end).
uint32_t submitResources();
// Render thread: executes the submitted frame, waiting for it at most timeoutMs (negative: no limit).
// Called before init it makes its caller the render thread and returns NoContext at once.
RenderResult renderFrame(int32_t timeoutMs = -1);
RendererType getRendererType();
const char* getRendererName(RendererType type);
const Caps* getCaps();
Stats getStats();
// Test aid: keeps one line per executed command until taken.
void setTrace(bool on);
std::vector<std::string> takeTrace();
// Test aid: with the trace on, each draw line is followed by the draw's stencil, scissor and the vec4
// uniforms set since the draw submitted before it ("  stencil equal ref 17 pass keep", "  uniform
// u_name 1 2 3 4").
void setTraceDetails(bool on);
// One view's share of an executed frame, measured with view timing on.
struct ViewTime {
    uint16_t view = 0;
    std::string name;
    double wallMs = 0;
    double cpuMs = 0; // the process's CPU time: a software rasteriser's own threads count in it
};
// Benchmark aid: with it on, the render thread waits for each view's GPU work (its blits and draws)
// to finish before the next view starts, and times it, so that a frame's cost can be told apart by
// pass. Off by default: the waits keep the driver from overlapping the views.
void setViewTiming(bool on);
// The view times of the last frame executed with view timing on, in execution order; each frame's
// times are taken once (empty when there are none new). The frame's start (its creations and
// uploads) comes first as view ViewCount, "Frame start"; its end (read-backs, destructions and the
// present) last as view ViewCount + 1, "Frame end".
std::vector<ViewTime> takeViewTimes();

// ---- Memory handed to the library ----
struct Memory {
    uint8_t* data;
    uint32_t size;
};
using ReleaseFn = void (*)(void* data, void* userData);
// A block of the library's own, filled by the caller before handing it over.
const Memory* alloc(uint32_t size);
// A copy, made now.
const Memory* copy(const void* data, uint32_t size);
// The caller's data, read when the command executes; release is called once it has been used.
const Memory* makeRef(const void* data, uint32_t size, ReleaseFn release = nullptr, void* userData = nullptr);

// ---- Views (0..255), executed in id order; settings are kept from frame to frame ----
enum class ViewMode : uint8_t { Default, Sequential };
void setViewName(ViewId view, const char* name);
// Top-left origin in the view's target; a width or height of 0 means the whole target.
void setViewRect(ViewId view, uint16_t x, uint16_t y, uint16_t width, uint16_t height);
// Where the view's picture lies in its target when that is not its rect: the picture (the GL
// viewport) at (x, y), width x height, its corner may lie left of or above the target; the rect then
// only cuts (the clear, the draws, to the target as well) and the draws' scissors count from the
// picture's corner. A width or height of 0 puts the picture back on the rect.
void setViewPlacement(ViewId view, int16_t x, int16_t y, uint16_t width, uint16_t height);
// The view draws the draws submitted to `source` once more (with the source's transform) in its own
// target, rect and placement, after its own: a second copy of a picture without submitting it
// twice. InvalidHandle: none.
void setViewReplay(ViewId view, uint16_t source);
// Clears once at the start of the view, inside its rect; rgba as 0xRRGGBBAA.
void setViewClear(ViewId view, uint16_t flags, uint32_t rgba = 0x000000FF, float depth = 1.0f, uint8_t stencil = 0);
// Draws run in submission order in both modes.
void setViewMode(ViewId view, ViewMode mode);
// An invalid handle draws into the back buffer.
void setViewFrameBuffer(ViewId view, FrameBufferHandle frameBuffer);
// Column-major 4x4 matrices (null: identity); shaders see u_viewProj = proj * view.
void setViewTransform(ViewId view, const float* viewMatrix, const float* projMatrix);
// A view drawing into a frame buffer whose contents stay from frame to frame: it redraws (its clear
// and its draws cut by scissor) only the part of its target that may differ from what it left there
// when it last ran, and keeps the rest. Each draw is summed up by a hash of everything it reads and
// the box it may write (its scissor, else the view's rect): from the first draw that differs on,
// the boxes of the later draws of both frames are redrawn, and so is what changed of the targets
// it reads through setViewInput. All of it after anything else wrote the target (a blit, an
// update, another view, a new texture), on its first frame, and when its draws blend or test the
// depth without a clear of the whole target before them. Views into the window are drawn whole.
void setViewKeepsTarget(ViewId view, bool on);
// What a view reads of the target of an earlier view of the frame (slot 0..3; source InvalidHandle
// empties the slot): the part of that target changed since this view last read it, grown by
// `reach` of its texels (the farthest a texel it reads lies from a pixel's centre, as mapped onto
// that target, counting the filter) and scaled to this view's target, is redrawn. Unknown changes
// (its view drawn whole, or written by anything else) redraw all of this view.
void setViewInput(ViewId view, uint8_t slot, ViewId source, float reach);
// Test aid: every view drawn whole, as without setViewKeepsTarget, while still noting what it drew.
void setKeptTargetsWhole(bool on);
// Makes the view run (clear) this frame even with nothing submitted to it.
void touch(ViewId view);
// A left-handed orthographic projection for setViewTransform; depth -1..1 when homogeneousDepth.
void orthoMatrix(float* out, float left, float right, float bottom, float top, float zNear, float zFar, bool homogeneousDepth);

// ---- Textures and frame buffers ----
enum class TextureFormat : uint8_t { R8U, RG8U, R8, RGBA8, D24S8, Count };
// flags: SamplerXxx (default sampling) and TextureXxx uses; data (may be null) holds width x height texels.
TextureHandle createTexture2D(uint16_t width, uint16_t height, bool hasMips, TextureFormat format, uint64_t flags = TextureNone,
                              const Memory* data = nullptr);
// Replaces a rectangle; pitch is the bytes from one source row to the next (0xFFFF: rows packed).
void updateTexture2D(TextureHandle texture, uint16_t x, uint16_t y, uint16_t width, uint16_t height, const Memory* data,
                     uint16_t pitch = 0xFFFF);
// Copies the whole texture into data (width x height texels, rows as stored: see Caps) at the end of
// the current frame; returns the frame number from which frame() has returned with the data in place.
uint32_t readTexture(TextureHandle texture, void* data);
// Reads the whole texture back without stalling either thread: at the end of the current frame the
// GPU copies it into a buffer of the library's own behind a fence, and a later frame collects it
// once the fence has passed. Returns the read's number, 0 when none could start (no such texture,
// or the Noop back end, which executes nothing).
uint32_t startTextureRead(TextureHandle texture);
// Once the read has arrived: moves its texels (width x height, rows as stored: see Caps; empty when
// the texture was gone by then) into out, forgets the read and returns true. False while the read
// is still on its way, and for a number that is not (or no longer) a read.
bool takeTextureRead(uint32_t read, std::vector<uint8_t>& out);
// Forgets a read, arrived or not; its texels are dropped when they arrive.
void cancelTextureRead(uint32_t read);
void destroy(TextureHandle texture);
// Colour textures and at most one depth texture, all of one size.
FrameBufferHandle createFrameBuffer(uint8_t count, const TextureHandle* textures, bool destroyTextures = false);
void destroy(FrameBufferHandle frameBuffer);
// Copies texels (texture coordinates as stored) between two textures of matching kinds; blits of a
// view run before its draws. A width or height of 0xFFFF copies as much as both textures hold.
void blit(ViewId view, TextureHandle dst, uint16_t dstX, uint16_t dstY, TextureHandle src, uint16_t srcX = 0, uint16_t srcY = 0,
          uint16_t width = 0xFFFF, uint16_t height = 0xFFFF);
// Copies a rectangle of the window's back buffer (window pixels from the bottom left, as GL stores
// them) into a colour texture, as the window holds it after the earlier views of the frame. Made
// every frame into the same texture (and the only copy out of the window in the frame), it copies
// only the part that the frame's draws into the window may have changed since the last one.
void blitFromBackBuffer(ViewId view, TextureHandle dst, uint16_t dstX, uint16_t dstY, uint16_t srcX, uint16_t srcY,
                        uint16_t width, uint16_t height);

// ---- Shaders, programs and uniforms ----
// GLSL 330 sources. Vertex inputs are named a_position, a_normal, a_color0, a_color1, a_texcoord0..3.
enum class ShaderStage : uint8_t { Vertex, Fragment };
ShaderHandle createShader(ShaderStage stage, const Memory* source);
ProgramHandle createProgram(ShaderHandle vertex, ShaderHandle fragment, bool destroyShaders = false);
void destroy(ShaderHandle shader);
void destroy(ProgramHandle program);
// Uniforms are matched by name with the programs' own; u_viewProj is set from the view. Creating a
// name twice gives the same handle.
enum class UniformType : uint8_t { Sampler, Vec4, Mat4 };
UniformHandle createUniform(const char* name, UniformType type, uint16_t num = 1);
void destroy(UniformHandle uniform);
// Values stay until set again; each submit sees the values of the moment it was called.
void setUniform(UniformHandle uniform, const void* value, uint16_t num = 1);
// Binds a texture to a stage for the next submit and points the sampler uniform at it.
void setTexture(uint8_t stage, UniformHandle sampler, TextureHandle texture, uint32_t samplerFlags = SamplerFromTexture);

// ---- Vertex layouts and buffers ----
enum class Attrib : uint8_t { Position, Normal, Color0, Color1, TexCoord0, TexCoord1, TexCoord2, TexCoord3, Count };
enum class AttribType : uint8_t { Uint8, Int16, Float };
struct VertexLayout {
    VertexLayout& begin();
    VertexLayout& add(Attrib attrib, uint8_t num, AttribType type, bool normalized = false, bool asInt = false);
    VertexLayout& skip(uint8_t bytes);
    VertexLayout& end();
    bool has(Attrib attrib) const { return attribs[int(attrib)].num != 0; }

    struct Element {
        uint8_t num = 0;
        AttribType type = AttribType::Float;
        bool normalized = false;
        bool asInt = false;
        uint16_t offset = 0;
    };
    Element attribs[int(Attrib::Count)];
    uint16_t stride = 0;
    uint32_t hash = 0;
};

struct TransientVertexBuffer {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t startVertex = 0;
    uint16_t stride = 0;
    uint16_t layout = InvalidHandle;
};
struct TransientIndexBuffer {
    uint8_t* data = nullptr; // 16-bit indices
    uint32_t size = 0;
    uint32_t startIndex = 0;
};
// How many of num vertices (indices) fit in this frame's transient memory.
uint32_t getAvailTransientVertexBuffer(uint32_t num, const VertexLayout& layout);
uint32_t getAvailTransientIndexBuffer(uint32_t num);
// Space for this frame only; when it does not fit the buffer comes back empty (size 0).
void allocTransientVertexBuffer(TransientVertexBuffer* buffer, uint32_t num, const VertexLayout& layout);
void allocTransientIndexBuffer(TransientIndexBuffer* buffer, uint32_t num);
VertexBufferHandle createVertexBuffer(const Memory* data, const VertexLayout& layout);
void destroy(VertexBufferHandle buffer);

// ---- Draws ----
// rgba is the constant colour of BlendFactorColor.
void setState(uint64_t state, uint32_t rgba = 0);
// back StencilNone: the front word applies to both faces.
void setStencil(uint32_t front, uint32_t back = StencilNone);
// Top-left origin in the view's target; clipped to the view rect.
void setScissor(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
void setVertexBuffer(const TransientVertexBuffer* buffer, uint32_t start = 0, uint32_t num = 0xFFFFFFFFu);
void setVertexBuffer(VertexBufferHandle buffer, uint32_t start = 0, uint32_t num = 0xFFFFFFFFu);
void setIndexBuffer(const TransientIndexBuffer* buffer, uint32_t first = 0, uint32_t num = 0xFFFFFFFFu);
// Queues the draw in the view; depth is accepted for sorting compatibility and not used.
void submit(ViewId view, ProgramHandle program, uint32_t depth = 0, uint8_t discardFlags = DiscardAll);
// Forgets parts of the draw being built without submitting it.
void discard(uint8_t flags = DiscardAll);

} // namespace gpu
