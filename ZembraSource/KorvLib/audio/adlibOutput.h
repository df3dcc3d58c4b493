// The AdLib output's render counters.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint64_t adlibTickBytes = 1500; // 750 mono 16-bit samples between driver ticks

// Bytes rendered since the driver started, and the count at which the next tick falls due.
extern uint64_t adlibRenderedBytes;
extern uint64_t adlibNextTickBytes;
