// Stand-in for the snapshot of the last frame until it is built (replaced by the front end's
// snapshot on the rendering library): no snapshot is ever ready.
#include "frontend/frontend.h"

void requestSnapshot() {}
void readSnapshot() {}
bool finishSnapshotRead() { return false; }
const uint8_t* getSnapshotPixels() { return nullptr; }
int getSnapshotWidth() { return 0; }
int getSnapshotHeight() { return 0; }
