// The animation converter over any entry.
#include "data/data.h"
#include "data/animationRecords.h"

#include <cstddef>
#include <cstdio>

// Parses each input as one animation and, unless the result is null, reads every frame's bone
// count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    std::unique_ptr<Animation> animation = parseAnimation(data, size);
    if (animation) {
        size_t bones = 0;
        for (const AnimFrame& f : animation->frames)
            bones += f.bones.size();
        // The volatile store keeps the compiler from discarding the sum as unused.
        volatile size_t keep = bones;
        (void)keep;
    }
    return 0;
}
