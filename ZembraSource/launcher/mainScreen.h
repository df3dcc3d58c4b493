// The launcher's one page: the product's name and interface language, the game's title and cover,
// PLAY, the option cards, the game language with the default-settings button, a status line and
// the bar with the data folder and its buttons. Drawn every frame from a model of the state; every
// click goes into the frame's LauncherActions.
#pragma once
#include "launcher/launcher.h"
#include "launcher/launcherPictures.h"

#include <imgui.h>

#include <string>
#include <vector>

struct LauncherScreenModel {
    bool canPlay = false;
    bool optionsAtDefaults = true;
    bool debugMode = false;
    std::string versionText;
    bool updateAvailable = false;
    std::string dataFolderText;
    std::string statusText;
    ImU32 statusColour = 0;
    std::vector<std::string> gameLanguageNames;
    int32_t gameLanguageIndex = -1;
    const CoverTextures* cover = nullptr;
};

// What every drawing function of the page receives.
struct LauncherScreen {
    const LauncherScreenModel& model;
    const LauncherLayout& layout;
    const LauncherFonts& fonts;
    LauncherActions& actions;
    ImDrawList* drawList;
    bool canPlay;
};

LauncherScreenModel buildScreenModel(const LauncherState& state, const CoverTextures& cover);
// Whether every advanced option has its default value.
bool advancedOptionsAtDefaults(const LauncherSettings& settings);

void layoutLandscape(LauncherScreen& screen, ImVec2 position, ImVec2 available);
void layoutPortrait(LauncherScreen& screen, ImVec2 position, ImVec2 available);
void drawTitleBar(LauncherScreen& screen, float x, float right, float y);
float drawGameTitleBlock(LauncherScreen& screen, float x, float y, float width, bool centred);
void drawCoverCard(LauncherScreen& screen, ImVec2 min, ImVec2 max);
void drawPlayButton(LauncherScreen& screen, ImVec2 position, ImVec2 size);
float drawOptionCards(LauncherScreen& screen, float x, float y, float width, bool stacked);
float drawLanguageAndDefaults(LauncherScreen& screen, float x, float y, float width);
float drawStatusLine(LauncherScreen& screen, float x, float y, float width);
float drawFolderBar(LauncherScreen& screen, float x, float y, float width, bool stacked);
void drawFolderRow(LauncherScreen& screen, float x, float y, float height, float right);
float drawBarButtons(LauncherScreen& screen, float right, float y, float height);

// The cover of the chosen game, made by loadLauncherPictures.
const CoverTextures& getLauncherCover();
// The controller drawing for the controls window, and its height / width (null when absent).
SDL_Texture* getControllerDrawing(float* aspect);
