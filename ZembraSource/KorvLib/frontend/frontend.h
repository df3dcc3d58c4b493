// Front end: what the front end offers the other subsystems.
#pragma once
#include <cstdint>

struct NarrationRow;

// Start routines of the five games (game thread); the trilogy's never return (stand-ins in
// startRoutinesStandIn.cpp until the games' start loops are built).
void runVeld1Game();
void runPimbGame();
void runVeld2Game();
void runVeld3Game();
void runOrvaneGame();
// ---- Input (main thread writes, the game thread reads after the frame hand-over) ----
// The bytes the games read, rebuilt at the end of every event pass: JoyD 0x01 up, 0x02 down,
// 0x04 left, 0x08 right, 0x40 run; Click 1 while the action is held; key 28 confirm, 27 cancel,
// 15 map, 0 none.
extern uint8_t JoyD;
extern uint8_t Click;
extern uint8_t key;
// Main thread, every pass of its loop but the first: window and input events into the game keys.
void pumpMainThreadEvents();
// Start of a game: opens the first connected game controller, if any.
void openFirstController();
// Closes the open game controller, if any.
void closeController();
// Rumbles the open controller (strengths 0..1, milliseconds) when vibration is on; any thread.
void rumbleController(float low, float high, int milliseconds);
// The open game controller, or null. Main thread; the game thread may read it while a frame is
// open (hot-plug changes it only between frames).
struct _SDL_GameController;
_SDL_GameController* getOpenController();
// Whether the gamepad is in use (the mouse cursor is hidden meanwhile).
bool isGamepadActive();
// Whether the options window takes the input: menus and screens ignore the game keys meanwhile.
bool isGameInputBlocked();
// The window was resized, maximised or restored since the last clear.
extern bool windowChanged;
void clearWindowChangedFlag();
// lookDown minus lookUp of the last event pass (-1..1): pans the zoomed wide picture.
float getLookAxis();
// Game thread, while the UI frame is open: the touch controls.
void drawTouchControls();

// ---- Controller assists (game thread) ----
// The player's character was hit, fired, or died: a rumble of its own.
void rumbleOnHit(int actor);
void rumbleOnFire(int actor);
void rumbleOnDeath();
// Once per main-loop pass, in this order: rumbles for drops of the player's life, then the
// infinite-life cheat.
void watchPlayerLife();
void applyInfiniteLife();
// Loading a save: the first pass after it neither rumbles nor undoes the change of life.
void resetLifeWatch();
// Right after the main loop copies the frame's input: the modern stick's walk toward where the
// left stick points on screen (rewrites the low four bits of frameJoyD).
void updateModernStick();
// The movement step of the current actor: turns it toward the stick's target; false when the
// normal turning applies.
bool turnPlayerTowardStick();

// Stand-ins until the code that replaces them is built; each is in a ...StandIn.cpp of its own.
// Screen shake (screenShakeStandIn.cpp): the amplitude the scripts last asked for (0 none, saved
// and restored around the taking and inventory screens), the offsets in game pixels that the
// renderer adds to what it draws, and stopShake, which sets all three to 0.
extern int16_t shakeAmplitude;
extern float shakeOffsetX, shakeOffsetY;
void stopShake();
// Book reader (bookReaderStandIn.cpp): the sample the book last played, -1 none (a game reset clears it).
extern int32_t bookLastSample;
// Book reader (bookReaderStandIn.cpp): plays a page's narration track of a timing table for its
// seconds (the third game's narration calls it with the table it chose).
void playBookPageVoice(const NarrationRow* table, int rowCount, int book, int page);
// Pause menu (pauseMenuStandIn.cpp): the sound-effects switch, 1 on; no sample starts while it is 0.
extern int32_t soundOn;
// Third game's interface colours (fixedPaletteColoursStandIn.cpp): overwrites the first 16 entries
// of a 6-bit palette with the game's fixed interface colours.
void setFixedPaletteColours(uint8_t* palette);
