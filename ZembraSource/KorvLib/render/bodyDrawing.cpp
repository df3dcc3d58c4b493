// Drawing a body: its transformed points turned into render primitives (cut at the cut level,
// dropped when too close to the camera), queued in the back end in the body's own order, flushed.
#include "render/bodyPrimitives.h"

#include "render/renderBackend.h"
#include "render/render.h"

#include "data/data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Turns one body into records for the back end and has them drawn in the order the body lists
// them. drawBodyModel runs the whole path: it transforms the points, has buildBodyPrimitives fill
// this buffer from the shared point arrays, then passes each record to the handler for its kind
// and flushes. The transform must come first, since the builders read its results by point index.
// The buffer, its count and the body number are shared state, overwritten by the next body.
RenderPrimitive primitiveBuffer[bodyPrimitiveCapacity];
int primitiveCount = 0;
// Holds for one draw: drawBodyModel sets it back to -1 on every way out, so it has to be set again
// before each body that needs it.
int32_t drawnBodyNumber = -1;

namespace {

constexpr float closeDepth = 100;
constexpr int everyDepthBodyNumber = 11; // the body drawn even when it touches the camera

struct Projection {
    float distance, focalX, centreX, centreY, focalY;
};

float overFocal(float depth, const Projection& camera) { return camera.focalX != 0 ? depth / camera.focalX : 0; }

void setVertex(RenderPrimitive& r, int i, int point, const Projection& camera) {
    const FloatPoint& p = projectedPoints[point];
    const FloatPoint& m = modelPoints[point];
    r.vertices[i][0] = p.x, r.vertices[i][1] = p.y, r.vertices[i][2] = p.z;
    r.modelPoints[i][0] = m.x, r.modelPoints[i][1] = m.y, r.modelPoints[i][2] = m.z;
    r.modelPoints[i][3] = overFocal(p.z, camera);
}

void setVertex(RenderPrimitive& r, int i, const ClipVertex& v) {
    r.vertices[i][0] = v.projected.x, r.vertices[i][1] = v.projected.y, r.vertices[i][2] = v.projected.z;
    r.modelPoints[i][0] = v.model.x, r.modelPoints[i][1] = v.model.y, r.modelPoints[i][2] = v.model.z;
    r.modelPoints[i][3] = v.depthOverFocal;
}

// The cut of a line or polygon; false when too little of it is left. With the cut off the record
// stays as it is.
bool cutRecord(RenderPrimitive& r, const std::vector<int16_t>& points, bool closed, const Projection& camera) {
    if (!cutEnabled)
        return true;
    ClipVertex in[bodyPrimitiveVertexCapacity], out[bodyPrimitiveVertexCapacity];
    const int count = std::min(int(points.size()), bodyPrimitiveVertexCapacity);
    for (int i = 0; i < count; ++i) {
        const int point = points[size_t(i)];
        // The order follows ClipVertex's members: height, model, camera, projected, depth over
        // focal, shade.
        in[i] = {pointHeights[point],
                 modelPoints[point],
                 cameraSpacePoints[point],
                 projectedPoints[point],
                 overFocal(projectedPoints[point].z, camera),
                 r.shades[i]};
    }
    const int kept = clipAtCutLevel(in, count, closed, out);
    if (kept == 0)
        return false;
    // The corner shades follow their corners, and a corner made by the cut takes the shade between.
    for (int i = 0; i < kept; ++i) {
        setVertex(r, i, out[i]);
        r.shades[i] = out[i].shade;
    }
    r.vertexCount = uint16_t(kept);
    return true;
}

// One vertex at depth 100 or less makes the whole primitive close; nothing is clipped against the
// camera.
bool isClose(const RenderPrimitive& r) {
    float nearest = 1e30f;
    for (int i = 0; i < r.vertexCount; ++i)
        nearest = std::min(nearest, r.vertices[i][2]);
    return nearest <= closeDepth;
}

// Lines and polygons touching the camera: only the one body number keeps them, not in PIMB.
bool keptWhenClose(const RenderPrimitive& r) {
    return !isClose(r) || (drawnBodyNumber == everyDepthBodyNumber && gameId != PIMB);
}

// A coordinate as the light's integer sums take it; out-of-range values are pinned, not undefined.
int64_t whole(float v) { return std::isfinite(v) ? int64_t(std::clamp(v, -1e9f, 1e9f)) : 0; }

float cornerShade(int point) {
    if (!lightActive)
        return 32;
    const FloatPoint& p = cameraSpacePoints[point];
    // The factors are 16.16 fixed point, and each product is shifted down before the sum. A
    // difference of 160 with factor 32768 gives 80; a sum of 80 gives shade 32 + 10 = 42, and one
    // of -400 gives -18, pinned to 0.
    const int64_t s = (((whole(p.y) + lightOrigin[1]) * lightFactors[1]) >> 16) +
                      (((whole(p.z) - lightOrigin[2]) * lightFactors[2]) >> 16) +
                      (((whole(p.x) - lightOrigin[0]) * lightFactors[0]) >> 16);
    return float(std::clamp<int64_t>(32 + s / 8, 0, 63));
}

bool buildLine(const BodyPrimitive& p, RenderPrimitive& r, const Projection& camera) {
    r.kind = 0, r.material = p.material, r.colour = p.colour, r.vertexCount = 2, r.texture = -1;
    for (int i = 0; i < 2; ++i)
        setVertex(r, i, p.points[size_t(i)], camera);
    // The cut runs first, so closeness is judged on what is left: a line whose near end was cut
    // away can still be drawn.
    return cutRecord(r, p.points, false, camera) && keptWhenClose(r);
}

bool buildPolygon(const BodyPrimitive& p, RenderPrimitive& r, const Projection& camera) {
    r.kind = p.kind, r.material = p.material, r.colour = p.colour, r.texture = -1;
    r.vertexCount = uint16_t(std::min(p.points.size(), size_t(bodyPrimitiveVertexCapacity)));
    // Without a texture number and exactly six coordinates the record keeps texture -1.
    if (p.kind >= 8 && p.texture >= 0 && p.textureCoordinates.size() == 6) {
        r.texture = p.texture;
        for (int k = 0; k < 6; ++k)
            r.textureCoordinates[k] = float(p.textureCoordinates[size_t(k)]);
    }
    // The shades have to be in the record before cutRecord, which reads them to blend those of new
    // corners. A corner with no shading point gets 0.
    if (r.vertexCount > 0)
        for (int i = 0; i < r.vertexCount; ++i)
            r.shades[i] = size_t(i) < p.cornerShadingPoints.size() ? cornerShade(p.cornerShadingPoints[size_t(i)]) : 0;
    for (int i = 0; i < r.vertexCount; ++i)
        setVertex(r, i, p.points[size_t(i)], camera);
    // The sign of the cross product of the first three screen corners tells the facing. (0,0),
    // (10,0), (0,10) gives 100 and stays; the reverse order gives -100 and goes, as does a flat
    // triangle with 0. It is tested before the cut changes the corners.
    if (gameId == ORVANE && (p.kind == 9 || p.kind == 10) && r.vertexCount >= 3) {
        const float* a = r.vertices[0];
        const float* b = r.vertices[1];
        const float* c = r.vertices[2];
        if ((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]) <= 0)
            return false; // turned away
    }
    return cutRecord(r, p.points, true, camera) && keptWhenClose(r);
}

// Needs at least one point, which the caller checks. A point is kept or dropped whole, by its own
// height, so it does not go through cutRecord.
bool buildPoint(const BodyPrimitive& p, RenderPrimitive& r, const Projection& camera) {
    const int point = p.points[0];
    r.kind = p.kind, r.material = p.material, r.colour = p.colour, r.size = p.size, r.vertexCount = 1, r.texture = -1;
    setVertex(r, 0, point, camera);
    if (cutEnabled && pointHeights[point] > cutLevel)
        return false;
    const bool far = r.vertices[0][2] > closeDepth;
    // Kind 3 is dropped when close whatever the body; the other kinds stay for the one body
    // number, here in every game, unlike keptWhenClose.
    return p.kind == 3 ? far : far || drawnBodyNumber == everyDepthBodyNumber;
}

// The first pair lies above the second, which makes the box an empty one.
void setNothingDrawnBox() {
    lastDrawnBox[0] = lastDrawnBox[1] = 32000;
    lastDrawnBox[2] = lastDrawnBox[3] = -32000;
}

} // namespace

// Returns 0 when at least one record was built, 1 when none was left, -1 for an unknown kind.
int buildBodyPrimitives(const Body& body) {
    primitiveCount = 0;
    const CameraView view = getCameraView();
    const Projection camera{float(view.distance), float(view.focalX), float(view.centreX), float(view.centreY),
                            float(view.focalY)};
    for (const BodyPrimitive& p : body.primitives) {
        // Once the buffer is full, the rest of the body's primitives are left out.
        if (primitiveCount >= bodyPrimitiveCapacity)
            break;
        // A refused primitive does not advance the count, so the next one is built over it in the
        // same slot.
        RenderPrimitive& r = primitiveBuffer[primitiveCount];
        bool accepted = false;
        const bool hasPoints = !p.points.empty();
        switch (p.kind) {
        // buildLine reads two points without checking, so shorter lists are refused here.
        case 0: accepted = p.points.size() >= 2 && buildLine(p, r, camera); break;
        case 1:
        case 8:
        case 9:
        case 10: accepted = buildPolygon(p, r, camera); break;
        case 2:
        case 3:
        case 6:
        case 7: accepted = hasPoints && buildPoint(p, r, camera); break;
        default:
            if (firstLogFor(body))
                std::printf("[RNDR] Body with a primitive of kind %d not drawn\n", p.kind);
            // One unknown kind drops the whole body, including the records already built.
            primitiveCount = 0;
            return -1;
        }
        if (accepted)
            ++primitiveCount;
    }
    return primitiveCount > 0 ? 0 : 1;
}

void setDrawnBodyNumber(int body) { drawnBodyNumber = body; }

// Returns 2 when the body can't be drawn or has nothing to draw, 1 when every primitive was cut
// away or refused, and 0 otherwise, an unknown primitive kind included.
int drawBodyModel(int x, int y, int z, int alpha, int beta, int gamma, Body* body) {
    const auto finish = [](int result) {
        drawnBodyNumber = -1;
        return result;
    };
    if (!body)
        return finish(2);
    primitiveCount = 0;
    resetDrawnBox();
    // Flag 4 counts only without flag 2: a body with both is transformed as an animated one.
    if (!(body->flags & 2) && (body->flags & 4)) {
        if (firstLogFor(*body))
            std::printf("[RNDR] unsupported model type prerenderFlag4 in renderer !\n");
        setNothingDrawnBox();
        return finish(2);
    }
    if (!isBodyDrawable(*body)) {
        setNothingDrawnBox();
        return finish(2);
    }
    const int transformed = (body->flags & 2) ? transformAnimatedBody(x, y, z, alpha, beta, gamma, *body)
                                              : transformStaticBody(x, y, z, alpha, beta, gamma, *body);
    if (transformed == 0 || body->primitives.empty()) {
        setNothingDrawnBox();
        return finish(2);
    }
    const int built = buildBodyPrimitives(*body);
    if (built < 0)
        return finish(0);
    if (built == 1) {
        setNothingDrawnBox();
        return finish(1);
    }
    for (int i = 0; i < primitiveCount; ++i) {
        const RenderPrimitive& r = primitiveBuffer[i];
        // A kind outside the table, or with an empty entry there, is passed over and the rest
        // still go out.
        if (r.kind >= 0 && r.kind < bodyPrimitiveKinds && bodyPrimitiveTable[r.kind])
            bodyPrimitiveTable[r.kind](r);
    }
    flushPrimitiveBatches();
    return finish(0);
}
