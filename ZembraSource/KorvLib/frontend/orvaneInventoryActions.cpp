// The fifth game's inventory: its nine action buttons (the action bit, the place and the pictures
// when available, highlighted and not available).
#include "frontend/orvaneScreens.h"

const OrvaneInventoryAction orvaneInventoryActions[9] = {
    {0, 28, 38, 38, 37, 39},  {1, 18, 62, 26, 25, 27},  {2, 14, 86, 23, 22, 24},
    {3, 14, 110, 17, 16, 18}, {9, 17, 134, 20, 19, 21}, {10, 25, 158, 29, 28, 30},
    {4, 251, 62, 11, 10, 12}, {6, 261, 86, 14, 13, 15}, {8, 264, 110, 32, 31, 33},
};
