// The resources every game needs from its first frame: font, sample priorities, constants,
// messages, the music and sample caches, the special objects' memory and the start palette.
#pragma once
#include <cstdint>
#include <memory>

struct HqrCache;

extern uint8_t* frameSpriteBank;  // the sprite bank of the front end's frames and pictograms
extern int32_t frameSpriteBankSize;
extern uint8_t* samplePriorities; // "PRIORITY.OBR": one priority byte per sample
extern int32_t samplePriorityCount;
extern bool musicEnabled;         // the pause menu's music switch
extern std::unique_ptr<HqrCache> listMus;
extern std::unique_ptr<HqrCache> listSamp;
// specialObjectCache: world/gameData.h

// Loads the start-of-game resources; a missing essential file ends the program.
void loadGameResources();
// Reads the start palette into currentPalette.
void loadGamePalette();
