// The launcher's option windows (advanced options popup, controls and audio windows): what the
// popups and the cancel-button watch need of them.
#pragma once
#include "launcher/launcher.h"

void drawAdvancedPopup(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout);
void drawControlsAndAudioWindows(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout);
// Whether each was drawn open in the last frame.
bool isAdvancedPopupOpen();
bool isControlsWindowOpen();
bool isAudioWindowOpen();
// Whether the controls window waits for an input to bind (the cancel button is then its own).
bool isCapturingLauncherBinding();
// Asks the controls or the audio window to close at its next frame.
void requestControlsWindowClose();
void requestAudioWindowClose();
// The option cards' openings: the controls and the audio window open at their next frame.
void requestControlsWindowOpen();
void requestAudioWindowOpen();
// The twelve actions' bindings become the game's defaults.
void resetBindingsToDefaults(LauncherState& state);
