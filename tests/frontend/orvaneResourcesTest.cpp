// The fifth game's screen resources: entries read whole, 2D animations loaded from them and drawn by
// their first frame, plain and doubled, against the python3 peer's drawing of the same resources.
#include "orvaneKit.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orvaneKit;

namespace {

using spriteKit::Frame;
using spriteKit::Part;

// A part of two rows of several spans with differing colours.
Part patternPart(uint8_t base) {
    // Every pixel has a colour of its own, from base to base + 10, and the rows differ in length
    // and start, so a pixel that is shifted, swapped or drawn in a gap shows up in the comparison.
    Part part;
    part.rows.push_back({{1, {uint8_t(base), uint8_t(base + 1), uint8_t(base + 2)}}, {2, {uint8_t(base + 3)}}});
    part.rows.push_back({{0, {uint8_t(base + 4), uint8_t(base + 5), uint8_t(base + 6), uint8_t(base + 7), uint8_t(base + 8)}}});
    part.rows.push_back({{3, {uint8_t(base + 9), uint8_t(base + 10)}}});
    return part;
}

// `x` and `y` are where the animation is drawn, added to each item's point; `width` and `height`
// are the size of the picture drawn into.
struct DrawCase {
    const char* name;
    std::vector<Frame> frames;
    int x, y, width, height;
};

// Written as the peer writes its box, so the two compare as text. Right and bottom are the last
// pixels drawn, not one past them.
std::string boxText(const PixelBox& box) {
    return std::to_string(box.left) + " " + std::to_string(box.top) + " " + std::to_string(box.right) + " " +
           std::to_string(box.bottom);
}

} // namespace

TEST_F(OrvaneTest, TheAnimationWriterAgreesWithItsPeer) {
    // The drawing tests give the engine the writer's bytes and the peer the JSON, so they mean
    // something only if both describe the same resource. Two kinds of item, several points and a
    // negative one are therefore compared byte for byte.
    const std::vector<Frame> frames = {{{1, 1, {{4, 5}}}, {6, 0x0300, {{0, 0}, {3, 3}}}}, {{1, 0, {{-2, 7}}}}};
    const std::vector<Part> parts = {patternPart(20), solidPart(3, 2, 9)};
    const auto answers = peer(scratch, "animation " + animationJson(frames, parts) + "\nresource\n");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], hex(spriteKit::resource(frames, parts, true)));
}

// Each case drawn over a picture of colour 3 by the engine and by the peer: the same pixels and box.
TEST_F(OrvaneTest, FirstFramesDrawLikeThePeer) {
    // The colour ranges 20 to 30, 40 to 50 and 77 do not meet, so a wrong pixel also tells which
    // part it came from.
    const std::vector<Part> parts = {patternPart(20), patternPart(40), solidPart(6, 4, 77)};
    // A part's last row lies on its point and the others above it. At y 0 the three-row part 1
    // keeps only that last row; at y 201 the four-row part 2 covers 198 to 201 and keeps two rows.
    // The case that draws nothing must stay last, as the final check reads the last box.
    const std::vector<DrawCase> cases = {
        {"two parts, the later over the earlier", {{{1, 0, {{10, 12}}}, {1, 2, {{11, 11}, {90, 90}}}}}, 30, 40, 320, 200},
        {"cut at the top", {{{1, 1, {{0, 0}}}}}, 50, 0, 320, 200},
        {"cut at the bottom", {{{1, 2, {{0, 0}}}}}, 10, 201, 320, 200},
        {"at the right edge", {{{1, 0, {{0, 0}}}}}, 317, 100, 320, 200},
        {"into a 640 x 400 picture", {{{1, 1, {{600, 390}}}, {1, 2, {{-3, 5}}}}}, 20, 3, 640, 400},
        {"no point, another kind, a part that is not there",
         {{{1, 0, {}}, {6, 0, {{5, 5}, {9, 9}}}, {1, 9, {{5, 5}}}}},
         0,
         0,
         320,
         200},
    };
    std::string requests;
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<PixelBox> boxes;
    for (const DrawCase& c : cases) {
        // All cases go to the peer in one run. Each starts from a fresh picture, so nothing drawn
        // by one case is left in the next.
        requests += "animation " + animationJson(c.frames, parts) + "\npicture " + std::to_string(c.width) + " " +
                    std::to_string(c.height) + " 3\ndraw " + std::to_string(c.x) + " " + std::to_string(c.y) + "\ndump\n";
        const std::vector<uint8_t> bytes = spriteKit::resource(c.frames, parts, true);
        SpriteAnimation animation;
        parseSpriteAnimation(&animation, bytes.data(), int(bytes.size()));
        std::vector<uint8_t> picture(size_t(c.width * c.height), 3);
        boxes.push_back(renderSpriteAnimationFrame(&animation, c.x, c.y, picture.data(), c.width, c.height));
        pictures.push_back(picture);
    }
    const auto answers = peer(scratch, requests);
    // Only draw and dump answer, so case i has its box at 2 * i and its pixels at 2 * i + 1.
    ASSERT_EQ(answers.size(), 2 * cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(boxText(boxes[i]), answers[2 * i]);
        EXPECT_EQ(hex(pictures[i]), answers[2 * i + 1]);
    }
    // An empty box has left and top at the picture's size and right and bottom at -1, so left is
    // greater than right.
    EXPECT_EQ(boxText(boxes.back()), "320 200 -1 -1") << "nothing of the last case is drawn";
}

TEST_F(OrvaneTest, AnEmptyFirstFrameOrNoAnimationDrawsNothing) {
    const std::vector<uint8_t> bytes = spriteKit::resource({{}}, {solidPart(4, 4, 9)}, true);
    SpriteAnimation animation;
    parseSpriteAnimation(&animation, bytes.data(), int(bytes.size()));
    // Makes sure the animation has one frame with nothing in it, rather than no frame at all.
    ASSERT_EQ(animation.frames.size(), 1u);
    std::vector<uint8_t> picture(size_t(screenBytes), 5);
    // The casts give both entries the same type, without which the list could not hold an
    // animation's address and a null pointer together.
    for (const SpriteAnimation* drawn :
         {static_cast<const SpriteAnimation*>(&animation), static_cast<const SpriteAnimation*>(nullptr)}) {
        EXPECT_EQ(boxText(renderSpriteAnimationFrame(drawn, 10, 10, picture.data(), 320, 200)), "320 200 -1 -1");
        std::vector<uint8_t> doubled(640 * 400, 5);
        drawSpriteAnimationDoubled(drawn, 10, 10, doubled.data());
        EXPECT_EQ(doubled, std::vector<uint8_t>(640 * 400, 5));
    }
    // Both passes drew into this one picture, so a single check afterwards covers them.
    EXPECT_EQ(picture, std::vector<uint8_t>(size_t(screenBytes), 5));
}

TEST_F(OrvaneTest, DoubledDrawingMatchesThePeer) {
    const std::vector<Part> parts = {patternPart(20), solidPart(5, 3, 66)};
    // The second and third items lie near the right and bottom edges, so cutting at the border is
    // compared as well as doubling.
    const std::vector<Frame> frames = {{{1, 0, {{3, 4}}}, {1, 1, {{300, 2}}}, {1, 1, {{-1, 199}}}}};
    const auto answers = peer(scratch, "animation " + animationJson(frames, parts) + "\npicture 640 400 1\ndoubled 17 9\ndump\n");
    // Unlike draw, the doubled request gives no box, so the dump is the only answer.
    ASSERT_EQ(answers.size(), 1u);
    const std::vector<uint8_t> bytes = spriteKit::resource(frames, parts, true);
    SpriteAnimation animation;
    parseSpriteAnimation(&animation, bytes.data(), int(bytes.size()));
    std::vector<uint8_t> picture(640 * 400, 1);
    drawSpriteAnimationDoubled(&animation, 17, 9, picture.data());
    EXPECT_EQ(hex(picture), answers[0]);
}

// Entries of 24 bytes or less give no animation; a longer one is parsed; a missing archive gives
// empty bytes.
TEST_F(OrvaneTest, AnimationsLoadFromEntriesLongerThanTheirHeader) {
    // Exactly 24 bytes is the longest entry still refused.
    entries[1] = std::vector<uint8_t>(24, 0);
    entries[2] = solidPicture(4, 3, 12);
    entries[3] = std::vector<uint8_t>(10, 1);
    writeOrvaneResources(4);
    EXPECT_EQ(loadSpriteAnimation(1, "OBR_RESS"), nullptr);
    EXPECT_EQ(loadSpriteAnimation(3, "OBR_RESS"), nullptr);
    // The archive holds entries 0 to 3, so this asks past its end, which gives no animation
    // either.
    EXPECT_EQ(loadSpriteAnimation(9, "OBR_RESS"), nullptr);
    SpriteAnimationHolder picture = loadSpriteAnimation(2, "OBR_RESS");
    ASSERT_NE(picture, nullptr);
    std::vector<uint8_t> screen(size_t(screenBytes), 0);
    // Four pixels from x 5 end at 8, and three rows from y 6 end at 8.
    EXPECT_EQ(boxText(renderSpriteAnimationFrame(picture.get(), 5, 6, screen.data(), 320, 200)), "5 6 8 8");
    picture.reset();
    EXPECT_EQ(readPakEntry(2, "OBR_RESS"), entries[2]);
    EXPECT_TRUE(readPakEntry(0, "NOTHERE").empty());
}
