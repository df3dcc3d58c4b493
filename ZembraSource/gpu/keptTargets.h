// Views whose frame buffers keep their contents between frames (setViewKeepsTarget): the part of a
// view's target that may differ from what the view left there when it last ran, so that only that
// part is redrawn. Two runs of a view whose draws agree up to some point differ only inside the
// boxes of the later draws of either run, and inside what changed of the targets it reads, grown by
// how far it reads around a pixel. Every view into a frame buffer notes what it changed, so that
// the views reading its target know it.
#pragma once
#include "gpu/windowChanges.h"

#include <vector>

namespace gpu::detail {

class KeptTargets {
public:
    // A view's start, before its blits: what its target holds.
    void viewStarts(const Frame& frame, ViewId view, const WindowChanges& changes);
    // After its blits, before it clears and draws: the part to redraw. False: all of it. An empty
    // box: nothing (it would draw the same pixels).
    bool cutFor(const Frame& frame, ViewId view, const WindowChanges::DrawLists& lists, Backend& backend,
                const RenderUniforms& uniforms, const WindowChanges& changes, PixelBox* cut);
    // Whether a draw of the view, at its place among the view's clear and draws, meets the cut.
    bool drawMeetsCut(size_t draw) const;
    // Whether a draw of the view may write anything (its box inside the target is not empty).
    bool drawWrites(size_t draw) const;
    // A draw of the view was skipped (a program not linked, a buffer missing): its pixels are not what
    // its print stands for, so the next frame redraws all.
    void noteSkipped() { currentPrinted = false; }
    // After its draws (the executor has noted its target written).
    void viewRan(const Frame& frame, ViewId view, const WindowChanges& changes);
    void forgetAll();

private:
    struct Print {
        uint64_t hash;
        PixelBox box;
    };
    struct Record {
        uint16_t frameBuffer = InvalidHandle;
        uint64_t before = 0, after = 0; // its target's signature at its start and after it ran
        bool whole = true;          // it redrew all of its target (or what it changed is unknown)
        PixelBox changed;           // else the part it redrew
        bool printed = false;       // its prints stand for its draws
        std::vector<Print> prints;
        uint16_t inputs[MaxViewInputs] = {InvalidHandle, InvalidHandle, InvalidHandle, InvalidHandle};
        uint64_t inputRead[MaxViewInputs] = {}; // the inputs' signatures when it read them
    };
    // The part of input `slot` of the view changed since the view read it, on the view's target;
    // false when unknown.
    bool inputChange(const Frame& frame, ViewId view, int slot, const WindowChanges& changes, int width, int height,
                     PixelBox* out) const;

    Record records[ViewCount];
    // The view being run: its signature at its start, its prints and where its draws meet the cut.
    uint64_t startSignature = 0;
    std::vector<Print> current;
    bool currentPrinted = false;
    bool currentWhole = true;
    PixelBox currentCut;
    uint32_t clearPrints = 0; // prints before the first draw's (the clear's)
    std::vector<uint16_t> unversioned;
};

} // namespace gpu::detail
