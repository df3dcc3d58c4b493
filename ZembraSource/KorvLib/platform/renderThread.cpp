// The main thread's side of the rendering library: the window's attributes, the render thread and
// the rendering of the frames the game thread submits.
#include "platform/displayLayer.h"

#include <chrono>
#include <thread>

#if ZEMBRA_HAVE_GPU
#include "gpu/gpu.h"

void prepareWindowForRendering() { gpu::setWindowAttributes(); }

bool becomeRenderThread() {
    gpu::renderFrame(-1); // before the library starts: this thread becomes its render thread
    return true;
}

RenderResult renderSubmittedFrame(int timeoutMs) {
    gpu::RenderResult r = gpu::renderFrame(timeoutMs);
    return r == gpu::RenderResult::Rendered || r == gpu::RenderResult::Exiting ? RenderResult::Rendered : RenderResult::Timeout;
}
#else
// Without the rendering library nothing is rendered: the wait for a frame is a short pause, after
// which the main thread looks for the game thread's submission.
void prepareWindowForRendering() {}

bool becomeRenderThread() { return true; }

RenderResult renderSubmittedFrame(int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return RenderResult::Timeout;
}
#endif
