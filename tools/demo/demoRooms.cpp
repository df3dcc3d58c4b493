// The demo's two rooms, their cameras and the cameras' background pictures. A picture is traced
// pixel by pixel back through the program's projection (screen = focal x point / (distance + depth)
// + centre, the point turned by beta, then alpha, about the camera's position), so that bodies the
// program draws stand where the picture's floor is.
#include "demoKit.h"
#include "support/worldDataWriter.h"

#include <algorithm>
#include <cmath>

namespace demo {

namespace {

constexpr double kTurn = 3.14159265358979323846 * 2 / 1024;

struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }

// The program's turn of a camera-relative point, and its inverse.
Vec turnIntoView(Vec p, int alpha, int beta) {
    const double sb = std::sin(beta * kTurn), cb = std::cos(beta * kTurn);
    Vec q{p.x * cb - p.z * sb, p.y, p.x * sb + p.z * cb};
    const double sa = std::sin(alpha * kTurn), ca = std::cos(alpha * kTurn);
    return {q.x, q.y * ca - q.z * sa, q.z * ca + q.y * sa};
}
Vec turnOutOfView(Vec q, int alpha, int beta) {
    const double sa = std::sin(alpha * kTurn), ca = std::cos(alpha * kTurn);
    Vec p{q.x, q.y * ca + q.z * sa, q.z * ca - q.y * sa};
    const double sb = std::sin(beta * kTurn), cb = std::cos(beta * kTurn);
    return {p.x * cb + p.z * sb, p.y, p.z * cb - p.x * sb};
}

constexpr int kDistance = 1500, kFocal = 170;

// A camera seeing room `room` from an eye point, turned by beta (0 looks along +z, 256 along +x)
// and tilted down by alpha. The record keeps the position in tens, as world coordinates.
DemoCamera makeCamera(int room, const DemoRoom& r, Vec eye, int alpha, int beta, int zoneX1, int zoneX2) {
    (void)turnIntoView; // the turn the program does, kept beside its inverse for reading
    const Vec forward = turnOutOfView({0, 0, 1}, alpha, beta);
    const Vec position = eye + forward * kDistance;
    DemoCamera c{room, zoneX1, zoneX2, {}};
    c.values = {int16_t(alpha),
                int16_t(beta),
                0,
                int16_t(std::lround(position.x / 10) + r.world[0]),
                int16_t(r.world[1] - std::lround(position.y / 10)),
                int16_t(r.world[2] - std::lround(position.z / 10)),
                int16_t(kDistance),
                int16_t(kFocal),
                int16_t(kFocal)};
    return c;
}

// The camera's position in room units, as the program places it from the record.
Vec cameraPosition(const DemoCamera& c, const DemoRoom& r) {
    return {double((c.values[3] - r.world[0]) * 10), double((r.world[1] - c.values[4]) * 10),
            double((r.world[2] - c.values[5]) * 10)};
}

struct Hit {
    double t = 1e30;
    int surface = -1; // 0 floor, 1 ceiling, 2 wall x, 3 wall z, 4 prop top, 5 prop side x, 6 prop side z
    Vec at{};
};

// The ray's entry into an axis-aligned box, when nearer than the hit so far.
void hitBox(const Box& b, Vec o, Vec d, Hit& best) {
    double t0 = 0, t1 = 1e30;
    int axis = -1;
    const double lo[3] = {double(b.x1), double(b.y1), double(b.z1)}, hi[3] = {double(b.x2), double(b.y2), double(b.z2)};
    const double org[3] = {o.x, o.y, o.z}, dir[3] = {d.x, d.y, d.z};
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(dir[k]) < 1e-9) {
            if (org[k] < lo[k] || org[k] > hi[k])
                return;
            continue;
        }
        double a = (lo[k] - org[k]) / dir[k], c = (hi[k] - org[k]) / dir[k];
        if (a > c)
            std::swap(a, c);
        if (a > t0)
            t0 = a, axis = k;
        t1 = std::min(t1, c);
        if (t0 > t1)
            return;
    }
    if (axis < 0 || t0 >= best.t)
        return;
    best.t = t0;
    best.surface = axis == 1 ? 4 : axis == 0 ? 5 : 6;
    best.at = o + d * t0;
}

uint8_t shade(int ramp, double light) {
    return uint8_t(ramp + std::clamp(int(std::lround(light * (kRampShades - 1))), 0, kRampShades - 1));
}

// The colour of the room seen along a ray.
uint8_t trace(const DemoRoom& r, Vec o, Vec d) {
    Hit best;
    const auto plane = [&](double value, double origin, double dir, int surface) {
        if (std::fabs(dir) < 1e-9)
            return;
        const double t = (value - origin) / dir;
        if (t > 0 && t < best.t) {
            best.t = t;
            best.surface = surface;
            best.at = o + d * t;
        }
    };
    plane(0, o.y, d.y, 0);
    plane(-r.height, o.y, d.y, 1);
    plane(d.x > 0 ? r.sizeX : 0, o.x, d.x, 2);
    plane(d.z > 0 ? r.sizeZ : 0, o.z, d.z, 3);
    for (const Box& b : r.props)
        hitBox(b, o, d, best);
    if (best.surface < 0 || best.at.z < 0) // nothing, or south of the room: the camera stands there
        return kBlack;
    const Vec p = best.at;
    const double fade = std::clamp(1.15 - best.t * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / 14000, 0.2, 1.0);
    switch (best.surface) {
    case 0: { // floor: large slabs with dark joints
        const int tx = int(std::floor(p.x / 1000)), tz = int(std::floor(p.z / 1000));
        const bool joint = std::fmod(p.x + 100000, 1000) < 40 || std::fmod(p.z + 100000, 1000) < 40;
        return shade(rampFloor, fade * (joint ? 0.35 : ((tx + tz) & 1) ? 0.8 : 0.7));
    }
    case 1: return shade(rampStone, fade * 0.25);
    case 2:
    case 3: {
        const bool doorWall = best.surface == 2 && (r.doorWall > 0 ? p.x > r.sizeX / 2 : p.x < r.sizeX / 2);
        if (doorWall && p.z >= r.doorZ1 && p.z <= r.doorZ2 && p.y >= -r.doorHeight)
            return shade(rampDoor, 0.12); // the doorway's dark
        if (doorWall && p.z >= r.doorZ1 - 150 && p.z <= r.doorZ2 + 150 && p.y >= -r.doorHeight - 150)
            return shade(rampDoor, fade * 0.9); // its frame
        const double along = best.surface == 2 ? p.z : p.x;
        const int course = int(std::floor(-p.y / 300));
        const bool mortar = std::fmod(-p.y + 100000, 300) < 30 || std::fmod(along + (course & 1) * 300 + 100000, 600) < 30;
        const double face = best.surface == 2 ? 0.75 : 0.95;
        return shade(rampStone, fade * face * (mortar ? 0.45 : 1.0) * (p.y > -200 ? 0.8 : 1.0));
    }
    case 4: return shade(rampFloor, fade * 1.0);
    case 5: return shade(rampFloor, fade * 0.55);
    default: return shade(rampFloor, fade * 0.7);
    }
}

} // namespace

const std::vector<DemoRoom>& demoRooms() {
    static const std::vector<DemoRoom> rooms = {
        {{0, 0, 0}, 8000, 6000, 3000, +1, 2400, 3600, 2200, {{500, 1700, -800, 0, 4800, 5800}}},
        {{800, 0, 0},
         8000,
         6000,
         3000,
         -1,
         2400,
         3600,
         2200,
         {{6600, 7600, -1200, 0, 500, 1300}, {300, 1100, -700, 0, 5000, 5800}}},
    };
    return rooms;
}

// Each camera stands south of the room, behind its south wall (which the pictures leave out), over
// the middle of its part of the room, and looks north and down: the hero stays whole in view wherever
// he can stand while the camera shows him (its part of the room and 500 units on either side, where
// the camera stays), from the south wall to the north one. Both rooms are seen alike.
const std::vector<DemoCamera>& demoCameras() {
    static const std::vector<DemoCamera> cameras = [] {
        const std::vector<DemoRoom>& rooms = demoRooms();
        return std::vector<DemoCamera>{
            makeCamera(0, rooms[0], {2400, -2700, -2700}, 100, 0, 0, 4000),
            makeCamera(0, rooms[0], {5700, -2900, -2700}, 102, 0, 4000, 8000),
            makeCamera(1, rooms[1], {2400, -2700, -2700}, 100, 0, 0, 4000),
            makeCamera(1, rooms[1], {5700, -2900, -2700}, 102, 0, 4000, 8000),
        };
    }();
    return cameras;
}

// Where the program draws a room point: the camera's turn and projection.
std::array<double, 2> projectPoint(const DemoCamera& c, Vec p) {
    const Vec position = cameraPosition(c, demoRooms()[size_t(c.room)]);
    const Vec q = turnIntoView({p.x - position.x, p.y - position.y, p.z - position.z}, c.values[0], c.values[1]);
    const double depth = std::max(double(c.values[6]) + q.z, 50.0);
    return {c.values[7] * q.x / depth + 160, c.values[8] * q.y / depth + 100};
}

std::vector<std::array<double, 2>> boxOutline(const DemoCamera& c, const Box& b) {
    // The convex hull of the box's corners on the screen.
    std::vector<std::array<double, 2>> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(projectPoint(c, {double(i & 1 ? b.x2 : b.x1), double(i & 2 ? b.y2 : b.y1), double(i & 4 ? b.z2 : b.z1)}));
    std::sort(corners.begin(), corners.end());
    const auto cross = [](const std::array<double, 2>& o, const std::array<double, 2>& a, const std::array<double, 2>& b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    std::vector<std::array<double, 2>> hull;
    for (int pass = 0; pass < 2; ++pass) {
        const size_t start = hull.size();
        for (const auto& p : corners) {
            while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0)
                hull.pop_back();
            hull.push_back(p);
        }
        hull.pop_back();
        std::reverse(corners.begin(), corners.end());
    }
    return hull;
}

std::vector<FixturePolygonMask> cameraMasks(const DemoCamera& c) {
    const DemoRoom& r = demoRooms()[size_t(c.room)];
    std::vector<FixturePolygonMask> masks;
    for (const Box& b : r.props) {
        const std::vector<std::array<double, 2>> hull = boxOutline(c, b);
        FixturePolygonMask mask;
        std::vector<std::array<int16_t, 2>> polygon;
        for (const auto& p : hull)
            polygon.push_back(
                {int16_t(std::clamp(std::lround(p[0]), -100L, 420L)), int16_t(std::clamp(std::lround(p[1]), -100L, 300L))});
        mask.polygons = {polygon};
        // It covers actors standing behind the box, seen from the south wall: farther north, beside it.
        mask.zones = {{int16_t((b.x1 - 1500) / 10), int16_t(b.z1 / 10), int16_t((b.x2 + 1500) / 10), int16_t(r.sizeZ / 10 + 50)}};
        masks.push_back(mask);
    }
    return masks;
}

Bytes renderCamera(const DemoCamera& c) { return renderCamera(c, demoRooms()[size_t(c.room)], 1); }

Bytes renderCamera(const DemoCamera& c, const DemoRoom& r, int scale) {
    const int alpha = c.values[0], beta = c.values[1], distance = c.values[6];
    const Vec position = cameraPosition(c, r);
    const Vec eye = position + turnOutOfView({0, 0, -double(distance)}, alpha, beta);
    const int width = kWidth * scale, height = kHeight * scale;
    Bytes pixels(size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Vec view{((x + 0.5) / scale - 160) / c.values[7], ((y + 0.5) / scale - 100) / c.values[8], 1};
            pixels[size_t(y * width + x)] = trace(r, eye, turnOutOfView(view, alpha, beta));
        }
    return pixels;
}

} // namespace demo
