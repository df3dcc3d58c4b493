// Stand-in for the fifth game's Windows-edition camera tables until the backgrounds and masks are
// built (replaced by the table read from entry 0 of each camera archive): no camera has a record,
// so the lights come from the light files.
#include "render/render.h"

bool findWindowsEditionCamera(const char*, int, WindowsEditionCamera&) { return false; }
