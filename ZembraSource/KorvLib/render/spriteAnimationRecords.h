// 2D animations as records: pictures of span-coded parts, frames that place parts and lines, and
// sequences of frames.
#pragma once
#include <cstdint>
#include <vector>

struct SpritePoint {
    int16_t x, y;
};

struct SpriteItem {
    uint8_t kind = 0; // 1 part, 6 line strip, others ignored
    uint8_t pointCount = 0;
    uint8_t third = 0;
    uint8_t fourth = 0; // kind 1: high byte of the part number; kind 6: line colour
    std::vector<SpritePoint> points;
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
