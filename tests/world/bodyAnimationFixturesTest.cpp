// The body and animation writers of the test kit agree with their python peer and read back as
// the engine reads them.
#include "animationFixture.h"

namespace {

// Writes the JSON to spec.json, has the python script turn it into out.bin and returns those
// bytes. The exit status is checked with EXPECT, because ASSERT may only stand in a function that
// returns void. Both file names are fixed, so a later call with the same scratch folder replaces
// the earlier files.
std::vector<uint8_t> fromPeer(const ScratchFolder& scratch, const char* kind, const std::string& json) {
    scratch.write("spec.json", json);
    const std::string out = scratch.file("out.bin");
    EXPECT_EQ(runCommand("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/bodyAnimation.py") + " " + kind + " " +
                         shellQuoted(scratch.file("spec.json")) + " " + shellQuoted(out)),
              0);
    return scratch.read("out.bin");
}

} // namespace

TEST(BodyAnimationFixtures, WritersAgreeWithThePythonPeer) {
    ScratchFolder scratch;
    for (bool longForm : {false, true}) {
        FixtureBody body = bonedBody(3);
        // The second pass sets bit 8 on top of the 2. Only in that pass does the third triple of
        // bone 1's pose come back as its extra rotation: -12 below, against 0 in the first pass.
        body.flags = uint16_t(longForm ? 10 : 2);
        body.points = {{1, 2, 3}, {-4, 5, -6}};
        body.bones[2].parent = 1;
        body.bones[1].pose = {1, {7, -8, 9}, {10, 11, -12}};
        // The five rows differ in kind and in what they carry: plain points, a size of 30, three
        // shading values for three corners, a material of 65, and a last one with no points at
        // all. The checks below pick them by position, so a new row belongs at the end.
        body.primitives = {{0, 1, 2, 0, {0, 1}, {}},
                           {3, 0, 0x45, 30, {1}, {}},
                           {9, 2, 3, 0, {0, 1, 0}, {1, 1, 0}},
                           {8, 65, 0, 0, {1, 0, 1}, {}},
                           {4, 0, 0, 0, {}, {}}};
        if (longForm) {
            body.flags |= 128;
            body.textures = {5, 6, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}};
        }
        FixtureAnimation animation = walkingAnimation(3, 5, -70, 3);
        animation.longForm = longForm;
        animation.frames[1].bones[2] = {2, {1, 2, 3}, {4, 5, 6}};
        EXPECT_EQ(bodyEntryBytes(body), fromPeer(scratch, "body", toJson(body))) << longForm;
        EXPECT_EQ(animationEntryBytes(animation), fromPeer(scratch, "animation", toJson(animation))) << longForm;

        // Equal bytes show only that the two writers agree with each other. Parsing them with the
        // engine's own readers shows that the engine finds the same values in them.
        const std::vector<uint8_t> bodyBytes = bodyEntryBytes(body);
        std::unique_ptr<Body> parsedBody = parseBody(bodyBytes.data(), bodyBytes.size(), ORVANE);
        ASSERT_TRUE(parsedBody);
        ASSERT_EQ(parsedBody->primitives.size(), 5u);
        EXPECT_EQ(parsedBody->primitives[1].size, 30);
        EXPECT_EQ(parsedBody->primitives[2].cornerShadingPoints, (std::vector<int16_t>{1, 1, 0}));
        EXPECT_EQ(parsedBody->primitives[4].kind, 4);
        // Material 65, colour 0: key 65 takes T1 (65 & 63 is not 0) and record 65 >> 6 = 1.
        EXPECT_EQ(parsedBody->primitives[3].texture, longForm ? 6 : -1);
        if (longForm) {
            EXPECT_EQ(parsedBody->primitives[3].textureCoordinates, (std::vector<int16_t>{7, 8, 9, 10, 11, 12}));
        }
        ASSERT_EQ(parsedBody->bones.size(), 3u);
        EXPECT_EQ(parsedBody->bones[2].parentBone, 1);
        EXPECT_EQ(parsedBody->bones[1].transform[1], -8);
        EXPECT_EQ(parsedBody->bones[1].extraRotation[2], longForm ? -12 : 0);
        const std::vector<uint8_t> animationBytes = animationEntryBytes(animation);
        std::unique_ptr<Animation> parsed = parseAnimation(animationBytes.data(), animationBytes.size());
        ASSERT_TRUE(parsed);
        ASSERT_EQ(parsed->frames.size(), 3u);
        EXPECT_EQ(parsed->frames[1].stepZ, -70);
        EXPECT_EQ(parsed->frames[1].bones[2].transformKind, 2);
        EXPECT_EQ(parsed->frames[1].bones[2].hasExtraRotation, longForm ? 1 : 0);
    }
}
