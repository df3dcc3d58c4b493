// The options that the start-up and the display layer read and the full-screen toggle writes.
// A small record of our own until the program's options record is merged; its fields carry the
// same names and defaults as the options file's keys.
#pragma once

struct DisplayOptions {
    bool fullscreen = false;  // graphics.fullscreen
    int frameLimit = 60;      // graphics.frameLimit, frames a second, 0 = no limit
    bool vsync = true;        // graphics.vsync
    int aspect = 0;           // graphics.aspect, 0 to 4
    int resolution = 0;       // graphics.resolution, 0 = automatic
    int integerScale = 0;     // graphics.integerScale, -1 automatic, 0 off, 1 to 21
    int integerResolution = 0; // graphics.integerResolution
    char renderer[32] = "auto"; // graphics.renderer
    bool bloom = false, filmGrain = false, ssao = false; // postprocessing.*
};

// The one record, read and written in place.
DisplayOptions& displayOptions();
// Writes the options back to the options file (the full-screen toggle keeps the wish).
void saveDisplayOptions();
