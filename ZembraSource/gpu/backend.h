// What a back end does with an executed frame; the executor decides the order.
#pragma once
#include "gpu/frameRecord.h"

#include <memory>

namespace gpu::detail {

// The render side's table of uniforms: names for matching programs, and the values carried from
// one frame to the next.
struct RenderUniform {
    bool alive = false;
    std::string name;
    UniformType type = UniformType::Vec4;
    uint16_t num = 0;
    std::vector<uint32_t> values; // num x uniformWords(type)
};
struct RenderUniforms {
    RenderUniform entries[MaxUniforms];
    uint32_t version = 0; // changes with every creation and destruction
};

class Backend {
public:
    virtual ~Backend() = default;
    // Starts on the render thread; fills the caps. False when it could not start.
    virtual bool start(const Init& settings, Caps* caps, const RenderUniforms* uniforms) = 0;
    virtual void stop() = 0;
    // Before anything of the frame: back-buffer size, transient data.
    virtual void beginFrame(const Frame& frame) = 0;
    // A creation, update, read-back or destruction.
    virtual void runCommand(const Command& command) = 0;
    // The uniform handles a program reads, one per slot (InvalidHandle for slots fed otherwise).
    virtual const std::vector<uint16_t>* programUniforms(uint16_t program) = 0;
    virtual bool blit(const BlitItem& blit) = 0;
    // Binds the view's target and clears it; false when the target cannot be drawn into. A cut (target
    // pixels) limits the clear and every draw of the view to that box besides their own scissors.
    virtual bool beginView(const Frame& frame, ViewId view, const PixelBox* cut = nullptr) = 0;
    // values: one pointer per slot of programUniforms (null when never set). False when skipped.
    virtual bool draw(const Frame& frame, const DrawItem& item, const uint32_t* const* values) = 0;
    // After the views and the post commands: present and check for errors.
    virtual void endFrame(const Frame& frame) = 0;
    virtual uint32_t errorCount() const = 0;
    // Waits until the work asked of the GPU so far is done (view timing).
    virtual void finish() {}
    // After the first frame that presents nothing, on the render thread while the API thread
    // prepares its first frame: what a driver does once, on first use (its shader compiler, its
    // code generation, its copy out of the back buffer), done with throwaway objects so that the
    // first frame does not wait for it. Leaves nothing behind.
    virtual void warmUp() {}
};

std::unique_ptr<Backend> makeGlBackend();
std::unique_ptr<Backend> makeNullBackend();

} // namespace gpu::detail
