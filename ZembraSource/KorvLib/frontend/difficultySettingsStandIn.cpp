// Stand-in for the difficulty menus' levels until the menus are built (they replace this file):
// every game plays at the middle level.
#include "frontend/frontend.h"

DifficultySettings difficultySettings;
