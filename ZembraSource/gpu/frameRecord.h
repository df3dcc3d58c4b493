// The record of one frame as the API thread builds it and the render thread executes it.
#pragma once
#include "gpu/gpu.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace gpu::detail {

// Limits of the handle tables.
constexpr uint16_t MaxTextures = 4096;
constexpr uint16_t MaxFrameBuffers = 256;
constexpr uint16_t MaxShaders = 512;
constexpr uint16_t MaxPrograms = 512;
constexpr uint16_t MaxUniforms = 512;
constexpr uint16_t MaxVertexBuffers = 4096;
constexpr uint16_t MaxVertexLayouts = 64;
constexpr uint8_t MaxAttachments = 8;
constexpr uint32_t MaxDrawsPerFrame = 1u << 18;
constexpr uint16_t MaxUniformArray = 256;
constexpr uint8_t MaxViewInputs = 4;

// A Memory with what is needed to let it go.
struct MemoryBlock {
    Memory memory;
    ReleaseFn release;
    void* userData;
    bool external; // the caller's data (makeRef), else our own allocation
};
// Frees our own blocks and calls the release function of references; null is accepted.
void releaseMemory(const Memory* memory);

enum class CommandKind : uint8_t {
    CreateTexture,
    UpdateTexture,
    DestroyTexture,
    CreateFrameBuffer,
    DestroyFrameBuffer,
    CreateShader,
    DestroyShader,
    CreateProgram,
    DestroyProgram,
    CreateUniform,
    DestroyUniform,
    CreateVertexBuffer,
    DestroyVertexBuffer,
    ReadTexture,
    StartTextureRead,
};

struct Command {
    explicit Command(CommandKind commandKind) : kind(commandKind) {}
    CommandKind kind;
    uint16_t handle = InvalidHandle;
    const Memory* memory = nullptr;
    // textures
    uint16_t x = 0, y = 0, width = 0, height = 0, pitch = 0;
    TextureFormat format = TextureFormat::RGBA8;
    bool hasMips = false;
    uint64_t flags = 0;
    void* readTarget = nullptr;
    uint32_t readNumber = 0; // StartTextureRead
    // frame buffers
    uint8_t count = 0;
    uint16_t attachments[MaxAttachments] = {};
    bool destroyTextures = false;
    // shaders and programs
    ShaderStage stage = ShaderStage::Vertex;
    uint16_t vertexShader = InvalidHandle, fragmentShader = InvalidHandle;
    // uniforms
    UniformType uniformType = UniformType::Vec4;
    uint16_t num = 0;
    std::string name;
    // vertex buffers
    uint16_t layout = InvalidHandle;
};

struct ViewSettings {
    char name[32] = {};
    uint16_t x = 0, y = 0, width = 0, height = 0;
    // setViewPlacement: where the picture lies when it is not the rect (width 0: none).
    int16_t placeX = 0, placeY = 0;
    uint16_t placeWidth = 0, placeHeight = 0;
    uint16_t replayOf = InvalidHandle; // setViewReplay: the view whose draws it draws again
    uint16_t clearFlags = ClearNone;
    uint32_t clearRgba = 0x000000FF;
    float clearDepth = 1.0f;
    uint8_t clearStencil = 0;
    ViewMode mode = ViewMode::Default;
    uint16_t frameBuffer = InvalidHandle;
    float viewProj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // setViewKeepsTarget and setViewInput: redrawn only where it changed, from what it reads.
    bool keepsTarget = false;
    uint16_t inputs[MaxViewInputs] = {InvalidHandle, InvalidHandle, InvalidHandle, InvalidHandle};
    float inputReach[MaxViewInputs] = {};
};

struct Binding {
    uint16_t texture = InvalidHandle;
    uint32_t samplerFlags = SamplerFromTexture;
};

enum class VertexSource : uint8_t { None, Transient, Static };

struct DrawItem {
    uint64_t state = StateDefault;
    uint32_t blendRgba = 0;
    uint32_t stencilFront = StencilNone, stencilBack = StencilNone;
    uint16_t scissorX = 0, scissorY = 0, scissorWidth = 0, scissorHeight = 0; // width 0: none
    uint16_t program = InvalidHandle;
    uint16_t view = 0;
    VertexSource vertexSource = VertexSource::None;
    uint16_t vertexBuffer = InvalidHandle; // static buffer handle
    uint16_t layout = InvalidHandle;
    uint32_t startVertex = 0, numVertices = 0;
    bool indexed = false;
    uint32_t startIndex = 0, numIndices = 0;
    uint32_t uniformEnd = 0; // uniform stream position when submitted
    uint8_t bindingMask = 0;
    Binding bindings[TextureStages];
};

// A blit's source: a texture, or the window's back buffer (src is then InvalidHandle).
struct BlitItem {
    uint16_t view;
    uint16_t dst, src;
    uint16_t dstX, dstY, srcX, srcY, width, height;
};

// A box of pixels of a view's target or of the window, from the top left.
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
};

inline bool isEmpty(const PixelBox& box) { return box.width <= 0 || box.height <= 0; }

inline PixelBox intersect(const PixelBox& a, const PixelBox& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return x1 > x0 && y1 > y0 ? PixelBox{x0, y0, x1 - x0, y1 - y0} : PixelBox{};
}

// The smallest box holding both (an empty one adds nothing).
inline PixelBox unite(const PixelBox& a, const PixelBox& b) {
    if (isEmpty(a))
        return b;
    if (isEmpty(b))
        return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

inline bool contains(const PixelBox& outer, const PixelBox& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

struct DestroyedHandle {
    CommandKind kind;
    uint16_t handle;
};

// A frame's transient bytes: made without filling them, since every byte handed out is written by
// its user before the frame is executed, so that the pages of a large buffer that frames never
// reach are not touched at all (the program asks for several megabytes and uses a few hundred
// kilobytes).
class TransientBytes {
public:
    void resize(size_t size) {
        bytes.reset(new uint8_t[size]);
        count = size;
    }
    uint8_t* data() { return bytes.get(); }
    const uint8_t* data() const { return bytes.get(); }
    size_t size() const { return count; }

private:
    std::unique_ptr<uint8_t[]> bytes;
    size_t count = 0;
};

struct Frame {
    uint32_t number = 0;
    bool initRequest = false;
    bool shutdownRequest = false;
    bool present = true; // false: the window's back buffer is not swapped (submitResources)
    Init initSettings;
    uint32_t width = 0, height = 0, resetFlags = 0;
    std::vector<Command> pre;  // creations and updates, in recording order, before the views
    std::vector<Command> post; // read-backs and destructions, after the views
    std::vector<DrawItem> draws;
    std::vector<BlitItem> blits;
    // setUniform calls: a word (handle | num << 16), then the values as 32-bit words.
    std::vector<uint32_t> uniformStream;
    ViewSettings views[ViewCount];
    bool touched[ViewCount] = {};
    TransientBytes transientVertices;
    uint32_t transientVertexUsed = 0;
    TransientBytes transientIndices;
    uint32_t transientIndexUsed = 0;
    std::vector<DestroyedHandle> destroyed;
    uint32_t droppedDraws = 0;
    bool keptTargetsWhole = false; // setKeptTargetsWhole

    // Empties the record for the next frame, keeping its capacity.
    void clear() {
        initRequest = shutdownRequest = false;
        present = true;
        pre.clear();
        post.clear();
        draws.clear();
        blits.clear();
        uniformStream.clear();
        std::memset(touched, 0, sizeof(touched));
        transientVertexUsed = transientIndexUsed = 0;
        destroyed.clear();
        droppedDraws = 0;
    }
};

// Words one value of a uniform takes in the stream and in the stored values.
inline uint32_t uniformWords(UniformType type) { return type == UniformType::Sampler ? 1 : type == UniformType::Vec4 ? 4 : 16; }

// Vertex layouts in use, registered by their hash on first use; read by the render thread only for
// layouts registered before the frame that uses them was submitted.
uint16_t registerLayout(const VertexLayout& layout);
const VertexLayout* findLayout(uint16_t id);

// Reads of startTextureRead: the render thread hands in what arrived, the API thread takes it.
void openTextureRead(uint32_t read);
void noteTextureReadArrived(uint32_t read, std::vector<uint8_t>&& texels);
void forgetTextureReads();

// Bytes per texel of a format.
uint32_t texelBytes(TextureFormat format);
bool isIntegerFormat(TextureFormat format);
bool isDepthFormat(TextureFormat format);
const char* formatName(TextureFormat format);

} // namespace gpu::detail
