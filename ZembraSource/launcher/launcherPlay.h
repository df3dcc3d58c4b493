// Starting the game from the launcher: the PLAY flow's steps that the popups call too.
#pragma once
#include "launcher/launcher.h"

#include <string>

// Writes the options and launcher.cfg and starts the game program (the PLAY flow).
void playChosenGame(LauncherState& state, const std::string& gameId);
// Starts the game program for a game: 0 started, 1 the program is missing, other values failed.
int startGame(LauncherState& state, const std::string& gameId);
// The updater's latest release and its install.
std::string getLatestVersion();
void startUpdateInstall();
