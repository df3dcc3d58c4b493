// Starting the game from the launcher: the PLAY flow's steps that the popups call too.
#pragma once
#include "launcher/launcher.h"

#include <string>

// Writes the options and launcher.cfg and starts the game program (the PLAY flow).
void playChosenGame(LauncherState& state, const std::string& gameId);
// Writes launcher.cfg and starts the game program (the options file already written, or
// the player chose to play without it); the launcher closes when it started.
void startChosenGame(LauncherState& state, const std::string& gameId);
// The updater's latest release and its install.
std::string getLatestVersion();
void startUpdateInstall();
