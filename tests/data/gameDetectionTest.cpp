// Game detection by marker files, store installations, CD images of the games and the fifth
// game's Windows edition.
#include "data/data.h"
#include "discFixtures.h"
#include "fileLayerFixture.h"
#include "support/logCapture.h"
#include "support/missingTools.h"
#include "support/pakWriter.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Adds numbered data folders to the fresh file layer, so one test can run many cases without the
// files of one case being seen by the next.
class GameDetectionTest : public FileLayerTest {
protected:
    // A fresh data folder holding these files (empty contents).
    std::string dataFolderWith(const std::vector<std::string>& names) {
        // Static, so the number goes on rising over all calls and no folder name comes twice.
        static int count = 0;
        const std::string folder = "data" + std::to_string(++count);
        fs::create_directories(scratch.path() / folder);
        for (const std::string& name : names)
            scratch.write(folder + "/" + name, "x");
        // Detection works on the full path with its closing slash, set here; the caller gets the
        // bare name, which is what scratch.write needs to add more files.
        dataFolderPath = scratch.file(folder) + "/";
        return folder;
    }
};

TEST_F(GameDetectionTest, EachGameByItsMarkerInAnyLetterCase) {
    struct Case {
        std::vector<std::string> files;
        int game;
        const char* title;
    };
    // The rows with two markers fix the order of precedence: PERE.PAK wins over LISTBOD2.PAK, and
    // MER.PAK wins over AN1.PAK. A folder with no marker gives -1 and an empty title.
    const Case cases[] = {
        {{"PERE.PAK"}, PIMB, "Pimbleroth"},
        {{"pere.pak", "LISTBOD2.PAK"}, PIMB, "Pimbleroth"},
        {{"veld2.FLAG"}, VELD2, "Veldrake 2"},
        {{"ListBod2.Pak"}, VELD1, "Veldrake"},
        {{"mer.pak"}, VELD2, "Veldrake 2"},
        {{"MER.PAK", "AN1.PAK"}, VELD2, "Veldrake 2"},
        {{"An1.pak"}, VELD3, "Veldrake 3"},
        {{"pursuit.PAK"}, ORVANE, "Orvane"},
        {{"README.TXT"}, -1, ""},
    };
    for (const Case& c : cases) {
        dataFolderWith(c.files);
        const char* title = "";
        EXPECT_EQ(findGameInData(&title), c.game) << c.files[0];
        EXPECT_STREQ(title, c.title) << c.files[0];
    }
}

TEST_F(GameDetectionTest, DetectionSizesTheGameConstantsAndLogsTheTitle) {
    for (int game : {VELD1, PIMB, VELD2, VELD3, ORVANE}) {
        // Indexed by the game's number, so the order must follow VELD1, PIMB, VELD2, VELD3,
        // ORVANE.
        const char* marker[] = {"LISTBOD2.PAK", "PERE.PAK", "MER.PAK", "AN1.PAK", "PURSUIT.PAK"};
        dataFolderWith({marker[game]});
        // Three constants of 7 are fewer than any game has, so detection must grow the list: the
        // first keeps its 7 and the new last one is zero.
        CVars.assign(3, 7);
        const std::string log = captureLog([] { detectGame(); });
        EXPECT_EQ(log, "[MAIN] " + std::string(getGameTitle()) + "\n");
        EXPECT_EQ(gameId, game);
        // Stops the test here on a wrong size, as the checks below read the first and last
        // constants.
        ASSERT_EQ(CVars.size(), size_t(cvarCountForGame(game)));
        EXPECT_EQ(CVars[0], 7); // kept
        EXPECT_EQ(CVars.back(), 0);
        EXPECT_EQ(cvarIdTable, cvarIdTableForGame(game));
    }
}

TEST_F(GameDetectionTest, StoreInstallations) {
    struct Case {
        std::vector<std::string> files;
        GameFolderKind kind;
        bool store;
    };
    // A store's own files are not enough; the game's marker must be there too. The first two games
    // also need GAME.GOG and a cue sheet, GAME.INS or GAME.INST. An extracted music track takes
    // the place of both for the third game, but not for the second.
    const Case cases[] = {
        {{"goggame-4702283519.info", "pursuit.pak"}, folderKindOrvane, true},
        {{"goggame-4702283519.info"}, folderKindOrvane, false},
        {{"GAME.GOG", "GAME.INS", "KESTOV/LISTBOD2.PAK"}, folderKindVeld1, true},
        {{"game.gog", "game.inst", "kestov2/mer.pak"}, folderKindVeld2, true},
        {{"GAME.GOG", "KESTOV2/MER.PAK"}, folderKindVeld2, false},         // no cue sheet
        {{"GAME.GOG", "GAME.INS"}, folderKindVeld2, false},                // no old game folder
        {{"MUSIC/TRACK02.OGG", "KESTOV3/AN1.PAK"}, folderKindVeld3, true}, // the third game needs no image
        {{"MUSIC/TRACK02.OGG", "KESTOV2/MER.PAK"}, folderKindVeld2, false},
    };
    for (const Case& c : cases) {
        dataFolderWith(c.files);
        EXPECT_EQ(detectStoreInstall(dataFolderPath, c.kind), c.store) << c.files[0] << " kind " << c.kind;
    }
    // Either extension is found alone; with both present GAME.INS is preferred.
    dataFolderWith({"GAME.INST"});
    EXPECT_EQ(findStoreCueSheet(dataFolderPath).filename(), "GAME.INST");
    dataFolderWith({"GAME.INS", "GAME.INST"});
    EXPECT_EQ(findStoreCueSheet(dataFolderPath).filename(), "GAME.INS");
    // Numbers outside the known games, too high or negative, fall back to the first game's names.
    EXPECT_EQ(getMarkerPakName(7), std::string("LISTBOD2.PAK"));
    EXPECT_EQ(getUserDataGameName(-1), std::string("VELD1"));
}

// A camera archive whose entry 0 unpacks to `unpacked` bytes; extraSize as given.
std::vector<uint8_t> cameraArchive(uint32_t unpacked, uint32_t extraSize) {
    std::vector<uint8_t> bytes;
    // Writes the lowest byte first, whatever the byte order of the machine running the test.
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    put(8); // offset of the table's end: one entry
    put(8); // entry 0 starts at byte 8
    put(extraSize);
    // The extra block takes four bytes even when its stated size is 0. The unpacked size therefore
    // lies at byte 16 for an extraSize of 0, and at byte 24 for 12.
    for (uint32_t i = 0; i < (extraSize != 0 ? extraSize : 4u); ++i)
        bytes.push_back(0);
    put(unpacked);
    return bytes;
}

TEST_F(GameDetectionTest, WindowsEditionByItsCameraTable) {
    struct Case {
        const char* name;
        uint32_t unpacked;
        uint32_t extraSize;
        bool windows;
    };
    // The limit is 64000: an entry 0 that unpacks to 63999 bytes means the Windows edition, 64000
    // does not, and neither does 0. The row with an extraSize of 12 proves that the extra block is
    // skipped to reach the size. CAMERA01.PAK is not looked at.
    const Case cases[] = {
        {"CAMERA00.PAK", 64000, 0, false}, {"CAMERA00.PAK", 63999, 0, true}, {"camera00.pak", 1234, 0, true},
        {"CAMERA00.PAK", 0, 0, false},     {"CAMERA00.PAK", 500, 12, true},  {"CAMERA01.PAK", 500, 0, false},
    };
    for (const Case& c : cases) {
        // The inner call makes the folder and points dataFolderPath at it, so the check below
        // looks at the archive just written.
        scratch.write(dataFolderWith({}) + "/" + c.name, cameraArchive(c.unpacked, c.extraSize));
        EXPECT_EQ(detectWindowsEdition(dataFolderPath), c.windows) << c.name << " " << c.unpacked;
    }
    // Damaged archives answer false.
    const std::string folder = dataFolderWith({});
    // Two bytes are too few even for the first offset of the table.
    scratch.write(folder + "/CAMERA00.PAK", std::string("ab"));
    EXPECT_FALSE(detectWindowsEdition(dataFolderPath));
    // Bytes 4 to 7 hold the offset of entry 0. Changing 8 to 0xF0 makes it 240, while the whole
    // archive has 20 bytes.
    std::vector<uint8_t> pointsAway = cameraArchive(500, 0);
    pointsAway[4] = 0xF0; // entry 0 beyond the end
    scratch.write(folder + "/CAMERA00.PAK", pointsAway);
    EXPECT_FALSE(detectWindowsEdition(dataFolderPath));
    // A folder that does not exist answers false as well, without an exception.
    EXPECT_FALSE(detectWindowsEdition(scratch.path() / "missing"));
}

TEST_F(GameDetectionTest, CdImagesOfTheGames) {
    if (!haveTool("genisoimage"))
        SKIP_WITHOUT_TOOL() << "genisoimage is missing";
    ASSERT_TRUE(makeIsoOf(scratch, scratch.file("third.iso"), {{"KESTOV3/AN1.PAK", "x"}}));
    ASSERT_TRUE(makeIsoOf(scratch, scratch.file("fifth.iso"), {{"ORVANE/PURSUIT.PAK", "x"}}));
    ASSERT_TRUE(makeIsoOf(scratch, scratch.file("plain.iso"), {{"OTHER/README.TXT", "x"}}));

    // Through the cue sheet: the match keeps it.
    fs::create_directories(scratch.path() / "cue");
    ASSERT_TRUE(wrapRawImage(scratch.file("fifth.iso"), scratch.file("cue/disc.bin"), 2, scratch.file("cue/disc.cue")));
    // The same image object serves all the searches below. A match leaves it open on the disc
    // found, which is how hasFile can look inside it.
    CdImage image;
    CdImageMatch match = findGameCdImage(scratch.path() / "cue", image);
    EXPECT_EQ(match.kind, folderKindOrvane);
    EXPECT_EQ(match.folderInImage, "ORVANE");
    // The cue sheet is what was found, but imagePath names the file with the sectors, and cuePath
    // keeps the sheet beside it.
    EXPECT_EQ(match.imagePath, scratch.path() / "cue" / "disc.bin");
    EXPECT_EQ(match.cuePath, scratch.path() / "cue" / "disc.cue");
    EXPECT_TRUE(image.hasFile("ORVANE", "PURSUIT.PAK"));
    EXPECT_FALSE(isWindowsEditionImage(match));

    // A plain ISO image without a cue sheet, in upper-case extension.
    fs::create_directories(scratch.path() / "iso");
    // Copied alone into its own folder, so the search has no cue sheet to go by and must accept
    // the image itself.
    fs::copy_file(scratch.file("third.iso"), scratch.file("iso/GAME.ISO"));
    match = findGameCdImage(scratch.path() / "iso", image);
    EXPECT_EQ(match.kind, folderKindVeld3);
    EXPECT_TRUE(match.cuePath.empty());
    // This asks for one kind of game: the same disc answers yes for the third game and no for the
    // fifth.
    EXPECT_TRUE(folderHasGameCdImage(scratch.path() / "iso", folderKindVeld3));
    EXPECT_FALSE(folderHasGameCdImage(scratch.path() / "iso", folderKindOrvane));

    // No game, a cue sheet naming a missing image, a damaged image: no match.
    fs::create_directories(scratch.path() / "none");
    // The three candidates fail in different ways: a readable image without a game folder, a cue
    // sheet whose image is not there, and an image file of patterned bytes. The search has to pass
    // over each of them and end with kind -1.
    fs::copy_file(scratch.file("plain.iso"), scratch.file("none/a.iso"));
    scratch.write("none/b.cue", "FILE \"gone.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
    scratch.write("none/c.img", patternBytes("damaged", 40000));
    EXPECT_EQ(findGameCdImage(scratch.path() / "none", image).kind, -1);
    EXPECT_EQ(findGameCdImage(scratch.path() / "missing", image).kind, -1);

    // Built by hand with no image behind it, since the match alone decides: the folder MORROWS
    // means the Windows edition, while ORVANE above did not, both with the kind folderKindOrvane.
    CdImageMatch windows{folderKindOrvane, "MORROWS", {}, {}};
    EXPECT_TRUE(isWindowsEditionImage(windows));
}

} // namespace
