// Where the scene target lands in the window: the viewport, or in the zoomed aspect modes a 4:3
// picture as wide as the viewport that pans vertically to follow the characters and the look input.
#include "render/screenEffects.h"

#include "frontend/frontend.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>

// Places the scene picture in the window and works out which of its pixels the window shows.
// computeViewRects chooses the display rectangle first, because the visible rectangle is derived
// from it. In a zoomed aspect, computeZoomedDisplayRect collects the clock, the scene state and
// the look axis and hands them to followZoomedView, which does the panning on the state in
// zoomFollow. The character extents in that state come from setZoomedViewExtents, on a scale of
// 200 to the picture's height.
ZoomFollow zoomFollow;
// Called without a null check, so it must point at a function whenever a zoomed aspect is on.
bool (*zoomedSceneRunning)() = gameSceneActive;

void computeViewRects() {
    ScreenEffects& fx = screenEffects;
    const int W = fx.renderWidth, H = fx.renderHeight;
    DisplayRect vp = fx.viewport;
    if (vp.width <= 0)
        vp.width = W;
    if (vp.height <= 0)
        vp.height = H;
    const DisplaySize window = effectsWindowSize();
    fx.displayRect = isZoomedAspect() ? computeZoomedDisplayRect(vp) : vp;
    fx.visibleRect = computeVisibleRect(fx.displayRect, W, H, window.width, window.height);
}

// The ready flag is good for one frame: rectangles computed early are used once, and clearing it
// makes the next frame compute its own.
void takeFrameViewRects() {
    ScreenEffects& fx = screenEffects;
    if (!fx.viewRectsReady)
        computeViewRects();
    fx.viewRectsReady = false;
}

DisplaySize effectsWindowSize() {
    const ScreenEffects& fx = screenEffects;
    return {fx.backBufferWidth > 0 ? fx.backBufferWidth : fx.renderWidth,
            fx.backBufferHeight > 0 ? fx.backBufferHeight : fx.renderHeight};
}

// Maps the window's edges back into target pixels. A 320x200 target shown at y -60, 1280x960 in a
// 1280x720 window, gives rows 12.5 to 162.5, widened to {0, 12, 320, 151} so that partly shown
// rows count. With no overlap the whole target is returned.
DisplayRect computeVisibleRect(const DisplayRect& d, int W, int H, int bbw, int bbh) {
    if (d.width <= 0 || d.height <= 0)
        return {0, 0, W, H};
    const double sx = double(W) / d.width, sy = double(H) / d.height;
    const int x0 = std::max(0, int(std::floor(-d.x * sx))), y0 = std::max(0, int(std::floor(-d.y * sy)));
    const int x1 = std::min(W, int(std::ceil((bbw - d.x) * sx))), y1 = std::min(H, int(std::ceil((bbh - d.y) * sy)));
    if (x1 > x0 && y1 > y0)
        return {x0, y0, x1 - x0, y1 - y0};
    return {0, 0, W, H};
}

DisplayRect computeZoomedDisplayRect(const DisplayRect& vp) {
    const uint64_t now = frameClockNs();
    const double dt = zoomFollow.lastFollowTime == 0 ? 0.0 : double(now - zoomFollow.lastFollowTime) * 1e-9;
    // Stored even while the follow is inactive, so the time spent in a menu does not arrive as one
    // big step; the cap of 0.1 s below covers long frames.
    zoomFollow.lastFollowTime = now;
    const bool active = isZoomedAspect() && zoomedSceneRunning() && zoomFollow.menuScreenDepth == 0;
    return followZoomedView(zoomFollow, vp, active, float(std::min(dt, 0.1)), getLookAxis());
}

DisplayRect followZoomedView(ZoomFollow& s, const DisplayRect& vp, bool active, float dt, float look) {
    const float vh = float(vp.height);
    const float contentH = float(vp.width) * 3.0f / 4.0f;
    const float excess = contentH - vh;
    if (!active || excess <= 1.0f) {
        // Forgetting the start makes the next active frame jump to its target instead of easing
        // from an old offset.
        s.followStarted = false;
        s.lookBlend = 0.0f;
        return getInnerFourThreeRect(vp);
    }
    const int32_t* e = s.extents;
    const bool followValid = e[0] >= 0 && e[1] >= e[0], allValid = e[2] >= 0 && e[3] >= e[2];
    // A 1600x900 viewport has contentH 1200 and excess 300; extents 80 to 160 have their middle at
    // 120, which is 720 in the picture.
    const float t = followValid ? float(e[0] + e[1]) / 2.0f * contentH / 200.0f : contentH / 2.0f;
    const bool newView = !s.followStarted || e[4] != s.lastViewKey;
    const float prev = s.followOffset, deadZone = vh / 6.0f;
    bool step = true;
    float o = prev;
    // A first frame or a changed view key centres at once: 720 - 450 = 270. Otherwise the middle
    // may drift 150 either way before the offset follows, so at 900 it becomes 900 - 150 - 450 =
    // 300.
    if (newView)
        o = t - vh / 2.0f;
    else if (followValid) {
        if (t > vh / 2.0f + prev + deadZone)
            o = t - deadZone - vh / 2.0f;
        else if (t < vh / 2.0f + prev - deadZone)
            o = t + deadZone - vh / 2.0f;
    } else if (!allValid)
        step = false;
    if (step) {
        if (allValid) {
            const float lo = float(e[2]) * contentH / 200.0f - vh / 20.0f, hi = float(e[3]) * contentH / 200.0f + vh / 20.0f;
            if (vh >= hi - lo) { // all drawn actors fit: keep them in view, the top ones first
                if (hi > vh + o)
                    o = hi - vh;
                if (o > lo)
                    o = lo;
            }
        }
        o = std::clamp(o, 0.0f, excess);
        // Exponential easing depends on elapsed time, not on the frame count: about 63% of the gap
        // closes in a quarter of a second.
        s.followOffset = newView ? o : s.followOffset + (1.0f - std::exp(-4.0f * dt)) * (o - s.followOffset);
        s.followStarted = true;
        s.lastViewKey = e[4];
    }
    const float l = std::clamp(look, -1.0f, 1.0f);
    s.lookBlend += (1.0f - std::exp(-6.0f * dt)) * (l - s.lookBlend);
    // Look blends from the follow offset towards the top at -1 or the bottom at 1, and leaves
    // followOffset itself alone. With 270 of 300, -0.5 gives 135 and 0.5 gives 285.
    const float y =
        s.lookBlend < 0.0f ? s.followOffset * (1.0f + s.lookBlend) : s.followOffset + (excess - s.followOffset) * s.lookBlend;
    return {vp.x, vp.y - int(std::lround(std::clamp(y, 0.0f, excess))), vp.width, int(std::lround(contentH))};
}

void changeMenuScreenDepth(bool open) {
    if (open)
        ++zoomFollow.menuScreenDepth;
    else if (zoomFollow.menuScreenDepth > 0)
        --zoomFollow.menuScreenDepth;
}

// A negative top, or a bottom above its top, marks that pair as absent.
void setZoomedViewExtents(int followTop, int followBottom, int allTop, int allBottom, int viewKey) {
    int32_t* e = zoomFollow.extents;
    e[0] = followTop;
    e[1] = followBottom;
    e[2] = allTop;
    e[3] = allBottom;
    e[4] = viewKey;
}
