// Fonts for tests: a small bitmap font for tests that need some font, and fontconfig's name of a
// TrueType face held in memory.
#pragma once
#include "support/scratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Codes 32 to 126, 7 rows, every glyph solid; widths A 5, B 6, C 4, i 1, W 7, no glyph for the others.

inline std::vector<uint8_t> solidBitmapFont() {
    const int stride = 4; // 32 columns of ink
    std::vector<uint8_t> font = {32, 0, 7, uint8_t(stride), 0, 0, 0, 0};
    font.insert(font.end(), size_t(stride) * 7, 0xFF);
    const int table = int(font.size());
    font[6] = uint8_t(table >> 8);
    font[7] = uint8_t(table & 0xFF);
    for (int code = 32; code <= 126; ++code) {
        int width = code == 'A' ? 5 : code == 'B' ? 6 : code == 'C' ? 4 : code == 'i' ? 1 : code == 'W' ? 7 : 0;
        const int value = width << 12; // every glyph starts at the strip's first column
        font.push_back(uint8_t(value >> 8));
        font.push_back(uint8_t(value & 0xFF));
    }
    return font;
}

// The first family name that fontconfig's fc-scan reads in a face's bytes (written to a file of
// their own); empty when it reads none.
inline std::string fontFamilyOf(const uint8_t* bytes, size_t size) {
    ScratchFolder scratch;
    scratch.write("face", std::vector<uint8_t>(bytes, bytes + size));
    return commandOutput("fc-scan --format '%{family[0]}' " + shellQuoted(scratch.file("face")));
}
