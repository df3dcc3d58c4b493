// Front end: what the front end offers the other subsystems.
#pragma once
#include <cstdint>
#include <string>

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
// The second game's inventory sprite bank: entry 18 of "OBR_RESS" and its size, loaded once by its
// start routine (null when it could not be).
extern uint8_t* veld2InventorySprites;
extern int32_t veld2InventorySpritesSize;
// The levels the difficulty menus chose, each 0, 1 or 2 (saved with the game; the fifth game's
// menu sets all three to the one level chosen); the menus step them by row (0 life, 1 hero hits,
// 2 villain hits).
struct DifficultySettings {
    int16_t lifeLevel = 1;
    int16_t heroHitsLevel = 1;
    int16_t villainHitsLevel = 1;
    int16_t& operator[](int row) { return row == 0 ? lifeLevel : row == 1 ? heroHitsLevel : villainHitsLevel; }
};
extern DifficultySettings difficultySettings;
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
int menuHighlightWidening(uint64_t nowMs, uint64_t movedAtMs);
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

// ---- Screen presentation (game thread) ----
// Fades, with the game clock frozen meanwhile: through the post effects' brightness when they
// exist (fadeOverScene), else by palette levels 0..256 of currentPalette, one level a frame, the
// level moving by speed x the frame's ticks. Speeds below 1 count as 1. A fade out of a picture
// that the post effects already show black logs "[FADE] out: already black" and takes no frame.
void fadeOutScreen(int speed, int unused);
void fadeInScreen(int speed, int unused);
// The post effects' fade (in: from black), over the game's last frame when the game is being
// played and its frames are captured, else over the background layer; logs "[FADE] in: ..."
void fadeOverScene(bool in, int speed);
// Set by every screen that covers the game (menus, books, map, sequences, videos, options window).
extern bool menuScreenOpen;

// Screen shake: the amplitude the scripts last asked for (0 none; saved with the game and around
// the taking and inventory screens), the strength updateShake uses, and the offsets in game
// pixels that the renderer adds to every vertex it submits.
extern int16_t shakeAmplitude;
extern int32_t shakeStrength;
extern float shakeOffsetX, shakeOffsetY;
// An amplitude above 0 makes the screen shake with it; 0 or less changes nothing.
void setShakeAmplitude(int amplitude);
// Amplitude, strength and offsets to 0: the only way to stop the shake.
void stopShake();
// Both offsets to 0; the amplitude stays.
void resetShakeOffsets();
// Once a frame of the main loop and of the inventory, and after a load: new random offsets in
// [-2 strength, 2 strength) each, or 0 while the strength is below 1.
void updateShake();

// The snapshot: the game's final picture of every frame copied on the GPU while it is requested
// (from the start), read back to memory when a screen opens over the game.
void requestSnapshot();
void cancelSnapshot();
bool isSnapshotRequested();
// A screen opens over the game: capture stops (the textures keep the last frame) and the read of
// that frame to memory starts; its pixels are not there before finishSnapshotRead succeeds.
void readSnapshot();
// Once the read has arrived: its rows put top row first and the pixels marked ready; true then (and
// on later calls). False while the read is on its way or when there is none.
bool finishSnapshotRead();
// RGBA pixels, rows top-down, and their size once ready; null and 0 before.
const uint8_t* getSnapshotPixels();
int getSnapshotWidth();
int getSnapshotHeight();
// Renderer side, from the frame end: copies the finished scene into the snapshot's textures while
// a snapshot is requested.
void takeSnapshot();
// The last captured frame as the game picture's background (faded with paletteFadeLevel); nothing
// before the first capture.
void drawSnapshotBackground();
// Whether drawSnapshotBackground drew since the last call; clears the flag.
bool takeBackgroundDrawnFlag();
// Tests: forget the snapshot's textures, pixels and flags (after the rendering library stopped).
void resetSnapshotForTests();

// ---- Frames and sprites in the screen buffers (games 1 to 4; nothing in the fifth) ----
// A sprite bank as loaded: 16-bit offsets from its start, one a sprite (the first offset / 2 is
// the count); at each a head of four 16-bit values (width third, height fourth), then the pixels
// row by row. Every offset and size is checked against `size`: a damaged sprite draws nothing and
// its bank logs once.
struct SpriteBank {
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
};
// The interface pieces loaded at the start of a game: frame pieces 0-8, pointers 1-2, page arrows 11-14.
SpriteBank interfaceSprites();
// Sprite n with its top left at (x, y) into auxScreenBuffer, byte 0 transparent, cut at the right
// and bottom edges; nothing when x or y is negative or off the screen.
void drawSprite(int x, int y, int n, const SpriteBank& bank);
// Sprite n copied opaquely with the same placement; nothing in the third game.
void drawTiledFrame(int x, int y, int n, const SpriteBank& bank);
// Sprite n of interfaceSprites, bytes 0 and 11 transparent, only its pixels with 0 <= x <
// min(clipRight, 320) and 0 <= y < min(clipBottom, 200).
void drawSpriteClipped(int x, int y, int n, int clipRight, int clipBottom);
// Width and height of sprite n (0 and 0 when the bank does not hold it).
void getSpriteSize(int n, const SpriteBank& bank, int& width, int& height);
// Clears a box of screenBuffer centred on the point and draws the game's frame around it; the
// frame's inner box goes to frameInnerRect and becomes the clip box.
void drawBigFrame(int centreX, int centreY, int width, int height);
// The second game's frame from interfaceSprites around a box.
void drawFrameVeld2(int left, int top, int right, int bottom);
// Left, top, right, bottom of the inner box of the last frame drawn.
extern int32_t frameInnerRect[4];

// ---- What the inventory screens and the game loop use of the front end (game thread) ----
// The inventory kind is game constant 25 (0, 1 or 2). The box the selected object turns in (left,
// top, right, bottom), set with the projection by both games' picture loaders.
extern int32_t inventoryObjectBox[4];
// Second game: the kind's picture into auxScreenBuffer (a missing or short one logs and leaves it
// black); any other kind changes nothing. The kind's sprite over it.
void loadInventoryPictureVeld2();
void drawInventorySpriteVeld2();
// Third game, at the inventory's opening: the scene in auxScreenBuffer dimmed to colours 120-127,
// and the snapshot's read started.
void buildDimmedScreen();
// The kind's picture (other kinds count as 0) over the dimmed scene into auxScreenBuffer, and the
// kind's sprite bank when the kind changed; a missing or short entry ends the program through the
// file error.
void loadInventoryPictureVeld3();
// Once an inventory frame: on the fourth after buildDimmedScreen, the dimmed scene made again from
// the snapshot, true then (the caller lays the picture over it again); else false.
bool updateDimmedScreen();
// A box (inclusive, clamped to the screen) of the backdrop back into auxScreenBuffer, and cleared
// in screenBuffer.
void restoreDimmedRect(int x1, int y1, int x2, int y2);
// The kind's three sprites.
void drawInventorySpritesVeld3();
// At the inventory's closing: the dimmed scene and backdrop freed, the snapshot requested again.
void freeDimmedScreen();
// Stand-ins until the front end builds them; each is in a ...StandIn.cpp of its own.
// Fifth game (orvaneInventoryStandIn.cpp): its own inventory screen over the current inventory.
void runOrvaneInventory();

// ---- The screens the game loop opens (game thread) ----
// Pause menu (runPauseMenuStandIn.cpp): runs over a snapshot of the game until the player leaves it,
// with the game clock frozen; on return the frame copies are cleared and needCameraRefresh = 2.
void runPauseMenu();
// The fifth game's menu in game mode (orvaneGameMenuStandIn.cpp), likewise.
void runOrvaneGameMenu();
// Third game's map (entry 48 of "OBR_RESS") with a blinking arrow where the player is, until a key
// or the action is pressed, or for 600 ticks when there is an arrow; with the game clock frozen.
// A missing or short map logs and is not shown.
void showMap();
// The arrow's place on the map for a floor and room; false when the map has none there.
bool getMapArrowPlace(int floor, int room, int& x, int& y);

// ---- Saves of the first four games (the fifth game's are handed over) ----
// Writes the running game into slot 0-8 ("SAVE" n ".OBR" with its preview): the whole file is
// written beside the old one and renamed over it, so a failure (false, logged) keeps the old save.
bool saveGame(int32_t slot);
// Replaces the running game with slot 0-8's save; false (game untouched) when it cannot be read or
// is damaged (logged).
bool loadGame(int32_t slot);
// Whether a slot's save may be loaded under the current language (true for an empty slot).
bool slotLanguageMatches(int32_t slot);
// Empties the save layer's per-game state; every new game calls it.
void resetSaveExtras();
// A slot's file name in the saves folder: "SAVE" n with the extension (".OBR", ".LNG", ".png").
std::string makeSaveFileName(int32_t slot, const char* extension);
// The fifth game's saves (orvaneSavesStandIn.cpp): read and write a slot (false when they cannot),
// and forget the game block a loaded save kept (every new game).
bool loadOrvaneSave(int32_t slot);
bool writeOrvaneSave(int32_t slot);
void resetOrvaneGameBlock();

// ---- Save slot screen and flows (saveSlotScreenStandIn.cpp until it is built) ----
// Mode 1 saves, mode 0 loads: the chosen slot 0-8, or -1 when the player leaves.
int32_t runSaveSlotScreen(int32_t mode);
// The slot screen in save mode, then the save: 1 when saved, else 0.
int32_t saveGameToSlot();
// The slot screen in load mode (from the main menu when inGame is false, which first fades in from
// black), then the load; 1 when a save was loaded, else 0.
int32_t loadGameFromSlot(bool inGame);
// Set when a menu screen (pause menu, slot screen, found-object screen) has acted on a key, a
// direction or a click; no further input acts until key, JoyD and Click are all 0.
extern bool menuKeyLatch;
// Book reader (boundBookStandIn.cpp): 1 when the paper shown is a bound book.
extern int32_t boundBook;
