// The backdrop: a picture of the game blurred to 40 x 30 by box averages and dimmed to 45 %, checked
// against python3's own averages; the game's picture with the palette each game gives it; rebuilt
// when the game or the custom-pictures option changes.
#include "exportKit.h"

#include "gpu/gpu.h"
#include "options/backdrop.h"
#include "options/customPictures.h"
#include "support/logCapture.h"

#include <fstream>

using namespace exportKit;

namespace {

// python3's box averages of an RGBA picture, as the backdrop takes them.
Bytes pythonBackdrop(const ScratchFolder& work, const Bytes& rgba, int width, int height) {
    work.write("source.rgba", rgba);
    // Box edges are rounded down, and each box is at least one pixel wide and high, so a picture
    // smaller than the grid repeats pixels instead of dividing by zero: at height 7, row 0 would
    // run from 0 to 0 and is widened to 0 to 1. The average is rounded down before the dimming and
    // again after it, so the order of the two divisions is part of the expected bytes. Alpha is
    // not averaged but set to 255.
    work.write("blur.py", std::string(R"(import sys
w, h = int(sys.argv[2]), int(sys.argv[3])
src = open(sys.argv[1], "rb").read()
out = bytearray()
for r in range(30):
    y0 = r * h // 30
    y1 = max(y0 + 1, (r + 1) * h // 30)
    for c in range(40):
        x0 = c * w // 40
        x1 = max(x0 + 1, (c + 1) * w // 40)
        sums = [0, 0, 0]
        for y in range(y0, y1):
            for x in range(x0, x1):
                for k in range(3):
                    sums[k] += src[(y * w + x) * 4 + k]
        n = (y1 - y0) * (x1 - x0)
        out += bytes([s // n * 45 // 100 for s in sums] + [255])
open(sys.argv[4], "wb").write(out)
)"));
    // The arguments follow the script's argv: source, width, height, output. The exit status is
    // checked so that a missing python3 shows up as such and not only as a differing picture.
    EXPECT_EQ(runCommand("python3 " + shellQuoted(work.file("blur.py")) + " " + shellQuoted(work.file("source.rgba")) + " " +
                         std::to_string(width) + " " + std::to_string(height) + " " + shellQuoted(work.file("blur.rgba"))),
              0);
    return work.read("blur.rgba");
}

// The standard fixes the sequence of mt19937, so a seed gives the same picture everywhere. Alpha
// is random too, which shows that the backdrop does not carry it over.
Bytes randomRgba(unsigned seed, int width, int height) {
    std::mt19937 random(seed);
    Bytes rgba(size_t(width) * size_t(height) * 4);
    for (uint8_t& c : rgba)
        c = uint8_t(random());
    return rgba;
}

using Backdrop = ExportTest;

TEST_F(Backdrop, BoxAveragesMatchPythonsForWideNarrowAndWhitePictures) {
    struct Case {
        int width, height;
        bool white;
    };
    // 333 x 217 does not divide evenly, so its boxes are 8 or 9 wide and 7 or 8 high. 20 x 7 has
    // fewer pixels than the grid has boxes in both directions.
    for (const Case& c : {Case{333, 217, false}, Case{20, 7, false}, Case{64, 48, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Bytes rgba = c.white ? Bytes(size_t(c.width * c.height * 4), 255) : randomRgba(unsigned(c.width), c.width, c.height);
        const std::vector<uint8_t> blurred = blurBackdrop(rgba.data(), c.width, c.height);
        // 40 x 30 boxes of 4 bytes. It is an ASSERT because the first byte is read below.
        ASSERT_EQ(blurred.size(), 4800u);
        EXPECT_TRUE(blurred == pythonBackdrop(work, rgba, c.width, c.height));
        if (c.white) {
            EXPECT_EQ(blurred[0], 114); // 255 x 45 / 100
        }
    }
}

TEST_F(Backdrop, TheGamePictureTakesThePaletteItsGameGivesIt) {
    // Three different palettes, so that a colour looked up in the wrong one shows. Those made with
    // 64 are expected after widenPalette(), game8 just as it is stored.
    const Bytes game6 = randomPalette(1, 64), own = randomPalette(2, 64), game8 = randomPalette(3);
    const Bytes picture = randomPicture(4);
    struct Case {
        GameId game;
        int entry;
        Bytes bytes;
        Bytes palette; // expected, as shown
    };
    const std::vector<Case> cases = {
        {VELD1, 16, picture + own, game8},                             // the game palette, also past the picture
        {VELD2, 12, picture + own, widenPalette(own)},                 // its own palette after the picture
        {VELD3, 29, Bytes{0, 0} + own + picture, widenPalette(own)},   // 64 770 bytes: a head, the palette, the picture
        {PIMB, 3, picture + own, widenPalette(own)},                   // entry 3 is the picture, with its palette
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        gameId = c.game;
        PakWriter resources;
        // An entry's number is its place in the pak, so the entries before the picture are filled
        // with 10 bytes each. Entry 3 holds the game palette, except for PIMB, where the test for
        // c.entry comes first and puts the picture there.
        for (int i = 0; i <= c.entry || i <= 3; ++i)
            resources.addStored(i == c.entry ? c.bytes : i == 3 ? (c.game == VELD1 ? game8 : game6) : Bytes(10));
        data.writePak("OBR_RESS", resources);
        // Each case writes OBR_RESS anew under the same name, so the file layer is reset before
        // the next read.
        resetFileLayerForTests();
        BackdropSource source;
        ASSERT_TRUE(readBackdropGamePicture(c.game, source));
        EXPECT_EQ(source.width, 320);
        EXPECT_EQ(source.height, 200);
        // 320 / 200 would be 1.6; the picture is shown at 4:3, so its pixels are taller than wide.
        EXPECT_FLOAT_EQ(source.aspect, 1.3333334f);
        // VELD3's picture starts after 2 + 768 bytes, so the plain picture is used for it. For the
        // others it is the first 64000 bytes of the entry.
        const Bytes rgb = lookUp(c.game == VELD3 ? picture : Bytes(c.bytes.begin(), c.bytes.begin() + 64000), c.palette);
        // The size, 320 x 200 x 4, is checked first so that the loop stays inside the picture. A
        // single flag gives one failure instead of up to 64000.
        bool same = source.rgba.size() == 256000;
        for (size_t p = 0; same && p < 64000; ++p)
            same = std::equal(rgb.begin() + long(p * 3), rgb.begin() + long(p * 3 + 3), source.rgba.begin() + long(p * 4)) &&
                   source.rgba[p * 4 + 3] == 255;
        EXPECT_TRUE(same);
    }
}

TEST_F(Backdrop, NoPictureOrNoWholePaletteGivesNoBackdrop) {
    gameId = VELD1;
    struct Case {
        const char* name;
        Bytes picture, palette;
    };
    // 63999 is one byte less than 320 x 200, and 700 is less than the 768 bytes of a palette. The
    // other half of each case is whole, so only the short one can be the cause.
    for (const Case& c : {Case{"short picture", Bytes(63999, 1), randomPalette(1)}, Case{"short palette", randomPicture(2), Bytes(700, 1)}}) {
        SCOPED_TRACE(c.name);
        PakWriter resources;
        for (int i = 0; i <= 16; ++i)
            resources.addStored(i == 16 ? c.picture : i == 3 ? c.palette : Bytes(10));
        data.writePak("OBR_RESS", resources);
        resetFileLayerForTests();
        BackdropSource source;
        EXPECT_FALSE(readBackdropGamePicture(VELD1, source));
    }
    // A game without a backdrop picture is told by -1, which is no entry number.
    EXPECT_EQ(backdropPictureEntry(5), -1);
}

TEST_F(Backdrop, AReplacementPictureGivesItsAspectAndItsBoxes) {
    // The options are global to the test program, so the old value is put back at the end.
    const bool savedOption = options.customBackgrounds;
    options.customBackgrounds = true;
    // A 640 x 360 replacement written by python3, and its pixels: boxes of 16 x 12, aspect 16:9.
    work.write("replacement.py", std::string(R"(import random, struct, sys, zlib
w, h = 640, 360
random.seed(9)
raw = bytes(random.randrange(256) if i % 4 != 3 else 255 for i in range(w * h * 4))
rows = b"".join(b"\0" + raw[y * w * 4:(y + 1) * w * 4] for y in range(h))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
open(sys.argv[2], "wb").write(raw)
)"));
    // python3 does not create folders when it opens a file for writing, so this file is written
    // first to have the folder there.
    work.write(std::string(getBackgroundsFolder()) + ".keep", std::string());
    // The file is named after the pak and the entry in three digits, so 016 is the entry 16 asked
    // for below.
    ASSERT_EQ(runCommand("python3 " + shellQuoted(work.file("replacement.py")) + " " +
                         shellQuoted(work.file(std::string(getBackgroundsFolder()) + "OBR_RESS_016.png")) + " " +
                         shellQuoted(work.file("replacement.rgba"))),
              0);
    BackdropSource source;
    ASSERT_TRUE(readBackdropReplacement(16, source));
    EXPECT_EQ(source.width, 640);
    EXPECT_EQ(source.height, 360);
    EXPECT_FLOAT_EQ(source.aspect, 1.7777778f);
    // PNG loses nothing, and the script writes the rows unfiltered from the same bytes, so the
    // pixels have to match exactly, alpha included.
    EXPECT_TRUE(source.rgba == work.read("replacement.rgba"));
    EXPECT_TRUE(blurBackdrop(source.rgba.data(), 640, 360) == pythonBackdrop(work, source.rgba, 640, 360));

    // One that cannot be read is passed over with a line; with the option off none is looked for.
    work.write(std::string(getBackgroundsFolder()) + "OBR_RESS_003.png", std::string("not a picture"));
    // Made before the read, so that the line about the unreadable picture falls into it.
    LogCapture log;
    EXPECT_FALSE(readBackdropReplacement(3, source));
    EXPECT_NE(log.text().find("OBR_RESS_003.png could not be read"), std::string::npos);
    // The good replacement for entry 16 is still in the folder, so the refusal comes from the
    // option alone.
    options.customBackgrounds = false;
    EXPECT_FALSE(readBackdropReplacement(16, source));
    options.customBackgrounds = savedOption;
}

TEST_F(Backdrop, ItIsBuiltOnceAndAgainWhenTheGameOrTheOptionChanges) {
    gpu::Init settings;
    // The Noop renderer hands out texture handles without a graphics device, which is all this
    // test looks at.
    settings.type = gpu::RendererType::Noop;
    ASSERT_TRUE(gpu::init(settings));
    const bool savedOption = options.customBackgrounds;
    PakWriter resources;
    // Entries 16 and 12 serve VELD1 and VELD2, and entry 3 is the palette VELD1 needs. The pak
    // ends at 16, which leaves VELD3 without its entry 29.
    for (int i = 0; i <= 16; ++i)
        resources.addStored(i == 16 || i == 12 ? randomPicture(5) + randomPalette(6, 64) : i == 3 ? randomPalette(7, 64) : Bytes(10));
    data.writePak("OBR_RESS", resources);

    gameId = VELD1;
    options.customBackgrounds = false;
    float aspect = 0;
    const uint16_t first = getBackdropTexture(&aspect);
    EXPECT_NE(first, gpu::InvalidHandle);
    EXPECT_FLOAT_EQ(aspect, 1.3333334f);
    // The same handle with nothing changed in between shows that the texture is kept.
    EXPECT_EQ(getBackdropTexture(&aspect), first); // not built again
    gameId = VELD2;
    const uint16_t second = getBackdropTexture(&aspect);
    // Only validity is checked, not a different number, so this holds whether or not a freed
    // handle is used again.
    EXPECT_NE(second, gpu::InvalidHandle);
    options.customBackgrounds = true;
    getBackdropTexture(&aspect); // rebuilt: the old texture is given back, a new one made
    EXPECT_NE(getBackdropTexture(&aspect), gpu::InvalidHandle);
    gameId = VELD3; // entry 29 is missing: no backdrop
    EXPECT_EQ(getBackdropTexture(&aspect), gpu::InvalidHandle);
    options.customBackgrounds = savedOption;
    gpu::shutdown();
}

} // namespace
