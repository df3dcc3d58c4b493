// The life variable of the first three game ids, with the infinite-life cheat's floor and the drop
// that counts as a death.
#include "frontend/assists.h"

const PlayerLifeRule playerLifeRules[3] = {
    {21, 20, 0},   // first game: vars[21]; a life of exactly 0 is a death
    {6, 20, 0},    // spin-off: vars[6]
    {8, 50, 1000}, // second game: vars[8]; a drop of 1000 or more is a death
};
