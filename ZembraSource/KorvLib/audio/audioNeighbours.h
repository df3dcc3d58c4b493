// What the audio code reads of its neighbours: the pause menu's sound switch, the running script
// for the sound log, and the other audio players stopped at quit.
#pragma once
#include <cstdint>

extern int32_t soundOn;             // the pause menu's sound-effects switch (1 on)
extern int32_t currentActorIndex;   // the running script's actor
extern int32_t currentLifeNumber;   // the running script's life number, -1 none
extern int16_t currentFloor;
extern int16_t currentRoom;

void stopVoice();
void stopAdlibOutput();
void stopMidiMusic();
