// The turn of a point in the horizontal plane that movement, drops, throws and the front end share.
#include "world/sinTable.h"
#include "world/world.h"

namespace {
// The games kept these products in 32-bit registers: wrap like they did.
int32_t wrap32(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }
int32_t highHalf(int64_t value) { return int32_t(uint32_t(uint64_t(value)) & 0xFFFF0000u); }
} // namespace

void rotatePoint(int angle, int x, int z, int32_t* rotatedZOut, int32_t* rotatedXOut) {
    if (angle == 0) {
        *rotatedZOut = z;
        *rotatedXOut = x;
        return;
    }
    const int64_t s = sinOf(angle), c = cosOf(angle);
    const int32_t newX = wrap32(int64_t(highHalf(int64_t(x) * c * 2)) - int64_t(highHalf(int64_t(z) * s * 2))) >> 16;
    const int32_t newZ = wrap32(int64_t(wrap32(int64_t(x) * s * 2)) + int64_t(highHalf(int64_t(z) * c * 2))) >> 16;
    *rotatedZOut = newZ;
    *rotatedXOut = newX;
}
