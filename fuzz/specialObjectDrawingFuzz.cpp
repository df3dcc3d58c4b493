// Special objects over any particle block: the block's bytes after 8 leading bytes (kind, ticks a
// frame, lifetime, age, camera distance), drawn for three frames with the primitives submitted to
// the null back end. A block's count must never lead a draw outside its bytes.
#include "data/data.h"
#include "gpu/gpu.h"
#include "platform/platform.h"
#include "render/cameras.h"
#include "render/render.h"
#include "render/specialObjectDrawing.h"
#include "world/world.h"

#include <cstdio>
#include <cstring>

namespace {

int16_t word(const uint8_t* p) { return int16_t(p[0] | p[1] << 8); }

bool setUp() {
    std::freopen("/dev/null", "w", stdout);
    gpu::Init settings;
    settings.type = gpu::RendererType::Noop;
    gpu::init(settings);
    specialObjectCache = createHqrMemoryCache(1 << 20);
    gameId = VELD1;
    CVars.assign(size_t(cvarCountForGame(VELD1)), 0);
    cvarIdTable = cvarIdTableForGame(VELD1);
    orientCamera(30, 100, 0);
    placeCamera(0, -500, -1000);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = setUp();
    (void)ready;
    if (size < 8)
        return 0;
    setProjectionParameters(160, 100, word(data + 6), 300, 300);
    const int32_t blockSize = int32_t(size > 8 ? size - 8 : 1);
    const int32_t handle = specialObjectCache->allocate(blockSize);
    if (handle < 0)
        return 0;
    uint8_t* block = static_cast<uint8_t*>(specialObjectCache->find(handle));
    std::memset(block, 0, size_t(blockSize));
    std::memcpy(block, data + 8, size - 8);
    Actor& object = actors[5];
    object = Actor{};
    object.worldObjectIndex = -2;
    object.flags = 0x20;
    object.anim = int16_t(data[0] % 7);
    object.endFrame = word(data + 2);
    object.frameCount = word(data + 4);
    object.frame = int16_t(handle);
    object.worldZ = 500;
    frameTicks = data[1] % 16;
    for (int frame = 0; frame < 3 && object.worldObjectIndex == -2; ++frame) {
        drawSpecialObject(5);
        gpu::frame();
    }
    if (object.worldObjectIndex == -2)
        removeActor(5);
    specialObjectCache->release(handle); // the kinds without a block leave it to us; once more is ignored
    return 0;
}
