// Readers of the floor files' records: rooms, cameras with their room views, and the fifth
// game's view lights. Every read stays inside the bytes given.
#include "world/floor.h"
#include "world/world.h"

#include "data/data.h"

#include <algorithm>

namespace {

// Turns the raw bytes of room and camera records into Room and FloorCamera values. parseRoomRecord
// and parseCameraRecord read a fixed header first, then follow the 16-bit offsets found there to
// count-prefixed blocks, which the small block readers decode through one shared EntryReader.
// Offsets are measured from the start of the record. A block cut short makes the result false, but
// the parser still tries the remaining blocks and keeps what it got. The two counting functions
// work on an entry's offset table, and applyViewLights fills in the lights of views that have
// already been parsed.
constexpr size_t kRectBytes = 8;
constexpr size_t kBoxBytes = 16;

Rect readRect(EntryReader& in, size_t at) { return Rect{in.s16At(at), in.s16At(at + 2), in.s16At(at + 4), in.s16At(at + 6)}; }

// A block of boxes: count, then 16 bytes per box. Stops at the end of the data.
bool readBoxBlock(EntryReader& in, size_t at, std::vector<RoomBox>& boxes) {
    // The 16 bytes of a box are six signed bounds (12 bytes), then parameter at 12 and type at 14.
    // Box 2 of a block at offset 100 therefore starts at 100 + 2 + 32 = 134.
    const uint16_t count = in.u16At(at);
    if (in.failed)
        return false;
    for (uint16_t i = 0; i < count; ++i) {
        const size_t b = at + 2 + size_t(i) * kBoxBytes;
        // Boxes already pushed stay in the list when a later one does not fit.
        if (!in.holds(b, kBoxBytes))
            return false;
        RoomBox box;
        box.zv = ZV{in.s16At(b), in.s16At(b + 2), in.s16At(b + 4), in.s16At(b + 6), in.s16At(b + 8), in.s16At(b + 10)};
        box.parameter = in.u16At(b + 12);
        box.type = in.u16At(b + 14);
        boxes.push_back(box);
    }
    return true;
}

// A list of rectangles: count, then that many; returns the offset after it, 0 when cut short.
size_t readRectList(EntryReader& in, size_t at, std::vector<Rect>& rects) {
    // The result doubles as a success flag: a complete list ends at offset 2 or later, so 0 can
    // only mean failure. Three rectangles at offset 50 give 50 + 2 + 24 = 76.
    const uint16_t count = in.u16At(at);
    if (in.failed)
        return 0;
    // The whole list is checked before anything is pushed, so a list cut short adds no rectangles,
    // unlike a box block.
    if (!in.holds(at + 2, size_t(count) * kRectBytes))
        return 0;
    for (uint16_t i = 0; i < count; ++i)
        rects.push_back(readRect(in, at + 2 + size_t(i) * kRectBytes));
    return at + 2 + size_t(count) * kRectBytes;
}

// Polygons follow each other without an offset table, so each one's size is needed to find the
// next: a polygon of 4 points takes 2 + 16 = 18 bytes.
bool readZoneBlock(EntryReader& in, size_t at, std::vector<ZonePolygon>& polygons) {
    const uint16_t count = in.u16At(at);
    if (in.failed)
        return false;
    size_t p = at + 2;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t points = in.u16At(p);
        if (in.failed || !in.holds(p + 2, size_t(points) * 4))
            return false;
        ZonePolygon polygon;
        polygon.pointCount = points;
        for (uint16_t j = 0; j < points; ++j)
            polygon.points.push_back(ZonePoint{in.s16At(p + 2 + size_t(j) * 4), in.s16At(p + 4 + size_t(j) * 4)});
        // pointCount leaves out this extra point, so edge j can run from point j to j + 1 for
        // every j below pointCount. The test matters because front() on an empty vector is
        // undefined.
        if (points)
            polygon.points.push_back(polygon.points.front()); // the closing edge ends where it began
        polygons.push_back(std::move(polygon));
        p += 2 + size_t(points) * 4;
    }
    return true;
}

// Each mask is a rectangle list placed straight after the previous one. A mask whose list is cut
// short is dropped and ends the block, since the start of the next is unknown.
bool readMaskBlock(EntryReader& in, size_t at, std::vector<CameraMask>& masks) {
    const uint16_t count = in.u16At(at);
    if (in.failed)
        return false;
    size_t p = at + 2;
    for (uint16_t i = 0; i < count; ++i) {
        CameraMask mask;
        const size_t next = readRectList(in, p, mask.zones);
        if (!next)
            return false;
        mask.zoneCount = uint16_t(mask.zones.size());
        masks.push_back(std::move(mask));
        p = next;
    }
    return true;
}

bool readAnimZoneBlock(EntryReader& in, size_t at, std::vector<std::vector<Rect>>& animZones) {
    const uint16_t count = in.u16At(at);
    if (in.failed)
        return false;
    size_t p = at + 2;
    for (uint16_t i = 0; i < count; ++i) {
        std::vector<Rect> rects;
        const size_t next = readRectList(in, p, rects);
        if (!next)
            return false;
        animZones.push_back(std::move(rects));
        p = next;
    }
    return true;
}

// Five 16-bit fields and three lights make 16 bytes. VELD1 lacks the animation and visibility
// offsets, which leaves 12. Of ORVANE's 22 bytes parseCameraRecord uses the first 10 and takes no
// lights from them.
size_t roomViewBytes(int game) { return game == VELD1 ? 12 : game == ORVANE ? 22 : 16; }

} // namespace

bool parseRoomRecord(const uint8_t* data, size_t size, Room& room) {
    room = Room{};
    EntryReader in(data, size);
    const uint16_t hardOffset = in.u16At(0);
    const uint16_t zoneOffset = in.u16At(2);
    room.worldX = in.s16At(4);
    room.worldY = in.s16At(6);
    room.worldZ = in.s16At(8);
    const uint16_t cameraCount = in.u16At(10);
    if (in.failed)
        return false;
    bool whole = true;
    for (uint16_t i = 0; i < cameraCount; ++i) {
        const uint16_t camera = in.u16At(12 + size_t(i) * 2);
        if (in.failed) {
            whole = false;
            break;
        }
        room.cameras.push_back(camera);
    }
    // The reader is called before "&& whole" so that the block is read even after an earlier
    // failure. Swapping the operands would skip it.
    whole = readBoxBlock(in, hardOffset, room.hardBoxes) && whole;
    whole = readBoxBlock(in, zoneOffset, room.sceneZones) && whole;
    // Counts come from the lists actually filled, not from the file, so they match the vectors
    // even for a record cut short.
    room.cameraCount = int32_t(room.cameras.size());
    room.hardBoxCount = uint32_t(room.hardBoxes.size());
    room.sceneZoneCount = uint32_t(room.sceneZones.size());
    return whole;
}

bool parseCameraRecord(const uint8_t* data, size_t size, int game, FloorCamera& camera) {
    camera = FloorCamera{};
    EntryReader in(data, size);
    camera.alpha = in.s16At(0);
    camera.beta = in.s16At(2);
    camera.gamma = in.s16At(4);
    camera.x = in.s16At(6);
    camera.y = in.s16At(8);
    camera.z = in.s16At(10);
    camera.distance = in.s16At(12);
    camera.focalX = in.s16At(14);
    camera.focalY = in.s16At(16);
    const uint16_t viewCount = in.u16At(18);
    // One test is enough for the header, because the last field read lies at its highest offset.
    if (in.failed)
        return false;
    const size_t viewBytes = roomViewBytes(game);
    bool whole = true;
    for (uint16_t i = 0; i < viewCount; ++i) {
        // Views start right after the 20-byte header: view 2 in a game with 16-byte views is at 20
        // + 32 = 52.
        const size_t v = 20 + size_t(i) * viewBytes;
        if (!in.holds(v, viewBytes)) {
            whole = false;
            break;
        }
        RoomView view;
        view.room = in.s16At(v);
        view.maskOffset = in.u16At(v + 2);
        view.zoneOffset = in.u16At(v + 4);
        if (game == VELD1) {
            for (int k = 0; k < 3; ++k)
                view.light[k] = in.s16At(v + 6 + size_t(k) * 2);
        } else {
            view.animZoneOffset = in.u16At(v + 6);
            view.visibilityOffset = in.u16At(v + 8);
            if (game != ORVANE)
                for (int k = 0; k < 3; ++k)
                    view.light[k] = in.s16At(v + 10 + size_t(k) * 2);
            whole = readMaskBlock(in, view.maskOffset, view.masks) && whole;
        }
        whole = readZoneBlock(in, view.zoneOffset, view.zonePolygons) && whole;
        // A zero offset means the view has no such block, which does not count as a failure. The
        // visibility list follows the same rule.
        if (game != VELD1 && view.animZoneOffset)
            whole = readAnimZoneBlock(in, view.animZoneOffset, view.animZones) && whole;
        if (game != VELD1 && view.visibilityOffset)
            whole = readRectList(in, view.visibilityOffset, view.visibilityRects) != 0 && whole;
        // A view is kept even when one of its blocks was cut short; a view whose own fixed part
        // does not fit ends the loop instead.
        camera.roomViews.push_back(std::move(view));
    }
    camera.roomViewCount = uint16_t(camera.roomViews.size());
    return whole;
}

int countEtageRooms(const uint8_t* data, size_t size) {
    EntryReader in(data, size);
    const uint32_t first = in.u32At(0);
    if (in.failed)
        return 0;
    // The first offset also gives the table's length, as the first record follows the table: 40
    // means 10 entries. The limit of size / 4 keeps the scan inside the data.
    const size_t tableLength = std::min<size_t>(first / 4, size / 4);
    int count = 0;
    while (size_t(count) < tableLength && in.u32At(size_t(count) * 4) <= size)
        ++count;
    return count;
}

// Offsets must rise strictly, and the first that does not ends the count: 16, 100, 100, 200 gives
// 2 cameras. Unlike the room count, offsets are not compared with the size.
int countEtageCameras(const uint8_t* data, size_t size) {
    EntryReader in(data, size);
    const uint32_t first = in.u32At(0);
    if (in.failed)
        return 0;
    const size_t tableLength = std::min<size_t>(first / 4, size / 4);
    if (tableLength == 0)
        return 0;
    int count = 1;
    uint32_t previous = first;
    while (size_t(count) < tableLength) {
        const uint32_t offset = in.u32At(size_t(count) * 4);
        if (offset <= previous)
            break;
        previous = offset;
        ++count;
    }
    return count;
}

void applyViewLights(const uint8_t* data, size_t size, FloorCamera& camera) {
    EntryReader in(data, size);
    for (size_t j = 0; j < camera.roomViews.size(); ++j) {
        RoomView& view = camera.roomViews[j];
        // Rows are 24 bytes apart and view j takes row j, but only the first 12 bytes of a row are
        // used, as six 16-bit lights.
        const size_t row = 24 * j;
        const bool held = in.holds(row, 24);
        for (size_t k = 0; k < 6; ++k)
            view.light[k] = held ? in.s16At(row + k * 2) : 0;
    }
}
