// The fifth game's main menu: its eight picture buttons, in the order of their results.
#include "frontend/orvaneScreens.h"

const OrvaneMenuEntry orvaneMenuEntries[8] = {
    {39, 1, 102, 103, "new game"},      {28, 52, 111, 110, "save"},     {43, 109, 93, 92, "load"},
    {96, 143, 113, 112, "sound setup"}, {175, 143, 115, 114, "volume"}, {227, 109, 109, 108, "intro"},
    {239, 52, 95, 94, "difficulty"},    {230, 1, 107, 106, "quit"},
};

int hitOrvaneMenuRow(float x, float y) {
    for (int row = 0; row < 8; ++row) {
        const OrvaneMenuEntry& e = orvaneMenuEntries[row];
        if (x >= float(e.x) && x <= float(e.x + 51) && y >= float(e.y) && y <= float(e.y + 46))
            return row;
    }
    return -1;
}
