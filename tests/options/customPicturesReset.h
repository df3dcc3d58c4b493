// The custom pictures forgotten as a new process has them, for the plays that open a renderer again
// in one test process (the pictures' textures were the last renderer's).
#pragma once
#include "options/customPictures.h"
