// The back end that executes nothing: frames are recorded and walked, no GL is touched.
#include "gpu/backend.h"

namespace gpu::detail {
namespace {

// Answers the back end's calls with success and does no work, so a recorded frame can be walked
// without a graphics context. start reports fixed caps, with depth from 0 to 1 and a top-left
// origin, and the calls that return a bool return true. No state is held between calls.
class NullBackend final : public Backend {
public:
    bool start(const Init&, Caps* caps, const RenderUniforms*) override {
        caps->rendererType = RendererType::Noop;
        caps->homogeneousDepth = false;
        caps->originBottomLeft = false;
        // The same limit createTexture2D falls back to when the caps give none.
        caps->maxTextureSize = 16384;
        return true;
    }
    void stop() override {}
    void beginFrame(const Frame&) override {}
    void runCommand(const Command&) override {}
    const std::vector<uint16_t>* programUniforms(uint16_t) override { return nullptr; }
    bool blit(const BlitItem&) override { return true; }
    bool beginView(const Frame&, ViewId, const PixelBox*) override { return true; }
    bool draw(const Frame&, const DrawItem&, const uint32_t* const*) override { return true; }
    void endFrame(const Frame&) override {}
    uint32_t errorCount() const override { return 0; }
};

} // namespace

std::unique_ptr<Backend> makeNullBackend() { return std::make_unique<NullBackend>(); }

} // namespace gpu::detail
