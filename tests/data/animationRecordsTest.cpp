// Animation entries in the short and the long bone form.
#include "data/data.h"
#include "data/animationRecords.h"
#include "support/littleEndian.h"
#include "support/logCapture.h"

#include <gtest/gtest.h>

namespace {

// Builds an entry of two counts, then for each frame 8 bytes and 8 more per bone, or 16 in the
// long form. Two frames of three bones take 4 + 2 * (8 + 3 * 8) = 68 bytes, or 4 + 2 * (8 + 3 *
// 16) = 116. The values depend on frame and bone, so reading with a wrong step shows up.
std::vector<uint8_t> animationEntry(int frames, int bones, bool longForm, size_t padding = 0) {
    std::vector<uint8_t> v;
    auto u16 = [&](int x) { put16(v, uint32_t(x)); };
    u16(frames);
    u16(bones);
    for (int f = 0; f < frames; ++f) {
        u16(10 + f);
        u16(-f);
        u16(2 * f);
        u16(3 * f);
        for (int b = 0; b < bones; ++b) {
            u16(b % 3);
            u16(100 * f + b);
            u16(-b);
            u16(7);
            if (longForm) {
                u16(1000 + b);
                u16(2000);
                u16(-3000);
                u16(0xFFFF);
            }
        }
    }
    // The filler is not zero, so padding taken for data would not pass as an empty field.
    v.resize(v.size() + padding, 0x5A);
    return v;
}

std::unique_ptr<Animation> parse(const std::vector<uint8_t>& v) {
    std::unique_ptr<Animation> a;
    captureLog([&] { a = parseAnimation(v.data(), v.size()); });
    return a;
}

} // namespace

TEST(AnimationRecords, TheEntrySizeChoosesTheBoneForm) {
    struct Case {
        const char* what;
        std::vector<uint8_t> entry;
        bool longForm;
    };
    // The third entry has 70 bytes, more than the short form needs and fewer than the long one,
    // and counts as short. The last has 4 + 8 = 12 bytes, the same in both forms.
    const Case cases[] = {
        {"2 frames of 3 bones in 116 bytes", animationEntry(2, 3, true), true},
        {"the same counts in 68 bytes", animationEntry(2, 3, false), false},
        {"68 bytes and 2 more", animationEntry(2, 3, false, 2), false},
        {"one frame without bones", animationEntry(1, 0, false), false},
    };
    ASSERT_EQ(cases[0].entry.size(), 116u);
    ASSERT_EQ(cases[1].entry.size(), 68u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = parse(c.entry);
        ASSERT_NE(a, nullptr);
        const int bones = a->boneCount;
        ASSERT_EQ(a->frames.size(), a->frameCount);
        for (int f = 0; f < a->frameCount; ++f) {
            const AnimFrame& frame = a->frames[size_t(f)];
            EXPECT_EQ(frame.duration, 10 + f);
            EXPECT_EQ(frame.stepX, -f);
            EXPECT_EQ(frame.stepZ, 3 * f);
            ASSERT_EQ(frame.bones.size(), size_t(bones));
            for (int b = 0; b < bones; ++b) {
                const AnimBone& bone = frame.bones[size_t(b)];
                EXPECT_EQ(bone.transformKind, b % 3);
                EXPECT_EQ(bone.transform[0], 100 * f + b);
                EXPECT_EQ(bone.transform[1], -b);
                EXPECT_EQ(bone.hasExtraRotation, c.longForm ? 1 : 0);
                // A short entry must give zeros here, not whatever follows the bone.
                EXPECT_EQ(bone.extraRotation[0], c.longForm ? 1000 + b : 0);
                EXPECT_EQ(bone.extraRotation[2], c.longForm ? -3000 : 0);
            }
        }
    }
}

TEST(AnimationRecords, EntriesShorterThanTheirCountsAreRefused) {
    const std::vector<uint8_t> whole = animationEntry(2, 3, false);
    for (size_t size = 0; size < whole.size(); ++size)
        EXPECT_EQ(parse(std::vector<uint8_t>(whole.begin(), whole.begin() + long(size))), nullptr) << size;
    // Both counts are 65535, which would need 34359214084 bytes. In signed 32-bit arithmetic that
    // wraps to -524284, which would seem to fit into these 8 bytes.
    std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(parse(huge), nullptr);
}
