// The body converter over any entry: byte 0 chooses the game (bit 0 set: the fifth game).
#include "data/data.h"
#include "data/bodyRecords.h"
#include "data/data.h"

#include <cstddef>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    if (size < 1)
        return 0;
    std::unique_ptr<Body> body = parseBody(data + 1, size - 1, (data[0] & 1) ? ORVANE : VELD1);
    if (body) {
        size_t sum = 0;
        for (const BodyPrimitive& p : body->primitives)
            sum += p.points.size() + p.cornerShadingPoints.size() + p.textureCoordinates.size();
        volatile size_t keep = sum;
        (void)keep;
        destroyBody(body.get());
    }
    return 0;
}
