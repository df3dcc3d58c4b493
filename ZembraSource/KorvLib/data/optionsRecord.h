// The Options record and the options file veld_remaster.cfg.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum TouchPart { TOUCH_STICK = 0, TOUCH_DPAD, TOUCH_BUTTONS, TOUCH_BACK, TOUCH_START, TOUCH_RT, TOUCH_PART_COUNT };

// Where the player put one on-screen control.
struct TouchPartPlacement {
    bool placed;  // moved by the player; otherwise the touch layout puts it at its default place
    float x, y;   // its centre, 0 to 1 of the window
    int32_t size; // percent, 50 to 200
};

// Every setting of the game program. No initialisers: the record is all zeros until the first
// loadOptionsFile, which starts from the defaults.
struct Options {
    bool fullscreen;
    int32_t frameLimit; // frames a second, 0 = no limit
    bool vsync;
    int32_t aspect;     // 0 4:3, 1 16:10, 2 stretched, 3 16:9 zoomed, 4 16:10 zoomed
    int32_t resolution; // 0 automatic, else 320 to 3840
    int32_t integerScale;
    int32_t integerResolution;
    bool enhancedText;
    bool customBackgrounds;
    char renderer[32];
    bool bloom;
    bool filmGrain;
    bool scanlines;
    int32_t scanlineLevel;
    bool ssao;
    int32_t antialiasing; // 0 none, 1 FXAA
    int32_t musicVolume;  // percent
    int32_t soundVolume;  // percent
    char voices[64];      // narrator folder, empty = English
    char soundFont[128];  // soundfont file, empty = the built-in one
    TouchPartPlacement touchParts[TOUCH_PART_COUNT];
    int32_t touchOpacity; // percent
    bool cheatsEnabled;
    bool infiniteLife;
    char language[16];
    bool graphicsValidation;
    bool logLifeScripts;
    bool logDrawOrder;
    bool dumpLifeScripts;
    bool generateNativeLifeScripts;
    bool enableNativeLifeScripts;
};

// Key names of the touch parts, in part order ("touch." and the name).
extern const char* const touchPartNames[TOUCH_PART_COUNT];

// Reads settings from the text of an options file over the current ones, then clamps them.
void parseOptionsText(const char* text, size_t size);
// The text saveOptionsFile writes (CR LF line ends).
std::string formatOptionsFile();
// One "controls." line: replaces that action's bindings.
void parseControlsLine(const std::string& line);
// One "touch." line: a part's placement or the opacity.
void parseTouchLine(const std::string& line);

