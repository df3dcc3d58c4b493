// State of the scene that the scripts set and the game loop and frame drawing read.
#include "world/world.h"

#include <algorithm>

SequenceSample sequenceSounds[kSequenceSampleSlots];
int32_t sequenceSoundCount = 0;
bool overlayScreenActive = false;
int32_t groundLevel = 100;
std::vector<int32_t> darkRooms;

void markRoomDark() {
    const int32_t key = int32_t(currentFloor) * 1000 + currentRoom;
    if (std::find(darkRooms.begin(), darkRooms.end(), key) == darkRooms.end())
        darkRooms.push_back(key);
}
