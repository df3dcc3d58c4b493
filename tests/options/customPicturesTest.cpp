// Custom pictures: which file replaces a picture (folders, texture packs made by zip, the fifth
// game's own 640 x 400 set), decoding against python3's own PNG reader and ffmpeg's JPEG decoder,
// the decode caches, and the replacements installed through a recording texture layer on a clock
// of the test's own.
#include "options/customPictures.h"
#include "options/options.h"

#include "data/data.h"
#include "gpu/gpu.h"
#include "platform/platform.h"
#include "render/render.h"
#include "support/dataFolder.h"
#include "support/logCapture.h"
#include "support/machinePace.h"
#include "support/pakWriter.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The textures the custom pictures make, kept by handle, and every call in order.
struct RecordedTexture {
    std::string kind; // "index", "rgba", "grey", "ownSize"
    // For a texture made from a decoded picture this is the size of its used part, not of the
    // whole file: a 1920x1200 mask whose used part is 204x204 is recorded as 204x204.
    int width = 0, height = 0;
    // Shares ownership, so the decoded picture stays alive while its recorded texture exists. Null
    // for index and own-size textures, which get their pixels by upload.
    std::shared_ptr<DecodedPicture> picture;
    int uploads = 0;
};
// Looked up with at() everywhere but at creation, so an upload to or a destroy of an unknown
// handle throws instead of quietly making an entry.
std::map<uint16_t, RecordedTexture> textures;
std::vector<std::string> calls;
// Not set back when the map is emptied, so a handle left from an earlier test does not name a
// later test's texture.
uint16_t nextTexture = 1;

// Stores the texture under the next handle and returns that handle. The call is written down first
// because the move into the map takes the kind string away.
uint16_t recordTexture(RecordedTexture texture) {
    calls.push_back("create " + texture.kind + " " + std::to_string(texture.width) + "x" + std::to_string(texture.height));
    textures[nextTexture] = std::move(texture);
    return nextTexture++;
}

// The entries are positional and must stay in the order of the layer's fields: create index,
// upload index, create from a decoded picture, create at own size, upload at own size, destroy.
const CustomTextureLayer recordingLayer = {
    [] { return recordTexture({"index", 320, 200, nullptr}); },
    [](uint16_t texture, const uint8_t*) { ++textures.at(texture).uploads; },
    [](const std::shared_ptr<DecodedPicture>& picture) {
        // One channel is recorded as a grey mask and any other number as colour. The picture
        // itself is kept too, so that tests can compare its full size with the part used.
        return recordTexture({picture->channels == 1 ? "grey" : "rgba", picture->partWidth, picture->partHeight, picture});
    },
    [](int width, int height) { return recordTexture({"ownSize", width, height, nullptr}); },
    [](uint16_t texture, int, int, const uint8_t*) { ++textures.at(texture).uploads; },
    [](uint16_t texture) {
        // The kind has to be read before the entry is erased. Destroying the same handle twice
        // throws here.
        calls.push_back("destroy " + textures.at(texture).kind);
        textures.erase(texture);
    },
};

// Moved only by frameAfter and not reset between tests, so the custom pictures never see time run
// backwards from one test to the next.
double testSeconds = 1000;
// The largest texture side the custom pictures are told of. A test may lower it to have a picture
// refused; SetUp puts 4096 back.
int testLargestSide = 4096;

// Gives an empty vector for a file that can't be opened, the same as for an empty one, so callers
// notice a missing file only by the size or the comparison failing.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::vector<uint8_t> bytes;
    if (!file)
        return bytes;
    uint8_t chunk[65536];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

// Each test works in its own scratch folder as the current directory, which is what makes relative
// paths such as "backgrounds_custom/A_000.png" and "packs" reach its files. The layer, clock, size
// limit, options and hooks are globals, so what a test or SetUp changes has to be put back in
// TearDown.
class CustomPicturesTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    // Must stay below folder: members are built in declaration order, and this one needs the path.
    // It is also destroyed before the folder is.
    CurrentDirectory inFolder{folder.path()};
    // Taken by the member initialisers, before SetUp swaps the globals. The last test also calls
    // the real layer through this copy while the recording one is installed.
    CustomTextureLayer savedLayer = customTextureLayer;
    double (*savedClock)() = customPictureClock;
    int (*savedLargest)() = largestPictureSide;
    GameId savedGame = gameId;

    void SetUp() override {
        resetFileLayerForTests();
        gameId = VELD1;
        options.customBackgrounds = true;
        editionPicturesProbe = -1;
        forgetWindowsEditionCameras();
        fs::create_directories("packs");
        // The folder is still empty here, so a test that writes a pack has to scan again
        // afterwards.
        scanTexturePacksIn("packs");
        customTextureLayer = recordingLayer;
        customPictureClock = [] { return testSeconds; };
        largestPictureSide = [] { return testLargestSide; };
        // Needed for each test because one of them lowers the limit to 1919.
        testLargestSide = 4096;
        forgetPictures();
    }
    void TearDown() override {
        // Comes first, while the recording layer is still installed: recorded handles mean nothing
        // to the real layer, so a destroy made by the reset must not reach it.
        forgetPictures();
        customTextureLayer = savedLayer;
        customPictureClock = savedClock;
        largestPictureSide = savedLargest;
        gameId = savedGame;
        options.customBackgrounds = false;
        editionPicturesProbe = -1;
        forgetWindowsEditionCameras();
        scanTexturePacksIn("packs");
        resetFileLayerForTests();
        // The hooks are global and stay installed once set, so they are cleared for the tests that
        // never install them.
        cameraPictureLoadedHook = nullptr;
        fullScreenPictureHook = nullptr;
        sequenceFrameHook = nullptr;
        pictureAtOwnSizeHook = nullptr;
        customBackgroundHook = nullptr;
        customMaskHook = nullptr;
        backgroundCopyHook = nullptr;
        maskLoadedHook = nullptr;
    }

    static void forgetPictures() {
        // The reset has to come before the clearing: a destroy it makes looks its handle up in the
        // map, which would throw if the map were already empty. Calls are emptied last so that
        // such destroys don't count in the next test.
        resetCustomPicturesForTests();
        textures.clear();
        calls.clear();
    }

    // Runs the fixture writer over commands (one a line) into a folder of the scratch folder.
    void makePictures(const std::string& into, const std::string& commands) {
        folder.write("commands.txt", commands);
        // A failed assertion here ends only this helper, not the test that called it, which then
        // goes on without its pictures.
        ASSERT_EQ(runCommand("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/customPictures.py") + " " +
                             shellQuoted(folder.file(into)) + " < " + shellQuoted(folder.file("commands.txt"))),
                  0);
    }
    // Moves the clock on and runs the frame step.
    static void frameAfter(double seconds) {
        // The clock moves before the update, so the update already sees the new time.
        testSeconds += seconds;
        updateCustomPictures();
    }
};

// Names where a look-up ended in one comparable string. The archive entry is tested before the
// path, since an empty path is otherwise taken to mean a texture pack.
std::string sourceOf(const CustomFile& file) {
    if (!file.found)
        return "none";
    if (file.editionEntry >= 0)
        return file.cacheKey();
    return file.path.empty() ? "pack " + file.packPath : "folder " + file.path;
}

} // namespace

TEST_F(CustomPicturesTest, LookUpsTakeFoldersThenPacksThenTheEditionsOwnPictures) {
    // The names set up the contests: 003 has both a png and a jpg in the folder, while 004 has
    // only a jpg here and a png in the pack, so the folder must win even with the less favoured
    // extension. Only names matter in this test; no picture is decoded.
    makePictures("backgrounds_custom", "png CAMERA07_003.png rgb8 4 3\npng CAMERA07_003.jpg rgb8 4 3\n"
                                       "png CAMERA07_004.jpg rgb8 4 3\npng sequences/INTRO/012.PNG rgb8 4 3\n"
                                       "png CAMERA07_003_mask_0_2.png grey8 4 3\n");
    // The spelling differs on purpose from the one looked up, in folder, name and extension. The
    // results below still carry the spelling that was asked for,
    // "VELD1/Backgrounds/CAMERA07_005.jpg", not the archive's.
    makePictures("pack/Veld1/BACKGROUNDS", "png camera07_004.png rgb8 4 3\npng0 camera07_005.JPG rgb8 40 30\n");
    makePictures("pack/VELD1/masks", "png CAMERA07_003_MASK_1_0.PNG grey8 4 3\n");
    // The first zip call stores its files and the second adds one deflated, so that one pack holds
    // both kinds. As zip stores a file that deflating would not shrink, the listing is checked for
    // both words before the test goes on.
    ASSERT_EQ(runCommand("cd pack && zip -q -0 ../packs/a.texture Veld1/BACKGROUNDS/camera07_004.png "
                         "VELD1/masks/CAMERA07_003_MASK_1_0.PNG && zip -q ../packs/a.texture Veld1/BACKGROUNDS/camera07_005.JPG"),
              0);
    const std::string listing = commandOutput("unzip -v packs/a.texture");
    ASSERT_NE(listing.find("Stored"), std::string::npos) << listing;
    ASSERT_NE(listing.find("Defl"), std::string::npos) << listing;
    // SetUp scanned the folder before this pack existed.
    scanTexturePacksIn("packs");

    struct Case {
        const char* what;
        // A function rather than a result, because the table is run twice: once with the option on
        // and once more after it is switched off.
        CustomFile (*find)();
        std::string expected;
    };
    const Case cases[] = {
        {"png before jpg", [] { return customFileForPicture("CAMERA07", 3, false); }, "folder backgrounds_custom/CAMERA07_003.png"},
        {"folder before pack", [] { return customFileForPicture("CAMERA07", 4, false); },
         "folder backgrounds_custom/CAMERA07_004.jpg"},
        {"pack, any case", [] { return customFileForPicture("CAMERA07", 5, false); }, "pack VELD1/Backgrounds/CAMERA07_005.jpg"},
        {"sequence frame", [] { return customFileForPicture("INTRO", 12, true); },
         "folder backgrounds_custom/sequences/INTRO/012.PNG"},
        {"nothing", [] { return customFileForPicture("CAMERA07", 6, false); }, "none"},
        {"mask in the folder", [] { return findCustomMaskFile("CAMERA07_003_mask_0_2.png"); },
         "folder backgrounds_custom/CAMERA07_003_mask_0_2.png"},
        {"mask in the pack", [] { return findCustomMaskFile("CAMERA07_003_mask_1_0.png"); },
         "pack VELD1/Masks/CAMERA07_003_mask_1_0.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sourceOf(c.find()), c.expected) << c.what;

    const CustomFile packed = customFileForPicture("CAMERA07", 5, false);
    EXPECT_EQ(packed.cacheKey(), "pack:VELD1/Backgrounds/CAMERA07_005.jpg");
    EXPECT_EQ(packed.displayName(), "VELD1/Backgrounds/CAMERA07_005.jpg (texture pack)");
    EXPECT_EQ(packed.displaySuffix(), ".jpg");
    EXPECT_EQ(customFileForPicture("CAMERA07", 3, false).displaySuffix(), ".png");

    // A replaced file gets a new stamp.
    const CustomFile before = customFileForPicture("CAMERA07", 3, false);
    // The time is moved back, not forward, so a replacement with an older date must count as a
    // change too. The stamp is compared for difference, not for being newer.
    fs::last_write_time("backgrounds_custom/CAMERA07_003.png", fs::last_write_time("backgrounds_custom/CAMERA07_003.png") -
                                                                    std::chrono::seconds(5));
    EXPECT_NE(customFileForPicture("CAMERA07", 3, false).stamp, before.stamp);

    // With the option off neither folders nor packs count.
    options.customBackgrounds = false;
    for (const Case& c : cases)
        EXPECT_EQ(sourceOf(c.find()), "none") << c.what << ", option off";
}

TEST_F(CustomPicturesTest, TheFifthGamesOwnPicturesServeWhateverTheOption) {
    DataFolder data;
    // Repeated because the reset in SetUp ran before this data folder existed.
    resetFileLayerForTests();
    gameId = ORVANE;
    // CAMERX07: a table of two cameras, camera 0's picture (entry 1), light and 12 masks; camera 1
    // with a picture of the wrong size.
    std::vector<uint8_t> table;
    // Six 32-bit values, lowest byte first, three for each camera. The first is the entry its
    // picture starts at: camera 0 uses entry 1 for the picture, 2 for the light and 3 to 14 for
    // its 12 masks, so camera 1 starts at 15.
    for (int32_t value : {1, 12, 0, 15, 0, 0})
        for (int i = 0; i < 4; ++i)
            table.push_back(uint8_t(value >> (8 * i)));
    PakWriter pak;
    pak.addStored(table);
    // 640 x 400 = 256000 colour indices followed by 256 x 3 = 768 palette bytes. Only the first
    // three colours are filled in, as the indices run 0, 1, 2 over and over.
    std::vector<uint8_t> picture(256768);
    for (int i = 0; i < 256000; ++i)
        picture[size_t(i)] = uint8_t(i % 3);
    const uint8_t palette[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    std::memcpy(picture.data() + 256000, palette, sizeof palette);
    pak.addStored(picture);
    pak.addStored({1, 2, 3}); // light
    // Mask 0 of room 0: x 638, y 1; row 0 runs {0, 4}, {1, 1} (the first run wraps into row 2);
    // row 1 runs {5, 2}; row 2's count says 3 runs but its data ends early.
    pak.addStored({126, 2, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 0, 0, 4, 0, 1, 0, 1, 0, 1, 0, 5, 0, 2, 0, 3, 0, 1, 0});
    // Fills entries 4 to 14, so that the mask of room 1 looked up below has an entry and camera
    // 1's picture lands on entry 15 as the table says.
    for (int i = 0; i < 11; ++i)
        pak.addStored({0});
    pak.addStored(std::vector<uint8_t>(256767)); // camera 1's picture: one byte short
    pak.addStored({0});                          // and its light
    data.writePak("CAMERX07", pak);
    data.writePak("CAMERX00", pak);

    options.customBackgrounds = false;
    // An entry of another size is no source, nor is a missing archive, and the look-ups say nothing
    // of either.
    const std::string log = captureLog([] {
        // Asked twice so that a message given on each look-up would show up in the log.
        for (int i = 0; i < 2; ++i)
            EXPECT_FALSE(customFileForPicture("CAMERA07", 1, false).found);
        EXPECT_FALSE(findEditionMask("CYMERA07", 0, 1, 1).found);
    });
    // The only line allowed is the archive's announcement, and only once. It may also be absent,
    // if the archive was already announced before the capture began.
    EXPECT_TRUE(log.empty() || log == "[MAIN] CAMERX07: Windows edition, 2 cameras with their light and masks\n") << log;
    struct Case {
        const char* what;
        CustomFile file;
        std::string expected;
    };
    // The look-ups run while the table is built. Entries 0 and 5 are used again below by index, so
    // a new case belongs at the end. Each room has ten mask places: room 1 mask 1 is entry 3 + 10
    // + 1 = 14, while mask 2 would be entry 15, past camera 0's 12 masks. Mask 10 of room 0 is
    // refused rather than taken as room 1's first.
    const Case cases[] = {
        {"picture", customFileForPicture("CAMERA07", 0, false), "edition:CAMERX07:1"},
        {"never for sequences", customFileForPicture("CAMERA07", 0, true), "none"},
        {"CAMERA07A", customFileForPicture("CAMERA07A", 0, false), "none"},
        {"OBR_RESS", customFileForPicture("OBR_RESS", 0, false), "none"},
        {"a size other than 256 768", customFileForPicture("CAMERA07", 1, false), "none"},
        {"mask", findEditionMask("CAMERA07", 0, 0, 0), "edition:CAMERX07:3"},
        {"no CYMERX07", findEditionMask("CYMERA07", 0, 1, 1), "none"},
        {"room 1 mask 1", findEditionMask("CAMERA07", 0, 1, 1), "edition:CAMERX07:14"},
        {"mask 10", findEditionMask("CAMERA07", 0, 0, 10), "none"},
        {"past the mask count", findEditionMask("CAMERA07", 0, 1, 2), "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sourceOf(c.file), c.expected) << c.what;
    // An archive entry has no file time of its own, so its stamp stays 0.
    EXPECT_EQ(cases[0].file.stamp, 0);
    EXPECT_EQ(cases[0].file.displayName(), "CAMERX07 1 (640x400 of the game)");
    // Active although the option is off, since the game's own pictures don't depend on it.
    EXPECT_TRUE(customPicturesActive());

    int width = 0, height = 0;
    // The caller owns the returned pixels and gives them back with std::free, here and wherever
    // this function is called.
    uint8_t* rgba = loadCustomFilePixels(cases[0].file, &width, &height, 4);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 400);
    // Colour i % 3 is expected with its palette bytes unscaled and alpha 255. Pixel 641 is in the
    // second row and has index 641 % 3 = 2, so it must read 70, 80, 90.
    for (int i : {0, 1, 2, 641, 255999})
        EXPECT_EQ(std::vector<uint8_t>(rgba + 4 * i, rgba + 4 * i + 4),
                  (std::vector<uint8_t>{palette[3 * (i % 3)], palette[3 * (i % 3) + 1], palette[3 * (i % 3) + 2], 255}))
            << i;
    std::free(rgba);

    uint8_t* mask = loadCustomFilePixels(cases[5].file, &width, &height, 1);
    ASSERT_NE(mask, nullptr);
    std::vector<int> set;
    for (int i = 0; i < 256000; ++i)
        if (mask[i])
            set.push_back(i);
    // Each run is a skip and a length. From row0 = 1278, {0, 4} sets 1278 to 1281, passing the
    // right edge at 1280 without being clipped, and {1, 1} skips 1282 and sets 1283. From row1 =
    // 1918, {5, 2} sets 1923 and 1924. The third row, cut short, sets nothing.
    const int row0 = 1 * 640 + 638, row1 = row0 + 640;
    EXPECT_EQ(set, (std::vector<int>{row0, row0 + 1, row0 + 2, row0 + 3, row0 + 5, row1 + 5, row1 + 6}));
    std::free(mask);
}

TEST_F(CustomPicturesTest, DecodedPixelsMatchPython3AndFfmpeg) {
    makePictures("backgrounds_custom", "png A_000.png rgb8 37 23\npng A_001.png rgba8 9 7\npng A_002.png grey8 13 5\n"
                                       "png A_003.png rgb16 11 6\npng A_004.png grey16 6 9\npng A_005.png rgb8 1 1\n"
                                       "png A_006.png rgb8 1920 8 flat 77\npng A_007.png rgb8 30 20\ncut A_007.png 300\n"
                                       "png jpeg.png rgb8 64 48\n");
    // The 4:4:4 format keeps colour at full resolution, so the two decoders can't differ in how
    // they enlarge it. ffmpeg then decodes its own JPEG to the raw pixels used as the reference.
    ASSERT_EQ(runCommand("ffmpeg -v error -y -i backgrounds_custom/jpeg.png -pix_fmt yuvj444p -q:v 2 backgrounds_custom/A_008.jpg && "
                         "ffmpeg -v error -y -i backgrounds_custom/A_008.jpg -f rawvideo -pix_fmt rgba backgrounds_custom/A_008.jpg.rgba"),
              0);
    struct Case {
        int number, channels, width, height;
        const char* expected; // the peer's decode beside the file
    };
    // Picture 2 appears twice, once decoded to four channels and once to one, to check both
    // conversions from the same grey file. Pictures 3 and 4 are 16-bit and have to come down to 8
    // bits a channel.
    const Case cases[] = {{0, 4, 37, 23, ".png.rgba"}, {1, 4, 9, 7, ".png.rgba"}, {2, 4, 13, 5, ".png.rgba"},
                          {2, 1, 13, 5, ".png.grey"},  {3, 4, 11, 6, ".png.rgba"}, {4, 1, 6, 9, ".png.grey"},
                          {5, 4, 1, 1, ".png.rgba"}};
    for (const Case& c : cases) {
        const CustomFile file = customFileForPicture("A", c.number, false);
        ASSERT_TRUE(file.found) << c.number;
        int width = 0, height = 0;
        uint8_t* pixels = loadCustomFilePixels(file, &width, &height, c.channels);
        ASSERT_NE(pixels, nullptr) << c.number << ": " << lastCustomPictureFailure();
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        char name[64];
        std::snprintf(name, sizeof name, "backgrounds_custom/A_%03d%s", c.number, c.expected);
        EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + width * height * c.channels), readBytes(name)) << name;
        std::free(pixels);
    }

    // The JPEG within a small tolerance of ffmpeg's own decode.
    int width = 0, height = 0;
    uint8_t* jpeg = loadCustomFilePixels(customFileForPicture("A", 8, false), &width, &height, 4);
    ASSERT_NE(jpeg, nullptr);
    const std::vector<uint8_t> peer = readBytes("backgrounds_custom/A_008.jpg.rgba");
    // Has to stop the test on a mismatch: with an empty reference the loop below would compare
    // nothing and pass.
    ASSERT_EQ(peer.size(), size_t(64 * 48 * 4));
    int largest = 0;
    for (size_t i = 0; i < peer.size(); ++i)
        largest = std::max(largest, std::abs(int(jpeg[i]) - int(peer[i])));
    // Decoders may round differently, so the bytes need not be equal; six steps out of 255 is the
    // most allowed.
    EXPECT_LE(largest, 6);
    std::free(jpeg);

    // Failures: a truncated file, a folder where a file should be, a picture larger than a texture.
    fs::create_directories("backgrounds_custom/A_009.png");
    // One less than the width of A_006, the nearest value that must refuse it.
    testLargestSide = 1919;
    const struct {
        int number;
        // Empty means that any text will do, as long as there is some.
        const char* error;
    } failures[] = {{7, ""}, {9, "can't fopen"}, {6, "1920x8 is larger than the largest texture (1919)"}};
    for (const auto& f : failures) {
        const CustomFile file = customFileForPicture("A", f.number, false);
        ASSERT_TRUE(file.found) << f.number;
        const std::shared_ptr<DecodedPicture> picture = requestDecode(file, 4);
        // No workers are started in this test, so the request decodes before it returns. A failure
        // counts as done too, with null pixels and the reason in error.
        ASSERT_TRUE(picture->done);
        EXPECT_EQ(picture->pixels, nullptr);
        if (*f.error)
            EXPECT_EQ(picture->error, f.error);
        else
            EXPECT_FALSE(picture->error.empty());
    }
}

TEST_F(CustomPicturesTest, MasksKeepTheirUsedPartAndTheCachesHoldEightPictures) {
    // A box is given by its first and last column and row, both included, then its value. The
    // values 31 and 32 lie on the two sides of the limit for a used pixel.
    makePictures("backgrounds_custom", "png M_000.png grey8 40 30 flat 31\npng M_001.png grey8 40 30 box 0 5 3 9 200\n"
                                       "png M_002.png grey8 40 30 box 10 12 20 14 32\npng M_003.png grey8 40 30 box 2 2 37 27 99\n"
                                       "png M_004.png grey8 40 30 box 38 0 39 29 255\n");
    struct Case {
        int number, x, y, width, height;
    };
    // The used part is the box grown by 2 on each side and cut at the edges. Mask 1 has columns 0
    // to 3 and rows 5 to 9, which grow to 0 to 5 and 3 to 11: 6 x 9 from (0, 3). Mask 2 has
    // columns 10 to 20 and rows 12 to 14, giving 8 to 22 and 10 to 16: 15 x 7.
    const Case cases[] = {
        {0, 0, 0, 1, 1},   // nothing above 31: the top-left pixel
        {1, 0, 3, 6, 9},   // against the left edge
        {2, 8, 10, 15, 7}, // a margin of 2 all round
        {3, 0, 0, 40, 30}, // margins reach every edge: the whole picture
        {4, 36, 0, 4, 30}, // against the right, top and bottom edges
    };
    for (const Case& c : cases) {
        const std::shared_ptr<DecodedPicture> mask = requestDecode(customFileForPicture("M", c.number, false), 1);
        ASSERT_NE(mask->pixels, nullptr) << c.number;
        EXPECT_EQ((std::vector<int>{mask->partX, mask->partY, mask->partWidth, mask->partHeight, mask->fullWidth, mask->fullHeight}),
                  (std::vector<int>{c.x, c.y, c.width, c.height, 40, 30}))
            << c.number;
    }
    // One-channel decodes go to a cache of their own, so masks don't push colour pictures out.
    EXPECT_EQ(decodedMasks.size(), 5u);
    EXPECT_TRUE(decodedPictures.empty());

    makePictures("backgrounds_custom", "png P_000.png rgb8 2 2\npng P_001.png rgb8 2 2\npng P_002.png rgb8 2 2\n"
                                       "png P_003.png rgb8 2 2\npng P_004.png rgb8 2 2\npng P_005.png rgb8 2 2\n"
                                       "png P_006.png rgb8 2 2\npng P_007.png rgb8 2 2\npng P_008.png rgb8 2 2\n");
    const auto request = [](int n) { return requestDecode(customFileForPicture("P", n, false), 4); };
    const std::shared_ptr<DecodedPicture> first = request(0);
    EXPECT_EQ(request(0), first); // a hit
    for (int n = 1; n < 8; ++n)
        request(n);
    EXPECT_EQ(decodedAheadKeys.size(), 8u);
    // This hit does not move the key to the back: the next request still evicts picture 0,
    // although it was just used. The order is by first request, not by last use.
    EXPECT_EQ(request(0), first);
    request(8); // the ninth key evicts the oldest
    EXPECT_EQ(decodedAheadKeys.size(), 8u);
    EXPECT_EQ(decodedPictures.count("backgrounds_custom/P_000.png"), 0u);
    EXPECT_NE(first->pixels, nullptr); // still alive for its holder
    const std::shared_ptr<DecodedPicture> again = request(0);
    EXPECT_NE(again, first);
    // Asking for picture 0 again added it at the back as a new key, which pushed out P_001 and
    // left P_002 the oldest.
    EXPECT_EQ(decodedAheadKeys.front(), "backgrounds_custom/P_002.png");

    // A replaced file decodes again under the same key; the keys stay as they were.
    const std::deque<std::string> keys = decodedAheadKeys;
    fs::last_write_time("backgrounds_custom/P_005.png", fs::last_write_time("backgrounds_custom/P_005.png") - std::chrono::seconds(9));
    // Holding the old picture keeps its memory from being reused, so the comparison of pointers
    // below is a real one.
    const std::shared_ptr<DecodedPicture> before = decodedPictures.at("backgrounds_custom/P_005.png");
    EXPECT_NE(request(5), before);
    EXPECT_EQ(decodedAheadKeys, keys);
}

TEST_F(CustomPicturesTest, DecodingOnTheWorkersAnswersOneRequestWithOnePicture) {
    makePictures("backgrounds_custom", "png W_000.png rgb8 300 200 flat 5\n");
    // With workers running, a request may return before its picture is decoded.
    JobSystem::instance().start(1, 1);
    const CustomFile file = customFileForPicture("W", 0, false);
    std::shared_ptr<DecodedPicture> picture = requestDecode(file, 4);
    EXPECT_EQ(requestDecode(file, 4), picture);
    // The second request found the first one's picture, finished or not, instead of adding another
    // job.
    EXPECT_EQ(JobSystem::instance().registeredJobs(), 1u);
    // Needed before size or pixels are read, as the worker may still be writing them.
    waitForDecode(*picture);
    EXPECT_EQ(picture->fullWidth, 300);
    ASSERT_NE(picture->pixels, nullptr);
    // The first byte of the last pixel in the first row, at offset 4 x 299 = 1196.
    EXPECT_EQ(picture->pixels[4 * 299], 5);
    // The finished job keeps nothing of the picture, though its completion has not run.
    decodedPictures.clear();
    decodedAheadKeys.clear();
    // With the caches emptied only the job could still hold the picture. The worker may let go a
    // little after the decode is reported done, so the count is polled rather than checked once.
    waitPaced(std::chrono::seconds(10), [&] { return picture.use_count() == 1; });
    EXPECT_EQ(picture.use_count(), 1);
    // The other tests count on decoding within the request, so the workers must not outlive this
    // one.
    JobSystem::instance().stop();
    // Once the workers stopped, a request decodes at once.
    const std::shared_ptr<DecodedPicture> later = requestDecode(customFileForPicture("W", 0, false), 1);
    EXPECT_TRUE(later->done);
}

TEST_F(CustomPicturesTest, ReplacementsAreCroppedToFourByThreeOrRefused) {
    makePictures("backgrounds_custom/sequences/S",
                 "png 000.png rgb8 1600 1200 flat 1\npng 001.png rgb8 1920 1080 flat 1\npng 002.png rgb8 1920 1200 flat 1\n"
                 "png 003.png rgb8 640 400 flat 1\npng 004.png rgb8 1323 1000 flat 1\npng 005.png rgb8 1324 1000 flat 1\n");
    installCustomPictureHooks();
    // One 320 x 200 frame of colour indices.
    const std::vector<uint8_t> frame(64000, 7);
    struct Case {
        int frame;
        bool used;
        float u0, u1;
    };
    // 1920x1080 is cropped to 1440 columns, 4:3 of its height: 240 go on each side, and 240 / 1920
    // = 0.125. The 16:10 sizes 1920x1200 and 640x400 keep their full width although they are wider
    // than 4:3. At a height of 1000, exact 4:3 would be about 1333 wide; 1324 is close enough to
    // be used whole, 1323 is not.
    const Case cases[] = {{0, true, 0, 1},    {1, true, 0.125f, 0.875f}, {2, true, 0, 1},
                          {3, true, 0, 1},    {4, false, 0, 0},          {5, true, 0, 1}};
    for (const Case& c : cases) {
        std::string log = captureLog([&] {
            // The frame is announced first, then the copy to the screen brings the same bytes,
            // which is what lets the replacement be shown.
            sequenceFrameHook("S", c.frame, frame.data());
            backgroundCopyHook(frame.data());
        });
        CustomBackgroundInfo info{};
        ASSERT_EQ(customBackgroundHook(&info), c.used) << c.frame << log;
        if (!c.used) {
            EXPECT_EQ(countOf(log, "[MAIN] Custom background backgrounds_custom/sequences/S/004.png is narrower than 4:3 (1323x1000): not used"),
                      1)
                << log;
            continue;
        }
        EXPECT_FLOAT_EQ(info.cropLeft, c.u0) << c.frame;
        EXPECT_FLOAT_EQ(info.cropRight, c.u1) << c.frame;
        EXPECT_EQ(info.replacedTexture, currentFullScreenPicture.gameTexture);
        EXPECT_EQ(textures.at(info.customTexture).kind, "rgba");
        EXPECT_EQ(textures.at(info.customTexture).picture->fullWidth, currentFullScreenPicture.customWidth);
        EXPECT_EQ(countOf(log, "[MAIN] Custom background sequences/S/00"), 1) << log;
    }
    // All six frames share the one texture for the game's own picture; only the replacements get
    // new ones.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "create index 320x200"), 1);

    // A staging copy that differs in half its bytes hides the replacement.
    std::vector<uint8_t> covered = frame;
    std::fill(covered.begin(), covered.begin() + 32000, 0);
    backgroundCopyHook(covered.data());
    CustomBackgroundInfo info{};
    EXPECT_FALSE(customBackgroundHook(&info));
}

TEST_F(CustomPicturesTest, MaskReplacementsFollowTheBackgroundAndTheirFiles) {
    // The numbers after "mask" are the room and the mask, as passed to maskLoadedHook below. The
    // name ending in "_x" has no mask number and so must be passed over.
    makePictures("backgrounds_custom", "png CAMERA07_003.png rgb8 1920 1200 flat 9\n"
                                       "png CAMERA07_003_mask_0_2.png grey8 1920 1200 box 100 200 299 399 255\n"
                                       "png CAMERA07_003_mask_1_12.png grey8 1920 1440 box 0 0 9 9 255\n"
                                       "png CAMERA07_003_mask_1_x.png grey8 8 8 flat 200\n");
    installCustomPictureHooks();
    const std::vector<uint8_t> picture(64000, 3);
    const std::string log = captureLog([&] { cameraPictureLoadedHook("CAMERA07", 3, picture.data()); });
    EXPECT_EQ(countOf(log, "[MAIN] Custom background CAMERA07_003.png (1920x1200, "), 1) << log;
    // The two masks named by numbers were decoded ahead; the one named _1_x was not.
    EXPECT_EQ(decodedMasks.size(), 2u);
    EXPECT_EQ(currentBackground.customWidth, 1920);
    EXPECT_TRUE(currentBackground.sixteenByTen);

    maskLoadedHook(0, 2, nullptr, 0, 0, 0, 0);
    maskLoadedHook(1, 12, nullptr, 0, 0, 0, 0);
    maskLoadedHook(0, 2, nullptr, 0, 0, 0, 0); // reported again: kept, not installed twice
    maskLoadedHook(0, 3, nullptr, 0, 0, 0, 0); // no replacement
    // Four reports make three entries, because the repeated one finds its own. The mask without a
    // file gets an entry as well, which is how a file added later can still be installed.
    ASSERT_EQ(customMasks.size(), 3u);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "create grey 204x204"), 1);
    const CustomMask& wide = customMasks[0];
    EXPECT_TRUE(wide.sixteenByTen);
    // The used part runs from column 98 to 301 and row 198 to 401, the box with its margin of 2.
    // The right and bottom edges are exclusive, hence 302 and 402, and each is divided by the
    // file's full size, not by the texture's 204.
    EXPECT_FLOAT_EQ(wide.left, 98.0f / 1920);
    EXPECT_FLOAT_EQ(wide.top, 198.0f / 1200);
    EXPECT_FLOAT_EQ(wide.right, 302.0f / 1920);
    EXPECT_FLOAT_EQ(wide.bottom, 402.0f / 1200);
    EXPECT_FALSE(customMasks[1].sixteenByTen); // 1920 x 1440 is mapped through the crop
    EXPECT_FLOAT_EQ(customMasks[1].right, 12.0f / 1920);
    EXPECT_EQ(customMasks[2].texture, noTexture);
    EXPECT_FALSE(customMasks[2].loaded);

    // Without the scene running the background's replacement is not drawn, nor its masks.
    bool flag = true;
    // The flag starts out true so that the check below proves the hook clears it even when it has
    // no texture to give.
    float rect[4] = {};
    EXPECT_EQ(customMaskHook(0, 2, &flag, rect), noTexture);
    EXPECT_FALSE(flag);

    // Files removed and added are seen within half a second, not before.
    frameAfter(1);
    // The one-second step just before lets a check of the files run, so the half second counts
    // from there and these changes come after it.
    fs::remove("backgrounds_custom/CAMERA07_003_mask_0_2.png");
    fs::remove("backgrounds_custom/CAMERA07_003.png");
    makePictures("backgrounds_custom", "png CAMERA07_003_mask_0_3.png grey8 16 10 box 1 1 2 2 255\n");
    // Only 0.25 s since that check, so the removed files must still be in use; the next step
    // brings it to 0.55 s.
    frameAfter(0.25);
    EXPECT_NE(customMasks[0].texture, noTexture);
    EXPECT_NE(currentBackground.customTexture, noTexture);
    frameAfter(0.3);
    EXPECT_EQ(customMasks[0].texture, noTexture);
    EXPECT_EQ(currentBackground.customTexture, noTexture);
    EXPECT_NE(customMasks[2].texture, noTexture);
    // The box covers columns 1 to 2. Its margin would start at -1, is cut at 0 and ends at 4,
    // which makes 5 columns.
    EXPECT_EQ(textures.at(customMasks[2].texture).width, 5);

    // The same camera again keeps its masks; another camera empties them and the mask cache.
    cameraPictureLoadedHook("CAMERA07", 3, picture.data());
    EXPECT_EQ(customMasks.size(), 3u);
    cameraPictureLoadedHook("CAMERA07", 4, picture.data());
    EXPECT_TRUE(customMasks.empty());
    EXPECT_TRUE(decodedMasks.empty());

    // Switching the option off releases everything at the next frame.
    options.customBackgrounds = false;
    frameAfter(0.01);
    EXPECT_TRUE(decodedPictures.empty());
    // Index textures are left out of the count: the one for the game's own picture may stay when
    // the option goes off.
    EXPECT_EQ(std::count_if(textures.begin(), textures.end(), [](const auto& t) { return t.second.kind != "index"; }), 0);
}

TEST_F(CustomPicturesTest, PicturesAtTheirOwnSizeReuseOneTextureAndLogOnce) {
    installCustomPictureHooks();
    // Off on purpose: pictures shown at their own size come from the game and don't depend on the
    // option.
    options.customBackgrounds = false;
    const std::vector<uint8_t> frame(64000, 1), rgba(640 * 400 * 4, 200);
    std::string log = captureLog([&] {
        for (int n = 0; n < 3; ++n) {
            // The 320 x 200 frame is announced before its larger version, in the same order for
            // each frame.
            sequenceFrameHook("VIDEO", n, frame.data());
            pictureAtOwnSizeHook("VIDEO", n, rgba.data(), 640, 400, frame.data());
        }
    });
    EXPECT_EQ(countOf(log, "[MAIN] Picture VIDEO 0 at its own size (640x400) shown over the screen"), 1) << log;
    // Searched for without name or number, so a line logged for frame 1 or 2 would be counted as
    // well.
    EXPECT_EQ(countOf(log, "at its own size"), 1) << log;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "create ownSize 640x400"), 1);
    EXPECT_TRUE(ownSizePictureShown);
    EXPECT_TRUE(customPicturesActive());
    EXPECT_TRUE(currentFullScreenPicture.sixteenByTen);
    // Sizes no texture can have are not shown.
    pictureAtOwnSizeHook("VIDEO", 3, rgba.data(), 0, 400, nullptr);
    pictureAtOwnSizeHook("VIDEO", 3, rgba.data(), 5000, 1, nullptr);
    // The refused sizes, a width of 0 and one above the limit of 4096, must leave the texture from
    // the earlier frames alone.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "destroy ownSize"), 0);
}

TEST_F(CustomPicturesTest, TexturesOfDecodedPicturesHoldThemUntilTheFrameTakesTheirPixels) {
    gpu::Init settings;
    // The Noop renderer draws nothing and needs no window, yet it still takes textures and frames,
    // which is all this test uses.
    settings.type = gpu::RendererType::Noop;
    ASSERT_TRUE(gpu::init(settings));
    makePictures("backgrounds_custom", "png T_000.png rgb8 8 6\npng T_001.png grey8 20 20 box 5 5 6 6 255\n");
    for (const int channels : {4, 1}) {
        std::shared_ptr<DecodedPicture> picture = requestDecode(customFileForPicture("T", channels == 4 ? 0 : 1, false), channels);
        // Empties the caches so that use_count counts only this test's pointer and the texture's.
        // The mask goes to the other cache, so both have to be cleared.
        decodedPictures.clear();
        decodedAheadKeys.clear();
        decodedMasks.clear();
        // The real layer, saved before SetUp put the recording one in its place.
        const uint16_t texture = savedLayer.createPictureTexture(picture);
        EXPECT_NE(texture, noTexture);
        EXPECT_EQ(picture.use_count(), 2) << channels; // the texture's own reference
        // The pixels are not copied at creation, so the reference may go only once a frame has
        // taken them; dropping it sooner would leave the renderer reading freed memory.
        gpu::frame();
        EXPECT_EQ(picture.use_count(), 1) << channels;
        savedLayer.destroyTexture(texture);
    }
    const uint16_t indices = savedLayer.createIndexTexture();
    EXPECT_NE(indices, noTexture);
    savedLayer.destroyTexture(indices);
    gpu::frame();
    gpu::shutdown();
}
