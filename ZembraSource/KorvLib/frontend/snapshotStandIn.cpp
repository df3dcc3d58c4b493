// Stand-in for the snapshot of the presented frame until it is built (the GPU snapshot replaces
// this file): a request is remembered, nothing is copied or drawn, no snapshot is ever ready.
#include "frontend/frontend.h"

namespace {
bool snapshotRequested = false;
}

void readSnapshot() {}
void cancelSnapshot() { snapshotRequested = false; }
void requestSnapshot() { snapshotRequested = true; }
bool isSnapshotRequested() { return snapshotRequested; }
void drawSnapshotBackground() {}
bool finishSnapshotRead() { return false; }
const uint8_t* getSnapshotPixels() { return nullptr; }
int getSnapshotWidth() { return 0; }
int getSnapshotHeight() { return 0; }
