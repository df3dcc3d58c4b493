// The game constants now come from the data layer.
#pragma once
#include "data/gameConstants.h"
