// The export tools: three exports that write the game's own pictures to PNG files on threads of
// their own, started from the options window, which shows their state and count.
#pragma once

// An export's state: 0 idle, 1 running, 2 done, 3 failed.
void startBackgroundExport();
void startMaskExport();
void startSequenceExport();
int getBackgroundExportState();
int getMaskExportState();
int getSequenceExportState();
int getBackgroundExportCount();
int getMaskExportCount();
int getSequenceExportCount();
// Whether any export runs (the options loop keeps running meanwhile).
bool isExportRunning();
// Whether the game has picture sequences to export.
bool hasSequencesToExport();
