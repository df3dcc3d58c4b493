// The game program: where the subsystems are put together. The platform's mechanisms run the
// parts installed here; the start order of both threads and of a game's resources lives here.
#pragma once

// Main thread: the whole start-up in its order, then the main-thread loop; ends only by ending
// the process.
[[noreturn]] void runMainThread(int argc, char** argv);
// The body of the game thread: the game side's start-up, then the detected game's start routine.
int gameMain(int argc, char** argv);
// The start-of-game resources, in the games' order; a missing essential file ends the program.
void loadGameResources();

// The start routine of each game, indexed by GameId, called by gameMain on the game thread.
extern void (*gameStartRoutines[5])();
// Set while the options window's loop runs, so that its own frame steps do not open it again.
extern bool inOptionsLoop;

// Installs the callbacks through which the platform's mechanisms run the game's parts (the main
// loop's pass, the frame, the step between frames, the quit steps). Before the threads start.
void installProgramHooks();
// Each pass of the main-thread loop once events are pumped: the audio volumes, then (after the
// first pass) the window and input events.
void runMainPass(bool firstPass);
// The end of the renderer's start-up (graphicsReadyHook, game thread): points the engine's hooks
// at the options window, the custom pictures, the text overlay, the controller help and the
// per-object visual fixes of the detected game.
void onGraphicsReady();
// optionsWindowHook: the options window's UI frame, at the end of every displayed frame.
void drawOptionsUi();
// frameBeginHook: at the start of every displayed frame, before its UI frame opens (the UI may not
// change its fonts inside a frame): the menu fonts the first time the options window is open, then
// the custom pictures' step.
void beginOptionsUiFrame();
// Each waitNextFrame: the fifth game's chained sounds, and the options window when its key asks.
void runBetweenFrames();
// quitGame's stop steps: controller, CD audio and voices, audio engine, OPL chip, voice cache,
// job workers.
void stopForQuit();
