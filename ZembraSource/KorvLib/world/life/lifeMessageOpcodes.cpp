// The texts the scripts show: on-screen messages and the game's document screens.
#include "data/data.h"
#include "frontend/frontend.h"
#include "render/render.h"
#include "world/floor.h"
#include "world/world.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/life/lifeOpcodes.h"

#include <cstdio>

// Both handlers read their operands from the life cursor before they show anything, so the cursor
// is past the instruction when the screen code runs. A message goes straight to showGameMessage,
// while a document fades the screen out and asks for a camera refresh afterwards.
void lifeMessage(LifeRun& run) {
    int16_t message = readLifeWord();
    if (run.canonical == LM_MESSAGE_VALUE)
        readLifeWord();
    if (scriptFixLatch == currentLifeNumber && message == 107)
        message = 1026; // the third game's corrected text
    showGameMessage(message);
}

void lifeRead(LifeRun&) {
    const int16_t type = readLifeWord();
    const int16_t text = readLifeWord();
    const int16_t voice = gameId == VELD1 ? readLifeWord() : int16_t(-1);
    // A word missing at the end of the script reads as zero and would open a wrong document.
    if (lifeRunFault)
        return;
    std::printf("[LIFE] READ: text %d, type %d (script %d)\n", text + 1, type, currentLifeNumber);
    fadeOutScreen(32, 0);
    readDocument(text + 1, type, voice);
    if (gameId == VELD1)
        fadeOutScreen(16, 0);
    needCameraRefresh = 2;
    std::printf("[LIFE] READ: done, back to the game\n");
}
