// The launcher: a desktop program beside the game program that finds the player's data of the
// fifth game, sets its options and starts it. Its records, one of each per run, owned by
// launcherMain and handed by reference to every screen, popup and action of the run.
#pragma once
#include "data/data.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

struct ImFont;

// The launcher's settings ("launcher.cfg") and the options of the chosen game for the run. The
// options part (gamedataLanguage to vibration) has the game program's defaults.
struct LauncherSettings {
    std::string uiLanguage = "en";
    std::string dataFolders[4]; // by GameFolderKind; empty = not chosen
    bool debugMode = false;
    int32_t windowWidth = 0;  // 0 or less: not set
    int32_t windowHeight = 0; // 0 or less: not set
    bool windowMaximized = false;

    std::string gamedataLanguage;
    int32_t frameLimit = 60;
    bool vsync = true;
    int32_t aspect = 0;
    int32_t resolution = 0;
    int32_t integerScale = 0;
    int32_t integerResolution = 0;
    bool fullscreen = false;
    bool filmGrain = false;
    bool scanlines = false;
    int32_t scanlineLevel = 2;
    bool bloom = false;
    bool ssao = false;
    int32_t antialiasing = 0;
    bool customBackgrounds = false;
    bool enhancedText = false;
    std::string renderer = "auto";
    int32_t musicVolume = 100;
    int32_t soundVolume = 100;
    std::string voices;
    std::vector<std::vector<ActionBinding>> bindings; // 12 lists once a game's options were loaded
    bool modernStick = true;
    bool vibration = true;
};

// The advanced options (picture, engine, effects) as one tuple of references: the default-settings
// button restores them together and is enabled while they differ from a fresh record's.
template <class Settings> auto advancedOptionsOf(Settings& s) {
    return std::tie(s.frameLimit, s.vsync, s.aspect, s.resolution, s.integerScale, s.integerResolution, s.fullscreen,
                    s.filmGrain, s.scanlines, s.scanlineLevel, s.bloom, s.ssao, s.antialiasing, s.customBackgrounds,
                    s.enhancedText, s.renderer);
}

// One game-language choice of a data folder.
struct LanguageEntry {
    std::string code;        // "ENGLISH", "FRANCAIS", "ITALIANO", "ESPAGNOL", "DEUTSCH" or "INSTALLED"
    std::string displayName; // UTF-8, as shown
};

// The main game's GameFolderKind, the one game the launcher serves.
constexpr int32_t launcherGameKind = 3;

// The run: the settings first, then what the run found and asked for.
struct LauncherState {
    LauncherSettings settings;
    std::vector<LanguageEntry> gameLanguages;
    bool dataFolderValid = false;
    bool dataIsStoreInstall = false;
    bool dataIsCdImage = false;
    bool fileCheckRunning = false;     // a files check was started and its result not taken yet
    uint64_t fileCheckStartTicks = 0;  // SDL_GetTicks64 when it started
    std::vector<std::string> unknownFiles;
    std::vector<std::string> missingFiles;
    bool filesAccepted = false;
    std::string pendingPlay;           // a PLAY request waiting for the check or a popup
    std::string unsavedOptionsPath;    // non-empty: the options-not-saved popup opens
    std::string statusMessage;         // red status line
    int32_t chosenGame = launcherGameKind;
    bool quitRequested = false;
    bool gameStarted = false;
};

// The frame's layout: rebuilt every frame from the window (computeLayout).
struct LauncherLayout {
    float uiScale = 1.0f;
    int32_t portrait = 0; // 1 when the window is taller than wide (by 5 %)
    int32_t touch = 0;    // 1 while the last pointer input came from a touch screen
};

// The five fonts of the UI's atlas, built at the UI scale (buildLauncherFonts).
struct LauncherFonts {
    ImFont* fonts[5] = {};
    // 0 body (Inter Regular 14), 1 titles (Inter SemiBold 16), 2 popup titles (Inter SemiBold 20),
    // 3 the game's title (DejaVu Serif Bold 32), 4 small texts (Inter Regular 12); times uiScale.
    ImFont* operator[](int index) const { return fonts[index]; }
};

// What the player asked for during one frame; applied after the frame's drawing.
struct LauncherActions {
    int32_t uiLanguage = -1;   // interface language picked, -1 none
    int32_t gameLanguage = -1; // entry of gameLanguages picked, -1 none
    bool play = false;
    bool restoreDefaults = false;
    bool openAdvanced = false;
    bool openControls = false;
    bool openAudio = false;
    bool browse = false;
    bool update = false;
    bool about = false;
    bool exit = false;
};

// The whole run: start-up, the frame loop, the end. 0 after a normal run (also one ended by
// Ctrl-C or SIGTERM), 1 when the windowing library or the window could not be started.
int launcherMain(int argc, char** argv);
// The launcher's own version ("1.0.4").
const char* getLauncherVersion();
// The window's size at start: the saved size, else 940 x 600 times the content scale (not above 0
// counts as 1); at least 400 x 520 and at most 95 % of the usable area (the lower bound wins).
void computeLauncherWindowSize(const LauncherSettings& settings, int usableWidth, int usableHeight, float contentScale,
                               int& width, int& height);
