// 2D animations: pictures of span-coded parts, frames that place parts and lines, and sequences;
// rendered into buffers of 16-bit cells (colour index, opaque flag) for the sprite layer.
#pragma once
#include <cstdint>
#include <vector>

struct HqrCache;

struct SpritePoint {
    int16_t x, y;
};

struct SpriteItem {
    uint8_t kind = 0; // 1 part, 6 line strip, others ignored
    uint8_t pointCount = 0;
    uint8_t third = 0;
    uint8_t fourth = 0; // kind 1: high byte of the part number; kind 6: line colour
    std::vector<SpritePoint> points;
    int partNumber() const { return third | fourth << 8; }
};

struct SpriteFrame {
    uint16_t header = 0; // high byte: the item count
    std::vector<SpriteItem> items;
};

struct SpriteSpan {
    uint8_t skip = 0;
    uint8_t groups = 0;
    uint8_t rest = 0;
    std::vector<uint8_t> pixels; // at most groups x 4 + rest, cut at the end of the part
};

struct SpriteRow {
    std::vector<SpriteSpan> spans;
    uint8_t trailing = 0;
};

struct SpritePart {
    uint16_t first = 0;
    uint16_t second = 0;
    uint16_t rowCount = 0;
    std::vector<SpriteRow> rows;
};

struct SpriteFrameRef {
    int16_t frame = 0;
    uint16_t duration = 0;
    int16_t extra[2] = {0, 0};
};

struct SpriteSequence {
    uint8_t first = 0;
    std::vector<SpriteFrameRef> frames;
};

struct SpriteAnimation {
    std::vector<SpriteFrame> frames;
    std::vector<SpritePart> parts;
    std::vector<SpriteSequence> sequences;
};

constexpr int spriteCells320 = 320 * 200;
constexpr int spriteCells640 = 640 * 400;
// Cells: low byte colour index, high byte 1 when drawn.
extern uint16_t spriteBuffer320[spriteCells320];
extern uint16_t spriteReferenceBuffer320[spriteCells320];
extern uint16_t spriteBuffer640[spriteCells640];

// Fills a new animation from a resource of size bytes; every read stays inside those bytes.
SpriteAnimation* parseSpriteAnimation(SpriteAnimation* out, const uint8_t* resource, int size);
// Draws one part with its bottom at row y into a width x height cell buffer.
void blitSpriteRows(int part, int x, int y, uint16_t* buffer, const std::vector<SpritePart>& parts, int width, int height);
void renderSpriteFrame320(int frame, int x, int y, const SpriteAnimation* animation, uint16_t* buffer, bool withLines);
void drawSpriteFrame320(int frame, int x, int y, const SpriteAnimation* animation, int referenceFrame);
void drawSpriteFrame640(int frame, const SpriteAnimation* animation);

// Entry cache converters: a parsed animation from malloc'd bytes (freed), and its destruction.
void* convertSpriteAnimation(uint8_t* bytes, int size);
void destroySpriteAnimation(void* animation);
// An entry of a cache as a parsed animation, converted once and kept by the cache; null when the
// entry cannot be loaded.
SpriteAnimation* getSpriteAnimation(HqrCache& cache, int index);
