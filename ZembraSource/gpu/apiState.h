// What the API thread keeps between calls: live handles, their descriptions, the views and the frame
// being recorded.
#pragma once
#include "gpu/executor.h"

#include <atomic>
#include <memory>
#include <semaphore>

namespace gpu::detail {

// Handles of one kind. A destroyed handle stays out of use until its frame is submitted, so that a
// new object never takes it while the render side still knows the old one.
class HandlePool {
public:
    void reset(uint16_t capacity);
    uint16_t take(); // InvalidHandle when full
    void kill(uint16_t handle) { alive[handle] = 0; }
    void giveBack(uint16_t handle) { freeList.push_back(handle); }
    bool isAlive(uint16_t handle) const { return handle < alive.size() && alive[handle]; }

private:
    std::vector<uint16_t> freeList;
    std::vector<uint8_t> alive;
};

struct ApiTexture {
    uint16_t width = 0, height = 0;
    TextureFormat format = TextureFormat::RGBA8;
};
struct ApiFrameBuffer {
    uint8_t count = 0;
    uint16_t attachments[MaxAttachments] = {};
    bool destroyTextures = false;
};
struct ApiUniform {
    std::string name;
    UniformType type = UniformType::Vec4;
    uint16_t num = 0;
    int references = 0;
    std::vector<uint32_t> values; // as last set, to send whole arrays and skip unchanged values
};
struct ApiVertexBuffer {
    uint32_t numVertices = 0;
    uint16_t layout = InvalidHandle;
};

// How the render thread was chosen.
enum class ThreadMode : uint8_t {
    Idle,    // not started, no render thread
    Claimed, // renderFrame was called before init: that thread renders
    Single,  // started without a render thread: frame() renders
    Multi,   // started with a render thread
};

struct ApiState {
    bool initialized = false;
    bool keptTargetsWhole = false; // setKeptTargetsWhole
    Caps caps;
    HandlePool textures, frameBuffers, shaders, programs, uniforms, vertexBuffers;
    ApiTexture textureInfo[MaxTextures];
    ApiFrameBuffer frameBufferInfo[MaxFrameBuffers];
    ApiUniform uniformInfo[MaxUniforms];
    ApiVertexBuffer vertexBufferInfo[MaxVertexBuffers];
    ViewSettings views[ViewCount];
    std::unique_ptr<Frame> frames[2];
    Frame* recording = nullptr;
    Frame* executing = nullptr;
    DrawItem building;
    uint32_t submitted = 0;
    uint32_t width = 0, height = 0, resetFlags = 0;
};

ApiState& api();
// Marks a handle destroyed on the API side and queues its destruction after the frame's views.
void queueDestroy(CommandKind kind, HandlePool& pool, uint16_t handle);

} // namespace gpu::detail
