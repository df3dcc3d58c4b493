// The renderer: what it offers the other subsystems.
#pragma once
#include <cstdint>

// Width in pixels of a zero-terminated text in the current font.
int32_t measureTextWidth(const char* text);
