// The pause menu of the first four games, opened by Esc during play: resume, save, load, the music
// and sound switches, the third game's difficulty and quit, over a copy of the paused game.
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "frontend/menuInput.h"

#include "audio/audio.h"
#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

PauseMenuServices pauseMenuServices = {saveGameToSlot, loadGameFromSlot, quitGame, playMenuSound};

namespace {

constexpr uint8_t kPadUp = 0x01, kPadDown = 0x02, kPadLeft = 0x04, kPadRight = 0x08;
// The snapshot's read-back arrives after two frames.
constexpr int kSnapshotPass = 3;

uint8_t menuPalette[768];

void playSound(const char* path) { pauseMenuServices.playSound(path); }

// Third game: the menu's picture, its palette made the one shown (currentPalette stays the game's).
void openMenuPicture() {
    if (fullScreenPictureHook)
        fullScreenPictureHook("OBR_RESS", 17);
    pauseMenuPicture = loadResourceOrExit(17, screenBytes + 768);
    std::memcpy(menuPalette, pauseMenuPicture + screenBytes, sizeof menuPalette);
    convertGamePalette(menuPalette);
    applyPalette(menuPalette);
}

void closeMenuPicture() {
    std::free(pauseMenuPicture);
    pauseMenuPicture = nullptr;
}

// Around the slot screen the third game shows the game's palette.
void showGamePalette() {
    if (gameId == VELD3)
        applyPalette(currentPalette);
}
void showMenuPalette() {
    if (gameId == VELD3)
        applyPalette(menuPalette);
}

void drawAndShow(int selection) {
    copyScreen(secondPictureBuffer, auxScreenBuffer);
    drawPauseMenu(selection);
    uploadBackgroundRect(auxScreenBuffer, 0, 0, screenWidth, screenHeight);
}

void switchMusic() {
    musicEnabled = !musicEnabled;
    std::printf("[MENU] Pause menu: music %s\n", musicEnabled ? "on" : "off");
    if (!musicEnabled)
        playMusic(-1);
    playSound("Navigation.wav");
}

void switchSound() {
    soundOn = !soundOn;
    std::printf("[MENU] Pause menu: sound %s\n", soundOn ? "on" : "off");
    if (soundOn)
        playSound("Navigation.wav");
}

enum class Outcome { stay, close, quit, loaded };

Outcome act(int selection) {
    switch (selection) {
    case pauseResume: return Outcome::close;
    case pauseSave:
        showGamePalette();
        pauseMenuServices.saveGameToSlot();
        showMenuPalette();
        return Outcome::stay;
    case pauseLoad:
        showGamePalette();
        if (pauseMenuServices.loadGameFromSlot(true))
            return Outcome::loaded;
        showMenuPalette();
        return Outcome::stay;
    case pauseQuit:
        std::printf("[MENU] Pause menu: quit\n");
        if (gameId == PIMB)
            pauseMenuServices.quit();
        else
            gameOver = 1; // the main loop ends and the start routine shows its menu
        return Outcome::quit;
    case pauseDifficulty: runDifficultyMenu(); return Outcome::stay;
    default: return Outcome::stay; // the switches go with left and right; the detail entry does nothing
    }
}

} // namespace

PauseMenuEnd runPauseMenu() {
    changeMenuScreenDepth(true);
    cancelSnapshot();
    copyScreen(auxScreenBuffer, secondPictureBuffer);
    freezeGameClock();
    if (gameId == VELD3)
        openMenuPicture();

    int selection = pauseResume;
    PointerMemory pointer;
    Outcome outcome = Outcome::stay;
    for (int pass = 1; outcome == Outcome::stay && !isQuitRequested(); ++pass) {
        if (pass == kSnapshotPass)
            finishSnapshotRead(); // a save made from the menu gets the paused picture
        drawAndShow(selection);
        beginGameView();
        waitNextFrame();
        if (windowChanged) {
            clearWindowChangedFlag();
            drawAndShow(selection);
        }
        clearScreenBuffers();
        lastKey = key, lastClick = Click, lastJoyD = JoyD;

        const MenuMouse mouse = readMenuMouse();
        if (takePointerMove(pointer, mouse, true)) {
            const int id = hitTestPauseMenu();
            if (id >= 0)
                selection = id;
        }
        if (mouse.clicked && !isGameInputBlocked()) {
            const int id = hitTestPauseMenu();
            if (id >= 0) {
                selection = id; // the click acts on the entry it is on, wherever the keys left the selection
                lastKey = kKeyConfirm, lastClick = 0;
            }
        }

        if (menuKeyLatch) {
            if (lastKey == 0 && lastJoyD == 0 && lastClick == 0) // a held action button acts once too
                menuKeyLatch = false;
            continue;
        }
        if (lastKey == kKeyConfirm || lastClick) {
            playSound("Select.wav");
            menuKeyLatch = true; // one press acts once, also when the entry's screen returns at once
            outcome = act(selection);
            if (outcome == Outcome::loaded)
                break;
        }
        if (lastKey == kKeyCancel) {
            playSound("Back.wav");
            menuKeyLatch = true;
            outcome = Outcome::close;
        }
        if (lastJoyD == kPadUp || lastJoyD == kPadDown) {
            int count = 0;
            while (getPauseEntryId(count) >= 0)
                ++count;
            const int step = lastJoyD == kPadUp ? count - 1 : 1;
            selection = getPauseEntryId((getPauseEntryIndex(selection) + step) % count);
            playSound("Navigation.wav");
            menuKeyLatch = true;
        } else if ((lastJoyD == kPadLeft || lastJoyD == kPadRight) && (selection == pauseMusic || selection == pauseSound)) {
            if (selection == pauseMusic)
                switchMusic();
            else
                switchSound();
            menuKeyLatch = true;
        }
    }

    if (outcome == Outcome::loaded) { // no fade, and the options stay as they were
        std::printf("[MENU] Pause menu: a saved game was loaded\n");
        closeMenuPicture();
        applyPalette(currentPalette);
        requestSnapshot();
        needCameraRefresh = 2;
        unfreezeGameClock();
        waitForMenuInputRelease();
        changeMenuScreenDepth(false);
        return PauseMenuEnd::loaded;
    }
    requestSnapshot();
    saveOptionsFile();
    if (!isQuitRequested()) // a fade's frames may never come once the program ends
        fadeOutScreen(32, 0);
    closeMenuPicture();
    applyPalette(currentPalette);
    waitForMenuInputRelease();
    lastJoyD = lastClick = lastKey = 0;
    needCameraRefresh = 2;
    unfreezeGameClock();
    changeMenuScreenDepth(false);
    return outcome == Outcome::quit ? PauseMenuEnd::quit : PauseMenuEnd::resumed;
}
