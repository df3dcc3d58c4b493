// Game data: what the data subsystem offers the others.
#pragma once
#include <cstddef>
#include <cstdint>

#include "data/dataFile.h"
#include "data/gameDetection.h"
#include "data/pakArchive.h"

// Embedded files: finds a file built into the program by name (any folder path and letter case);
// sets the bytes and size where asked.
bool findEmbeddedFile(const char* nameOrPath, const uint8_t** bytes = nullptr, size_t* size = nullptr);

#include "data/jobSystem.h"

// Folders: once, first thing on the main thread: data and user folders from the command line;
// leaves the current directory where the program's files go.
void setupFolders(int argc, char** argv);
// Writes the folder summary kept by setupFolders to the log.
void printStartupMessage();
// Starts the check of the game files on its own thread when the folder set-up asked for it.
void startGameFilesCheck();
// Game detection: sets gameId and names the window after the game, or ends the program.
void detectGame();
// The options file: read at start on both threads.
void loadOptionsFile();
// Launch options and the start-of-game resources (game thread).
void parseLaunchOptions(int argc, char** argv);
void applyLaunchOptions();
void loadGameResources();
void loadGamePalette();
