// The table of fuzz targets that the replay program runs by name.
#pragma once
#include <cstddef>
#include <cstdint>

struct FuzzTarget {
    const char* name;
    int (*testOneInput)(const uint8_t* data, size_t size);
};

extern const FuzzTarget fuzzTargets[];
extern const size_t fuzzTargetCount;
