// The frame loop's pace. Presenting is asked to wait for the display, but where it returns at once
// (a virtual X server, as remote desktops use; a software GL) the renderer still says it waits: what
// the frames take shows it, and the loop then waits out the rest of each refresh itself. A frame
// that presented nothing was held by nothing.
#include "launcher/launcherScreens.h"

namespace {

constexpr int unknownRefreshHz = 60;
// A frame loop whose frames take less than this part of a refresh is not held by the display.
constexpr double heldPart = 0.85;
// How much a frame moves the smoothed frame time: a few frames' spikes or gaps do not flip it.
constexpr double smoothing = 1.0 / 8;

double refreshMsOf(int refreshHz) { return 1000.0 / (refreshHz > 0 ? refreshHz : unknownRefreshHz); }

} // namespace

double framePacingWaitMs(FramePacing& pacing, double frameMs, int refreshHz) {
    const double refreshMs = refreshMsOf(refreshHz);
    pacing.meanFrameMs = pacing.measured ? pacing.meanFrameMs + (frameMs - pacing.meanFrameMs) * smoothing : frameMs;
    pacing.measured = true;
    if (pacing.meanFrameMs >= heldPart * refreshMs || frameMs >= refreshMs)
        return 0;
    return refreshMs - frameMs;
}

double undrawnFrameWaitMs(double frameMs, int refreshHz) {
    const double refreshMs = refreshMsOf(refreshHz);
    return frameMs < refreshMs ? refreshMs - frameMs : 0;
}
