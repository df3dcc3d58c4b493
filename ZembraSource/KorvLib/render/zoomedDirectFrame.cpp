// The zoomed aspect modes' picture drawn straight into the window: the game view placed at the
// display rect (its top above the window while the pan shows a lower band), drawn again into the
// scene target when the frame's whole picture is copied (the snapshot, the smoke or the fade), and
// the backdrop around it.
#include "render/screenEffects.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "gpu/gpu.h"
#include "platform/platform.h"
#include "render/renderBackend.h"

#include <algorithm>

namespace {

// The view that draws the game view's draws again into the scene target. The snapshot (and the
// menus' whole picture made from it) needs every row, the ones outside the window included; a
// second drawing of the scene costs less than reading the window back.
constexpr uint16_t wholePictureView = 2;

} // namespace

void resetZoomedPlacement() {
    screenEffects.zoomedDirect = false;
    screenEffects.viewRectsReady = false;
    gpu::setViewPlacement(0, 0, 0, 0, 0);
    gpu::setViewReplay(wholePictureView, gpu::InvalidHandle);
}

bool placeZoomedPicture() {
    ScreenEffects& fx = screenEffects;
    if (!fx.created || fx.direct || fx.keepSceneTarget || !isZoomedAspect() || screenEffectsOn() || fx.sceneFrameBuffer == 0xFFFF ||
        (!darknessDrawn && !glassVertices.empty()) || !isRenderSizeAutomatic(fx.viewport))
        return false;
    computeViewRects(); // the pan's one step of this frame
    fx.viewRectsReady = true;
    const DisplayRect& d = fx.displayRect;
    const DisplaySize window = effectsWindowSize();
    const int top = std::max(0, d.y), bottom = std::min(window.height, d.y + d.height);
    // A picture scaled (a width whose three quarters round up, the menus' whole 4:3 picture) or cut
    // at a side is composited from the scene target.
    if (d.width != fx.renderWidth || d.height != fx.renderHeight || d.x < 0 || d.x + d.width > window.width ||
        bottom <= top || d.y < -32768)
        return false;
    gpu::setViewFrameBuffer(0, gpu::FrameBufferHandle{});
    gpu::setViewRect(0, uint16_t(d.x), uint16_t(top), uint16_t(d.width), uint16_t(bottom - top));
    gpu::setViewPlacement(0, int16_t(d.x), int16_t(d.y), uint16_t(d.width), uint16_t(d.height));
    if (isSnapshotRequested() || fx.smokeArea[2] > 0.0f || fx.fadeLevel != 1.0f) {
        gpu::setViewName(wholePictureView, "Game again");
        gpu::setViewMode(wholePictureView, gpu::ViewMode::Sequential);
        gpu::setViewFrameBuffer(wholePictureView, gpu::FrameBufferHandle{fx.sceneFrameBuffer});
        gpu::setViewRect(wholePictureView, 0, 0, uint16_t(fx.renderWidth), uint16_t(fx.renderHeight));
        gpu::setViewClear(wholePictureView, gpu::ClearColor | gpu::ClearDepth | gpu::ClearStencil, 0x000000FF, 1.0f, 0);
        gpu::setViewReplay(wholePictureView, 0);
        gpu::setViewKeepsTarget(wholePictureView, true);
    }
    if (!options.ssao)
        fx.occlusionValid = false;
    fx.zoomedDirect = true;
    return true;
}

DisplayRect coverWindow(int bbw, int bbh, float aspect) {
    int height = int(float(bbw) / aspect + 0.5f), width = bbw;
    if (height < bbh) {
        height = bbh;
        width = int(float(bbh) * aspect + 0.5f);
    }
    return {(bbw - width) / 2, (bbh - height) / 2, width, height};
}
