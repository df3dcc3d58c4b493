// 2D animations: parsing, the span blitter's clipping and frames rendered into cells.
#include "data/data.h"
#include "render/render.h"
#include "render/renderBackend.h"
#include "render/spriteAnimation.h"
#include "support/spriteAnimationWriter.h"
#include "support/pakWriter.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace spriteKit;

namespace {

class SpriteAnimationTest : public ::testing::Test {
protected:
    void SetUp() override { previousGame = gameId, gameId = VELD2; }
    void TearDown() override {
        gameId = previousGame;
        lineBatch.clear();
    }
    std::unique_ptr<SpriteAnimation> parse(const std::vector<uint8_t>& bytes) {
        auto animation = std::make_unique<SpriteAnimation>();
        parseSpriteAnimation(animation.get(), bytes.data(), int(bytes.size()));
        return animation;
    }
    GameId previousGame = VELD1;
};

std::vector<uint8_t> pixels(int count, int first) {
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(uint8_t(first + i));
    return out;
}

TEST_F(SpriteAnimationTest, ParsesFramesPartsAndSequences) {
    const Part part{{{{2, pixels(6, 10)}, {1, pixels(3, 40)}}, {{0, pixels(1, 99)}}}};
    const auto bytes = resource({{{1, 0, {{5, 6}}}, {6, 0x2A00, {{1, 2}, {3, 4}, {5, 6}}}}, {}}, {part, part});
    const auto animation = parse(bytes);
    ASSERT_EQ(animation->frames.size(), 2u);
    ASSERT_EQ(animation->frames[0].items.size(), 2u);
    EXPECT_EQ(animation->frames[0].header, 0x200);
    EXPECT_EQ(spritePartNumber(animation->frames[0].items[0]), 0);
    EXPECT_EQ(animation->frames[0].items[1].fourth, 0x2A);
    EXPECT_EQ(animation->frames[0].items[1].points.size(), 3u);
    EXPECT_TRUE(animation->frames[1].items.empty());
    ASSERT_EQ(animation->parts.size(), 2u);
    ASSERT_EQ(animation->parts[1].rows.size(), 2u);
    EXPECT_EQ(animation->parts[1].rows[0].spans[0].pixels, pixels(6, 10));
    EXPECT_EQ(animation->parts[1].rows[0].trailing, 0xEE);
    ASSERT_EQ(animation->sequences.size(), 1u);
    EXPECT_EQ(animation->sequences[0].first, 9);
    ASSERT_EQ(animation->sequences[0].frames.size(), 2u);
    EXPECT_EQ(animation->sequences[0].frames[1].duration, 11);
    EXPECT_EQ(animation->sequences[0].frames[1].extra[0], -1);
}

// The entry cache converts an archive's entry once with the renderer's converter and keeps it.
TEST_F(SpriteAnimationTest, AnEntryOfACacheIsParsedOnceAndKept) {
    ScratchFolder folder;
    const std::string previousFolder = dataFolderPath;
    dataFolderPath = folder.path().string() + "/";
    resetFileLayerForTests();
    const Part part{{{{0, pixels(2, 1)}}}};
    PakWriter pak;
    pak.addStored(resource({{{1, 0, {{0, 0}}}}}, {part, part}));
    ASSERT_TRUE(pak.writeTo(folder.file("ANIMS.PAK")));
    auto cache = createHqrCache("ANIMS", 60000);
    SpriteAnimation* animation = getSpriteAnimation(*cache, 0);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->parts.size(), 2u);
    EXPECT_EQ(getSpriteAnimation(*cache, 0), animation);
    EXPECT_EQ(cache->find(0), animation);
    EXPECT_EQ(getSpriteAnimation(*cache, 1), nullptr); // no such entry
    cache.reset();
    dataFolderPath = previousFolder;
    resetFileLayerForTests();
}

TEST_F(SpriteAnimationTest, WithoutAFramesSectionPartsAndSequencesAreStillRead) {
    const Part part{{{{0, pixels(2, 1)}}}};
    const auto animation = parse(resource({{{1, 0, {{0, 0}}}}}, {part}, false, true));
    EXPECT_TRUE(animation->frames.empty());
    EXPECT_EQ(animation->parts.size(), 1u);
    EXPECT_EQ(animation->sequences.size(), 1u);
}

TEST_F(SpriteAnimationTest, RowCountsByGame) {
    Part tall;
    tall.rows.assign(201, Row{{0, pixels(1, 5)}});
    gameId = ORVANE;
    EXPECT_TRUE(parse(resource({}, {tall}, true))->parts[0].rows.empty());
    tall.rows.resize(200);
    EXPECT_EQ(parse(resource({}, {tall}, true))->parts[0].rows.size(), 200u);
    gameId = VELD3;
    tall.rows.assign(255, Row{{0, pixels(1, 5)}});
    EXPECT_EQ(parse(resource({}, {tall}))->parts[0].rows.size(), 255u);
}

TEST_F(SpriteAnimationTest, SpansWrapIntoTheNextRowAndClipOnlyAtTheBuffer) {
    // One row with a span of 20 pixels starting at x 310: ten at the end of the row, ten on the next.
    const auto animation = parse(resource({}, {Part{{{{10, pixels(20, 100)}}}}}));
    std::vector<uint16_t> cells(320 * 200, 0);
    blitSpriteRows(0, 300, 51, cells.data(), animation->parts, 320, 200);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(cells[size_t(50 * 320 + 310 + i)], 0x100 | (100 + i)) << i;
    EXPECT_EQ(cells[size_t(50 * 320 + 309)], 0);

    // A first span that would start before cell 0 is left out; the next span of the row is drawn.
    const auto twoSpans = parse(resource({}, {Part{{{{0, pixels(4, 1)}, {2, pixels(3, 7)}}}}}));
    std::fill(cells.begin(), cells.end(), 0);
    blitSpriteRows(0, -3, 1, cells.data(), twoSpans->parts, 320, 200);
    EXPECT_EQ(cells[0], 0);
    EXPECT_EQ(cells[3], 0x100 | 7);
    EXPECT_EQ(cells[5], 0x100 | 9);
    // Past the buffer's end: nothing; unknown and negative parts: nothing.
    std::fill(cells.begin(), cells.end(), 0);
    blitSpriteRows(0, 316, 200, cells.data(), twoSpans->parts, 320, 200);
    blitSpriteRows(5, 10, 10, cells.data(), twoSpans->parts, 320, 200);
    blitSpriteRows(-1, 10, 10, cells.data(), twoSpans->parts, 320, 200);
    EXPECT_EQ(cells[size_t(199 * 320 + 316)], 0x100 | 1);
    EXPECT_EQ(cells[size_t(199 * 320 + 319)], 0x100 | 4);
    size_t drawnCells = 0;
    for (uint16_t cell : cells)
        drawnCells += cell != 0;
    EXPECT_EQ(drawnCells, 4u); // the second span would run past the last cell
}

TEST_F(SpriteAnimationTest, FramesPlacePartsAndQueueLines) {
    const Part part{{{{0, pixels(2, 20)}}, {{1, pixels(1, 30)}}}};
    const auto animation = parse(resource({{{1, 0, {{10, 20}}}, {6, 0x3400, {{0, 0}, {10, 0}, {10, 10}}}}}, {part}));
    renderSpriteFrame320(0, 100, 50, animation.get(), spriteBuffer320, true);
    // Bottom at row 50 + 20 + 1: two rows, from row 69.
    EXPECT_EQ(spriteBuffer320[69 * 320 + 110], 0x100 | 20);
    EXPECT_EQ(spriteBuffer320[69 * 320 + 111], 0x100 | 21);
    EXPECT_EQ(spriteBuffer320[70 * 320 + 111], 0x100 | 30);
    EXPECT_EQ(lineBatch.size(), 12u); // two line segments of six vertices
    lineBatch.clear();
    renderSpriteFrame320(0, 100, 50, animation.get(), spriteReferenceBuffer320, false);
    EXPECT_TRUE(lineBatch.empty());
    EXPECT_EQ(std::memcmp(spriteBuffer320, spriteReferenceBuffer320, sizeof(spriteBuffer320)), 0);
    // An unknown frame leaves a clear buffer.
    renderSpriteFrame320(3, 0, 0, animation.get(), spriteBuffer320, true);
    for (uint16_t cell : spriteBuffer320)
        ASSERT_EQ(cell, 0);
}

// Every run of pixels a parse kept is a run of the resource's own bytes.
void expectPixelsFrom(const SpriteAnimation& animation, const std::vector<uint8_t>& bytes) {
    for (const SpritePart& part : animation.parts)
        for (const SpriteRow& row : part.rows)
            for (const SpriteSpan& span : row.spans)
                EXPECT_NE(std::search(bytes.begin(), bytes.end(), span.pixels.begin(), span.pixels.end()), bytes.end());
}

// The resource bytes a parse holds as pixels, points and frame references.
size_t bytesHeld(const SpriteAnimation& animation) {
    size_t n = 0;
    for (const SpritePart& part : animation.parts)
        for (const SpriteRow& row : part.rows)
            for (const SpriteSpan& span : row.spans)
                n += span.pixels.size();
    for (const SpriteFrame& frame : animation.frames)
        for (const SpriteItem& item : frame.items)
            n += item.points.size() * 4;
    for (const SpriteSequence& sequence : animation.sequences)
        n += sequence.frames.size() * 8;
    return n;
}

TEST_F(SpriteAnimationTest, DamagedResourcesParseWithinTheirBytes) {
    const Part part{{{{0, pixels(9, 20)}}, {{1, pixels(5, 30)}}}};
    const auto whole = resource({{{1, 0, {{10, 20}}}, {6, 0x3400, {{0, 0}, {10, 0}}}}}, {part, part});
    const auto all = parse(whole);
    for (size_t size = 0; size <= whole.size(); ++size) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(size));
        cut.shrink_to_fit();
        SpriteAnimation animation;
        parseSpriteAnimation(&animation, cut.empty() ? nullptr : cut.data(), int(size));
        expectPixelsFrom(animation, cut);
        // The sections of this resource share no bytes, so a parse of a cut holds at most the cut.
        EXPECT_LE(bytesHeld(animation), size);
        EXPECT_LE(animation.frames.size(), all->frames.size());
        EXPECT_LE(animation.parts.size(), all->parts.size());
        EXPECT_LE(animation.sequences.size(), all->sequences.size());
    }
    EXPECT_EQ(bytesHeld(*all), 2 * (9 + 5) + 3 * 4 + 2 * 8u);
    // Offsets pointing anywhere: the frames' beyond the end are not read, the others read what lies there.
    std::vector<uint8_t> wild = whole;
    set32(wild, 0, 0xFFFFFFF0u);
    set32(wild, 4, 25);
    set32(wild, 8, 3);
    SpriteAnimation animation;
    parseSpriteAnimation(&animation, wild.data(), int(wild.size()));
    EXPECT_TRUE(animation.frames.empty());
    expectPixelsFrom(animation, wild);
}

TEST_F(SpriteAnimationTest, PartsSharingTheirBytesAreReadWithinABudget) {
    // 2000 parts whose table entries alternate between the start and the end of one large part, so
    // that every even part is that whole part.
    Part big;
    big.rows.assign(255, Row{{0, pixels(100, 1)}});
    const auto partData = partBytes(big, false);
    std::vector<uint8_t> bytes(24, 0);
    set32(bytes, 4, 24);
    const uint32_t table = 2000 * 4;
    for (int i = 0; i < 2000; ++i)
        put32(bytes, i % 2 ? uint32_t(table + 2 + partData.size()) : table + 2);
    bytes.insert(bytes.end(), partData.begin(), partData.end());
    set32(bytes, 20, uint32_t(bytes.size()));
    const auto animation = parse(bytes);
    ASSERT_EQ(animation->parts.size(), 2000u);
    EXPECT_EQ(animation->parts[0].rows.size(), 255u);
    EXPECT_TRUE(animation->parts[1].rows.empty());
    EXPECT_TRUE(animation->parts[1998].rows.empty()); // past the budget
}

} // namespace
