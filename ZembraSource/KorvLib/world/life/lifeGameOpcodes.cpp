// The opcodes that end the game, and the one that opens the inventory. The two game-over waits
// run frames of their own; they give up when the program begins to end, so that a quit never
// waits for a player who is gone.
#include "audio/audio.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "world/world.h"
#include "world/gameState.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"

namespace {

constexpr int kAdlibFadeOut = 0x8000; // AdLib control: fade toward the value (0: silence)
constexpr int32_t kGameOverTicks = 120;

bool playerPressesSomething() { return key != 0 || JoyD != 0 || Click != 0; }

} // namespace

void lifeGameOver(LifeRun& run) {
    adlibControl(0, 0, kAdlibFadeOut);
    startChrono(&musicFadeChrono);
    while (getElapsedTicks(musicFadeChrono) < kGameOverTicks && !isQuitRequested())
        waitNextFrame();
    gameOver = 1;
    run.stop = true;
}

void lifeWaitGameOver(LifeRun& run) {
    // A key still held from play does not count: it must be let go and pressed anew.
    while (playerPressesSomething() && !isQuitRequested())
        waitNextFrame();
    while (!playerPressesSomething() && !isQuitRequested())
        waitNextFrame();
    gameOver = 1;
    run.stop = true;
}

void lifeCallInventory(LifeRun&) { runInventory(); }
