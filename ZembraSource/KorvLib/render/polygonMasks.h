// The first game's masks, drawn from the polygons stored with the floor's camera records.
#pragma once
#include <cstdint>

#include "render/render.h" // maskRasterTarget, drawMaskLine and fillMaskPolygon

// Rows the polygon fills of this thread have walked along their edges, for the checks of its work.
extern thread_local int64_t maskEdgeRowsVisited;

// Every pixel outside 0..319 x 0..199 is skipped.
void plotMaskPixel(int x, int y, uint8_t value);
void drawMaskSpan(int x1, int x2, int y, uint8_t value);
// The masks of one camera record into maskBitmaps: views' mask blocks at the given offsets inside
// record..end, each mask rasterised (view v, mask m). Counts and offsets that reach past end skip
// that mask (no texture) or view with a "[MASK]" line.
void buildCameraMasksFrom(const uint8_t* record, const uint8_t* end, const uint16_t* maskOffsets, int viewCount, int camera);
