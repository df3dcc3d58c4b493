// The second demo's first room (the fifth game's formats), its frame with the default options in a
// 1280 x 800 window against a bare textured quad: the first demo's benchmark, played on the second
// demo in a process of its own.
#define ZEMBRA_SCENE_DEMO 1
#include "demoSceneBench.cpp"
