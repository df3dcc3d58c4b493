// What the fifth game's own screens share: their resources (entries of "OBR_RESS" as pictures, 2D
// animations and sounds), the calls they make beyond the front end (a test may put its own), and
// the tables and steps that the tests check on their own.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "render/render.h"

// ---- Screen resources ----
// An entry's bytes; empty when the archive or the entry is missing or cannot be loaded.
std::vector<uint8_t> readPakEntry(int entry, const char* archive);
// A loaded 2D animation, freed with all its lists when its holder goes.
void deleteSpriteAnimation(SpriteAnimation* animation);
// The holders' deleter.
void releaseSpriteAnimation(SpriteAnimation* animation);
struct SpriteAnimationRelease {
    void operator()(SpriteAnimation* animation) const { releaseSpriteAnimation(animation); }
};
using SpriteAnimationHolder = std::unique_ptr<SpriteAnimation, SpriteAnimationRelease>;
// An entry as a 2D animation; null when it holds 24 bytes or less.
SpriteAnimationHolder loadSpriteAnimation(int entry, const char* archive);
// An entry's bytes as a 2D animation (what loadSpriteAnimation makes of them).
SpriteAnimationHolder makeSpriteAnimation(const std::vector<uint8_t>& bytes);
// The box of drawn pixels: minimum x, minimum y, maximum x, maximum y (320, 200, -1, -1: none).
struct PixelBox {
    int32_t left = 320, top = 200, right = -1, bottom = -1;
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
// The animation's first frame with its origin at (x, y) into an 8-bit picture of width x height
// (320 x 200 or 640 x 400); transparent pixels leave the picture. Allocates only when a larger
// picture than before is asked for.
PixelBox renderSpriteAnimationFrame(const SpriteAnimation* animation, int x, int y, uint8_t* picture, int width, int height);
// The first frame as drawn into a 320 x 200 picture, each pixel a 2 x 2 block of a 640 x 400 one.
void drawSpriteAnimationDoubled(const SpriteAnimation* animation, int x, int y, uint8_t* picture640);
// Plays entry n of "OBR_RESS" as a one-shot sample; nothing when it is missing.
void playResourceSample(int entry);

// A menu-like screen (the in-game menu, a video) open while this lives: the zoomed view stops
// following until it goes, however the screen is left.
struct MenuScreenDepth {
    MenuScreenDepth() { changeMenuScreenDepth(true); }
    ~MenuScreenDepth() { changeMenuScreenDepth(false); }
    MenuScreenDepth(const MenuScreenDepth&) = delete;
    MenuScreenDepth& operator=(const MenuScreenDepth&) = delete;
};

// A screen whose picture covers the game's while this lives (the in-game menu and the screens it
// opens, the inventory): the camera picture's sharper replacement is not drawn through it, and its
// fades are its own, not the scene's.
struct CoveringScreen {
    const bool wasOpen = menuScreenOpen;
    CoveringScreen() { menuScreenOpen = true; }
    ~CoveringScreen() { menuScreenOpen = wasOpen; }
    CoveringScreen(const CoveringScreen&) = delete;
    CoveringScreen& operator=(const CoveringScreen&) = delete;
};

// ---- Pictures and frames of the screens ----
constexpr int kOrvaneBackgroundBytes = screenBytes + 768;
// Entry n of "OBR_RESS" as a full-screen picture: 64 000 pixels and a palette of 8-bit components.
// Empty (logged) when shorter.
std::vector<uint8_t> readOrvaneBackground(int entry);
// Tells the custom pictures which entry is shown and shows it with its palette (currentPalette is
// left as it was).
void showOrvaneBackgroundPalette(int entry, const std::vector<uint8_t>& background);
// A screen's opening: its background read and, when usable, shown with its palette.
std::vector<uint8_t> openOrvaneBackground(int entry);
// A selection moved by a step with wrap-around among `count`.
inline int wrapStep(int value, int step, int count) { return ((value + step) % count + count) % count; }
// The picture in auxScreenBuffer shown: game view started, uploaded, primitives flushed.
void presentOrvaneScreen();
// Waits frame by frame until no key, direction or action is held (and the left button is up when
// asked).
void waitOrvaneRelease(bool mouseButtonToo);
// The mouse in game units; (-1, -1) when off the picture.
struct GamePoint {
    float x = -1, y = -1;
};
GamePoint orvaneMousePoint(const MenuMouse& mouse);

// ---- What the screens call beyond themselves ----
struct OrvaneScreenCalls {
    bool (*playVideo)(int video);
    bool (*writeSave)(int32_t slot);
    bool (*loadSave)(int32_t slot);
    bool (*readSaveHeader)(int32_t slot, uint8_t* thumbnail, uint8_t* palette);
    void (*playSample)(int entry);
    void (*runObjectAction)(int object, int32_t action);
    bool (*setSoundFont)(const std::string& name);
    bool (*saveOptions)();
};
extern OrvaneScreenCalls orvaneScreenCalls;

// ---- Start routine and main menu ----
// Set by the in-game menu: its "new game" (the start routine starts one without the menu) and its
// "quit" (the start routine returns).
extern bool orvaneNewGameRequested;
extern bool orvaneQuitRequested;
// Mode 0 at the start, 1 in game: the row chosen (0..7), or -1 when cancel left it in game. Without
// its background: 7 at the start, -1 in game.
int runOrvaneMainMenu(int mode);
// The save drum: true when a game was saved (saving) or loaded.
bool runOrvaneSaveMenu(bool saving);
// The soundfont, difficulty and volume menus.
void runOrvaneSoundFontMenu();
void runOrvaneDifficultyMenu();
void runOrvaneVolumeMenu();
struct OrvaneMenuEntry {
    int x, y;
    int highlighted, normal; // entries of "OBR_RESS" (and "640/OBR_RESS")
    const char* label;
};
extern const OrvaneMenuEntry orvaneMenuEntries[8];
// What the menu draws with: its background and pictures (the normal ones in the Windows edition),
// and with a 640 x 400 background the high-resolution pictures, which rows draw their 320 x 200
// pictures doubled instead, and the pictures drawn into.
struct OrvaneMenuPictures {
    using Set = std::array<SpriteAnimationHolder, 8>;
    std::vector<uint8_t> background;
    Set highlighted, normal;
    bool windowsEdition = false;
    bool highResolution = false;
    std::vector<uint8_t> background640;
    Set highlighted640, normal640;
    std::array<bool, 8> doubled{};
    std::vector<uint8_t> picture640, rgba640;
};
// Loads them and makes the background's palette the one in use; false without a usable background.
bool loadOrvaneMenuPictures(OrvaneMenuPictures& m);
// The menu with a row highlighted (offset 1 while pressed) into auxScreenBuffer.
void drawOrvaneMenuScreen(const OrvaneMenuPictures& m, int highlighted, int offset);
// The same at 640 x 400, made RGBA and handed to the custom pictures as "COINS" number `state`.
void drawOrvaneMenuHighResolution(OrvaneMenuPictures& m, int highlighted, int offset, int state);
// The row whose hit box (x..x+51 by y..y+46) holds the point, in table order; -1 none.
int hitOrvaneMenuRow(float x, float y);

// ---- Save menu ----
constexpr int kSlotStripWidth = 256;
constexpr int kOrvaneSlots = 8;
constexpr int kThumbnailBytes = 160 * 100;
extern const int slotRows[kOrvaneSlots];
struct OrvaneSlotList {
    std::vector<uint8_t> strip; // entry 57 with the previews and numbers drawn in
    std::array<bool, kOrvaneSlots> valid{};
};
OrvaneSlotList listOrvaneSaves(const uint8_t* menuPalette);
void drawSlotNumber(std::vector<uint8_t>& strip, int slot, uint8_t ink, uint8_t box);
// One tick of the drum's turn toward a target (1024 a turn): 24 units at most, the shorter way,
// backward at exactly half a turn.
int turnDrumOneTick(int angle, int target);

// ---- Inventory ----
struct OrvaneInventoryAction {
    int bit, x, y;
    int available, highlighted, unavailable; // entries of "OBR_RESS"
};
extern const OrvaneInventoryAction orvaneInventoryActions[9];
// The set bits 0..10 of an object's found flags in increasing order, at most six.
std::vector<int> orvaneObjectActions(int16_t foundFlags);
// The turning object's angle after a frame of `ticks` (8 units a tick, 15 ticks counted at most).
int turnInventoryObject(int angle, int ticks);

// ---- Soundfont menu ----
// A soundfont file's name as the list shows it: without its extension, bytes of 128 and above as
// "?", cut from the end with "..." while wider than 223 pixels.
std::string fitSoundFontLabel(const std::string& fileName);
