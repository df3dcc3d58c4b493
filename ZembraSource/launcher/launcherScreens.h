// What the frame loop calls of the launcher's screens, popups and pictures, and of its folders,
// options, start and updater. The frame loop (launcherMain) owns the window, the renderer and the
// order of the calls.
#pragma once
#include "launcher/launcher.h"
#include "platform/platform.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Window;
struct ImDrawData;
struct ImDrawList;
struct ImGuiContext;

// ---- Pictures (made once after the renderer, freed before it) ----
void loadLauncherPictures(SDL_Renderer* renderer);
void freeLauncherPictures();

// ---- One frame, in this order ----
// After ImGui::NewFrame: the gamepad's B closes an open list before anything else sees it.
void watchCancelButton();
// Into the root window's draw list, after the background colour: the chosen game's backdrop over
// the whole display (nothing without a picture).
void drawLauncherBackdrop(const LauncherState& state, ImDrawList* drawList, float width, float height);
// The main screen inside the scrolling content region (font 0 pushed by the caller); the player's
// requests go into `actions`.
void drawMainScreen(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout,
                    LauncherActions& actions);
// Inside the root window: the child region "##launcherContent" that holds the main screen (font 0
// pushed) and scrolls when it is taller than the window, also by a finger's drag.
void drawLauncherContent(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout,
                         LauncherActions& actions);
// After the main screen: the frame's requests carried out, then a finished files check taken.
void applyLauncherActions(LauncherState& state, const LauncherActions& actions, SDL_Window* window);
void logFileCheckResult(LauncherState& state);
// The option windows and popups (font 0 pushed by the caller).
void drawLauncherPopups(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout);

// ---- Updater (the data folders and the options file: gameFolders.h; the files check: fileCheck.h) ----
// The updater: leftovers of an earlier update (an unfinished install is undone first), the start-up
// check, its state (1 checking, 3 newer version), and at the end the closing: no install starts
// moving files after it, one that is moving is waited for, transfers are cancelled and the
// updater's thread is joined.
void removeUpdateLeftovers();
void startUpdateCheck();
int32_t getUpdateState();
void waitWhileReplacingFiles();
// Whether the build gave the updater its release addresses and key (without them it offers nothing).
bool updaterHasReleaseAddress();

// ---- The window and its frames (launcherMain's steps, apart for tests and benchmarks) ----
// The frame loop is paced by the display's refresh: by presenting where it waits for the display,
// else by a wait of the loop's own. Which of the two holds is seen from the frames' own times (from
// a frame's start to the end of its presenting, without the loop's wait), not from the renderer's
// word: one may say that it waits for the display and return at once.
struct FramePacing {
    double meanFrameMs = 0; // the frames' own times, smoothed
    bool measured = false;  // a frame has been measured
};
// The milliseconds to wait after a frame that took frameMs of its own, on a display refreshed
// refreshHz times a second (0 or less: not known, taken as 60): none while the frames take about a
// refresh or more (presenting waits for the display, or the work takes that long), else the rest of
// the refresh.
double framePacingWaitMs(FramePacing& pacing, double frameMs, int refreshHz);
// The wait after a frame that drew and presented nothing (its picture was the one shown): nothing
// held it, so the rest of the refresh. The measure of the presented frames stays as it was.
double undrawnFrameWaitMs(double frameMs, int refreshHz);

// The picture on the window as the draw data of its frame said it. A frame whose draw data say the
// same draws and presents nothing: on a software GL that is nearly all an idle window's cost.
struct FramePicture {
    std::vector<uint8_t> current; // the picture shown
    std::vector<uint8_t> next;    // the frame's, being compared (kept for its room)
    bool shown = false;           // a frame has been drawn from `current`
};
// Whether the frame's draw data make another picture than the one shown (always before the first);
// a new one is taken as the one shown.
bool isNewPicture(FramePicture& picture, const ImDrawData* drawData);

struct LauncherWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    ImGuiContext* ui = nullptr; // made current by each frame of this window
    FramePacing pacing; // the frame loop's pace
    FramePicture picture; // what the window shows
    LauncherFonts fonts;
    bool firstUpdateCheckPending = true; // the update popup may still open by itself
    KeptWindow kept;                     // its frame and place, as its manager changes them
};
// After SDL_Init: the window at its start size (with the window manager's frame round it, on the
// display's usable area), its renderer, the UI and its back ends, the pictures; false (SDL's error
// says why; the caller logs it) when there is none, also when the windowing library found no
// display and fell back on its offscreen driver unasked.
bool openLauncherWindow(LauncherState& state, LauncherWindow& window);
// One frame: events, folder hand-over, layout and fonts, the UI frame, its actions, then drawing
// and presenting when the picture changed, the window's own events asked for it (shown, exposed,
// resized) or the fonts were built again. Whether it drew. Paces nothing itself.
bool runLauncherFrame(LauncherState& state, LauncherWindow& window);
// One frame of the frame loop: the frame, then the loop's own wait for the rest of the refresh
// where nothing held the frame that long (none once the run is to end).
void runPacedLauncherFrame(LauncherState& state, LauncherWindow& window);
// Frees what openLauncherWindow made (not SDL itself).
void closeLauncherWindow(LauncherWindow& window);

// ---- Tests ----
// Reads back the renderer's current target as RGBA rows (top first); false when it cannot.
bool readLauncherPixels(SDL_Renderer* renderer, int& width, int& height, std::vector<uint8_t>& rgba);
// Tests: a call once per frame, just before the frame would be presented (null: none); `drawn`
// tells whether it was drawn and is presented (else the renderer's target holds nothing of it).
using LauncherFrameProbe = void (*)(SDL_Renderer* renderer, LauncherState& state, bool drawn);
void setLauncherFrameProbe(LauncherFrameProbe probe);

// ---- Shared with the frame loop (interface thread) ----
struct _SDL_GameController;
// The one open game controller, or null.
extern _SDL_GameController* activeGamepad;
// A data folder that the folder chooser handed over and the next frame takes, under the mutex.
extern std::mutex folderHandoverMutex;
extern bool chosenFolderPending;
extern std::string chosenFolderText;
