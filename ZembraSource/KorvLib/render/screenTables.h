/*
 * Declares the fifteen fixed three-byte colours that secondGameColours.cpp defines.
 */
#pragma once
#include <cstdint>

extern const uint8_t secondGameFixedColours[15][3];
