// The 2D animation parser over any resource, then every frame rendered into both cell buffers.
#include "data/data.h"
#include "data/gameDetection.h"
#include "render/renderBackend.h"
#include "render/spriteAnimation.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// Splits each input into a control byte and a resource, parses the resource, then draws up to
// eight of its frames through the 320 renderer and the 640-wide row blitter.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    if (size < 1)
        return 0;
    gameId = (data[0] & 1) ? ORVANE : VELD3;
    const std::vector<uint8_t> bytes(data + 1, data + size); // exactly the resource's bytes
    SpriteAnimation animation;
    parseSpriteAnimation(&animation, bytes.empty() ? nullptr : bytes.data(), int(bytes.size()));
    for (int frame = 0; frame < int(animation.frames.size()) && frame < 8; ++frame) {
        // The first byte serves again here, giving -100 for 0 and 155 for 255, so negative values
        // are tried too.
        renderSpriteFrame320(frame, int(data[0]) - 100, 50, &animation, spriteBuffer320, true);
        for (const SpriteItem& item : animation.frames[size_t(frame)].items)
            if (item.kind == 1 && !item.points.empty())
                blitSpriteRows(spritePartNumber(item), item.points[0].x, item.points[0].y + 2, spriteBuffer640, animation.parts, 640,
                               400);
    }
    // The batch outlives this call, so anything left in it would carry over into the next input.
    lineBatch.clear();
    return 0;
}
