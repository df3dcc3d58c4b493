// Floors from the ETAGE archives and from the fifth game's separate archives, entering rooms, the
// re-basing of actors between rooms, and the camera-zone test.
#include "worldFixture.h"
#include "world/world.h"
#include "world/collision.h"
#include "world/floor.h"
#include "world/gameState.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"
#include "support/missingTools.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// Prints the corners as x1,z1,x2,z2 with a space between rectangles. An empty list gives "[]".
std::string rectsText(const std::vector<Rect>& rects) {
    std::string s = "[";
    for (size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        s += (i ? " " : "") + std::to_string(r.x1) + "," + std::to_string(r.z1) + "," + std::to_string(r.x2) + "," +
             std::to_string(r.z2);
    }
    return s + "]";
}

// Prints the bounds in pairs, then the parameter and last the type. The fixture rows of
// sampleFloor use the same order, whereas makeBox takes the type before the parameter.
std::string boxesText(const char* kind, const std::vector<RoomBox>& boxes) {
    std::string s;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const RoomBox& b = boxes[i];
        s += std::string("  ") + kind + " " + std::to_string(i) + ": " + std::to_string(b.zv.x1) + " " + std::to_string(b.zv.x2) +
             " " + std::to_string(b.zv.y1) + " " + std::to_string(b.zv.y2) + " " + std::to_string(b.zv.z1) + " " +
             std::to_string(b.zv.z2) + " " + std::to_string(b.parameter) + " " + std::to_string(b.type) + "\n";
    }
    return s;
}

// The loaded floor in the python reader's words.
std::string dumpFloor() {
    // Reads the global rooms and floorCameras, so it shows the floor loaded last. The text is
    // compared with the python dump as a whole: a change to the wording, spacing or order here
    // needs the same change in worldData.py.
    std::string out;
    for (size_t i = 0; i < rooms.size(); ++i) {
        const Room& r = rooms[i];
        out += "room " + std::to_string(i) + ": world " + std::to_string(r.worldX) + " " + std::to_string(r.worldY) + " " +
               std::to_string(r.worldZ) + " cameras ";
        for (size_t k = 0; k < r.cameras.size(); ++k)
            out += (k ? " " : "") + std::to_string(r.cameras[k]);
        out += "\n";
        out += boxesText("hard", r.hardBoxes) + boxesText("zone", r.sceneZones);
    }
    for (size_t i = 0; i < floorCameras.size(); ++i) {
        const FloorCamera& c = floorCameras[i];
        const int values[] = {c.alpha, c.beta, c.gamma, c.x, c.y, c.z, c.distance, c.focalX, c.focalY};
        out += "camera " + std::to_string(i) + ":";
        for (int v : values)
            out += " " + std::to_string(v);
        // The count comes from the camera's own field, while the lines below follow the views in
        // the vector. If the two disagreed, the dump would show it.
        out += " views " + std::to_string(c.roomViewCount) + "\n";
        for (size_t j = 0; j < c.roomViews.size(); ++j) {
            const RoomView& v = c.roomViews[j];
            out += "  view " + std::to_string(j) + ": room " + std::to_string(v.room) + " light " + std::to_string(v.light[0]) +
                   " " + std::to_string(v.light[1]) + " " + std::to_string(v.light[2]) + "\n";
            for (size_t k = 0; k < v.masks.size(); ++k)
                out += "    mask " + std::to_string(k) + ": " + rectsText(v.masks[k].zones) + "\n";
            for (size_t k = 0; k < v.zonePolygons.size(); ++k) {
                out += "    polygon " + std::to_string(k) + ":";
                const ZonePolygon& p = v.zonePolygons[k];
                // Runs to pointCount and not to points.size(), because the loaded polygon repeats
                // its first point at the end. That extra point would not match a dump of the
                // points as stored.
                for (size_t q = 0; q < p.pointCount; ++q)
                    out += " " + std::to_string(p.points[q].x) + "," + std::to_string(p.points[q].z);
                out += "\n";
            }
            for (size_t k = 0; k < v.animZones.size(); ++k)
                out += "    animZone " + std::to_string(k) + ": " + rectsText(v.animZones[k]) + "\n";
            // Depends on the offset and not on the list, so a view that has the table prints its
            // line even when the list is empty.
            if (v.visibilityOffset)
                out += "    visibility: " + rectsText(v.visibilityRects) + "\n";
        }
    }
    return out;
}

// Room 0 lists cameras 0 and 1, room 1 lists only camera 1, and camera 1 has a view for each of
// them. The tests on entering rooms count on this: floor camera 1 is the second entry in room 0's
// list but the first in room 1's.
FixtureFloor sampleFloor(int number, bool etage) {
    FixtureFloor floor;
    floor.number = number;
    floor.etage = etage;
    FixtureRoom a;
    a.world = {0, 0, 0};
    a.cameras = {0, 1};
    a.hard = {{-500, -400, -2000, 0, -500, 500, 3, 0}, {100, 200, -100, 0, 100, 200, 4, 9}};
    // A link to room 1: the parameter 1 is the room and the type 0 marks the link. The last test
    // of the file puts its actor at x 450 to stand in this zone.
    a.zones = {{400, 500, -2000, 0, -100, 100, 1, 0}};
    FixtureRoom b;
    b.world = {50, -7, 30};
    b.cameras = {1};
    b.zones = {{-100, 0, -2000, 0, -100, 100, 0, 0}, {0, 10, -10, 0, 0, 10, 9, 10}};
    floor.rooms = {a, b};
    FixtureCamera c0;
    // The nine values are alpha, beta, gamma, x, y, z, distance, focalX and focalY, in the order
    // in which dumpFloor prints them.
    c0.values = {10, 20, 30, 1, 2, 3, 1000, 300, 250};
    FixtureView v0;
    v0.room = 0;
    v0.light = {1, 2, 3};
    v0.polygons = {{{-60, -60}, {60, -60}, {60, 60}, {-60, 60}}};
    v0.masks = {{{0, 0, 10, 10}}};
    v0.visibility = {{-50, -50, 50, 50}};
    c0.views = {v0};
    FixtureCamera c1;
    c1.values = {-1, -2, -3, 40, 50, 60, 900, 280, 240};
    FixtureView v1a, v1b;
    v1a.room = 0;
    v1a.polygons = {{{0, 0}, {10, 0}, {0, 10}}, {{100, 100}, {110, 100}, {110, 110}}};
    v1b.room = 1;
    // The second list is left empty so that a list without rectangles is written and read as well.
    v1b.animZones = {{{1, 1, 2, 2}}, {}};
    c1.views = {v1a, v1b};
    floor.cameras = {c0, c1};
    return floor;
}

// The files argument goes into the shell command as it is, because it may name two archives. The
// caller has to quote each path.
std::string pythonDump(int game, const std::string& files) {
    return commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/worldData.py") + " dump " +
                         std::to_string(game) + " " + files);
}

// Writes the sample floor into the world's folder and loads it from there, with the log captured
// and dropped. Afterwards the floor is loaded but no room has been entered: a test that needs one
// calls ChangeSalle itself.
void loadSample(WorldFolder& world, int game, bool etage, int number = 2) {
    WorldDataSpec spec;
    spec.game = game;
    spec.floors.push_back(sampleFloor(number, etage));
    writeWorldData(spec, world.path());
    captureLog([&] { loadFloor(number); });
}

} // namespace

TEST(Floor, RoomsAndCamerasMatchPythonsOwnReading) {
    if (!haveTool("python3"))
        SKIP_WITHOUT_TOOL() << "python3 missing";
    struct Case {
        int game;
        bool etage;
    };
    // The first two games read rooms and cameras from one ETAGE archive, the last from the pair
    // SAL and CAMSAL. The python reader gets the same files, so the expected text does not rest on
    // sampleFloor.
    for (Case c : {Case{VELD1, true}, Case{VELD2, true}, Case{ORVANE, false}}) {
        WorldFolder world(c.game);
        loadSample(world, c.game, c.etage);
        ASSERT_EQ(rooms.size(), 2u) << c.game;
        ASSERT_EQ(floorCameras.size(), 2u) << c.game;
        const std::string files =
            c.etage ? shellQuoted(world.folder.file("ETAGE02.PAK"))
                    : shellQuoted(world.folder.file("SAL02.PAK")) + " " + shellQuoted(world.folder.file("CAMSAL02.PAK"));
        EXPECT_EQ(dumpFloor(), pythonDump(c.game, files)) << "game " << c.game;
        EXPECT_EQ(currentFloor, 2);
        // Loading picks no camera and leaves a room change requested. The raw floor data is kept
        // only for a floor that came from an ETAGE archive.
        EXPECT_EQ(currentCamera, -1);
        EXPECT_EQ(changeRoomRequested, 1);
        EXPECT_EQ(floorData != nullptr, c.etage);
    }
}

TEST(Floor, PolygonsAreClosedAndTheFirstGameKeepsLightFromTheCamera) {
    WorldFolder world(VELD1);
    loadSample(world, VELD1, true);
    const RoomView& view = floorCameras[0].roomViews[0];
    // The count stays at the four stored points while the vector has five. The last repeats the
    // first, so a walk along the edges can take points i and i + 1 without wrapping round.
    ASSERT_EQ(view.zonePolygons[0].pointCount, 4);
    ASSERT_EQ(view.zonePolygons[0].points.size(), 5u);
    EXPECT_EQ(view.zonePolygons[0].points[4].x, -60);
    // The record gives three light values here, and the fourth place stays 0.
    EXPECT_EQ(view.light[2], 3);
    EXPECT_EQ(view.light[3], 0);
    EXPECT_TRUE(view.masks.empty()); // read in place by frame drawing
    EXPECT_TRUE(view.visibilityRects.empty());
    ASSERT_NE(getRoomData(1), nullptr);
    EXPECT_EQ(getRoomData(1)[4], 50); // world x of room 1
    EXPECT_EQ(getRoomData(2), nullptr);
    EXPECT_EQ(getRoomData(-1), nullptr);
}

TEST(Floor, TheFifthGamesLightsComeFromItsLightFiles) {
    WorldFolder world(ORVANE);
    WorldDataSpec spec;
    spec.game = ORVANE;
    FixtureFloor floor = sampleFloor(5, false);
    std::vector<uint8_t> light(24 + 10, 0); // view 1's row is cut short
    // Fills the first six 16-bit values of view 0's row, low byte first, with 11 to 16. A row
    // takes 24 bytes, so the 34 bytes hold this row in full and only 10 bytes of the next.
    for (int k = 0; k < 6; ++k)
        light[size_t(k) * 2] = uint8_t(11 + k);
    // The light files are keyed by camera, so this one belongs to camera 1 and camera 0 has none.
    floor.lights[1] = light;
    floor.cameras[1].views[0].light = {9, 9, 9}; // the record's own values are not read
    spec.floors.push_back(floor);
    writeWorldData(spec, world.path());
    captureLog([] { loadFloor(5); });
    ASSERT_EQ(floorCameras.size(), 2u);
    const RoomView& first = floorCameras[1].roomViews[0];
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(first.light[k], 11 + k);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(floorCameras[1].roomViews[1].light[k], 0);
        EXPECT_EQ(floorCameras[0].roomViews[0].light[k], 0); // no light file for camera 0
    }
    EXPECT_EQ(floorData, nullptr);
}

TEST(Floor, ADamagedRoomKeepsItsPlaceSoLaterRoomsKeepTheirNumbers) {
    WorldFolder world(ORVANE);
    WorldDataSpec spec;
    spec.game = ORVANE;
    FixtureFloor floor = sampleFloor(1, false);
    // The third room is a copy of room 1 with a world x of 77, which shows below that it is still
    // found under number 2.
    floor.rooms.push_back(floor.rooms[1]);
    floor.rooms[2].world = {77, 0, 0};
    spec.floors.push_back(floor);
    writeWorldData(spec, world.path());
    // Room 1's entry cut to 5 bytes.
    PakWriter pak;
    // Replaces the SAL01 archive that writeWorldData has just written, so this has to come after
    // that call and before loadFloor. The cameras stay as they were.
    pak.addStored(roomRecordBytes(floor.rooms[0]));
    std::vector<uint8_t> shortRoom = roomRecordBytes(floor.rooms[1]);
    shortRoom.resize(5);
    pak.addStored(shortRoom);
    pak.addStored(roomRecordBytes(floor.rooms[2]));
    world.folder.write("SAL01.PAK", pak.bytes());
    const std::string log = captureLog([] { loadFloor(1); });
    ASSERT_EQ(rooms.size(), 3u);
    // The damaged room is left as an empty entry. Links and actors name rooms by number, so
    // dropping it would make every reference to room 2 miss.
    EXPECT_TRUE(rooms[1].hardBoxes.empty());
    EXPECT_EQ(rooms[2].worldX, 77);
    EXPECT_NE(log.find("room 1 of floor 1"), std::string::npos);
}

TEST(Floor, CountsAnnouncedBeyondTheDataAreCutShort) {
    FixtureRoom room;
    room.cameras = {1, 2, 3};
    room.hard = {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}};
    std::vector<uint8_t> bytes = roomRecordBytes(room);
    Room parsed;
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 20);
    // The parser reports the cut by returning false but keeps what it could read. The box count is
    // lowered to the boxes really present, so a loop that runs to hardBoxCount stays inside the
    // vector.
    EXPECT_FALSE(parseRoomRecord(cut.data(), cut.size(), parsed));
    EXPECT_EQ(parsed.cameraCount, 3);
    EXPECT_EQ(parsed.hardBoxCount, parsed.hardBoxes.size());

    FixtureCamera camera;
    FixtureView view;
    view.polygons = {{{1, 1}, {2, 2}, {3, 3}}};
    camera.views = {view};
    std::vector<uint8_t> c = cameraRecordBytes(camera, VELD2);
    c[20 + 2 + 2] = 0xFF; // a polygon count from beyond the data
    FloorCamera parsedCamera;
    // The raised count and the cut end come together: the parser must stop at the end of the data
    // and still keep the one view.
    c.resize(c.size() - 3);
    EXPECT_FALSE(parseCameraRecord(c.data(), c.size(), VELD2, parsedCamera));
    EXPECT_EQ(parsedCamera.roomViewCount, 1);
}

// A camera whose offset lies past the camera entry keeps its place (an empty camera), so the floor
// keeps the number of cameras that its rooms count on.
TEST(Floor, ACameraPastTheEtageEntryStaysAsAnEmptyPlaceholder) {
    resetWorld(VELD1);
    FixtureRoom room;
    room.cameras = {0, 1};
    FixtureCamera camera;
    camera.values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    camera.views = {FixtureView{}};
    const std::vector<uint8_t> rooms = offsetTableBytes({roomRecordBytes(room)});
    // The table holds two 32-bit offsets, low byte first: 8, which is just behind the table
    // itself, and 0x03E8 = 1000, which is far past the end of the entry.
    std::vector<uint8_t> cameras = {8, 0, 0, 0, 0xE8, 0x03, 0, 0}; // camera 1 at 1000
    const std::vector<uint8_t> record = cameraRecordBytes(camera, VELD1);
    cameras.insert(cameras.end(), record.begin(), record.end());
    // The entries are passed as malloc blocks, and the test does not free them after handing them
    // over. Do not pass the storage of the vectors instead.
    auto* roomEntry = static_cast<uint8_t*>(std::malloc(rooms.size()));
    auto* cameraEntry = static_cast<uint8_t*>(std::malloc(cameras.size()));
    std::memcpy(roomEntry, rooms.data(), rooms.size());
    std::memcpy(cameraEntry, cameras.data(), cameras.size());
    const std::string log =
        captureLog([&] { readEtageFloor(roomEntry, int32_t(rooms.size()), cameraEntry, int32_t(cameras.size())); });
    ASSERT_EQ(floorCameras.size(), 2u);
    // The 7 is the seventh of the camera's values, which shows that the good record was read from
    // offset 8.
    EXPECT_EQ(floorCameras[0].distance, 7);
    EXPECT_TRUE(floorCameras[1].roomViews.empty());
    EXPECT_EQ(countOf(log, "[MAIN] loadFloor: camera 1 of floor 0 lies past the camera entry"), 1) << log;
    // Entering the room must still count two cameras, the empty one included.
    ChangeSalle(0);
    EXPECT_EQ(roomCameraCount, 2);
    readEtageFloor(nullptr, 0, nullptr, 0);
}

TEST(Floor, EnteringARoomKeepsTheOldCameraWhenTheNewRoomHasIt) {
    WorldFolder world(VELD2);
    loadSample(world, VELD2, true);
    ChangeSalle(0);
    EXPECT_EQ(currentRoom, 0);
    EXPECT_EQ(roomCameraCount, 2);
    EXPECT_EQ(newCamera, 0);
    ASSERT_EQ(roomCameraRawData.size(), 2u);
    // For each camera of the room this points to the view that belongs to the room just entered:
    // view 0 of camera 1 for room 0, and view 1 of the same camera for room 1 below.
    EXPECT_EQ(roomCameraZones[1], &floorCameras[1].roomViews[0]);
    EXPECT_NE(currentRoomData, nullptr);
    currentCamera = 1; // floor camera 1, which room 1 also lists
    ChangeSalle(1);
    EXPECT_EQ(roomCameraCount, 1);
    // newCamera is a place in the room's own list and not a number of the floor. Floor camera 1
    // was entry 1 in room 0 and is entry 0 here.
    EXPECT_EQ(newCamera, 0);
    EXPECT_EQ(roomCameras[0], &floorCameras[1]);
    EXPECT_EQ(roomCameraZones[0], &floorCameras[1].roomViews[1]);
    EXPECT_EQ(needCameraRefresh, 1);
    EXPECT_EQ(changeRoomRequested, 0);
    // Each freeze of the game clock during the room change must be matched by a release, or game
    // time would stand still afterwards.
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
}

TEST(Floor, ABadRoomRequestIsDroppedWithOneLogLine) {
    WorldFolder world(VELD1);
    loadSample(world, VELD1, true);
    ChangeSalle(0);
    // Sets a pending request so that the check below shows it is dropped. If it stayed set, the
    // same bad room could be asked for again.
    changeRoomRequested = 1;
    const std::string log = captureLog([] { ChangeSalle(9); });
    EXPECT_NE(log.find("ChangeSalle: roomNumber 9 out of range (size 2)"), std::string::npos);
    EXPECT_EQ(log.find("getRoomData"), std::string::npos); // nothing of the room was read
    EXPECT_EQ(changeRoomRequested, 0);
    EXPECT_EQ(currentRoom, 0);
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
    captureLog([] { ChangeSalle(-3); });
    EXPECT_EQ(currentRoom, 0);
}

TEST(Floor, ACameraOutsideTheFloorIsSkipped) {
    WorldFolder world(VELD3);
    WorldDataSpec spec;
    spec.game = VELD3;
    FixtureFloor floor = sampleFloor(0, true);
    // Twenty-four cameras, of which number 40 does not exist, so 23 are kept. The list closes up
    // behind the gap: floor camera 0, written third, becomes entry 1.
    floor.rooms[0].cameras = {1, 40, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    floor.rooms[1].cameras = {1, 0};
    spec.floors.push_back(floor);
    writeWorldData(spec, world.path());
    captureLog([] { loadFloor(0); });
    const std::string log = captureLog([] { ChangeSalle(0); });
    EXPECT_NE(log.find("camera 40 of room 0 is not a camera of the floor"), std::string::npos);
    EXPECT_EQ(roomCameraCount, 23); // more than twenty cameras are kept
    EXPECT_EQ(roomCameras[1], &floorCameras[0]);
    // The current camera counts among the kept ones: floor camera 0 here, which room 1 lists second.
    currentCamera = 1;
    ChangeSalle(1);
    EXPECT_EQ(newCamera, 1);
}

TEST(Floor, RoomChangesThereAndBackRestoreActorPositionsExactly) {
    WorldFolder world(VELD2);
    WorldDataSpec spec;
    spec.game = VELD2;
    FixtureFloor floor = sampleFloor(0, true);
    floor.rooms[1].world = {3000, -3000, 2500}; // large enough for 16-bit wrap-around
    floor.rooms[1].cameras = {0, 1};
    spec.floors.push_back(floor);
    writeWorldData(spec, world.path());
    captureLog([] { loadFloor(0); });
    ChangeSalle(0);
    currentCamera = 0;
    // The second and third rows leave the 16-bit range on the way. x = -32000 becomes -32000 -
    // 30000 = -62000, which wraps to 3536; on the way back 3536 + 30000 = 33536 wraps to -32000
    // again.
    const int16_t start[3][3] = {{100, -50, 20}, {-32000, 30000, 7}, {32767, -32768, 0}};
    for (int i = 0; i < 3; ++i) {
        Actor& a = placeTestActor(i, i, 0, start[i][0], start[i][1], start[i][2], ZV{});
        (void)a;
    }
    ChangeSalle(1);
    // x loses ten times the difference between the rooms while y gains it, the same signs as in
    // moveZvToRoom.
    EXPECT_EQ(actors[0].worldX, int16_t(100 - 10 * 3000));
    EXPECT_EQ(actors[0].worldY, int16_t(-50 + 10 * -3000));
    currentCamera = 0;
    ChangeSalle(0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(actors[i].worldX, start[i][0]) << i;
        EXPECT_EQ(actors[i].worldY, start[i][1]) << i;
        EXPECT_EQ(actors[i].worldZ, start[i][2]) << i;
    }
}

TEST(Floor, TheCameraTargetTakesItsRoomPositionOnARoomChange) {
    WorldFolder world(VELD2);
    loadSample(world, VELD2, true);
    PakWriter pictures; // the camera set-up shows the new room's camera picture
    for (int camera = 0; camera < 2; ++camera)
        pictures.addStored(std::vector<uint8_t>(screenBytes + 768, uint8_t(camera)));
    world.folder.writePak("CAMERA02", pictures);
    ChangeSalle(0);
    currentCamera = 1;
    // The actor is already in room 1. Its world x is set to 999, so plain re-basing from room 0 to
    // room 1 would give 999 - 500 = 499; the expected 10 is its position in the room.
    placeTestActor(4, 0, 1, 10, 20, 30, ZV{});
    actors[4].worldX = 999;
    cameraTargetActor = 4;
    ChangeSalle(1);
    EXPECT_EQ(actors[4].worldX, 10);
    EXPECT_EQ(actors[4].worldZ, 30);
}

TEST(Floor, CameraZoneTestOnAConvexPolygon) {
    RoomView view;
    ZonePolygon square;
    square.pointCount = 4;
    // Built by hand in the form that loading gives: four points counted, and the first repeated as
    // the fifth.
    square.points = {{-60, -60}, {60, -60}, {60, 60}, {-60, 60}, {-60, -60}};
    view.zonePolygons = {square};
    struct Case {
        int x1, x2, z1, z2;
        int32_t inside;
    };
    // The rows cover a box at the centre, two close to an edge, boxes outside on one or both axes,
    // and one with coordinates near the 16-bit limits.
    const Case cases[] = {
        {-10, 10, -10, 10, 1},
        {40, 50, 40, 50, 1},
        {-59, -55, 30, 32, 1},
        {500, 600, 0, 0, 0},
        {-900, -800, -900, -800, 0},
        {0, 0, 2000, 2000, 0},
        {30000, 32000, -32000, -30000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isInCameraZone(c.x1, c.x2, c.z1, c.z2, &view), c.inside) << c.x1 << " " << c.z1;
    // Neither a null view nor a view without polygons contains anything. Both must answer 0.
    EXPECT_EQ(isInCameraZone(0, 0, 0, 0, nullptr), 0);
    RoomView empty;
    EXPECT_EQ(isInCameraZone(0, 0, 0, 0, &empty), 0);
}

TEST(Floor, CameraCountsOfTheSeparateArchives) {
    WorldFolder world(VELD3);
    WorldDataSpec spec;
    spec.game = VELD3;
    spec.floors.push_back(sampleFloor(4, false)); // SAL04 and CAMSAL04, no ETAGE04
    writeWorldData(spec, world.path());
    // The third game counts its cameras in CAMERA04: one entry here.
    PakWriter oneCamera;
    // CAMSAL04 holds two camera records, but only one is loaded because CAMERA04 has a single
    // entry. Three bytes are enough, since only the number of entries matters here.
    oneCamera.addStored({1, 2, 3});
    world.folder.write("CAMERA04.PAK", oneCamera.bytes());
    captureLog([] { loadFloor(4); });
    EXPECT_EQ(getRoomCount(), 2);
    EXPECT_EQ(rooms.size(), 2u);
    EXPECT_EQ(floorCameras.size(), 1u);
    EXPECT_EQ(floorCameras[0].beta, 20);

    // A camera count without camera records: no cameras.
    std::filesystem::remove(world.folder.file("CAMSAL04.PAK"));
    const std::string log = captureLog([] { loadFloor(4); });
    EXPECT_TRUE(floorCameras.empty());
    EXPECT_NE(log.find("no camera archive"), std::string::npos);
    // Nothing of the floor at all: an empty floor.
    captureLog([] { loadFloor(9); });
    // The load of a floor with no files must also clear the rooms of floor 4, which were still
    // loaded.
    EXPECT_TRUE(rooms.empty());
    EXPECT_EQ(getRoomCount(), 0);
}

TEST(Floor, TheCameraTargetEntersTheLinkedRoomAtOnceInLaterGames) {
    WorldFolder world(VELD2);
    loadSample(world, VELD2, true);
    PakWriter pictures; // the camera set-up shows the new room's camera picture
    for (int camera = 0; camera < 2; ++camera)
        pictures.addStored(std::vector<uint8_t>(screenBytes + 768, uint8_t(camera)));
    world.folder.writePak("CAMERA02", pictures);
    ChangeSalle(0);
    currentCamera = 1;
    // At x 450 the actor stands in room 0's link zone, which spans 400..500. In room 1 it arrives
    // at 450 - 500 = -50, with z at 300.
    Actor& hero = placeTestActor(0, 0, 0, 450, -50, 0, ZV{-10, 10, -100, 0, -10, 10});
    cameraTargetActor = 0;
    currentActorIndex = 0;
    currentActor = &hero;
    captureLog([] { checkStageZones(); }); // room 0's link zone leads to room 1
    EXPECT_EQ(hero.room, 1);
    EXPECT_EQ(currentRoom, 1);
    EXPECT_EQ(newRoom, 1);
    EXPECT_EQ(changeRoomRequested, 0); // carried out at once
    // Room 1 is now the room that world positions are measured from, so the world and room
    // positions of an actor in it are equal.
    EXPECT_EQ(hero.worldX, hero.roomX);
    // The 0 is the place in room 1's list, which stands for floor camera 1.
    EXPECT_EQ(currentCamera, 0); // the camera set-up took room 1's camera
}
