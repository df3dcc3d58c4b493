// The part of a kept target to redraw (see keptTargets.h).
#include "gpu/keptTargets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gpu::detail {

namespace {

// The pixels [p0, p1) of a target `size` wide whose centres, mapped onto a source `sourceSize`
// wide, lie within `reach` source texels of a centre of the texels [a, b).
void reachOf(int a, int b, int sourceSize, int size, float reach, int* p0, int* p1) {
    // With f below 1 several pixels share a texel, with f above 1 a pixel skips some; doubles keep
    // the rounding error far below the 1e-6 used next.
    const double f = double(sourceSize) / double(size); // source texels per pixel
    // Texels 10 to 20 of a 100 wide source on a 200 wide target with reach 1 give f = 0.5, first =
    // 18.5 and last = 40.5, so pixels [18, 41). The low end rounds down, so a pixel just out of
    // reach may be redrawn but none in reach is missed.
    const double first = (double(a) + 0.5 - reach) / f - 0.5, last = (double(b) - 0.5 + reach) / f - 0.5;
    *p0 = std::max(0, int(std::floor(first - 1e-6)));
    *p1 = std::min(size, int(std::floor(last + 1e-6)) + 1);
}

// A draw whose pixels depend on nothing the target held before it: no blending, no depth or
// stencil test, no depth written.
bool overwrites(const DrawItem& item) {
    // A depth test that lets each pixel pass counts as no test, as the old depth then decides
    // nothing.
    const uint64_t depthTest = item.state & StateDepthMask;
    return (item.state & StateBlendMask) == 0 && (depthTest == 0 || depthTest == StateDepthAlways) &&
           !(item.state & StateWriteZ) && item.stencilFront == StencilNone && item.stencilBack == StencilNone;
}

} // namespace

void KeptTargets::viewStarts(const Frame& frame, ViewId view, const WindowChanges& changes) {
    // Taken before the view's blits: cutFor compares it with the signature after them, so a blit
    // into the target shows up as a difference and forces a whole redraw.
    startSignature = changes.targetSignature(frame.views[view].frameBuffer);
}

bool KeptTargets::cutFor(const Frame& frame, ViewId view, const WindowChanges::DrawLists& lists, Backend& backend,
                         const RenderUniforms& uniforms, const WindowChanges& changes, PixelBox* cut) {
    // These defaults stand for each early return below: the whole view is redrawn, and viewRan
    // then records it as whole and without usable prints.
    current.clear();
    currentPrinted = false;
    currentWhole = true;
    currentCut = {};
    clearPrints = 0;
    const ViewSettings& settings = frame.views[view];
    const uint16_t frameBuffer = settings.frameBuffer;
    int width = 0, height = 0;
    if (!settings.keepsTarget || frameBuffer == InvalidHandle || !changes.targetSize(frameBuffer, &width, &height))
        return false;
    const PixelBox target{0, 0, width, height};
    // A view at x = 1900 and 200 wide on a 1920 wide target is cut to 20 pixels. A width or height
    // of 0 means up to the target's edge.
    const int x = std::min<int>(settings.x, width), y = std::min<int>(settings.y, height);
    const PixelBox viewBox{x, y, std::min(settings.width ? int(settings.width) : width, width - x),
                           std::min(settings.height ? int(settings.height) : height, height - y)};
    // A target without depth needs its colour cleared and no more to count as fully cleared.
    const uint16_t buffers = ClearColor | (changes.hasDepth(frameBuffer) ? ClearDepth | ClearStencil : 0);
    const bool clearsAll = (settings.clearFlags & buffers) == buffers && contains(viewBox, target);

    unversioned.clear();
    Hasher seed;
    // The seed goes into the clear's print and each draw's hash, so new view settings, another
    // target size or another input or reach changes the prints from the first on.
    seed.value = changes.viewHash(frame, view);
    seed.word(uint64_t(width) | uint64_t(height) << 16);
    for (int slot = 0; slot < MaxViewInputs; ++slot) {
        const uint16_t source = settings.inputs[slot];
        uint32_t reachBits;
        std::memcpy(&reachBits, &settings.inputReach[slot], sizeof reachBits);
        // The reach's 32 bits sit above the 16 of the source. What the input holds is left out
        // here; inputChange turns that into a box instead.
        seed.word(uint64_t(source) | uint64_t(reachBits) << 16);
        if (source < ViewCount)
            changes.addAttachments(frame.views[source].frameBuffer, unversioned);
    }
    bool plain = true;
    if (settings.clearFlags != ClearNone) {
        // The clear is print 0 when there is one, and clearPrints shifts draw numbers past it.
        current.push_back({seed.value, viewBox});
        clearPrints = 1;
    }
    uint32_t ranges[2][2];
    WindowChanges::drawRanges(frame, view, lists, ranges);
    for (const auto& range : ranges)
        for (uint32_t d = range[0]; d < range[1]; ++d) {
            // Prints follow the order of execution through both ranges, which is the order
            // drawMeetsCut and drawWrites count draws in.
            const uint32_t index = lists.drawOrder[d];
            const DrawItem& item = frame.draws[index];
            plain = plain && overwrites(item);
            current.push_back({changes.drawHash(seed.value, frame, index, lists, backend, uniforms, unversioned),
                               WindowChanges::drawBox(frame, view, item, viewBox)});
        }
    // Only a view whose pixels do not depend on what they were before it can keep some of them.
    currentPrinted = clearsAll || plain;
    // Keeping pixels needs a printed last run into the same frame buffer, and a target whose
    // signature is still the one that run left, both at the start and after the blits.
    const Record& last = records[view];
    if (!currentPrinted || frame.keptTargetsWhole || !last.printed || last.frameBuffer != frameBuffer ||
        last.after != startSignature || changes.targetSignature(frameBuffer) != startSignature)
        return false;

    // With prints A B C D last time and A B X D now, same stops at 2. D counts as changed too
    // although its hash agrees, because it may lie over what C or X drew.
    size_t same = 0;
    while (same < last.prints.size() && same < current.size() && last.prints[same].hash == current[same].hash)
        ++same;
    PixelBox changed;
    // The old boxes matter as much as the new ones: where a draw has moved away or gone, its
    // pixels must be painted over.
    for (size_t i = same; i < last.prints.size(); ++i)
        changed = unite(changed, last.prints[i].box);
    for (size_t i = same; i < current.size(); ++i)
        changed = unite(changed, current[i].box);
    for (int slot = 0; slot < MaxViewInputs; ++slot) {
        if (settings.inputs[slot] >= ViewCount)
            continue;
        PixelBox part;
        if (!inputChange(frame, view, slot, changes, width, height, &part))
            return false;
        changed = unite(changed, part);
    }
    // An input's change can reach past the view's rectangle, where this view draws nothing.
    changed = intersect(changed, viewBox);
    // A cut as large as the view saves nothing, so it takes the whole path.
    if (contains(changed, viewBox) && !isEmpty(viewBox))
        return false;
    // Set after the last early return, so a refusal can't leave a cut behind for drawMeetsCut or
    // viewRan.
    currentWhole = false;
    currentCut = changed;
    *cut = changed;
    return true;
}

bool KeptTargets::inputChange(const Frame& frame, ViewId view, int slot, const WindowChanges& changes, int width, int height,
                              PixelBox* out) const {
    const uint16_t source = frame.views[view].inputs[slot];
    const uint16_t sourceTarget = frame.views[source].frameBuffer;
    const Record& mine = records[view];
    // inputRead belongs to the source noted in the last run; for another source it says nothing.
    if (sourceTarget == InvalidHandle || mine.inputs[slot] != source)
        return false;
    const uint64_t now = changes.targetSignature(sourceTarget);
    *out = {};
    if (now == mine.inputRead[slot])
        return true; // unchanged since this view read it
    // Changed only by its view's last run, which knows what it redrew.
    const Record& from = records[source];
    int sourceWidth = 0, sourceHeight = 0;
    // If this view read signature 5 and the source's last run went from 5 to 9, its box explains a
    // present 9. Had that run started at 7, the step from 5 to 7 would be unknown, so the answer
    // is false.
    if (from.frameBuffer != sourceTarget || from.before != mine.inputRead[slot] || from.after != now || from.whole ||
        !changes.targetSize(sourceTarget, &sourceWidth, &sourceHeight))
        return false;
    if (isEmpty(from.changed))
        return true;
    // Source and target may differ in size, so each axis is scaled on its own.
    const float reach = frame.views[view].inputReach[slot];
    int x0, x1, y0, y1;
    reachOf(from.changed.x, from.changed.x + from.changed.width, sourceWidth, width, reach, &x0, &x1);
    reachOf(from.changed.y, from.changed.y + from.changed.height, sourceHeight, height, reach, &y0, &y1);
    if (x1 > x0 && y1 > y0)
        *out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

bool KeptTargets::drawMeetsCut(size_t draw) const {
    if (currentWhole)
        return true;
    // With a clear, draw 0 is print 1.
    const size_t print = clearPrints + draw;
    return print < current.size() && !isEmpty(intersect(current[print].box, currentCut));
}

bool KeptTargets::drawWrites(size_t draw) const {
    const size_t print = clearPrints + draw;
    // Without prints, as when cutFor left early, the draw is taken to write.
    return print >= current.size() || !isEmpty(current[print].box);
}

void KeptTargets::viewRan(const Frame& frame, ViewId view, const WindowChanges& changes) {
    const ViewSettings& settings = frame.views[view];
    Record& record = records[view];
    record.frameBuffer = settings.frameBuffer;
    // Views that keep nothing are recorded too, since others may read their target; viewStarts and
    // cutFor must therefore have run for this same view first.
    record.before = startSignature;
    record.after = changes.targetSignature(settings.frameBuffer);
    record.whole = currentWhole;
    record.changed = currentCut;
    record.printed = currentPrinted;
    // The swap hands the prints over and leaves the old vector's storage for the next view.
    record.prints.swap(current);
    current.clear();
    for (int slot = 0; slot < MaxViewInputs; ++slot) {
        const uint16_t source = settings.inputs[slot];
        record.inputs[slot] = source;
        record.inputRead[slot] = source < ViewCount ? changes.targetSignature(frame.views[source].frameBuffer) : 0;
    }
}

void KeptTargets::forgetAll() {
    // A default record is unprinted and whole, so the view's next run and its readers can keep
    // nothing based on it.
    for (Record& record : records)
        record = Record{};
}

} // namespace gpu::detail
