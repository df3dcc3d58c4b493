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

extern TextEntry TabTextes[textEntryCount];
// The language file's text entry with one zero byte more; the texts point into it.
extern char* textData;
// The language file's name without ".PAK"; empty until chosen.
extern std::string gameLanguage;
// Language file names tried, in order, when gameLanguage is empty.
extern const char* const languageFileNames[7];

// The width in pixels of a zero-terminated text, as the caller's font measures it.
using TextWidthFunction = int32_t (*)(const char* text);

// Builds TabTextes from entry 0 of the language file (choosing it first when gameLanguage is
// empty); each entry's width is measured with `measure`.
void loadTextTable(TextWidthFunction measure);
// Builds TabTextes from the bytes of a text file (copied); returns the number of entries filled.
// Widths come from `measure`, 0 without one.
int buildTextTable(const uint8_t* bytes, size_t size, TextWidthFunction measure = nullptr);
// The first entry with that number, or null.
TextEntry* findTextEntry(int number);
