// The folder chooser: a browser of folders drawn in the launcher's own window over the main
// screen (the windowing library offers no folder dialog). Browse opens it; the frame loop draws it
// every frame until the player chooses a folder or cancels; a chosen folder goes to the frame loop
// through the folder hand-over (chosenFolderText under folderHandoverMutex).
#pragma once
#include "launcher/launcher.h"

#include <string>
#include <vector>

struct SDL_Window;

// Opens the chooser at the initial folder (UTF-8), or at the home folder when that is empty or no
// folder; the title is shown above the list. Returns at once.
void chooseFolder(SDL_Window* window, const std::string& initialFolder, const std::string& title);
// Every frame, with the popups: the open chooser, its list and its buttons.
void drawFolderChooser(const LauncherFonts& fonts, const LauncherLayout& layout);
bool isFolderChooserOpen();
// The folder the open chooser shows (UTF-8, no trailing separator but for the root).
std::string getFolderChooserFolder();
// Where the chooser opens for an initial folder: the folder itself, else the home folder.
std::string folderChooserStart(const std::string& initialFolder);
// The folders (no files) inside a folder, followed links included: visible names first, then the
// hidden ones, each group sorted without regard to ASCII case. Empty when it cannot be read.
std::vector<std::string> listChildFolders(const std::string& folder);
// Gives a chosen folder to the frame loop, which validates it at its next frame.
void handOverChosenFolder(const std::string& folder);
// The frame loop's side, at the start of a frame: a handed-over folder becomes the chosen data
// folder, the status line is emptied, the folder is validated and launcher.cfg is saved. A name
// launcher.cfg cannot hold (a line feed in it) is refused: the status line says so, the log names
// the folder, nothing is stored.
void takeHandedOverFolder(LauncherState& state);
// Tests: chooseFolder answers at once with this folder instead of showing the chooser (empty:
// the chooser is shown).
void setFolderChooserAnswerForTests(const std::string& folder);
