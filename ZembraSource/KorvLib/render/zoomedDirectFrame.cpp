// The zoomed aspect modes' picture drawn straight into the window: the game view placed at the
// display rect (its top above the window while the pan shows a lower band), its rows outside the
// window drawn again into the scene target for the snapshot, and the backdrop around it.
#include "render/screenEffects.h"

#include "data/data.h"
#include "gpu/gpu.h"
#include "platform/engineHooks.h"
#include "platform/platform.h"
#include "render/renderBackend.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The views that draw the game view's draws again into the scene target: the picture's rows above
// and below the window. The snapshot (and the menus' whole picture made from it) needs every row.
constexpr uint16_t rowsAboveView = 2, rowsBelowView = 3;

int windowWidth() { return screenEffects.backBufferWidth > 0 ? screenEffects.backBufferWidth : screenEffects.renderWidth; }
int windowHeight() { return screenEffects.backBufferHeight > 0 ? screenEffects.backBufferHeight : screenEffects.renderHeight; }

// The picture's rows [top, bottom) that lie in the window.
void windowRows(int* top, int* bottom) {
    const DisplayRect& d = screenEffects.displayRect;
    *top = std::max(0, d.y) - d.y;
    *bottom = std::min(windowHeight(), d.y + d.height) - d.y;
}

// Where `rows` rows from picture row `row` are stored in a picture of `height` rows.
int storedRow(int row, int rows, int height) { return gpu::getCaps()->originBottomLeft ? height - (row + rows) : row; }

void replayRows(uint16_t view, int top, int rows) {
    const ScreenEffects& fx = screenEffects;
    if (rows <= 0) {
        gpu::setViewReplay(view, gpu::InvalidHandle);
        return;
    }
    gpu::setViewName(view, "Game off screen");
    gpu::setViewMode(view, gpu::ViewMode::Sequential);
    gpu::setViewFrameBuffer(view, gpu::FrameBufferHandle{fx.sceneFrameBuffer});
    gpu::setViewRect(view, 0, uint16_t(top), uint16_t(fx.renderWidth), uint16_t(rows));
    gpu::setViewPlacement(view, 0, 0, uint16_t(fx.renderWidth), uint16_t(fx.renderHeight));
    gpu::setViewClear(view, gpu::ClearColor | gpu::ClearDepth | gpu::ClearStencil, 0x000000FF, 1.0f, 0);
    gpu::setViewReplay(view, 0);
}

} // namespace

void resetZoomedPlacement() {
    screenEffects.zoomedDirect = false;
    screenEffects.viewRectsReady = false;
    gpu::setViewPlacement(0, 0, 0, 0, 0);
    for (uint16_t view : {rowsAboveView, rowsBelowView})
        gpu::setViewReplay(view, gpu::InvalidHandle);
}

bool placeZoomedPicture() {
    ScreenEffects& fx = screenEffects;
    if (!fx.created || fx.direct || fx.keepSceneTarget || !isZoomedAspect() || screenEffectsOn() || fx.sceneFrameBuffer == 0xFFFF ||
        (!darknessDrawn && !glassVertices.empty()) || !isRenderSizeAutomatic(fx.viewport))
        return false;
    computeViewRects(); // the pan's one step of this frame
    fx.viewRectsReady = true;
    const DisplayRect& d = fx.displayRect;
    int top = 0, bottom = 0;
    windowRows(&top, &bottom);
    // A picture scaled (a width whose three quarters round up, the menus' whole 4:3 picture) or cut
    // at a side is composited from the scene target.
    if (d.width != fx.renderWidth || d.height != fx.renderHeight || d.x < 0 || d.x + d.width > windowWidth() ||
        bottom <= top || d.y < -32768)
        return false;
    gpu::setViewFrameBuffer(0, gpu::FrameBufferHandle{});
    gpu::setViewRect(0, uint16_t(d.x), uint16_t(d.y + top), uint16_t(d.width), uint16_t(bottom - top));
    gpu::setViewPlacement(0, int16_t(d.x), int16_t(d.y), uint16_t(d.width), uint16_t(d.height));
    replayRows(rowsAboveView, 0, top);
    replayRows(rowsBelowView, bottom, d.height - bottom);
    if (!options.ssao)
        fx.occlusionValid = false;
    fx.zoomedDirect = true;
    return true;
}

void copyZoomedPicture(uint16_t view, uint16_t texture) {
    const ScreenEffects& fx = screenEffects;
    const DisplayRect& d = fx.displayRect;
    const int H = fx.renderHeight;
    int top = 0, bottom = 0;
    windowRows(&top, &bottom);
    const gpu::TextureHandle target{texture};
    const int windowY = gpu::getCaps()->originBottomLeft ? windowHeight() - (d.y + bottom) : d.y + top;
    gpu::blitFromBackBuffer(view, target, 0, uint16_t(storedRow(top, bottom - top, H)), uint16_t(d.x), uint16_t(windowY),
                            uint16_t(d.width), uint16_t(bottom - top));
    for (const int band : {0, 1}) { // the rows above, then below, as the scene target holds them
        const int row = band == 0 ? 0 : bottom, rows = band == 0 ? top : H - bottom;
        if (rows > 0) {
            const uint16_t at = uint16_t(storedRow(row, rows, H));
            gpu::blit(view, target, 0, at, gpu::TextureHandle{fx.sceneColour}, 0, at, uint16_t(d.width), uint16_t(rows));
        }
    }
}

DisplayRect coverWindow(int bbw, int bbh, float aspect) {
    int height = int(float(bbw) / aspect + 0.5f), width = bbw;
    if (height < bbh) {
        height = bbh;
        width = int(float(bbh) * aspect + 0.5f);
    }
    return {(bbw - width) / 2, (bbh - height) / 2, width, height};
}
