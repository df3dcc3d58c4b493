// Stand-in for the snapshot of the presented frame until it is built (the GPU snapshot replaces
// this file): a request is remembered, nothing is copied or drawn.
#include "frontend/frontend.h"

namespace {
bool snapshotRequested = false;
}

void readSnapshot() {}
void cancelSnapshot() { snapshotRequested = false; }
void requestSnapshot() { snapshotRequested = true; }
bool isSnapshotRequested() { return snapshotRequested; }
void drawSnapshotBackground() {}
