// Copies between the 320 x 200 screens of the front end.
#include "frontend/frontend.h"

#include <cstring>

void copyScreen(const uint8_t* source, uint8_t* destination) {
    if (source && destination && source != destination)
        std::memcpy(destination, source, 320 * 200);
}
