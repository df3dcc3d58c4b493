/*
 * Turns the bytes of one animation entry into nested frame and bone records, checking the entry's
 * size against its two leading counts before allocating any of them.
 */
#include "data/data.h"
#include "data/animationRecords.h"

#include "data/entryReader.h"
#include "platform/platform.h"

#include <cstdio>

std::unique_ptr<Animation> parseAnimation(const uint8_t* entry, size_t size) {
    EntryReader in(entry, size);
    auto animation = std::make_unique<Animation>();
    animation->frameCount = in.u16();
    animation->boneCount = in.u16();
    // Widened to 64 bits because two 16-bit counts multiplied by 16 can exceed 32 bits.
    const uint64_t frames = animation->frameCount, bones = animation->boneCount;
    // Long-form bones (with an extra rotation) exist exactly when the size says so.
    const bool longForm = uint64_t(size) == (bones * 16 + 8) * frames + 4;
    // For 2 frames of 3 bones the short form needs 4 + 2 * (8 + 24) = 68 bytes and the long form 4
    // + 2 * (8 + 48) = 116. Only an exact 116 selects the long form; any other size from 68 up is
    // read as short and its surplus bytes are ignored.
    const uint64_t needed = 4 + frames * (8 + bones * (longForm ? 16 : 8));
    if (in.failed || needed > size) {
        std::printf("[HQR] Animation entry of %s is too short for %s of %s\n", countedWords(size, "byte", "bytes").c_str(),
                    countedWords(frames, "frame", "frames").c_str(), countedWords(bones, "bone", "bones").c_str());
        return nullptr;
    }
    animation->frames.resize(size_t(frames));
    for (AnimFrame& frame : animation->frames) {
        frame.duration = in.u16();
        frame.stepX = in.s16();
        frame.stepY = in.s16();
        frame.stepZ = in.s16();
        frame.bones.resize(size_t(bones));
        for (AnimBone& bone : frame.bones) {
            bone.transformKind = in.s16();
            for (int16_t& v : bone.transform)
                v = in.s16();
            if (longForm) {
                for (int16_t& v : bone.extraRotation)
                    v = in.s16();
                bone.hasExtraRotation = 1;
                // Completes the 16 bytes of a long-form bone: 2 for the kind, 6 for each triple
                // and 2 unused.
                in.skip(2);
            }
        }
    }
    if (in.failed)
        return nullptr;
    return animation;
}
