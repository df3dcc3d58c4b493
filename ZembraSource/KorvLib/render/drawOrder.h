// The painter's order of the draw list, shared by the draw order's file and its tests.
#pragma once
#include <cstdint>

// Game tick of the last logged contradiction of the order; one block of log lines per 60 ticks.
extern uint32_t lastOrderLogTick;

// Compares two world boxes (x1, x2, y1, y2, z1, z2) as seen from cameraPosition: 1 when a stands in
// front of b, -1 when b stands in front of a, 0 when the axes contradict each other.
int inFrontOf(const int32_t a[6], const int32_t b[6]);
// Orders visibleActors in place; nothing to do for fewer than 2 entries.
void orderDrawList();
