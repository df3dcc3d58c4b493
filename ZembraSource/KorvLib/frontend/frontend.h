// Front end: what the front end offers the other subsystems.
#pragma once
#include <cstdint>

struct NarrationRow;

// Start routines of the five games (game thread): title, menus, new, loaded and demonstration
// games. The trilogy's return only once the program has begun to quit; the spin-off's when its one
// game ends; the fifth game's (stand-in in orvaneStartStandIn.cpp) when the player quits.
void runVeld1Game();
void runPimbGame();
void runVeld2Game();
void runVeld3Game();
void runOrvaneGame();

// ---- Start routines, title screen and main menus of the first four games (game thread) ----
// Height of a text line of the menus, books and pause menu: 16 in games 0 and 1, 14 in 2 and 3.
extern int32_t menuLineHeight;
// The second game's inventory pictures: entry 18 of "OBR_RESS", loaded once by its start routine.
extern uint8_t* veld2InventorySprites;
// Life, hero hits, villain hits: each 0, 1 or 2 (saved with the game).
extern int16_t difficultySettings[3];
// When the main menu's highlight last moved (millisecondClock), 0 before the first move.
extern uint32_t menuHighlightStart;
// The first game's attract intro after an untouched title; 0.
int showIntroVeld1();
// The first game's hero choice: 0 the left hero, 1 the right one, -1 backed out with Esc.
int selectHero();
// The first game's title: 1 when the player pressed something, 0 when it ran out untouched.
int showTitleScreen();
// The main menu of games 0, 2 and 3: 0 new game, 1 load, 2 quit, -1 timed out.
int runMainMenu();
// The menu's picture or frame and its entries, `selection` highlighted, into the screen buffers.
void drawMenuEntries(int selection);
// The third game's difficulty menu, until the player leaves it.
void runDifficultyMenu();
// The difficulty row under the mouse, -1 when none.
int hitTestMenuRow();
// Plays a menu sound file ("Select.wav", "Navigation.wav", "Back.wav") while sound is on.
void playMenuSound(const char* path);
// The main menu's highlight bar: its pulsing colour (100..108) at a time in milliseconds, and how
// far it widens (0..6 pixels) during the 250 ms after it moved.
int menuHighlightColour(uint64_t nowMs);
int menuHighlightWidening(uint64_t nowMs, uint32_t movedAtMs);
// The mouse as the menus see it in this frame: its window position (valid false when it is not
// over the window) and whether the left button was clicked in this frame. Read from the UI
// library's input state; a test may put its own.
struct MenuMouse {
    bool valid = false;
    float x = 0, y = 0;
    bool clicked = false;
};
extern MenuMouse (*readMenuMouse)();
// What the start routines run a game with: the world's startGameAt, the saves' slot screen, the
// camera set-up and the main loop for a loaded game, and the quit; a test may put its own.
struct StartRoutineCalls {
    void (*startGameAt)(int floor, int room, int mode);
    int32_t (*loadGameFromSlot)(bool inGame);
    void (*setupCamera)();
    void (*mainLoop)(int interactive);
    void (*quit)();
};
extern StartRoutineCalls startRoutineCalls;
// ---- Input (main thread writes, the game thread reads after the frame hand-over) ----
// The bytes the games read, rebuilt at the end of every event pass: JoyD 0x01 up, 0x02 down,
// 0x04 left, 0x08 right, 0x40 run; Click 1 while the action is held; key 28 confirm, 27 cancel,
// 15 map, 0 none.
extern uint8_t JoyD;
extern uint8_t Click;
extern uint8_t key;
// The copies that the screens take once per pass (a book leaves in lastKey the key that closed it).
extern uint8_t lastJoyD;
extern uint8_t lastClick;
extern uint8_t lastKey;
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

// ---- Screens the scripts open (game thread) ----
// Copies the 64 000 bytes of one 320 x 200 screen into another.
void copyScreen(const uint8_t* source, uint8_t* destination);
// Screen fades (screenFadesStandIn.cpp): the picture faded to black / back in at a speed (palette
// steps of speed x the frame's ticks out of 256, one step a frame), with the game clock frozen.
void fadeOutScreen(int speed, int unused);
void fadeInScreen(int speed, int unused);
// Screen shake (screenShakeStandIn.cpp): an amplitude above 0 makes the screen shake with it.
void setShakeAmplitude(int amplitude);
// Book reader (bookReaderStandIn.cpp): the game's document screen for a text (type: paper,
// letter, note or book; voice -1 none); returns when the player closes it.
void readDocument(int text, int type, int voice);
// Book reader (bookReaderStandIn.cpp): a text laid out in pages inside the box, over the picture in
// cameraPictureBuffer, in a colour with a shadow colour (-1 none) and a page-voice set (-1 none);
// returns when the player closes the book.
void showBook(int text, int x1, int y1, int x2, int y2, int mode, int colour, int shadowColour, int voiceSet);
// Book reader (bookReaderStandIn.cpp): stops the page voice that plays (and starts the music that
// waited for it).
void stopBookVoice();
// Book reader (bookReaderStandIn.cpp): when not 0 the third game's book animates its page turns.
extern int32_t bookPageTurnAnimation;
// Third game's screens (fixedPaletteColoursStandIn.cpp): the first 16 entries of a 6-bit palette
// become the interface colours.
void setFixedPaletteColours(uint8_t* palette);
// Start routines: true while the third game plays its introduction.
extern bool introRunning;
// Picture sequences (sequencePlayerStandIn.cpp): plays sequence n of the game's sequence archive
// `times` times (fade flags: bit 0 fade out before, bits 1-2 fade in at the first frame), with the
// samples of sequenceSampleTable at their frames; and the first game's ending.
void playSequence(int sequence, int fadeFlags, int times);
void playEndingSequence();
// Videos (orvaneVideoStandIn.cpp): plays the fifth game's video AN<n>; returns when it ends or is
// skipped.
void playOrvaneVideo(int video);

// Saves (loadGameFromSlotStandIn.cpp): the slot screen in load mode (from the main menu when
// inGame is false, which first fades in from black); 1 when a save was loaded, else 0.
int32_t loadGameFromSlot(bool inGame);
// Screen shake (updateShakeStandIn.cpp): once per frame of the main loop, the offsets of the shake.
void updateShake();
// Frames (drawBigFrameStandIn.cpp): clears a box of screenBuffer centred on a point and draws the
// game's frame around it; frameInnerRect (left, top, right, bottom) is its inner box, which
// becomes the clip box.
extern int32_t frameInnerRect[4];
void drawBigFrame(int centreX, int centreY, int width, int height);
// Book reader (boundBookStandIn.cpp): 1 when the paper shown is a bound book.
extern int32_t boundBook;
