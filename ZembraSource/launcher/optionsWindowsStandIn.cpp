// Stand-in for the launcher's option windows until they land (replaced by their own files): no
// window is ever open.
#include "launcher/optionsWindows.h"

void drawAdvancedPopup(LauncherState&, const LauncherFonts&, const LauncherLayout&) {}
void drawControlsAndAudioWindows(LauncherState&, const LauncherFonts&, const LauncherLayout&) {}
bool isAdvancedPopupOpen() { return false; }
bool isControlsWindowOpen() { return false; }
bool isAudioWindowOpen() { return false; }
bool isCapturingLauncherBinding() { return false; }
void requestControlsWindowClose() {}
void requestAudioWindowClose() {}
void requestControlsWindowOpen() {}
void requestAudioWindowOpen() {}
void resetBindingsToDefaults(LauncherState&) {}
