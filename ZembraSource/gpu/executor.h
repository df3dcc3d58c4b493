// Runs a submitted frame on the render thread: resources first, then the views in id order (each
// view's blits before its draws), then read-backs and destructions.
#pragma once
#include "gpu/backend.h"
#include "gpu/keptTargets.h"
#include "gpu/windowChanges.h"

#include <mutex>

namespace gpu::detail {

class Executor {
public:
    // Starts a back end of the given type (Noop or OpenGL).
    bool start(const Init& settings, Caps* caps);
    void stop();
    bool running() const { return backend != nullptr; }
    // The back end's one-time driver work, while the render thread has nothing else to do.
    void warmUp() {
        if (backend)
            backend->warmUp();
    }
    void run(const Frame& frame);
    Stats stats();
    std::vector<ViewTime> takeViewTimes();

private:
    void runCommand(const Command& command);
    void snapshotUniforms(const Frame& frame);
    void storeUniforms(const Frame& frame);
    void traceDrawDetails(const Frame& frame, uint32_t index);
    bool runBlit(const Frame& frame, const BlitItem& blit, bool oneWindowCopy);

    std::unique_ptr<Backend> backend;
    RenderUniforms uniforms;
    // Per draw, the values each slot of its program sees (taken in recording order).
    std::vector<const uint32_t*> slotValues;
    std::vector<uint32_t> slotOffset;
    const uint32_t* latest[MaxUniforms] = {};
    std::vector<uint32_t> drawOrder;
    std::vector<uint32_t> blitOrder;
    uint32_t viewDrawStart[ViewCount + 1] = {};
    uint32_t viewBlitStart[ViewCount + 1] = {};
    WindowChanges windowChanges;
    KeptTargets keptTargets;
    bool originBottomLeft = false;
    std::mutex statsMutex;
    Stats lastStats;
    std::vector<ViewTime> lastViewTimes; // of the last frame run with view timing on, until taken
};

// The trace kept for tests (setTrace/takeTrace).
bool tracing();
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace gpu::detail
