// Where the third game's map shows the player: the arrow's place in the map picture for each floor
// and room that has one.
#include "frontend/frontend.h"

#include <iterator>

namespace {

// Room value of a table row that applies to the whole floor.
constexpr int kAnyRoom = -1;

struct ArrowPlace {
    int floor, room, x, y;
};

// A floor has either a single kAnyRoom row or rows for particular rooms, never both, so the order
// of the rows does not affect the result. Rooms not listed on such a floor have no arrow.
constexpr ArrowPlace kArrowPlaces[] = {
    {0, 0, 207, 134},        {0, 15, 207, 134},        {0, 1, 187, 139},        {0, 12, 183, 189},     {0, 14, 211, 113},
    {1, kAnyRoom, 193, 75},  {2, 0, 172, 162},         {2, 1, 220, 174},        {2, 2, 220, 174},      {3, 0, 245, 61},
    {3, 1, 245, 61},         {3, 2, 204, 61},          {3, 3, 204, 61},         {3, 5, 123, 65},       {3, 4, 156, 70},
    {3, 6, 156, 70},         {3, 7, 156, 70},          {3, 9, 156, 70},         {4, kAnyRoom, 93, 70}, {5, kAnyRoom, 90, 45},
    {6, kAnyRoom, 98, 122},  {7, kAnyRoom, 98, 122},   {8, kAnyRoom, 98, 122},  {9, 2, 212, 94},       {9, 3, 212, 94},
    {9, 5, 212, 94},         {9, 6, 212, 94},          {9, 7, 212, 94},         {9, 8, 233, 105},      {9, 9, 233, 105},
    {9, 10, 233, 105},       {10, kAnyRoom, 173, 100}, {11, kAnyRoom, 117, 31}, {12, 11, 241, 142},    {12, 13, 279, 138},
    {13, kAnyRoom, 256, 75},
};

} // namespace

// Takes the first matching row; x and y are written only when it returns true. Floor 12, room 13
// gives (279, 138), while floor 12, room 12 matches nothing and returns false.
bool getMapArrowPlace(int floor, int room, int& x, int& y) {
    for (const ArrowPlace& place : kArrowPlaces) {
        if (place.floor == floor && (place.room == kAnyRoom || place.room == room)) {
            x = place.x;
            y = place.y;
            return true;
        }
    }
    return false;
}
