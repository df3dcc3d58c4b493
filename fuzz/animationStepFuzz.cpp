// Posing bodies over damaged body and animation entries: frames in and out of range, switches
// through the pose snapshots, frames of any length, bodies of any bone count.
// Input: [game][body size: 2 bytes LE][body entry][animation entry].
#include "data/data.h"
#include "data/animationRecords.h"
#include "data/bodyRecords.h"
#include "platform/platform.h"
#include "world/world.h"
#include "world/animation.h"

#include <cstddef>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    if (size < 3)
        return 0;
    gameId = GameId(data[0] % 5);
    size_t bodySize = size_t(data[1] | data[2] << 8);
    if (bodySize > size - 3)
        bodySize = size - 3;
    std::unique_ptr<Body> body = parseBody(data + 3, bodySize, gameId);
    std::unique_ptr<Animation> animation = parseAnimation(data + 3 + bodySize, size - 3 - bodySize);
    if (!body || !animation)
        return 0;
    resizePoseSnapshots(kPoseSnapshotCount);
    setGameClock(100);
    const int frames = animation->frameCount + 2;
    setAnimFrame(0, animation.get(), body.get());
    for (int i = 0; i < 40; ++i) {
        const int frame = (i * 7) % frames - 1;
        if (i % 9 == 4)
            takePoseSnapshot(body.get());
        if (i % 5 == 0)
            setAnimFrame(frame, animation.get(), body.get());
        else
            setInterpolatedAnimFrame(frame, animation.get(), body.get());
        setGameClock(gameTimer + (i % 3));
    }
    return 0;
}
