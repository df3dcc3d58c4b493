// World and scripts: what the world subsystem offers the others.
#pragma once

// Game thread: runs the options window's own loop of frames, with the game clock frozen.
void openOptionsWindow();
