// The launcher's five modal popups (about, update, files warning, options not saved, check
// progress) and the controller's cancel-button watch that closes them and the option windows.
#pragma once
#include "launcher/launcher.h"

#include <cstdint>
#include <string>
#include <vector>

// Close requests set by the cancel-button watch; each window reads and clears its own.
extern bool updateCloseRequest;
extern bool aboutCloseRequest;
extern bool advancedCloseRequest;

void drawAboutPopup(const LauncherFonts& fonts, const LauncherLayout& layout);
void drawUpdatePopup(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout);
void drawFilesPopup(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout);
void drawOptionsNotSavedPopup(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout);
void drawCheckPopup(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout);

// The missing files as the files popup lists them: the first six joined by ", ", then ", ...".
std::string formatMissingFilesList(const std::vector<std::string>& missingFiles);

// Tests: the milliseconds clock the check popup reads (null: SDL's).
using LauncherClock = uint64_t (*)();
void setLauncherClockForTests(LauncherClock clock);
uint64_t launcherTicks();
