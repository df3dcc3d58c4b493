// The cut of a body's lines and polygons at the cut level.
#include "render/bodyCutClip.h"

#include "render/render.h"

#include <algorithm>

namespace {

FloatPoint between(const FloatPoint& a, const FloatPoint& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The caller passes an edge with one end at or above the level and the other below it, so the
// heights differ and the division is sound. Level 100 between heights 60 and 140 gives t = 0.5.
ClipVertex cutVertex(const ClipVertex& a, const ClipVertex& b, const CameraView& camera) {
    const float t = (cutLevel - a.height) / (b.height - a.height);
    ClipVertex v;
    v.height = cutLevel;
    v.model = between(a.model, b.model, t);
    v.camera = between(a.camera, b.camera, t);
    // The projection is worked out anew from the camera-space point: perspective is not linear
    // along an edge, so a blend of the two screen positions would land beside it.
    const float depth = v.camera.z + float(camera.distance);
    v.projected = {float(camera.focalX) * v.camera.x / depth + float(camera.centreX),
                   float(camera.focalY) * v.camera.y / depth + float(camera.centreY), depth};
    v.depthOverFocal = depth / float(camera.focalX);
    v.shade = a.shade + (b.shade - a.shade) * t;
    return v;
}

} // namespace

int clipAtCutLevel(const ClipVertex* in, int count, bool closed, ClipVertex* out) {
    count = std::min(count, bodyPrimitiveVertexCapacity);
    const bool anyBelow = std::any_of(in, in + count, [](const ClipVertex& v) { return v.height > cutLevel; });
    if (!cutEnabled || !anyBelow) {
        std::copy(in, in + count, out);
        return count;
    }
    const CameraView camera = getCameraView();
    int kept = 0;
    // Walks the edges, keeping corners at or above the level and adding one where an edge crosses
    // it. A triangle with heights 50, 50, 150 and level 100 leaves four vertices: two kept, two
    // cut.
    for (int i = 0; i < count && kept < bodyPrimitiveVertexCapacity; ++i) {
        const ClipVertex& a = in[i];
        if (a.height <= cutLevel)
            out[kept++] = a;
        // An open chain has no edge from its last vertex back to the first.
        if (!closed && i + 1 == count)
            break;
        const ClipVertex& b = in[(i + 1) % count];
        if ((a.height <= cutLevel) != (b.height <= cutLevel) && kept < bodyPrimitiveVertexCapacity)
            out[kept++] = cutVertex(a, b, camera);
    }
    return kept < (closed ? 3 : 2) ? 0 : kept;
}
