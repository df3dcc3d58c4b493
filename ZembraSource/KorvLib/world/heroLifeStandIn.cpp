// Stand-in for the per-game corrections until adjustHeroLifeForDifficulty is built (it replaces
// this file): the hero keeps the life points the scripts gave.
#include "world/world.h"

void adjustHeroLifeForDifficulty() {}
