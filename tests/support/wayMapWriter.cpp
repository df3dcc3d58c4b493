/*
 * Turns a WayMapSpec into the bytes of one way map entry, appended in a single pass with the
 * counts first.
 */
#include "support/wayMapWriter.h"

#include "support/littleEndian.h"

std::vector<uint8_t> wayMapEntry(const WayMapSpec& map) {
    std::vector<uint8_t> out;
    put32(out, uint32_t(map.obstacles.size()));
    put16(out, uint32_t(map.fixedPoints.size()));
    put16(out, uint32_t(map.areas.size()));
    put32(out, 0);
    for (const auto* records : {&map.obstacles, &map.areas})
        for (const auto& r : *records) {
            for (int16_t v : r)
                put16(out, uint16_t(v));
            put16(out, 0);
        }
    // The table is 256 bytes whatever the spec holds: the link [1][2] lies 1 * 16 + 2 = 18 bytes
    // into it.
    for (const auto& row : map.links)
        for (int8_t v : row)
            out.push_back(uint8_t(v));
    for (const auto& p : map.fixedPoints) {
        put16(out, uint16_t(p[0]));
        put16(out, uint16_t(p[1]));
        out.push_back(uint8_t(p[2]));
    }
    return out;
}
