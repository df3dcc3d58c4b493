// The X connection library's waits for a reply, counted and passed on to the library: defined in
// the program, they come before the library's own for every caller, Xlib included.
#include "support/xRoundTrips.h"

#include <dlfcn.h>

namespace {

thread_local uint64_t roundTrips = 0;

template <typename Function> Function libraryFunction(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

uint64_t xRoundTripsOfThisThread() { return roundTrips; }

extern "C" {

void* xcb_wait_for_reply(void* connection, unsigned int request, void** error) {
    static const auto wait = libraryFunction<void* (*)(void*, unsigned int, void**)>("xcb_wait_for_reply");
    ++roundTrips;
    return wait(connection, request, error);
}

void* xcb_wait_for_reply64(void* connection, uint64_t request, void** error) {
    static const auto wait = libraryFunction<void* (*)(void*, uint64_t, void**)>("xcb_wait_for_reply64");
    ++roundTrips;
    return wait(connection, request, error);
}

} // extern "C"
