// Camera pictures: which archive and entry each game's state picks, the palette taken with them,
// damaged entries refused, and the fifth game's Windows-edition camera tables.
#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"
#include "render/renderBackend.h"
#include "support/dataFolder.h"
#include "support/littleEndian.h"
#include "support/logCapture.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

std::string hookArchive;
int hookNumber = -1;
void rememberPicture(const char* archive, int number, const uint8_t*) {
    hookArchive = archive;
    hookNumber = number;
}

// A picture whose every pixel is `tag`, with a palette of 6-bit components where the game has one.
std::vector<uint8_t> picture(uint8_t tag, int size) {
    std::vector<uint8_t> bytes(size_t(size), tag);
    for (size_t i = 64000; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i % 64);
    return bytes;
}

class CameraPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetRenderBackendForTests();
        resetFileLayerForTests();
        forgetWindowsEditionCameras();
        saved = {gameId, CVars, cvarIdTable, currentFloor, currentRoom};
        allocatePictureBuffers();
        cameraPictureLoadedHook = rememberPicture;
        hookArchive.clear();
        hookNumber = -1;
    }
    void TearDown() override {
        cameraPictureLoadedHook = nullptr;
        gameId = saved.game;
        CVars = saved.cvars;
        cvarIdTable = saved.ids;
        currentFloor = saved.floor;
        currentRoom = saved.room;
        forgetWindowsEditionCameras();
        resetFileLayerForTests();
        resetRenderBackendForTests();
    }
    void useGame(GameId game, int floor, int room = 0) {
        gameId = game;
        CVars.assign(size_t(cvarCountForGame(game)), 0);
        cvarIdTable = cvarIdTableForGame(game);
        currentFloor = int16_t(floor);
        currentRoom = int16_t(room);
    }
    struct Saved {
        GameId game;
        std::vector<int16_t> cvars;
        const int32_t* ids;
        int16_t floor, room;
    } saved{};
};

// Good and damaged entries of each game: what is loaded, what is refused, and what stays.
TEST_F(CameraPictureTest, GoodPicturesLoadAndDamagedOnesLeaveThePreviousPicture) {
    struct Case {
        const char* what;
        GameId game;
        int size;
        bool loaded;
    };
    const Case cases[] = {
        {"first game, pixels only", VELD1, 64000, true},
        {"first game, pixels and a palette", VELD1, 64768, true},
        {"first game, short", VELD1, 63999, false},
        {"first game, one byte", VELD1, 1, false},
        {"second game, pixels and palette", VELD2, 64768, true},
        {"second game, no palette", VELD2, 64000, false},
        {"fifth game, the whole buffer", ORVANE, 65068, true},
        {"fifth game, larger than the buffer", ORVANE, 65069, false},
        {"third game, far larger", VELD3, 200000, false},
    };
    for (const Case& c : cases) {
        DataFolder folder;
        resetFileLayerForTests();
        forgetWindowsEditionCameras();
        useGame(c.game, 2);
        PakWriter pak;
        for (int i = 0; i < 3; ++i)
            pak.addStored(i == 2 ? picture(0x5A, c.size) : picture(uint8_t(i), 64768));
        folder.writePak("CAMERA02", pak);
        std::memset(cameraPictureBuffer, 0x11, 64000);
        std::memset(currentPalette, 0x22, 768);
        hookNumber = -1;
        bool result = false;
        const std::string log = captureLog([&] { result = loadCameraPicture(2); });
        EXPECT_EQ(result, c.loaded) << c.what;
        EXPECT_EQ(cameraPictureBuffer[12345], c.loaded ? 0x5A : 0x11) << c.what;
        EXPECT_EQ(hookNumber, c.loaded ? 2 : -1) << c.what;
        if (c.loaded) {
            EXPECT_EQ(hookArchive, "CAMERA02") << c.what;
            EXPECT_EQ(currentPalette[100], c.game == VELD1    ? 0x22
                                           : c.game == ORVANE ? 100 % 64
                                                              : (100 % 64) * 255 / 63)
                << c.what;
        } else {
            EXPECT_EQ(currentPalette[100], 0x22) << c.what;
            const std::string holds = std::to_string(c.size) + (c.size == 1 ? " byte," : " bytes,");
            EXPECT_EQ(countOf(log, "[MAIN] Camera 2 of floor 2: entry 2 of CAMERA02 holds " + holds + " not a picture"), 1)
                << c.what << "\n"
                << log;
        }
    }
}

// CAMERA02 of cameras 0 and 1, pictures of colours 1 and 2, and a third entry as given.
void writeTwoPicturesAnd(DataFolder& folder, const PakWriterEntry& third) {
    PakWriter pak;
    pak.addStored(picture(1, 64768));
    pak.addStored(picture(2, 64768));
    pak.add(third);
    folder.writePak("CAMERA02", pak);
}

// An entry of a method no decoder knows copies nothing: the picture on screen stays, its palette is
// taken again and the hook hears of the camera, and the game goes on. Only an entry that cannot be
// read at all ends the program.
TEST_F(CameraPictureTest, AnEntryOfAnUnknownMethodKeepsThePictureAndOnlyAnUnreadableOneEnds) {
    for (const GameId game : {VELD1, VELD2}) {
        for (const uint8_t method : {uint8_t(2), uint8_t(200)}) {
            SCOPED_TRACE(std::to_string(int(game)) + " method " + std::to_string(int(method)));
            DataFolder folder;
            resetFileLayerForTests();
            useGame(game, 2);
            PakWriterEntry unknown;
            unknown.data = picture(0x5A, 64768);
            unknown.method = method;
            writeTwoPicturesAnd(folder, unknown);
            std::memset(cameraPictureBuffer, 0x11, 64000);
            std::memset(cameraPictureBuffer + 64000, 0x05, 768);
            std::memset(currentPalette, 0x22, 768);
            bool result = true;
            const std::string log = captureLog([&] { result = loadCameraPicture(2); });
            EXPECT_FALSE(result);
            EXPECT_EQ(cameraPictureBuffer[12345], 0x11);
            EXPECT_EQ(cameraPictureBuffer[64000 + 100], 0x05);
            EXPECT_EQ(currentPalette[100], game == VELD1 ? 0x22 : 5 * 255 / 63);
            EXPECT_EQ(hookArchive, "CAMERA02");
            EXPECT_EQ(hookNumber, 2);
            EXPECT_EQ(countOf(log, "[MAIN] Camera 2 of floor 2: entry 2 of CAMERA02 is stored by a method the game does "
                                   "not know; the previous picture is kept\n"),
                      1)
                << log;
            // The archive's own warning names the method, as for any load of such an entry.
            EXPECT_EQ(countOf(log, "[PAK] Warning: DOS buffer skipover - unknown compressionFlag " +
                                       std::to_string(int(int8_t(method))) + "\n"),
                      1)
                << log;
            EXPECT_EQ(countOf(log, "[FILE] Error"), 0) << log;
            // The next camera's picture loads as ever.
            ASSERT_TRUE(loadCameraPicture(1));
            EXPECT_EQ(cameraPictureBuffer[12345], 2);
        }
    }

    // An entry of a known method that states 0 bytes reads as 4096 (the archives' size rule): it is
    // no picture, and not one of an unknown method.
    {
        DataFolder folder;
        resetFileLayerForTests();
        useGame(VELD2, 2);
        PakWriterEntry empty;
        empty.packedSize = empty.unpackedSize = 0;
        writeTwoPicturesAnd(folder, empty);
        const std::string log = captureLog([&] { EXPECT_FALSE(loadCameraPicture(2)); });
        EXPECT_EQ(countOf(log, "[MAIN] Camera 2 of floor 2: entry 2 of CAMERA02 holds 4096 bytes, not a picture"), 1) << log;
        EXPECT_EQ(countOf(log, "method"), 0) << log;
    }

    struct Unreadable {
        const char* what;
        bool archive;
    } unreadable[] = {{"the archive is missing", false}, {"the entry states more bytes than the file", true}};
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Unreadable& u : unreadable) {
        SCOPED_TRACE(u.what);
        DataFolder folder;
        resetFileLayerForTests();
        useGame(VELD2, 3);
        if (u.archive) {
            PakWriter pak;
            PakWriterEntry beyondFile;
            beyondFile.data = picture(3, 64768);
            beyondFile.packedSize = 0x100000;
            pak.add(beyondFile);
            folder.writePak("CAMERA03", pak);
        }
        EXPECT_EXIT(loadCameraPicture(0), testing::ExitedWithCode(1), "");
    }
}

// Pimbleroth and the second game put their fixed colours over the first 16 entries.
TEST_F(CameraPictureTest, TheSecondGamePutsItsFixedColoursFirst) {
    DataFolder folder;
    resetFileLayerForTests();
    useGame(PIMB, 0);
    PakWriter pak;
    pak.addStored(picture(1, 64768));
    folder.writePak("CAMERA00", pak);
    ASSERT_TRUE(loadCameraPicture(0));
    const uint8_t expected[] = {0, 0, 0, 255, 255, 255, 12 * 255 / 63, 12 * 255 / 63, 14 * 255 / 63};
    EXPECT_EQ(std::vector<uint8_t>(currentPalette, currentPalette + 9), std::vector<uint8_t>(expected, expected + 9));
    EXPECT_EQ(currentPalette[48], (48 % 64) * 255 / 63); // entry 16 is the picture's own
}

// Which archive and entry: special pictures from the resource archive while a constant asks, the
// fifth game's second pictures, and the camera number handed to the hook.
TEST_F(CameraPictureTest, SpecialAndSecondPicturesFollowTheGameConstants) {
    struct Case {
        const char* what;
        GameId game;
        int floor, room, camera;
        int cvar; // position to set to 1, -1 none
        bool byId;
        const char* archive;
        int number;
    };
    const Case cases[] = {
        {"first game, constant 12 set", VELD1, 6, 0, 5, 12, true, "OBR_RESS", 18},
        {"first game, constant 12 clear", VELD1, 6, 0, 5, -1, true, "CAMERA06", 5},
        {"first game, another camera", VELD1, 7, 0, 1, 12, true, "OBR_RESS", 16},
        {"second game, floor 11", VELD2, 11, 0, 13, 20, true, "OBR_RESS", 8},
        {"second game, another floor", VELD2, 10, 0, 13, 20, true, "CAMERA10", 13},
        {"third game, row of room 10", VELD3, 9, 10, 17, 5, false, "OBR_RESS", 61},
        {"third game, another room", VELD3, 9, 11, 17, 5, false, "CAMERA09", 17},
        {"third game, the later row of floor 1", VELD3, 1, 0, 17, 11, false, "OBR_RESS", 9},
        {"fifth game, second picture", ORVANE, 12, 0, 34, 80, false, "CYMERA12", 34},
        {"fifth game, first picture", ORVANE, 12, 0, 33, 80, false, "CAMERA12", 33},
    };
    for (const Case& c : cases) {
        DataFolder folder;
        resetFileLayerForTests();
        forgetWindowsEditionCameras();
        useGame(c.game, c.floor, c.room);
        if (c.cvar >= 0)
            CVars[size_t(c.byId ? findCVarIndex(c.cvar) : c.cvar)] = 1;
        // The archive that should be read, and the floor's own (a wrong choice then shows as a wrong picture).
        PakWriter pak;
        for (int i = 0; i <= std::max(c.number, c.camera); ++i)
            pak.addStored(picture(uint8_t(i), 64768));
        char own[16];
        std::snprintf(own, sizeof own, "CAMERA%02d", c.floor);
        folder.writePak(c.archive, pak);
        folder.writePak(own, pak);
        const std::string log = captureLog([&] { EXPECT_TRUE(loadCameraPicture(c.camera)) << c.what; });
        EXPECT_EQ(hookArchive, c.archive) << c.what;
        EXPECT_EQ(hookNumber, c.number) << c.what;
        EXPECT_EQ(cameraPictureBuffer[0], c.number) << c.what;
        EXPECT_EQ(countOf(log, "its second picture (CYMERA12)"), std::string(c.archive) == "CYMERA12" ? 1 : 0) << c.what;
    }
}

std::vector<uint8_t> cameraTable(const std::vector<std::array<int32_t, 3>>& rows) {
    std::vector<uint8_t> out;
    for (const auto& row : rows)
        for (int32_t v : row)
            put32(out, uint32_t(v));
    return out;
}

// Entry 0 of a camera archive as a table: records within the archive's entries, none where the
// picture or light would fall outside, masks and 2D animations only where they fit.
TEST_F(CameraPictureTest, WindowsEditionTablesGiveRecordsThatFitTheArchive) {
    DataFolder folder;
    resetFileLayerForTests();
    useGame(ORVANE, 0);
    PakWriter pak; // 7 entries: the table and six pictures
    pak.addStored(cameraTable({{1, 2, 6}, {0, 1, 1}, {6, 0, 0}, {3, 9, 7}, {4, -1, 3}}));
    for (int i = 1; i < 7; ++i)
        pak.addStored(picture(uint8_t(i), 64768));
    folder.writePak("CAMERA00", pak);
    PakWriter plain;
    plain.addStored(picture(9, 64768));
    plain.addStored(picture(8, 64768));
    folder.writePak("CAMERA01", plain);

    std::vector<WindowsEditionCamera> records;
    const std::string log = captureLog([&] { records = getWindowsEditionCameras("CAMERA00"); });
    EXPECT_EQ(countOf(log, "[MAIN] CAMERA00: Windows edition, 5 cameras with their light and masks"), 1) << log;
    ASSERT_EQ(records.size(), 5u);
    struct Expected {
        int32_t picture, light, firstMask, maskCount, extra;
    };
    const Expected expected[] = {{1, 2, 3, 2, 6}, {-1, -1, -1, 0, -1}, {-1, -1, -1, 0, -1}, {3, 4, 5, 0, -1}, {4, 5, 6, 0, 3}};
    for (size_t i = 0; i < records.size(); ++i) {
        const WindowsEditionCamera& r = records[i];
        EXPECT_EQ((std::array<int32_t, 5>{r.picture, r.light, r.firstMask, r.maskCount, r.extra}),
                  (std::array<int32_t, 5>{expected[i].picture, expected[i].light, expected[i].firstMask, expected[i].maskCount,
                                          expected[i].extra}))
            << "camera " << i;
    }
    EXPECT_EQ(captureLog([] { getWindowsEditionCameras("CAMERA00"); }), ""); // read once
    EXPECT_TRUE(hasWindowsEditionCameras());
    EXPECT_EQ(mapCameraEntry("CAMERA00", 3), 3);
    EXPECT_EQ(mapCameraEntry("CAMERA00", 0), 1);
    EXPECT_EQ(mapCameraEntry("CAMERA00", 1), 1); // no record: the camera number
    EXPECT_EQ(mapCameraEntry("CAMERA00", 9), 9);
    EXPECT_EQ(getCameraCount("CAMERA00"), 5);
    EXPECT_EQ(getCameraCount("CAMERA01"), 2); // a picture in entry 0: no table
    EXPECT_EQ(mapCameraEntry("CAMERA01", 1), 1);

    ASSERT_TRUE(loadCameraPicture(4)); // camera 4 of floor 0 lies in entry 4
    EXPECT_EQ(cameraPictureBuffer[0], 4);
    EXPECT_EQ(hookNumber, 4);
    ASSERT_TRUE(loadCameraPicture(0));
    EXPECT_EQ(cameraPictureBuffer[0], 1);
    EXPECT_EQ(hookNumber, 0);
}

// The export tools read the tables from their own threads: the first look-ups, made at once on
// several threads, read the table once and all see the same records.
TEST_F(CameraPictureTest, WindowsEditionTablesAreReadOnceWhateverTheThreads) {
    DataFolder folder;
    resetFileLayerForTests();
    useGame(ORVANE, 0);
    PakWriter pak;
    pak.addStored(cameraTable({{1, 1, 0}, {2, 0, 0}}));
    for (int i = 1; i < 4; ++i)
        pak.addStored(picture(uint8_t(i), 100));
    folder.writePak("CAMERA00", pak);
    int pictures[4][2] = {};
    const std::string log = captureLog([&] {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&pictures, t] {
                for (int camera = 0; camera < 2; ++camera) {
                    WindowsEditionCamera record;
                    pictures[t][camera] = findWindowsEditionCamera("CAMERA00", camera, record) ? record.picture : -1;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
    });
    EXPECT_EQ(countOf(log, "[MAIN] CAMERA00: Windows edition, 2 cameras"), 1) << log;
    for (const auto& seen : pictures) {
        EXPECT_EQ(seen[0], 1);
        EXPECT_EQ(seen[1], 2);
    }
}

} // namespace
