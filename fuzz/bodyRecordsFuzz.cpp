// The body converter over any entry, then the transforms and the drawing of what it accepts on the
// null back end: byte 0 chooses the game (bit 0 set: the fifth game), the cut (bit 1), the body
// number that is drawn when it touches the camera (bit 2) and the object's angles.
#include "data/bodyRecords.h"
#include "data/data.h"
#include "gpu/gpu.h"
#include "render/render.h"

#include <cstddef>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    static bool started = [] {
        gpu::Init settings;
        settings.type = gpu::RendererType::Noop;
        return gpu::init(settings);
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const GameId game = (data[0] & 1) ? ORVANE : VELD1;
    gameId = game;
    std::unique_ptr<Body> body = parseBody(data + 1, size - 1, game);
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
        if (started) {
            setCutLevel((data[0] & 2) != 0, data[0] * 4 - 300);
            setDrawnBodyNumber((data[0] & 4) ? 11 : 0);
            sum += size_t(drawBodyModel(0, 0, 0, data[0], data[0] * 7, 0, body.get()));
            gpu::frame(); // the draws of one input go with it
        }
        volatile size_t keep = sum;
        (void)keep;
        destroyBody(body.get());
    }
    return 0;
}
