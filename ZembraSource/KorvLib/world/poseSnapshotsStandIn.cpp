// Stand-in until the animation blending from pose snapshots is built (it replaces this file):
// there are no snapshots to size.
#include "world/world.h"

void resizePoseSnapshots(int) {}
