// Temporary: the game constants' table until the data layer's own arrives.
#pragma once
#include <cstdint>
#include <vector>

extern std::vector<int16_t> CVars;
int32_t findCVarIndex(int32_t id);
bool hasCVar(int32_t id);
