#include "data/gameDetection.h"

int gameId = VELD1;
