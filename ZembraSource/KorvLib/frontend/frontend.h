// Front end: what the front end offers the other subsystems.
#pragma once
#include "frontend/muxVideo.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct NarrationRow;
class SmackerVideo;

// Start routines of the five games (game thread): title, menus, new, loaded and demonstration
// games. The trilogy's return only once the program has begun to quit; the spin-off's when its one
// game ends; the fifth game's (orvaneStart.cpp) when the player quits.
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
// over the window), whether the left button was clicked in this frame or is held, and the wheel's
// turn in this frame (positive up). Read from the UI library's input state; a test may put its own.
struct MenuMouse {
    bool valid = false;
    float x = 0, y = 0;
    bool clicked = false;
    bool held = false;
    float wheel = 0;
};
extern MenuMouse (*readMenuMouse)();
// What the start routines run a game with: the world's startGameAt, the saves' slot screen, the
// camera set-up and the main loop for a loaded game, and the quit; a test may put its own.
struct StartRoutineCalls {
    bool (*startGameAt)(int floor, int room, int mode);
    int32_t (*loadGameFromSlot)(bool inGame);
    void (*setupCamera)();
    bool (*mainLoop)(int interactive);
    void (*quit)();
};
extern StartRoutineCalls startRoutineCalls;
// ---- Input (main thread writes, the game thread reads after the frame hand-over) ----
// The bytes the games read, rebuilt at the end of every event pass: JoyD the direction bits below;
// Click 1 while the action is held; key one of the key codes below, 0 for none.
constexpr uint8_t kJoyUp = 0x01, kJoyDown = 0x02, kJoyLeft = 0x04, kJoyRight = 0x08, kJoyRun = 0x40;
constexpr uint8_t kJoySideways = kJoyLeft | kJoyRight;
// The inventory key is the games' own code: no binding gives it, confirm opens the inventory too.
constexpr uint8_t kKeyConfirm = 28, kKeyCancel = 27, kKeyInventory = 23, kKeyMap = 15;
extern uint8_t JoyD;
extern uint8_t Click;
extern uint8_t key;
// The copies that the screens take once per pass (a book leaves in lastKey the key that closed it).
extern uint8_t lastJoyD;
extern uint8_t lastClick;
extern uint8_t lastKey;
// Main thread, every pass of its loop but the first: window and input events into the game keys.
void pumpMainThreadEvents();
// The windowing library's gamepad part started ahead of openFirstController, which then finds it
// running: on a helper thread while no other thread starts a part of the library or sets its hints
// (the renderer's start-up wait). It logs nothing.
void startControllerSupport();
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
// One pass's copy of the keyboard and of the open game controller, taken by the event pass on the
// main thread and handed over under a lock: the game thread's UI (the controls window) reads this,
// never the windowing library's keyboard array (which the main thread's event pump rewrites) nor
// the controller (which a hot-plug may close).
constexpr int kFrameKeyCount = 512;       // scancodes
constexpr int kFramePadButtonCount = 26;  // the buttons our windowing library lacks (21-25) read up
constexpr int kFramePadAxisCount = 6;
struct ControllerFrameState {
    uint8_t keys[kFrameKeyCount] = {};    // non-zero: the key is down
    bool controllerOpen = false;
    int32_t controllerType = 0;           // the windowing library's controller type, 0 unknown
    bool buttons[kFramePadButtonCount] = {};
    float axes[kFramePadAxisCount] = {};  // -1..1
};
// Main thread, at the end of each event pass: takes the copy (pad may be null).
void publishInputFrame(const uint8_t* keys, int numKeys, _SDL_GameController* pad);
// Any thread: the last copy taken.
ControllerFrameState getInputFrame();
// Tests: puts a copy in place, as an event pass would.
void setInputFrame(const ControllerFrameState& frame);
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
// Whether the UI's last mouse input came from a touch screen (the event pass notes it; any thread).
bool isTouchPointer();
// Whether a finger touched the screen in this run (any thread).
bool wasTouchInputSeen();
// The pointer kind as the event pass would note it, for a program that reads its own events (the
// launcher) and for tests.
void setTouchPointer(bool touch);
// The touch layout editor of the options window: dragging the controls to new places. The part
// being edited (-1 none), its centre's height as a share of the window (-1 none), whether a finger
// drags it now, and a part's shown name.
void startTouchEditing();
void stopTouchEditing();
int getSelectedTouchPart();
float getSelectedTouchPartY();
bool isTouchPartDragged();
const char* getTouchPartName(int part);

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

// ---- Screens the scripts open (game thread) ----
// Copies the 64 000 bytes of one 320 x 200 screen into another.
void copyScreen(const uint8_t* source, uint8_t* destination);
// Sends the screen picture (auxScreenBuffer: the backdrop with the frames and sprites drawn into
// it) to the background, for a screen whose texts and models are drawn over it.
void presentScreenPicture();
// Sends the screen picture with screenBuffer's non-zero pixels over it to the background, for a
// screen drawn into both.
void presentComposedScreens();

// ---- Books and documents (game thread) ----
// The document screen of READ for a text: the game's paper of that type (0 note, 1 bound book,
// 2 letter) with its text window, and the first game's narrator book (-1 none); the clock is
// frozen meanwhile. Returns when the player closes it.
void readDocument(int text, int type, int book);
// A text of the language archive laid out in pages inside the box, over the picture in
// cameraPictureBuffer, in a colour (the fifth game with a shadow one pixel lower, -1 none). Mode 0
// a document with page arrows, 1 the first game's self-turning intro, 2 its hero description
// (Enter closes at once). `book` is the narrator's book of the page voices, -1 none. Returns when
// the player closes it ("[MAIN] Book:" lines tell its pages).
void showBook(int text, int left, int top, int right, int bottom, int demoMode, int colour, int shadowColour, int book);
// Third game: the page in auxScreenBuffer and screenBuffer turned in over the page shown before,
// one fold position a tick for 55 ticks, forward or backward; just uploaded when no page was shown.
void turnBookPage(bool forward);
// Where each page of the open book starts in its text; a table's 100 entries all set to a start
// (null: cleared).
extern const uint8_t* pageStarts[100];
void initBookLines(const uint8_t** table, const uint8_t* start);
// Third game: the last page shown (auxScreenBuffer and screenBuffer), which a page turn turns
// away; empty before the first page of a book.
extern std::vector<uint8_t> previousPagePicture;
extern std::vector<uint8_t> previousPageOverlay;
// 1 when the paper shown is a bound book; with bookPageTurnAnimation not 0 the third game's books
// animate their page turns (READ_ON_PICTURE clears it).
extern int32_t boundBook;
extern int32_t bookPageTurnAnimation;
// Third game: the sample of sequenceSampleTable the open book played last, -1 none (a game reset
// clears it).
extern int32_t bookLastSample;
// A CD-track page voice plays (stopBookVoice clears it).
extern bool bookVoicePlaying;
// Plays a page's narration from a timing table (per book, pages 0-9: track in the low byte,
// seconds in the high byte); the first voice stops the CD music.
void playBookPageVoice(const NarrationRow* table, int rowCount, int book, int page);
// The second game's narrated books through its own table.
void playBookPageVoiceVeld2(int book, int page);
// Stops the page voice and requests again the music it interrupted.
void stopBookVoice();
// The third game's fixed interface colours into entries 0-15 of a 6-bit palette.
void setFixedPaletteColours(uint8_t* palette);
// Start routines: true while the third game plays its introduction.
extern bool introRunning;
// Picture sequences of the spin-off, the second and the third game: plays sequence n of the game
// `times` times (0 or less: until a key or the end of its archive; fade flags: bit 0 fade out
// before, bits 1-2 fade in at the first frame), a frame every 4 ticks (5 in the third game), with
// the samples of sequenceSampleTable at their frames; a key skips it. A damaged frame ends it with
// a "[SEQ]" line.
void playSequence(int sequence, int fadeFlags, int times);
// The first game's ending, the burning tree, from "ENDSEQ"; nothing in the other games.
void playEndingSequence();
// The archive name of sequence n in the running game ("BATL", "AN7", ...), null when it has none.
const char* getSequenceName(int index);
// How a frame's data fitted: whole, or damaged by data that ends before the frame does or by a run
// past the picture's 64 000 pixels (the picture then holds what came before, the run cut at the
// picture's end).
enum class SequenceFrameResult { Complete, PastEntry, PastPicture };
// Applies a frame's run-length records (until operation 0) to the 64 000-byte picture before it.
SequenceFrameResult decodeSequenceFrame(const uint8_t* data, size_t size, uint8_t* target);
// Applies a sequence entry after the key frame: a whole picture when its first 32-bit word is
// 64 000 or more, else the run-length records after that word.
SequenceFrameResult applySequenceEntry(const uint8_t* entry, size_t size, uint8_t* picture);
// The words of a "[SEQ]" line for a result.
const char* describeSequenceFrameResult(SequenceFrameResult result);
// Each component of the 256 entries moved toward a colour by t (0 none, 1 all the way), cut to an
// integer.
void blendPaletteToward(const uint8_t* palette, const uint8_t colour[3], float t, uint8_t* out);

// ---- Videos of the fifth game ----
// Plays video AN<n> over the game view with its sound (game thread): the MUX file first, else the
// Smacker file; returns when it ends or the player skips it. False when neither could be opened.
bool playOrvaneVideo(int video);
// Opens cd/ORVANE/AN<n>.MUX, gathers its sound and counts its frames; false when it is missing
// (logged unless quiet), not a MUX video (logged) or not of 320 x 200 pixels.
bool openMuxVideo(int video, MuxVideo& mux, bool quiet);
// Starts a walk at the video's first chunk with a black frame and palette.
void startMuxFrameWalk(const MuxVideo& mux, MuxFrameWalk& walk);
// The next frame into walk.frame, the palette chunks on the way into walk.palette; false when the
// walk has reached the end chunk, the end of the file or a chunk that does not fit.
bool nextMuxFrame(const MuxVideo& mux, MuxFrameWalk& walk);
// Applies a picture record (kinds 0, 2, 4, 6) to the 64 000-byte frame; a damaged record is
// ignored or decoded as far as its data goes.
void loadMuxFrame(const uint8_t* record, size_t length, std::vector<uint8_t>& frame);
// Unpacks a packed picture body into exactly `size` bytes (zeros where the stream ends early).
std::vector<uint8_t> unpackMux(const uint8_t* source, size_t length, size_t size);
// Finds ANIM2D/AN<n>.SMK (or ../ANIM2D/) and opens it; `path` gets the file's name. False when it is
// missing (logged unless quiet) or refused (logged).
bool openSmackerVideo(int video, SmackerVideo& smacker, std::string& path, bool quiet);
// A WAVE in memory: the 44-byte header of 8-bit unsigned mono PCM at `rate`, then the bytes.
std::vector<uint8_t> wrapPcmInWave(const std::vector<uint8_t>& pcm, int rate);
// Smacker video n frame by frame (the export tools, on a thread of their own): `visit` gets each
// frame scaled to 320 x 200 as the player shows it and its 768-byte palette; `pcm` gets the sound
// track's 8-bit samples and `audioRate` its rate (0 when it has none). False when the file is
// missing (not logged) or refused.
using SmackerFrameVisitor = std::function<void(const uint8_t* frame, const uint8_t* palette)>;
bool readSmackerVideoFrames(int video, const SmackerFrameVisitor& visit, std::vector<uint8_t>& pcm, int32_t& audioRate);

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
// Renderer side, at the start: the snapshot's texture made for a scene of that size ahead of the
// first frame, while a snapshot is requested.
void prepareSnapshot(int width, int height);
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
// Fifth game (orvaneInventory.cpp): its own inventory screen over the current inventory, with the
// objects turning and their actions listed.
void runOrvaneInventory();

// ---- The screens the game loop opens (game thread) ----
// How the pause menu was left: back to the game, the player's quit (the game-over flag is set), or
// a saved game loaded in place of the one played.
enum class PauseMenuEnd { resumed, quit, loaded };
// The pause menu of the first four games (pauseMenu.cpp): runs over a copy of the game picture
// until the player leaves it, with the game clock frozen; on return needCameraRefresh = 2.
PauseMenuEnd runPauseMenu();
// The two switches of the pause menu, 1 on: the music (switching it off ends the CD music) and the
// sound effects (no sample nor menu sound starts while it is 0).
extern int32_t musicEnabled;
extern int32_t soundOn;
// The pause menu's entries by id (the difficulty in the third game only). The message an entry
// shows (the switches' by their state), the id at a position in the game's order (-1 past its
// end), the position of an id (-1 when the game has no such entry), and the row an entry is drawn at.
constexpr int pauseResume = 0, pauseSave = 1, pauseLoad = 2, pauseMusic = 3, pauseSound = 4, pauseDetail = 5, pauseQuit = 9,
              pauseDifficulty = 10;
int getPauseEntryText(int id);
int getPauseEntryId(int position);
int getPauseEntryIndex(int id);
int getPauseEntryY(int id);
// The entry under the mouse, -1 when none.
int hitTestPauseMenu();
// The menu over the game picture kept in secondPictureBuffer, entry `selection` highlighted: the
// frame, the game's thumbnail and the entries (the third game's menu picture and its entries).
void drawPauseMenu(int selection);
void drawPauseMenuEntries(int selection);
// The 320 x 200 picture `source` shrunk into the inclusive box of auxScreenBuffer.
void drawPauseThumbnail(int x1, int y1, int x2, int y2, const uint8_t* source);
// The third game's menu picture (entry 17 of "OBR_RESS": the pixels, then the palette) while the
// menu is open, else null.
extern uint8_t* pauseMenuPicture;
// What the pause menu calls beyond itself: the slot screen's save and load, the spin-off's quit and
// the menu sounds; a test may put its own.
struct PauseMenuServices {
    int32_t (*saveGameToSlot)();
    int32_t (*loadGameFromSlot)(bool inGame);
    void (*quit)();
    void (*playSound)(const char* path);
};
extern PauseMenuServices pauseMenuServices;
// The fifth game's menu in game mode (orvaneStart.cpp), with the game clock frozen while it is open.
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

// ---- Saves of the fifth game (game thread) ----
// Writes the running game into slot 0-8 with its thumbnail and kept blocks: the whole file beside
// the old one, synced and renamed over it; false (logged, old save kept) when anything failed.
bool writeOrvaneSave(int32_t slot);
// Replaces the running game with slot 0-8's save. The file is parsed and checked whole first: false
// (logged, the game unchanged) for a missing, foreign, damaged or cut-short file.
bool loadOrvaneSave(int32_t slot);
// A slot's whole file, when it is a regular file of 1 byte to 16 MiB; false otherwise.
bool readOrvaneSaveFile(int32_t slot, std::vector<uint8_t>& bytes);
// A slot's thumbnail (160 x 100 palette indices) and palette (768 bytes), when the file is a save
// of the fifth game by its header; false (buffers untouched) otherwise.
bool readOrvaneSaveHeader(int32_t slot, uint8_t* thumbnail, uint8_t* palette);
// The thumbnail of the next save into a zeroed 16000-byte buffer: the snapshot box-averaged, else
// the camera picture at half size, else left zero.
void makeOrvaneThumbnail(uint8_t* thumbnail);
// The entry 16-143 of currentPalette nearest to an 8-bit colour (the lowest on ties).
uint8_t nearestPaletteColour(int r, int g, int b);
// The kept blocks (game block, actors' extra words, sound block) back to a new game's.
void resetOrvaneGameBlock();
// The quit's stop steps: waits for a save being written and lets no other begin.
void finishSavesBeforeQuit();

// ---- Save slot screen and flows (game thread) ----
// Mode 1 saves, mode 0 loads: the chosen slot 0-8, or -1 when the player leaves (or the program
// quits). In mode 0 an empty slot or one saved under the other language cannot be chosen.
int32_t runSaveSlotScreen(int32_t mode);
// The slot screen in save mode, then the save: 1 when saved, else 0 (a failed save is logged and
// told to the player before the return).
int32_t saveGameToSlot();
// The slot screen in load mode (from the main menu when inGame is false, which first fades in from
// black), then the load; 1 when a save was loaded (the caller then sets up its camera), else 0 (a
// failed load is logged and told to the player before the return).
int32_t loadGameFromSlot(bool inGame);
// Set when a menu screen (pause menu, slot screen, found-object screen) has acted on a key, a
// direction or a click; no further input acts until key, JoyD and Click are all 0.
extern bool menuKeyLatch;
