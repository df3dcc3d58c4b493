// The body converter over any entry, then one transform of what it accepts: byte 0 chooses the
// game (bit 0 set: the fifth game) and the object's angles.
#include "data/bodyRecords.h"
#include "data/data.h"
#include "render/render.h"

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
        // A camera a little way off, turned, so that both transforms run every step.
        orientCamera(data[0] * 3, data[0] * 5, 0);
        placeCamera(0, -500, -2000);
        setProjectionParameters(160, 100, 1000, 300, 300);
        computeBodyScreenBox(0, 0, 0, data[0], data[0] * 7, 0, body.get());
        prepareBodyTransform(0, 0, 0, 0, data[0] * 2, data[0], body.get());
        sum += size_t(transformedPointCount);
        volatile size_t keep = sum;
        (void)keep;
        destroyBody(body.get());
    }
    return 0;
}
