// The cut of a body's lines and polygons at the cut level: parts lower in the world go.
#pragma once
#include "render/bodyTransform.h"

constexpr int bodyPrimitiveVertexCapacity = 64;

// One vertex of a line or polygon as the clip sees it.
struct ClipVertex {
    float height;         // world y, compared with the level
    FloatPoint model;     // model space
    FloatPoint camera;    // camera space
    FloatPoint projected; // screen x, screen y, depth
    float depthOverFocal; // depth / focal x
    float shade = 0;      // corner shade of polygons
};

// Clips `count` vertices (a closed loop for polygons, an open chain for lines) to the part whose
// height is at most cutLevel, into `out` (room for 64). With the cut off, or no vertex below the
// level, the vertices are copied unchanged. Returns how many vertices `out` holds, 0 when too few
// are left to draw (fewer than 3 of a polygon, 2 of a line).
int clipAtCutLevel(const ClipVertex* in, int count, bool closed, ClipVertex* out);
