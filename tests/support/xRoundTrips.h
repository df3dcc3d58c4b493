// Round trips to the X server: every request whose reply a thread waits for (Xlib's queries,
// XSync, the windowing library's own) goes through the X connection library's wait for a reply,
// which a program linking xRoundTrips.cpp counts, for each thread.
#pragma once
#include <cstdint>

// The round trips that the calling thread has made so far.
uint64_t xRoundTripsOfThisThread();
