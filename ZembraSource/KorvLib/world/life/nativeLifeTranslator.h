// The LIFE-to-source translator: every script of LISTLIFE becomes a function of the program's own
// source that calls the run-time of world.h, written with its registration into
// "nativeLifeScripts_generated.cpp".
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Translates every LISTLIFE entry 0-999 that has bytes into the generated file in the working
// folder.
void generateNativeLifeScripts();
// Writes the function of one LISTLIFE script to the open generated file.
void generateNativeLifeFunction(int32_t lifeNumber);
// The byte offsets inside the script that some jump of it targets, in the running game's layout.
std::set<int> collectLifeJumpTargets(const int16_t* words, int32_t byteSize);
// The expression at lifeCursor as source text; advances past it.
std::string lifeExprToNative();
// printf-style text (up to 4095 characters) to the generated file or the capture, else nowhere.
void printNativeSource(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "0x%02X" of a value.
std::string formatHexByte(int value);

// A script held in memory: its life number, its words and its size in bytes.
struct LifeScriptSource {
    int32_t lifeNumber = 0;
    const int16_t* words = nullptr;
    int32_t byteSize = 0;
};
// The whole generated source of scripts held in memory, in a game's layout, with the
// registration function named `registrar`.
std::string captureNativeLifeSource(const std::vector<LifeScriptSource>& scripts, int game, const char* registrar);
// The function of one script alone, as the generated file holds it (empty when the script cannot
// be translated faithfully).
std::string captureNativeLifeFunction(const LifeScriptSource& script, int game);
