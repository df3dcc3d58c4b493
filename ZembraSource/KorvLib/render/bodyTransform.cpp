// The body transform: skeleton pose, scaling, the object's rotation, the camera and the projection.
#include "render/bodyTransform.h"

#include "render/bodyPrimitives.h"
#include "render/cameras.h"
#include "render/render.h"

#include "data/data.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

BodyPoint transformedPoints[bodyPointCapacity];
int32_t transformedPointCount = 0;
FloatPoint modelPoints[bodyPointCapacity];
float pointHeights[bodyPointCapacity];
FloatPoint cameraSpacePoints[bodyPointCapacity];
FloatPoint projectedPoints[bodyPointCapacity];
float bodyScale[6] = {1, 1, 1, 0, 0, 0};
float scalePivots[3] = {0, 0, 0};
bool cutEnabled = false;
float cutLevel = 0;
int64_t childBoneTurns = 0;

namespace {

constexpr FloatPoint notDrawablePoint = {notDrawable, notDrawable, notDrawable};

int16_t& coordinate(BodyPoint& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// (a c - b s) >> 15 with the lowest bit cleared, as the games' integer turns did.
int64_t turned(int64_t a, int64_t cosine, int64_t b, int64_t sine) { return ((a * cosine - b * sine) >> 15) & ~int64_t(1); }

void copyModelPoints(const Body& body) {
    const size_t count = std::min(body.points.size(), size_t(bodyPointCapacity));
    for (size_t i = 0; i < count; ++i)
        modelPoints[i] = {float(body.points[i].x), float(body.points[i].y), float(body.points[i].z)};
}

// The games kept scaled and camera-space coordinates in 16 bits, and a value past them wrapped as
// their integer stores did; a far object or a damaged body can send a float beyond any integer, so
// the wrap is taken on the float itself.
int16_t wrappedToInt16(float v) {
    if (!std::isfinite(v))
        return 0;
    return int16_t(int32_t(std::fmod(std::trunc(v), 65536.0f)));
}

bool scaled() { return bodyScale[0] != 1 || bodyScale[1] != 1 || bodyScale[2] != 1; }

void rotateBone(const BodyBone& bone, int alpha, int beta, int gamma) {
    rotatePoints(&transformedPoints[bone.firstPoint], bone.pointCount, alpha, beta, gamma);
}

// Per bone number, during one walk: the end of the windows of the turned records that carry it,
// where its run of child records (Body::boneChildRecords) has got to, and whether a record of that
// run waits in the queue. A stamp tells this walk's entries from those of earlier walks.
struct NumberWalk {
    int32_t windowEnd;
    int32_t next;
    uint32_t walk;
    bool queued;
};
NumberWalk numberWalks[256];
uint32_t walkStamp = 0;

// The bones below a turning record, turned with it: a record below the bone numbered N lies among
// the (bone count - N) records that start with that bone's and names N as its parent (a record
// naming itself is left still). The links only lead forward, so the records are taken in storage
// order, each turned once however many records of a repeated number lead to it; in a proper tree,
// where one way leads to each, that is the walk down the tree. The records that name N as their
// parent were listed when the body was read, so a walk visits the records it turns and no other:
// a queue holds, for each number, the next of its run that lies inside its windows.
void rotateChildren(Body& body, int record, int alpha, int beta, int gamma) {
    const int boneCount = int(body.bones.size());
    const uint16_t* const runs = body.boneChildRecords.data();
    if (++walkStamp == 0) { // a new round of stamps: no entry may pass for this walk's
        for (NumberWalk& w : numberWalks)
            w.walk = 0;
        walkStamp = 1;
    }
    int32_t queue[256]; // a heap of records, the first in storage order on top; one per number
    int queued = 0;
    const auto later = [](int32_t a, int32_t b) { return a > b; };
    const auto walkOf = [&](int number) -> NumberWalk& {
        NumberWalk& w = numberWalks[number];
        if (w.walk != walkStamp)
            w = {0, body.boneChildStart[size_t(number)], walkStamp, false};
        return w;
    };
    // Queues the first record of the number's run after `position` when it lies inside its windows.
    const auto queueNext = [&](int number, int position) {
        NumberWalk& w = walkOf(number);
        if (w.queued)
            return;
        const uint16_t* const end = runs + body.boneChildStart[size_t(number) + 1];
        const uint16_t* const found = std::upper_bound(runs + w.next, end, uint16_t(position));
        w.next = int32_t(found - runs);
        if (found != end && int32_t(*found) < w.windowEnd) {
            queue[queued++] = *found;
            std::push_heap(queue, queue + queued, later);
            w.queued = true;
        }
    };
    const auto open = [&](int r) {
        const int number = body.bones[size_t(r)].boneNumber;
        NumberWalk& w = walkOf(number);
        w.windowEnd = std::max(w.windowEnd, std::min(boneCount, r + std::max(0, boneCount - number)));
        queueNext(number, r);
    };
    open(record);
    while (queued > 0) {
        std::pop_heap(queue, queue + queued, later);
        const int j = queue[--queued];
        const BodyBone& bone = body.bones[size_t(j)];
        walkOf(bone.parentBone).queued = false;
        rotateBone(bone, alpha, beta, gamma);
        ++childBoneTurns;
        open(j);
        queueNext(bone.parentBone, j);
    }
}

// Whether two bone records carry one number; logged once for such a body.
void noteRepeatedBoneNumbers(const Body& body) {
    bool seen[256] = {};
    for (const BodyBone& bone : body.bones) {
        if (seen[bone.boneNumber]) {
            if (firstLogFor(body))
                std::printf("[RNDR] Bone numbers repeat in a body: each bone turns once with the bones above it\n");
            return;
        }
        seen[bone.boneNumber] = true;
    }
}

void applyTranslationOrZoom(const BodyBone& bone) {
    for (int i = bone.firstPoint; i < bone.firstPoint + bone.pointCount; ++i)
        for (int axis = 0; axis < 3; ++axis) {
            int16_t& c = coordinate(transformedPoints[i], axis);
            if (bone.transformKind == 1)
                c = int16_t(c + bone.transform[axis]);
            else
                c = int16_t((bone.transform[axis] + 256) * c / 256);
        }
}

bool anyValue(const int16_t v[3]) { return v[0] || v[1] || v[2]; }

bool inRange(int first, int count, size_t size) { return first >= 0 && count >= 0 && size_t(first) + size_t(count) <= size; }

// What tells a damaged body from another: its records that drawing and animation never change
// (the flags, the counts, the bones' places in the tree and their points, the primitives), not its
// address, which a freed body hands on to the next one. The same body loaded again is the same
// damage: its line is not repeated.
uint64_t bodyFingerprint(const Body& body) {
    uint64_t hash = 14695981039346656037ull; // 64-bit FNV-1a
    const auto add = [&hash](int64_t value) {
        for (int byte = 0; byte < 8; ++byte, value >>= 8) {
            hash ^= uint8_t(value);
            hash *= 1099511628211ull;
        }
    };
    add(body.flags);
    add(int64_t(body.points.size()));
    add(int64_t(body.bones.size()));
    add(int64_t(body.primitives.size()));
    for (const BodyBone& b : body.bones)
        for (int64_t value : {int64_t(b.firstPoint), int64_t(b.pointCount), int64_t(b.pivotPoint), int64_t(b.parentBone),
                              int64_t(b.boneNumber)})
            add(value);
    add(int64_t(body.boneOrder.size()));
    for (int16_t order : body.boneOrder)
        add(order);
    for (const BodyPrimitive& p : body.primitives) {
        add(p.kind);
        add(p.material);
        add(p.colour);
        add(p.thirdByte);
        add(p.size);
        add(p.texture);
        for (const std::vector<int16_t>* list : {&p.points, &p.cornerShadingPoints, &p.textureCoordinates}) {
            add(int64_t(list->size()));
            for (int16_t v : *list)
                add(v);
        }
    }
    return hash;
}

} // namespace

bool firstLogFor(const Body& body) {
    // Bodies are few and live long; the list is bounded so that a stream of short-lived damaged
    // bodies cannot grow it without end.
    static std::vector<uint64_t> logged;
    const uint64_t fingerprint = bodyFingerprint(body);
    if (std::find(logged.begin(), logged.end(), fingerprint) != logged.end())
        return false;
    if (logged.size() >= 256)
        logged.clear();
    logged.push_back(fingerprint);
    return true;
}

void logDamagedBody(const Body& body, const char* what) {
    if (firstLogFor(body))
        std::printf("[RNDR] Damaged body not drawn: %s\n", what);
}

void growDrawnBox(float screenX, float screenY) {
    const int32_t sx = int32_t(screenX), sy = int32_t(screenY);
    lastDrawnBox[0] = std::min(lastDrawnBox[0], sx);
    lastDrawnBox[1] = std::min(lastDrawnBox[1], sy);
    lastDrawnBox[2] = std::max(lastDrawnBox[2], sx);
    lastDrawnBox[3] = std::max(lastDrawnBox[3], sy);
}

void resetDrawnBox() {
    lastDrawnBox[0] = lastDrawnBox[1] = 32767;
    lastDrawnBox[2] = lastDrawnBox[3] = -32767;
}

void rotatePoints(BodyPoint* points, int count, int alpha, int beta, int gamma) {
    const int64_t sa = sinOf(alpha), ca = cosOf(alpha), sb = sinOf(beta), cb = cosOf(beta);
    const int64_t sg = sinOf(gamma), cg = cosOf(gamma);
    for (int i = 0; i < count; ++i) {
        int64_t x = points[i].x, y = points[i].y, z = points[i].z;
        if (beta) {
            const int64_t nx = turned(x, cb, z, sb);
            z = turned(z, cb, -x, sb);
            x = nx;
        }
        if (alpha) {
            const int64_t ny = turned(y, ca, z, sa);
            z = turned(z, ca, -y, sa);
            y = ny;
        }
        if (gamma) {
            const int64_t nx = turned(x, cg, y, sg);
            y = turned(y, cg, -x, sg);
            x = nx;
        }
        points[i] = {int16_t(x), int16_t(y), int16_t(z)};
    }
}

void computeScalePivots(const BodyPoint* points, int count) {
    for (int axis = 0; axis < 3; ++axis) {
        const float anchor = bodyScale[3 + axis];
        // Only an anchor of all bits 0 means "about 0"; -0 counts as negative.
        if ((anchor == 0 && !std::signbit(anchor)) || count <= 0) {
            scalePivots[axis] = 0;
            continue;
        }
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < count; ++i) {
            BodyPoint p = points[i];
            const float c = float(coordinate(p, axis));
            low = std::min(low, c);
            high = std::max(high, c);
        }
        scalePivots[axis] = std::signbit(anchor) ? high : low;
    }
}

void setBodyScale(const float scale[6]) { std::copy(scale, scale + 6, bodyScale); }

void setCutLevel(bool enabled, int level) {
    cutEnabled = enabled;
    cutLevel = float(level);
}

bool isBodyDrawable(const Body& body) {
    const size_t points = body.points.size();
    if (body.bones.size() > size_t(bodyBoneCapacity))
        return logDamagedBody(body, "more than 256 bones"), false;
    if (points > size_t(bodyPointCapacity))
        return logDamagedBody(body, "more than 800 points"), false;
    if (body.primitives.size() > size_t(bodyPrimitiveCapacity))
        return logDamagedBody(body, "more than 500 primitives"), false;
    if (body.flags & 2) {
        for (int16_t record : body.boneOrder)
            if (record < 0 || size_t(record) >= body.bones.size())
                return logDamagedBody(body, "bone order outside the bones"), false;
        for (const BodyBone& bone : body.bones) {
            if (!inRange(bone.firstPoint, bone.pointCount, points) || !inRange(bone.pivotPoint, 1, points))
                return logDamagedBody(body, "bone points outside the points"), false;
            if ((body.flags & 8) && !bone.hasExtraRotation)
                return logDamagedBody(body, "long-form bone without its rotation"), false;
        }
        if (body.boneChildStart.size() != 257 || body.boneChildRecords.size() != body.boneChildStart[256])
            return logDamagedBody(body, "bones not linked to their parents"), false;
        for (uint16_t record : body.boneChildRecords)
            if (record >= body.bones.size())
                return logDamagedBody(body, "bone link outside the bones"), false;
    }
    for (const BodyPrimitive& primitive : body.primitives) {
        if (primitive.points.size() > 64)
            return logDamagedBody(body, "primitive of more than 64 points"), false;
        for (int16_t index : primitive.points)
            if (!inRange(index, 1, points))
                return logDamagedBody(body, "primitive point outside the points"), false;
        for (int16_t index : primitive.cornerShadingPoints)
            if (!inRange(index, 1, points))
                return logDamagedBody(body, "shading point outside the points"), false;
    }
    return true;
}

// The body has passed isBodyDrawable: every index below is inside it and the tables.
int transformAnimatedBody(int x, int y, int z, int alpha, int beta, int gamma, Body& body) {
    const CameraView camera = getCameraView();
    const int dx = x - camera.x, dz = z - camera.z;
    const int count = int(body.points.size());
    std::copy(body.points.begin(), body.points.end(), transformedPoints);
    copyModelPoints(body);
    transformedPointCount = count;
    childBoneTurns = 0;

    if (body.flags & 8) {
        for (int16_t record : body.boneOrder) {
            const BodyBone& bone = body.bones[record];
            if ((bone.transformKind == 1 || bone.transformKind == 2) && anyValue(bone.transform))
                applyTranslationOrZoom(bone);
            if (bone.boneNumber != 0)
                rotateBone(bone, bone.extraRotation[0], bone.extraRotation[1], bone.extraRotation[2]);
        }
    } else {
        noteRepeatedBoneNumbers(body);
        if (!body.bones.empty()) {
            body.bones[0].transform[0] = int16_t(alpha);
            body.bones[0].transform[1] = int16_t(beta);
            body.bones[0].transform[2] = int16_t(gamma);
        }
        for (int16_t record : body.boneOrder) {
            const BodyBone& bone = body.bones[record];
            if (!anyValue(bone.transform))
                continue;
            if (bone.transformKind == 0) {
                const int16_t* w = bone.transform;
                rotateBone(bone, w[0], w[1], w[2]);
                rotateChildren(body, record, w[0], w[1], w[2]);
            } else if (bone.transformKind == 1 || bone.transformKind == 2) {
                applyTranslationOrZoom(bone);
            }
        }
    }
    // Each bone hangs from its pivot, read afresh for every point and axis.
    for (const BodyBone& bone : body.bones)
        for (int i = bone.firstPoint; i < bone.firstPoint + bone.pointCount; ++i)
            for (int axis = 0; axis < 3; ++axis)
                coordinate(transformedPoints[i], axis) += coordinate(transformedPoints[bone.pivotPoint], axis);

    if (scaled()) {
        computeScalePivots(transformedPoints, count);
        for (int i = 0; i < count; ++i)
            for (int axis = 0; axis < 3; ++axis) {
                int16_t& c = coordinate(transformedPoints[i], axis);
                c = wrappedToInt16((float(c) - scalePivots[axis]) * bodyScale[axis] + scalePivots[axis]);
            }
    }
    if (body.flags & 8)
        rotatePoints(transformedPoints, count, alpha, beta, gamma);

    for (int i = 0; i < count; ++i) {
        const BodyPoint& p = transformedPoints[i];
        const int height = p.y + y;
        pointHeights[i] = float(height);
        FloatPoint c = notDrawablePoint;
        if (height <= 10000) {
            c = {float(p.x + dx), float(height - camera.y), float(p.z + dz)};
            rotateByCamera(&c.x, &c.y, &c.z);
            c = {float(wrappedToInt16(c.x)), float(wrappedToInt16(c.y)), float(wrappedToInt16(c.z))};
        }
        cameraSpacePoints[i] = c;
        const float depth = c.z + float(camera.distance);
        if (depth <= 50) {
            projectedPoints[i] = notDrawablePoint;
            continue;
        }
        const float sx = float(camera.focalX) * c.x / depth + float(camera.centreX);
        const float sy = float(camera.focalY) * c.y / depth + float(camera.centreY);
        projectedPoints[i] = {sx, sy, depth};
        growDrawnBox(sx, sy);
    }
    return 1;
}

int transformStaticBody(int x, int y, int z, int alpha, int beta, int gamma, const Body& body) {
    const int count = int(body.points.size());
    if (count == 0)
        return 0;
    const CameraView camera = getCameraView();
    const float dx = float(x - camera.x), dz = float(z - camera.z);
    const bool rotated = alpha || beta || gamma;
    copyModelPoints(body);
    if (scaled())
        computeScalePivots(body.points.data(), count);
    const float sa = float(sinOf(alpha)), ca = float(cosOf(alpha)), sb = float(sinOf(beta)), cb = float(cosOf(beta));
    const float sg = float(sinOf(gamma)), cg = float(cosOf(gamma));
    constexpr float k = 2.0f / 65536.0f;
    const bool alphaFirst = gameId == ORVANE;
    for (int i = 0; i < count; ++i) {
        float px = modelPoints[i].x, py = modelPoints[i].y, pz = modelPoints[i].z;
        if (scaled()) {
            px = (px - scalePivots[0]) * bodyScale[0] + scalePivots[0];
            py = (py - scalePivots[1]) * bodyScale[1] + scalePivots[1];
            pz = (pz - scalePivots[2]) * bodyScale[2] + scalePivots[2];
        }
        if (rotated) {
            const float z1 = (sb * px + cb * pz) * k, x1 = (cb * px - sb * pz) * k;
            if (!alphaFirst) {
                const float x2 = (cg * x1 - sg * py) * k, y1 = (cg * py + sg * x1) * k;
                const float y2 = (ca * y1 - sa * z1) * k, z2 = (sa * y1 + ca * z1) * k;
                px = x2, py = y2, pz = z2;
            } else {
                const float y1 = (ca * py - sa * z1) * k, z2 = (sa * py + ca * z1) * k;
                const float x2 = (cg * x1 - sg * y1) * k, y2 = (cg * y1 + sg * x1) * k;
                px = x2, py = y2, pz = z2;
            }
        }
        const float height = float(y) + py;
        pointHeights[i] = height;
        if (height > 10000) {
            cameraSpacePoints[i] = projectedPoints[i] = notDrawablePoint;
            continue;
        }
        FloatPoint c = {dx + px, height - float(camera.y), dz + pz};
        rotateByCamera(&c.x, &c.y, &c.z);
        cameraSpacePoints[i] = c;
        const float depth = float(camera.distance) + c.z;
        const float sx = float(camera.focalX) * c.x / depth + float(camera.centreX);
        const float sy = float(camera.focalY) * c.y / depth + float(camera.centreY);
        // A point at or behind the camera has no place on the screen and must not stretch the box.
        if (depth <= 0 || !std::isfinite(sx) || !std::isfinite(sy)) {
            projectedPoints[i] = notDrawablePoint;
            continue;
        }
        projectedPoints[i] = {sx, sy, depth};
        growDrawnBox(sx, sy);
    }
    return 1;
}

void computeBodyScreenBox(int x, int y, int z, int alpha, int beta, int gamma, Body* body) {
    resetDrawnBox();
    if (!body || !isBodyDrawable(*body))
        return;
    if (body->flags & 2)
        transformAnimatedBody(x, y, z, alpha, beta, gamma, *body);
    else
        transformStaticBody(x, y, z, alpha, beta, gamma, *body);
}

void prepareBodyTransform(int x, int y, int z, int alpha, int beta, int gamma, Body* body) {
    resetDrawnBox();
    transformedPointCount = 0;
    if (!body || !isBodyDrawable(*body))
        return;
    if (body->flags & 2) {
        transformAnimatedBody(x, y, z, alpha, beta, gamma, *body);
        return;
    }
    // A body without bones is posed by the object's angles alone, rather than leaving the points
    // of whichever body was posed before.
    transformedPointCount = int32_t(body->points.size());
    std::copy(body->points.begin(), body->points.end(), transformedPoints);
    rotatePoints(transformedPoints, transformedPointCount, alpha, beta, gamma);
}

bool projectPoint(float x, float y, float z, FloatPoint& screen) {
    const CameraView camera = getCameraView();
    float cx = x - float(camera.x), cy = y - float(camera.y), cz = z - float(camera.z);
    rotateByCamera(&cx, &cy, &cz);
    const float depth = float(camera.distance) + cz;
    if (depth <= 50)
        return false;
    screen = {float(camera.focalX) * cx / depth + float(camera.centreX),
              float(camera.focalY) * cy / depth + float(camera.centreY), depth};
    return true;
}

bool projectToScreen(float x, float y, float z, float* screenX, float* screenY) {
    FloatPoint screen;
    if (!projectPoint(x, y, z, screen))
        return false;
    *screenX = screen.x;
    *screenY = screen.y;
    return true;
}
