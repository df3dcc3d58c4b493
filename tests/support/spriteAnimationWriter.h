// Writes 2D animation resources for tests: frames of items, span-coded parts and sequences. The
// python3 peer is tools/fixtures/spriteAnimation.py.
#pragma once
#include "support/littleEndian.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace spriteKit {

struct Span {
    uint8_t skip;
    std::vector<uint8_t> pixels; // written as groups of four and a rest
};
using Row = std::vector<Span>;
struct Part {
    std::vector<Row> rows;
    int declaredRows = -1; // -1: the number of rows given
};
struct Item {
    uint8_t kind;
    uint16_t part; // kind 1: part number; kind 6: the colour in the high byte
    std::vector<std::pair<int16_t, int16_t>> points;
};
using Frame = std::vector<Item>;

inline std::vector<uint8_t> partBytes(const Part& part, bool fifthGame) {
    std::vector<uint8_t> out;
    const int rows = part.declaredRows >= 0 ? part.declaredRows : int(part.rows.size());
    put16(out, 0x1234);
    if (fifthGame) {
        put16(out, 7);
        put16(out, rows);
    } else {
        out.push_back(7);
        out.push_back(uint8_t(rows));
    }
    for (const Row& row : part.rows) {
        out.push_back(uint8_t(row.size()));
        for (const Span& span : row) {
            out.push_back(span.skip);
            out.push_back(uint8_t(span.pixels.size() / 4));
            out.push_back(uint8_t(span.pixels.size() % 4));
            out.insert(out.end(), span.pixels.begin(), span.pixels.end());
        }
        out.push_back(0xEE); // trailing byte
    }
    return out;
}

// The resource: header, frames (unless noFrames), parts and one sequence.
inline std::vector<uint8_t> resource(const std::vector<Frame>& frames, const std::vector<Part>& parts, bool fifthGame = false,
                                     bool noFrames = false) {
    std::vector<uint8_t> out(24, 0);
    // Frames section.
    if (!noFrames && !frames.empty()) {
        set32(out, 0, uint32_t(out.size()));
        const size_t section = out.size();
        out.resize(section + 4 * frames.size());
        for (size_t f = 0; f < frames.size(); ++f) {
            set32(out, section + 4 * f, uint32_t(out.size() - section));
            put16(out, int(frames[f].size()) << 8);
            for (const Item& item : frames[f]) {
                out.push_back(item.kind);
                out.push_back(uint8_t(item.points.size()));
                out.push_back(uint8_t(item.part & 0xFF));
                out.push_back(uint8_t(item.part >> 8));
                for (auto [x, y] : item.points) {
                    put16(out, x);
                    put16(out, y);
                }
            }
        }
    }
    // Parts section: values point 2 bytes past each part's start.
    set32(out, 4, uint32_t(out.size()));
    const size_t section = out.size();
    out.resize(section + 4 * parts.size());
    for (size_t p = 0; p < parts.size(); ++p) {
        set32(out, section + 4 * p, uint32_t(out.size() - section + 2));
        const auto bytes = partBytes(parts[p], fifthGame);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    // Sequences section: one sequence of two frame references.
    set32(out, 8, uint32_t(out.size()));
    const size_t sequences = out.size();
    put32(out, 4);
    (void)sequences;
    out.push_back(9);
    out.push_back(2);
    for (int k = 0; k < 2; ++k) {
        put16(out, k);
        put16(out, 10 + k);
        put16(out, -1);
        put16(out, 2);
    }
    set32(out, 20, uint32_t(out.size()));
    return out;
}

} // namespace spriteKit
