// The launcher's option windows (advanced options popup, controls and audio windows): what the
// popups and the cancel-button watch need of them.
#pragma once
#include "launcher/launcher.h"
#include "options/options.h"

#include <cstdint>
#include <string>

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

// ---- The windows' pieces ----
// The audio window's state: open, just opened (the popup opens at its next frame), close requested.
struct AudioWindowState {
    bool open = false;
    bool justOpened = false;
    bool closeRequest = false;
};
// The audio window ("##audioWindow") while it is open; true in a frame in which a volume changed.
bool drawAudioWindow(AudioWindowState& windowState, int32_t& musicVolume, int32_t& soundVolume, int32_t language,
                     const MenuWindowStyle& style);
// Rows of the advanced popup: label and help at the left, the control from labelX.
void drawRendererRow(std::string& renderer, float labelX);
void drawAntialiasingRow(int32_t& antialiasing, float labelX);
void drawTexturePackRow(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout);
// The pack's state seen by the improved-backgrounds row: a download that just finished (1, then 2)
// turns custom backgrounds on (logged once); true when it did. previousState is the row's memory.
bool noteTexturePackState(int32_t packState, int32_t& previousState, bool& customBackgrounds);
// The log lines of the controls window's change and of the audio window's change.
void logControlsChange(const LauncherSettings& settings);
void logAudioChange(const LauncherSettings& settings);
