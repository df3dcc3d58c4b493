// Front end: what the front end offers the other subsystems.
#pragma once

// Start routines of the five games (game thread); the trilogy's never return.
void runVeld1Game();
void runPimbGame();
void runVeld2Game();
void runVeld3Game();
void runOrvaneGame();
// Main thread, every pass of its loop but the first: window and input events into the game's input.
void pumpMainThreadEvents();
// Start of a game: opens the first connected game controller, if any.
void openFirstController();
// Closes the open game controller, if any.
void closeController();
// Whether the gamepad is in use (the mouse cursor is hidden meanwhile).
bool isGamepadActive();
// Game thread, while the UI frame is open: the touch controls.
void drawTouchControls();
