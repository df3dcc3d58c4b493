// Stand-in until the export tools land: nothing is exported, every export stays idle and the
// sequence export is not offered.
#include "options/exportTools.h"

#include <cstdio>

namespace {

void notBuilt(const char* name) { std::printf("[MAIN] %s export: not built yet\n", name); }

} // namespace

void startBackgroundExport() { notBuilt("Background"); }
void startMaskExport() { notBuilt("Mask"); }
void startSequenceExport() { notBuilt("Sequence"); }
int getBackgroundExportState() { return 0; }
int getMaskExportState() { return 0; }
int getSequenceExportState() { return 0; }
int getBackgroundExportCount() { return 0; }
int getMaskExportCount() { return 0; }
int getSequenceExportCount() { return 0; }
bool isExportRunning() { return false; }
bool hasSequencesToExport() { return false; }
