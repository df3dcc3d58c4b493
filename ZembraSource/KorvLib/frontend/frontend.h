// Front end: what the front end offers the other subsystems.
#pragma once
#include <cstdint>

// Start routines of the five games (game thread); the trilogy's never return (stand-ins in
// startRoutinesStandIn.cpp until the games' start loops are built).
void runVeld1Game();
void runPimbGame();
void runVeld2Game();
void runVeld3Game();
void runOrvaneGame();
// The input calls below are stand-ins in inputStandIn.cpp until the input code is built.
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

// Stand-ins until the code that replaces them is built; each is in a ...StandIn.cpp of its own.
// Screen shake (screenShakeStandIn.cpp): the amplitude the scripts last asked for (0 none, saved
// and restored around the taking and inventory screens), the offsets in game pixels that the
// renderer adds to what it draws, and stopShake, which sets all three to 0.
extern int16_t shakeAmplitude;
extern float shakeOffsetX, shakeOffsetY;
void stopShake();
// Book reader (bookReaderStandIn.cpp): the sample the book last played, -1 none (a game reset clears it).
extern int32_t bookLastSample;
// Pause menu (pauseMenuStandIn.cpp): the sound-effects switch, 1 on; no sample starts while it is 0.
extern int32_t soundOn;
// Controller assists (controllerAssistsStandIn.cpp): the rumbles of a hit and of a shot for the
// player's actor, and the turn of the player by the analogue stick (true when the stick steers).
void rumbleOnHit(int slot);
void rumbleOnFire(int slot);
bool turnPlayerTowardStick();
