// The second demo as the fifth game's Windows edition keeps its cameras: entry 0 of a camera archive
// is a table of three numbers a camera (its picture's entry, from which its light and masks follow,
// its mask count, its 640 x 400 animations), the masks are run-length records of the picture's
// furniture, and CAMERX00 holds a picture and masks drawn at 640 x 400 for one camera.
#include "demoKit.h"

#include <algorithm>

namespace demo {

namespace {

constexpr int kMasksPerView = 10; // the edition's room views keep at most ten masks

void put16(Bytes& out, int value) {
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t((value >> 8) & 0xFF));
}

void put32(Bytes& out, int32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

// A view's light: six words a room view, as the cameras had them before the edition (none set).
Bytes viewLight() { return Bytes(24, 0); }

// Whether a point of the 320 x 200 screen lies inside a convex outline.
bool insideOutline(const std::vector<std::array<double, 2>>& hull, double x, double y) {
    if (hull.size() < 3)
        return false;
    bool left = false, right = false; // inside: on the same side of every edge
    for (size_t i = 0; i < hull.size(); ++i) {
        const auto& a = hull[i];
        const auto& b = hull[(i + 1) % hull.size()];
        const double side = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
        left = left || side < 0;
        right = right || side > 0;
    }
    return !(left && right);
}

// The pixels a box covers on a screen `scale` times 320 x 200: those whose centre's ray meets it (the
// room's walls are all behind the furniture).
struct Covered {
    int width, height;
    std::vector<bool> pixels;
    bool at(int x, int y) const { return pixels[size_t(y * width + x)]; }
};
Covered boxPixels(const DemoCamera& c, const Box& b, int scale) {
    const std::vector<std::array<double, 2>> hull = boxOutline(c, b);
    Covered covered{kWidth * scale, kHeight * scale, {}};
    covered.pixels.resize(size_t(covered.width * covered.height));
    for (int y = 0; y < covered.height; ++y)
        for (int x = 0; x < covered.width; ++x)
            covered.pixels[size_t(y * covered.width + x)] = insideOutline(hull, (x + 0.5) / scale, (y + 0.5) / scale);
    return covered;
}

// A mask record: its box (x1, y1, x2, y2), a word, the row count, then each row's runs, a count and
// pairs of a skip and a length from the row's start at x1: bytes at 320 x 200 (longer skips and runs
// split), 16-bit words at 640 x 400.
Bytes maskRecord(const Covered& covered) {
    const bool wide = covered.width > kWidth;
    const int limit = wide ? 0xFFFF : 255;
    int x1 = covered.width, y1 = covered.height, x2 = -1, y2 = -1;
    for (int y = 0; y < covered.height; ++y)
        for (int x = 0; x < covered.width; ++x)
            if (covered.at(x, y)) {
                x1 = std::min(x1, x), x2 = std::max(x2, x);
                y1 = std::min(y1, y), y2 = std::max(y2, y);
            }
    Bytes out;
    if (x2 < 0) {
        for (int v : {0, 0, 0, 0, 1, 1, 0}) // an empty box and one row without runs
            put16(out, v);
        return out;
    }
    for (int v : {x1, y1, x2, y2, 0, y2 - y1 + 1})
        put16(out, v);
    for (int y = y1; y <= y2; ++y) {
        std::vector<std::array<int, 2>> pairs;
        int x = x1;
        while (x <= x2) {
            int skip = 0;
            while (x <= x2 && !covered.at(x, y))
                ++x, ++skip;
            if (x > x2)
                break;
            for (; skip > limit; skip -= limit)
                pairs.push_back({limit, 0});
            int length = 0;
            while (x <= x2 && covered.at(x, y) && length < limit)
                ++x, ++length;
            pairs.push_back({skip, length});
        }
        put16(out, int(pairs.size()));
        for (const auto& [skip, length] : pairs) {
            if (wide) {
                put16(out, skip);
                put16(out, length);
            } else {
                out.push_back(uint8_t(skip));
                out.push_back(uint8_t(length));
            }
        }
    }
    return out;
}

// The furniture a camera shows, at most ten pieces.
std::vector<Box> shownFurniture(const DemoCamera& c) {
    std::vector<Box> shown;
    for (const Box& b : orvaneRooms()[size_t(c.room)].props) {
        const Covered covered = boxPixels(c, b, 1);
        if (std::find(covered.pixels.begin(), covered.pixels.end(), true) != covered.pixels.end() &&
            shown.size() < size_t(kMasksPerView))
            shown.push_back(b);
    }
    return shown;
}

// A camera's picture, light and masks at 320 x 200 (scale 1) or 640 x 400 (2), as entries.
void addCamera(std::vector<Bytes>& entries, const DemoCamera& c, int scale) {
    entries.push_back(withFifthGamePalette(renderCamera(c, orvaneRooms()[size_t(c.room)], scale)));
    entries.push_back(viewLight());
    for (const Box& b : shownFurniture(c))
        entries.push_back(maskRecord(boxPixels(c, b, scale)));
}

// The camera table: {picture entry, mask count, 640 x 400 animations (none)}; a picture entry of 0
// means no record.
Bytes cameraTable(const std::vector<std::array<int32_t, 2>>& rows) {
    Bytes table;
    for (const auto& [picture, masks] : rows) {
        put32(table, picture);
        put32(table, masks);
        put32(table, 0);
    }
    return table;
}

} // namespace

const std::vector<DemoRoom>& orvaneRooms() {
    static const std::vector<DemoRoom> rooms = [] {
        std::vector<DemoRoom> r = demoRooms();
        // Posts south of the way through the doors (z 3000), one in each camera's part of the room where
        // none of the furniture stands before the way; solid, and obstacles of the floor's way map.
        r[0].props.push_back({1150, 1550, -1500, 0, 1600, 2000});
        r[0].props.push_back({5000, 5400, -1500, 0, 1600, 2000});
        r[1].props.push_back({2200, 2600, -1500, 0, 1600, 2000});
        return r;
    }();
    return rooms;
}

std::vector<std::vector<std::array<int16_t, 4>>> orvaneMaskZones(const DemoCamera& c) {
    const DemoRoom& r = orvaneRooms()[size_t(c.room)];
    std::vector<std::vector<std::array<int16_t, 4>>> zones;
    // Actors beyond the box's far side and beside it.
    for (const Box& b : shownFurniture(c))
        zones.push_back({{int16_t((b.x1 - 1500) / 10), int16_t(b.z2 / 10), int16_t((b.x2 + 1500) / 10), int16_t(r.sizeZ / 10 + 50)}});
    return zones;
}

std::vector<Bytes> orvaneCameraEntries() {
    std::vector<Bytes> entries(1);
    std::vector<std::array<int32_t, 2>> rows;
    for (const DemoCamera& c : demoCameras()) {
        rows.push_back({int32_t(entries.size()), int32_t(shownFurniture(c).size())});
        addCamera(entries, c, 1);
    }
    entries[0] = cameraTable(rows);
    return entries;
}

std::vector<Bytes> orvaneHighCameraEntries() {
    const DemoCamera& c = demoCameras()[size_t(kHighCamera)];
    std::vector<std::array<int32_t, 2>> rows(demoCameras().size(), {0, 0}); // no picture for the others
    rows[size_t(kHighCamera)] = {1, int32_t(shownFurniture(c).size())};
    std::vector<Bytes> entries(1);
    addCamera(entries, c, 2);
    entries[0] = cameraTable(rows);
    return entries;
}

} // namespace demo
