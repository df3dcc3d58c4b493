// The message table: the numbered texts of the chosen language.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct TextEntry {
    int16_t number; // -1: free entry
    char* text;     // zero-terminated, inside textData
    int16_t width;  // pixels in the font current when the table was built
};

constexpr int textEntryCount = 1000;

// The language file's text entry with one zero byte more; the texts point into it.
extern char* textData;
// Language file names tried, in order, when gameLanguage is empty.
extern const char* const languageFileNames[7];

// The width in pixels of a zero-terminated text, as the caller's font measures it.
using TextWidthFunction = int32_t (*)(const char* text);
