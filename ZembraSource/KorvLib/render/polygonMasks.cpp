// The first game's masks: polygons of the camera records filled into 320 x 200 bitmaps.
#include "render/polygonMasks.h"
#include "render/maskBitmap.h"
#include "render/render.h"
#include "render/renderBackend.h"

#include "data/entryReader.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// The bitmap the plot functions write to, screenWidth x screenHeight bytes by rows. While it is
// null they draw nothing; buildCameraMasksFrom points it at one mask at a time.
thread_local uint8_t* maskRasterTarget = nullptr;
// Counts the rows walked along sloping edges, including those off the picture; it is not reset
// here.
thread_local int64_t maskEdgeRowsVisited = 0;

namespace {

constexpr int maxCrossings = 20;
constexpr int maxMaskCount = 256, maxPolygonCount = 256, maxPointCount = 64;

// For each picture row, the x positions where the outline crosses it; only the first count[y]
// entries are meaningful.
struct CrossingRows {
    int16_t x[screenHeight][maxCrossings];
    uint8_t count[screenHeight] = {};
    int fullRows = 0;

    void add(int y, int x) {
        if (y < 0 || y >= screenHeight || count[y] >= maxCrossings)
            return;
        this->x[y][count[y]++] = int16_t(x);
        // Counted once per row, since a full row refuses further crossings.
        fullRows += count[y] == maxCrossings;
    }
};

// Direction of the edge added last. Comparing it with the next edge tells whether the outline
// turns at their shared point.
enum class Heading { None, Down, Up, Flat };

// The crossings of an edge's rows, x accumulated row by row from its start. A damaged record's edge
// may run over the whole 16-bit range: more than a picture's height of rows before the picture are
// jumped over (x taken at the first row of the picture), and the walk ends past the picture.
void addEdge(CrossingRows& rows, int x0, int y0, int x1, int y1, Heading& heading) {
    // An edge gives its start row but not its end row, so a point passed straight through counts
    // once. Where the outline turns, the point is added a second time: going down from row 10 to
    // 20 and up again gives row 20 two crossings, which fills the tip.
    if (y0 < y1) {
        const double slope = double(x1 - x0) / double(y1 - y0);
        int y = y0;
        double x = x0;
        // From y0 = -1000 the walk starts at row 0 with x moved on by 1000 slopes. Starts at most
        // 200 rows above the picture are walked, and add drops those rows.
        if (-y0 > screenHeight)
            y = 0, x = x0 + slope * double(-y0);
        for (const int end = std::min(y1, screenHeight); y < end; ++y, x += slope, ++maskEdgeRowsVisited)
            rows.add(y, int(x + 0.5));
        if (heading == Heading::Up)
            rows.add(y0, x0); // a tip: the vertex row is filled
        heading = Heading::Down;
    } else if (y0 > y1) {
        const double slope = double(x1 - x0) / double(y0 - y1);
        int y = y0;
        double x = x0;
        // The same jump from below, for starts past row 399: from y0 = 1000 it goes to row 199,
        // 801 slopes on.
        if (y0 - (screenHeight - 1) > screenHeight)
            y = screenHeight - 1, x = x0 + slope * double(y0 - y);
        for (const int end = std::max(y1, -1); y > end; --y, x += slope, ++maskEdgeRowsVisited)
            rows.add(y, int(x + 0.5));
        if (heading == Heading::Down)
            rows.add(y0, x0);
        heading = Heading::Up;
    } else {
        // A series of flat edges adds just its first point; the sloping edge after it adds the
        // other end with its own start row.
        if (heading != Heading::Flat)
            rows.add(y0, x0);
        heading = Heading::Flat;
    }
}

} // namespace

void plotMaskPixel(int x, int y, uint8_t value) {
    if (maskRasterTarget && x >= 0 && x < screenWidth && y >= 0 && y < screenHeight)
        maskRasterTarget[y * screenWidth + x] = value;
}

// Both ends are filled and may come in either order. A span wholly beside the picture leaves from
// greater than to, so nothing is written.
void drawMaskSpan(int x1, int x2, int y, uint8_t value) {
    if (!maskRasterTarget || y < 0 || y >= screenHeight)
        return;
    const int from = std::max(std::min(x1, x2), 0), to = std::min(std::max(x1, x2), screenWidth - 1);
    for (int x = from; x <= to; ++x)
        maskRasterTarget[y * screenWidth + x] = value;
}

void drawMaskLine(int x1, int y1, int x2, int y2, uint8_t value) {
    if (x1 == x2) {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
            plotMaskPixel(x1, y, value);
        return;
    }
    if (y1 == y2) {
        drawMaskSpan(x1, x2, y1, value);
        return;
    }
    // Walk the longer axis one pixel a step; the shorter one moves when the error runs out.
    const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
    int a1 = steep ? y1 : x1, b1 = steep ? x1 : y1, a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
    // Walking always upwards along the longer axis makes a line give the same pixels from either
    // end.
    if (a1 > a2) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const int da = a2 - a1, db = std::abs(b2 - b1), step = b2 > b1 ? 1 : -1;
    // From (0,0) to (4,1) e starts at 4 - 2 = 2 and falls by 2 a step; it is negative at a = 2,
    // after that pixel is set, so the rows are 0, 0, 0, 1, 1.
    for (int a = a1, b = b1, e = da - 2 * db; a <= a2; ++a) {
        if (steep)
            plotMaskPixel(b, a, value);
        else
            plotMaskPixel(a, b, value);
        if (e < 0) {
            b += step;
            e += 2 * da;
        }
        e -= 2 * db;
    }
}

// Fills between pairs of outline crossings, so areas enclosed twice stay empty. points holds count
// pairs of x and y; one point gives a pixel and two give a line.
void fillMaskPolygon(const int16_t* points, int count, uint8_t value) {
    if (!points || count <= 0)
        return;
    if (count == 1) {
        plotMaskPixel(points[0], points[1], value);
        return;
    }
    if (count == 2) {
        drawMaskLine(points[0], points[1], points[2], points[3], value);
        return;
    }
    auto rows = std::make_unique<CrossingRows>();
    Heading heading = Heading::None;
    const int last = count - 1;
    // The closing edge goes first so that the heading is known when the edge from the first point
    // is added.
    addEdge(*rows, points[last * 2], points[last * 2 + 1], points[0], points[1], heading);
    // Once every row holds all the crossings it keeps, the other edges can add none.
    for (int i = 0; i < last && rows->fullRows < screenHeight; ++i)
        addEdge(*rows, points[i * 2], points[i * 2 + 1], points[i * 2 + 2], points[i * 2 + 3], heading);
    const int b = points[last * 2 + 1], d = points[1];
    // The closing edge had no heading before it, so a turn at the last point is settled here, once
    // the edge leading to it is known. Two flat edges meeting there also need the second crossing
    // to keep the row's count even.
    if ((b < d && heading == Heading::Up) || (b > d && heading == Heading::Down) || (b == d && heading == Heading::Flat))
        rows->add(b, points[last * 2]);
    for (int y = 0; y < screenHeight; ++y) {
        int16_t* xs = rows->x[y];
        const int n = rows->count[y];
        std::sort(xs, xs + n);
        // Sorted crossings are filled in pairs, both ends included: 3, 8, 12, 15 fills 3 to 8 and
        // 12 to 15. An odd one left over is ignored.
        for (int k = 0; k + 1 < n; k += 2)
            drawMaskSpan(xs[k], xs[k + 1], y, value);
    }
}

namespace {

// One mask: its polygons rasterised into bitmap; false when a count is out of bounds or the data
// reaches past the record (no texture then).
bool rasteriseMask(EntryReader& record, size_t polygons, int camera, int view, int mask, int box[4]) {
    if (!record.seek(polygons)) {
        std::printf("[MASK] Warning: polygons of mask %d (camera %d, room view %d) lie past the camera record; skipped\n", mask,
                    camera, view);
        return false;
    }
    const uint16_t polygonCount = record.u16();
    if (record.failed) {
        std::printf("[MASK] Warning: polygons of mask %d (camera %d, room view %d) lie past the camera record; skipped\n", mask,
                    camera, view);
        return false;
    }
    if (polygonCount > maxPolygonCount) {
        std::printf("[MASK] Warning: invalid numMaskPoly %d for camera %d mask %d\n", polygonCount, camera, mask);
        return false;
    }
    int16_t points[maxPointCount * 2];
    for (int p = 0; p < polygonCount; ++p) {
        const uint16_t pointCount = record.u16();
        // Checked before the points are read, because the buffer holds maxPointCount pairs.
        if (!record.failed && pointCount > maxPointCount) {
            std::printf("[MASK] Warning: invalid numPoints %d for camera %d mask %d poly %d\n", pointCount, camera, mask, p);
            return false;
        }
        for (int i = 0; i < pointCount * 2; ++i)
            points[i] = record.s16();
        if (record.failed) {
            std::printf("[MASK] Warning: polygon %d of mask %d (camera %d, room view %d) reaches past the camera record; "
                        "skipped\n",
                        p, mask, camera, view);
            return false;
        }
        fillMaskPolygon(points, pointCount, 255);
        // The box grows by the points as stored; unlike the pixels it is not clipped to the
        // picture.
        for (int i = 0; i < pointCount; ++i) {
            box[0] = std::min<int>(box[0], points[i * 2]);
            box[1] = std::min<int>(box[1], points[i * 2 + 1]);
            box[2] = std::max<int>(box[2], points[i * 2]);
            box[3] = std::max<int>(box[3], points[i * 2 + 1]);
        }
    }
    return true;
}

} // namespace

// Each offset leads to a mask count followed by the masks: a zone count, the offset of the
// polygons from the start of this block, and 8 bytes per zone. Bitmaps are kept by view and mask
// index.
void buildCameraMasksFrom(const uint8_t* record, const uint8_t* end, const uint16_t* maskOffsets, int viewCount, int camera) {
    maskBitmaps.clear();
    if (!record || !end || end <= record || !maskOffsets || viewCount <= 0)
        return;
    const size_t size = size_t(end - record);
    // Every view gets a list, so a skipped view stays empty and the indices of the others still
    // match.
    maskBitmaps.resize(size_t(viewCount));
    int kept = 0;
    struct FilledMask {
        size_t polygonsAt;
        int view, mask;
    };
    std::vector<FilledMask> filled;
    for (int v = 0; v < viewCount; ++v) {
        EntryReader in(record, size);
        const size_t block = maskOffsets[v];
        const uint16_t maskCount = in.u16At(block);
        if (in.failed) {
            std::printf("[MASK] Warning: masks of room view %d lie past the record of camera %d; skipped\n", v, camera);
            continue;
        }
        if (maskCount > maxMaskCount) {
            std::printf("[MASK] Warning: invalid numMask %d for camera %d room %d\n", maskCount, camera, v);
            continue;
        }
        // The limit holds for all views of the camera together; a view that would pass it is left
        // out whole, along with those after it.
        if (maskCount > maxCameraMasks - kept) {
            std::printf("[MASK] Warning: room view %d of camera %d has %d masks, more than the %d a camera keeps; the rest "
                        "are left out\n",
                        v, camera, int(maskCount), maxCameraMasks);
            return;
        }
        kept += maskCount;
        size_t position = block + 2;
        maskBitmaps[size_t(v)].reserve(maskCount);
        for (int m = 0; m < maskCount; ++m) {
            const uint16_t zoneCount = in.u16At(position), polygons = in.u16At(position + 2);
            if (in.failed) {
                std::printf("[MASK] Warning: mask %d of room view %d lies past the record of camera %d; it and the rest "
                            "skipped\n",
                            m, v, camera);
                break;
            }
            // Steps over this mask's header and zones to the next one: 3 zones make 4 + 24 = 28
            // bytes.
            position += 4 + size_t(zoneCount) * 8;
            // Masks that name the same polygons (a damaged record may name them again and again)
            // share the bitmap filled the first time.
            const size_t polygonsAt = block + polygons;
            const auto same = std::find_if(filled.begin(), filled.end(),
                                           [polygonsAt](const FilledMask& f) { return f.polygonsAt == polygonsAt; });
            if (same != filled.end()) {
                maskBitmaps[size_t(v)].push_back(maskBitmaps[size_t(same->view)][size_t(same->mask)]);
                continue;
            }
            // Noted before emplace_back, while the size is still the index the new bitmap will
            // get. A mask that then fails stays noted, so repeats copy its blank bitmap without
            // reading the data again.
            filled.push_back({polygonsAt, v, int(maskBitmaps[size_t(v)].size())});
            MaskBitmap& bitmap = maskBitmaps[size_t(v)].emplace_back();
            maskRasterTarget = bitmap.pixels.data();
            int box[4] = {screenWidth - 1, screenHeight - 1, 0, 0};
            // A separate reader, so that a failure in the polygons does not mark the reader of the
            // mask list as failed and end the view.
            EntryReader polygonData(record, size);
            const bool drawn = rasteriseMask(polygonData, block + polygons, camera, v, m, box);
            maskRasterTarget = nullptr;
            if (!drawn) {
                // Removes polygons drawn before the failure; the blank bitmap stays to keep the
                // later masks at their indices.
                bitmap.pixels.fill(0);
                continue;
            }
            bitmap.x1 = uint16_t(box[0]), bitmap.y1 = uint16_t(box[1]), bitmap.x2 = uint16_t(box[2]),
            bitmap.y2 = uint16_t(box[3]);
            bitmap.textured = true;
            // The texture box is one pixel larger than the mask on each side.
            bitmap.textureBox[0] = box[0] - 1, bitmap.textureBox[1] = box[1] - 1;
            bitmap.textureBox[2] = box[2] + 1, bitmap.textureBox[3] = box[3] + 1;
        }
    }
}

// Clears first, so a camera that is out of range or has no data ends up without masks. The
// textures are built last, from the finished bitmaps.
void buildCameraMasks() {
    maskBitmaps.clear();
    clearMaskTextures();
    if (currentCamera < 0 || currentCamera >= int(roomCameras.size()) || currentCamera >= int(roomCameraRawData.size()))
        return;
    const FloorCamera* camera = roomCameras[size_t(currentCamera)];
    const uint8_t* record = roomCameraRawData[size_t(currentCamera)];
    if (!camera || !record || !floorCameraData)
        return;
    std::vector<uint16_t> offsets;
    // Collected in the order of roomViews, which makes the index into maskBitmaps the index of the
    // room view.
    for (const RoomView& view : camera->roomViews)
        offsets.push_back(view.maskOffset);
    // The record's own length is not used: reading is bounded by the end of the floor's whole
    // camera data.
    buildCameraMasksFrom(record, floorCameraData + floorCameraDataSize, offsets.data(), int(offsets.size()), currentCamera);
    buildMaskTextures();
}
