// The objects of the game world, the game variables, and their bounds.
#pragma once
#include <cstdint>
#include <vector>

// The high bits of WorldObject::foundFlag.
constexpr uint16_t kFoundThrown = 0x1000;
constexpr uint16_t kFoundPlaced = 0x4000;
constexpr uint16_t kFoundHeld = 0x8000;

// One object of the game world, active in the current room or not; the fields in file order.
struct WorldObject {
    int16_t actorIndex = -1; // slot in actors, -1 when not active
    int16_t body = -1;
    uint16_t flags = 0; // the actor's flag bits; 0x20 collisions tested, 0x80 placed
    int16_t zvType = 0; // 0 max, 1 normal, 2 square, 3 rotated, 4 a box of the room
    int16_t foundBody = 0;
    int16_t foundName = 0;  // message number; for zvType 4 also the room box's parameter
    uint16_t foundFlag = 0; // low bits: allowed actions; kFoundThrown, kFoundPlaced, kFoundHeld
    int16_t foundLife = 0;
    int16_t x = 0, y = 0, z = 0;            // in the coordinates of its room
    int16_t alpha = 0, beta = 0, gamma = 0; // while thrown, alpha holds the thrower's index
    int16_t floor = -1;
    int16_t room = -1;
    int16_t lifeMode = 0;
    int16_t life = -1;
    int16_t stageLife = -1;
    int16_t anim = -1, frame = 0, animType = 0, animInfo = -1;
    int16_t trackMode = 0, trackNumber = -1, trackPosition = 0;
    int16_t mark = 0; // games 1 to 4 only
};

constexpr int kObjectWordsFirstGame = 26;
constexpr int kObjectWordsLaterGames = 27;

// Whether a number taken from data or scripts names a world object; logs the ones that do not.
bool isWorldObject(int object, const char* caller);
