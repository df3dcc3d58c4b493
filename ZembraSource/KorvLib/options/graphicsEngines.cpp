// The graphics engines a player may choose, shared by the options window and the launcher. This
// platform draws with OpenGL alone.
#include "options/options.h"

const GraphicsEngineRow graphicsEngines[] = {{"opengl", "OpenGL"}};
const int graphicsEngineCount = int(sizeof graphicsEngines / sizeof graphicsEngines[0]);
