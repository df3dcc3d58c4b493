// CD images read as the disc tools read them: ISO images from genisoimage and xorriso compared
// file by file with isoinfo, the same images as raw .bin files, cue sheets against bchunk.
#include "data/data.h"
#include "data/cdImage.h"
#include "discFixtures.h"
#include "support/fixtureTool.h"
#include "support/logCapture.h"
#include "support/missingTools.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// sox and bchunk are not in this list because the audio track test alone needs them; it checks for
// them itself, so the other tests still run without them.
bool haveDiscTools() { return haveTool("genisoimage") && haveTool("xorriso") && haveTool("isoinfo") && haveTool("python3"); }

// A game folder of files of awkward sizes, a sub-folder and one too deep, a file in the root, a
// folder of 150 files and files without extension.
void writeGameTree(const ScratchFolder& s, const std::string& root) {
    // The sizes sit around the 2048-byte sector: 0 bytes, 1 byte, exactly one sector, one byte
    // into a second (2049), and 70001, which fills 34 sectors and 369 bytes of a 35th. README.TXT
    // in the root and D.DAT below DEEP are there to be left out by the reader. All names fit the
    // 8.3 form, so the strictest ISO level keeps them unchanged.
    const std::pair<const char*, size_t> files[] = {
        {"GAME/DATA.PAK", 5000},    {"GAME/EMPTY.DAT", 0},       {"GAME/ONE.DAT", 1},     {"GAME/SECTOR.DAT", 2048},
        {"GAME/SECTOR1.DAT", 2049}, {"GAME/NOEXT", 100},         {"GAME/BIG.DAT", 70001}, {"GAME/SUB/S.DAT", 3000},
        {"GAME/SUB/README", 10},    {"GAME/SUB/DEEP/D.DAT", 77}, {"README.TXT", 12},      {"ANIM2D/A.PAK", 4097},
    };
    for (const auto& [name, size] : files)
        s.write(root + "/" + name, patternBytes(name, size));
    // Each of these files takes at least 44 bytes in the directory (33 fixed, 10 for a name such
    // as F000.DAT;1, 1 of padding). A 2048-byte sector holds 46 of them at most, so the listing of
    // MANY runs over several sectors.
    for (int i = 0; i < 150; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "MANY/F%03d.DAT", i);
        // The sizes stay below 3000 and include an empty file: 0 for i = 0, 2997 for i = 81, then
        // 3034 % 3000 = 34 for i = 82.
        s.write(root + "/" + name, patternBytes(name, size_t(i * 37 % 3000)));
    }
}

// The files of an image as isoinfo lists them ("/GAME/DATA.PAK;1").
std::vector<std::string> isoinfoFiles(const std::string& image) {
    std::vector<std::string> out;
    std::istringstream lines(commandOutput("isoinfo -f -i " + shellQuoted(image)));
    // File lines carry a version after a semicolon, as in ";1"; lines without one are not files
    // and are dropped.
    for (std::string line; std::getline(lines, line);)
        if (line.find(';') != std::string::npos)
            out.push_back(line);
    return out;
}

// Extracts every listed file with isoinfo -x into a folder, one shell for all (spawning from the
// test program is slow), named by its index in the list; empty paths are passed over.
bool isoinfoExtractAll(const std::string& image, const std::vector<std::string>& isoPaths, const std::string& folder) {
    // The commands are joined with &&, so the first extraction that fails stops the script and
    // makes the whole call return false.
    std::string script = "mkdir -p " + shellQuoted(folder);
    // The output name is the index in the full list, skipped entries included, so a caller can
    // find file i again without counting the gaps.
    for (size_t i = 0; i < isoPaths.size(); ++i)
        if (!isoPaths[i].empty())
            script += " && isoinfo -i " + shellQuoted(image) + " -x " + shellQuoted(isoPaths[i]) + " > " +
                      shellQuoted(folder + "/" + std::to_string(i));
    return runCommand(script) == 0;
}

// "/GAME/NOEXT.;1" -> "GAME/NOEXT"
std::string keyOfIsoPath(const std::string& isoPath) {
    // For "/GAME/NOEXT.;1" the semicolon is at 12, so 11 characters are taken from position 1:
    // "GAME/NOEXT.". The dot that ISO names keep when there is no extension is removed below.
    std::string key = isoPath.substr(1, isoPath.find(';') - 1);
    if (!key.empty() && key.back() == '.')
        key.pop_back();
    return key;
}

// Splits at the first slash only, so "GAME/SUB/S.DAT" gives the folder "GAME" and the name
// "SUB/S.DAT", the form in which CdImage takes files of a sub-folder. The key must hold a slash:
// without one, npos + 1 wraps to 0 and both parts become the whole key.
void splitKey(const std::string& key, std::string& folder, std::string& name) {
    size_t slash = key.find('/');
    folder = key.substr(0, slash);
    name = key.substr(slash + 1);
}

// One way of making the test image: the tool and the level are handed to makeIso as they are, and
// both also go into the name of the test case.
struct IsoMaker {
    const char* tool;
    int level;
};

// GoogleTest finds this function by argument-dependent lookup when it prints a parameter, so it
// has to stay in the same namespace as IsoMaker.
void PrintTo(const IsoMaker& maker, std::ostream* out) { *out << maker.tool << " level " << maker.level; }

class CdImageFromTools : public testing::TestWithParam<IsoMaker> {};

} // namespace

// The listing from isoinfo drives the loop, so the reader is checked against an outside list in
// both directions: each listed file at the right depth must read back, and the count after the
// loop leaves no room for keys that isoinfo does not know.
TEST_P(CdImageFromTools, ReadsEveryFileOfTheFirstTwoLevelsAsIsoinfoExtractsIt) {
    if (!haveDiscTools())
        SKIP_WITHOUT_TOOL() << "disc tools missing";
    ScratchFolder s;
    writeGameTree(s, "tree");
    const std::string iso = s.file("game.iso");
    ASSERT_TRUE(makeIso(GetParam().tool, GetParam().level, s.file("tree"), iso));

    CdImage image;
    // The second argument is the cue sheet; an empty path opens the image without one.
    ASSERT_TRUE(image.open(iso, {}));
    EXPECT_EQ(image.sectorSize, 2048);
    EXPECT_EQ(image.dataOffset, 0);

    // isoinfo takes a while per file: it extracts every file but those of the big folder, of which
    // it takes one in ten; every file is also compared with the file the image was made from.
    const std::vector<std::string> isoPaths = isoinfoFiles(iso);
    std::vector<std::string> sampled;
    // A skipped file leaves an empty string instead of being removed, which keeps sampled and
    // isoPaths in step by index. The one in ten is counted over the whole list, not from the start
    // of the folder.
    for (size_t i = 0; i < isoPaths.size(); ++i)
        sampled.push_back(isoPaths[i].rfind("/MANY/", 0) == 0 && i % 10 != 0 ? std::string() : isoPaths[i]);
    ASSERT_TRUE(isoinfoExtractAll(iso, sampled, s.file("extracted")));
    size_t mapped = 0;
    for (size_t i = 0; i < isoPaths.size(); ++i) {
        const std::string& isoPath = isoPaths[i];
        // The slashes give the depth: "/README.TXT;1" has 1, "/GAME/DATA.PAK;1" has 2,
        // "/GAME/SUB/S.DAT;1" has 3 and "/GAME/SUB/DEEP/D.DAT;1" has 4. Only 2 and 3 belong in the
        // reader's index.
        const int depth = int(std::count(isoPath.begin(), isoPath.end(), '/'));
        const std::string key = keyOfIsoPath(isoPath);
        if (depth < 2 || depth > 3) {
            EXPECT_EQ(image.files.count(key), 0u) << isoPath << " lies outside the first two levels";
            continue;
        }
        ++mapped;
        std::string folder, name;
        splitKey(key, folder, name);
        ByteBuffer read;
        ASSERT_TRUE(image.readFile(folder, name, read)) << key;
        const std::vector<uint8_t> bytes(read.begin(), read.end());
        EXPECT_EQ(bytes, s.read("tree/" + key)) << key;
        if (!sampled[i].empty()) {
            EXPECT_EQ(bytes, s.read("extracted/" + std::to_string(i))) << key;
        }
        EXPECT_EQ(image.getFileSize(folder, name), int64_t(bytes.size()));
    }
    // Every mapped key was read above, so an equal count means the index holds nothing besides
    // them.
    EXPECT_EQ(image.files.size(), mapped);
    // The tree has 12 named files and 150 in MANY, 162 in all; README.TXT and D.DAT fall out,
    // which leaves 160. Without this check an empty listing from isoinfo would let the loop pass
    // with nothing compared.
    EXPECT_GE(mapped, 160u);

    // Whatever the case asked for; files without extension under their plain name.
    EXPECT_TRUE(image.hasFile("game", "data.pak"));
    EXPECT_TRUE(image.hasFile("Game", "NoExt"));
    EXPECT_TRUE(image.hasFile("GAME", "sub/readme"));
    // The two files that the depth rule leaves out cannot be reached by asking for them directly
    // either.
    EXPECT_FALSE(image.hasFile("", "README.TXT"));
    EXPECT_FALSE(image.hasFile("GAME", "SUB/DEEP/D.DAT"));
    // A missing file gives -1, which keeps it apart from an empty one such as EMPTY.DAT, whose
    // size is 0.
    EXPECT_EQ(image.getFileSize("GAME", "MISSING.DAT"), -1);
    EXPECT_EQ(image.listFiles("many").size(), 150u);
    const std::vector<std::string> sub = image.listFiles("GAME");
    EXPECT_NE(std::find(sub.begin(), sub.end(), "SUB/S.DAT"), sub.end());
    EXPECT_TRUE(std::is_sorted(sub.begin(), sub.end()));
}

INSTANTIATE_TEST_SUITE_P(Makers, CdImageFromTools,
                         testing::Values(IsoMaker{"genisoimage", 1}, IsoMaker{"genisoimage", 2}, IsoMaker{"xorriso", 0}),
                         [](const testing::TestParamInfo<IsoMaker>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the parts are joined without a space or dash, as in
                             // "genisoimageLevel1".
                             return std::string(info.param.tool) + "Level" + std::to_string(info.param.level);
                         });

TEST(CdImage, RawMode1AndMode2ImagesReadTheSameAsTheIso) {
    if (!haveDiscTools())
        SKIP_WITHOUT_TOOL() << "disc tools missing";
    ScratchFolder s;
    writeGameTree(s, "tree");
    const std::string iso = s.file("game.iso");
    ASSERT_TRUE(makeIso("genisoimage", 2, s.file("tree"), iso));
    CdImage plain;
    ASSERT_TRUE(plain.open(iso, {}));

    // A raw sector is 2352 bytes. In mode 1 the data follows 12 sync bytes and a 4-byte header,
    // hence 16; mode 2 adds an 8-byte subheader, hence 24. Sector 16 of the file system thus has
    // its data at 16 * 2352 + 16 = 37648 in the mode 1 file, against 32768 in the ISO.
    const struct {
        int mode;
        int32_t sectorSize, dataOffset;
    } layouts[] = {{1, 2352, 16}, {2, 2352, 24}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.mode);
        const std::string bin = s.file("mode" + std::to_string(layout.mode) + ".bin");
        ASSERT_TRUE(wrapRawImage(iso, bin, layout.mode));
        CdImage raw;
        ASSERT_TRUE(raw.open(bin, {}));
        EXPECT_EQ(raw.sectorSize, layout.sectorSize);
        EXPECT_EQ(raw.dataOffset, layout.dataOffset);
        // With equal counts, finding each key of the plain image in the raw one below also shows
        // that the raw one has no others.
        ASSERT_EQ(raw.files.size(), plain.files.size());
        for (const auto& [key, extent] : plain.files) {
            std::string folder, name;
            splitKey(key, folder, name);
            ByteBuffer a, b;
            ASSERT_TRUE(plain.readFile(folder, name, a));
            ASSERT_TRUE(raw.readFile(folder, name, b)) << key;
            EXPECT_EQ(a, b) << key;
        }
    }
}

TEST(CdImage, AudioTrackOffsetsMatchWhatBchunkSplits) {
    if (!haveDiscTools() || !haveTool("sox") || !haveTool("bchunk"))
        SKIP_WITHOUT_TOOL() << "sox or bchunk missing";
    // A pregap of 150 frames is two seconds at 75 frames a second. With 0 the audio starts right
    // behind the data track, so the two runs show which track the gap is counted to.
    for (int pregap : {0, 150}) {
        SCOPED_TRACE(pregap);
        ScratchFolder s;
        writeGameTree(s, "tree");
        ASSERT_TRUE(makeIso("genisoimage", 1, s.file("tree"), s.file("game.iso")));
        // Headerless CD audio: 1.3 s at 44100 samples of 4 bytes makes 229320 bytes, or 97.5
        // sectors of 2352, so the music does not end on a sector boundary.
        ASSERT_EQ(runCommand("sox -n -r 44100 -c 2 -b 16 -e signed " + shellQuoted(s.file("music.raw")) +
                             " synth 1.3 sine 440 2>/dev/null"),
                  0);
        ASSERT_TRUE(wrapRawImage(s.file("game.iso"), s.file("Game.bin"), 1, s.file("Game.cue"), s.file("music.raw"), pregap));
        // bchunk is run inside the scratch folder because its arguments are bare names and its
        // output, split01.iso and split02.wav, lands in the current folder.
        ASSERT_TRUE(fixtureToolRan("cd " + shellQuoted(s.path().string()) + " && bchunk -w Game.bin Game.cue split"));

        CdImage image;
        ASSERT_TRUE(image.open(s.file("Game.bin"), s.file("Game.cue")));
        ASSERT_EQ(image.tracks.size(), 2u);
        const CueTrack& data = image.tracks[0];
        const CueTrack& music = image.tracks[1];
        EXPECT_FALSE(data.audio);
        EXPECT_TRUE(music.audio);
        EXPECT_EQ(data.file, fs::path(s.file("Game.bin")));
        EXPECT_EQ(music.file, data.file);
        EXPECT_EQ(image.countAudioTracks(), 1);

        // bchunk's WAV holds exactly the audio track's bytes after its 44-byte header.
        const std::vector<uint8_t> wav = s.read("split02.wav");
        ASSERT_GT(wav.size(), 44u);
        const std::vector<uint8_t> bin = s.read("Game.bin");
        // These two assertions also keep the comparison below in bounds: the audio ends at the end
        // of the file and is as long as the WAV's data, so startOffset plus that length cannot
        // pass the end of bin.
        ASSERT_EQ(music.endOffset, int64_t(bin.size()));
        ASSERT_EQ(music.endOffset - music.startOffset, int64_t(wav.size() - 44));
        EXPECT_TRUE(std::equal(wav.begin() + 44, wav.end(), bin.begin() + music.startOffset));

        // bchunk's ISO holds the data track's sectors; with a pregap it stops where the pregap starts.
        const int64_t dataSectors = int64_t(fs::file_size(s.file("split01.iso")) / 2048);
        EXPECT_EQ(data.startOffset, 0);
        // The data track runs up to the INDEX 01 of the music, so the pregap counts as part of it:
        // 150 frames make its end 352800 bytes later than the last sector in bchunk's ISO.
        EXPECT_EQ(data.endOffset, (dataSectors + pregap) * 2352);
        // The split ISO has plain 2048-byte sectors and no sheet, so the same file count comes
        // from a second layout of the same data.
        CdImage split;
        EXPECT_TRUE(split.open(s.file("split01.iso"), {}));
        EXPECT_EQ(split.files.size(), image.files.size());
    }
}

namespace {

// For a line that must be refused, name and type are left empty and are not compared.
struct FileLineCase {
    const char* line;
    bool accepted;
    const char* name;
    const char* type;
};

} // namespace

TEST(CueSheet, FileLines) {
    // The accepted cases fix these rules: leading blanks are skipped, the type comes back in
    // capitals, backslashes become slashes, and a name without quotes may hold spaces because the
    // last word is the type. Refused are an unclosed quote, an empty name, a missing type, a
    // keyword in small letters and a tab in place of the space after FILE.
    const FileLineCase cases[] = {
        {"FILE \"Game.bin\" BINARY", true, "Game.bin", "BINARY"},
        {"  \tFILE \"my disc.bin\" binary", true, "my disc.bin", "BINARY"},
        {"FILE my game.bin BINARY", true, "my game.bin", "BINARY"},
        {"FILE \"C:\\Discs\\track02.bin\" BINARY", true, "C:/Discs/track02.bin", "BINARY"},
        {"FILE \"music.wav\" WAVE", true, "music.wav", "WAVE"},
        {"FILE \"unclosed.bin BINARY", false, "", ""},
        {"FILE \"", false, "", ""},
        {"FILE nameonly", false, "", ""},
        {"FILE ", false, "", ""},
        {"file \"x.bin\" BINARY", false, "", ""},
        {"FILE\t\"x.bin\" BINARY", false, "", ""},
        {"FILE \"\" BINARY", false, "", ""},
        {"   ", false, "", ""},
        {"  TRACK 01 AUDIO", false, "", ""},
    };
    for (const FileLineCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::string name, type;
        ASSERT_EQ(parseCueFileLine(c.line, name, type), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(type, c.type);
        }
    }
}

TEST(CueSheet, AudioTrackAfterAPregapStartsAtItsIndex01) {
    ScratchFolder s;
    s.write("disc.bin", "");
    // The last track ends where its file ends, so the file needs a size beyond the INDEX 01
    // offset; its contents are not read.
    fs::resize_file(s.file("disc.bin"), 40000000); // sparse
    CdImage image;
    // parseCueText is called here without open, so the image path that the first FILE line stands
    // for has to be set by hand.
    image.path = s.file("disc.bin");
    image.parseCueText("FILE \"whatever.bin\" BINARY\r\n"
                       "  TRACK 01 MODE1/2352\r\n"
                       "    INDEX 01 00:00:00\r\n"
                       "  TRACK 02 AUDIO\r\n"
                       "    INDEX 00 03:08:00\r\n"
                       "    INDEX 01 03:10:45\r\n",
                       s.path());
    ASSERT_EQ(image.tracks.size(), 2u);
    EXPECT_EQ(image.tracks[0].number, 1);
    EXPECT_EQ(image.tracks[0].file, fs::path(s.file("disc.bin"))); // the first FILE is the image
    // 03:10:45 is (3 * 60 + 10) * 75 + 45 = 14295 frames, and 14295 * 2352 = 33621840. INDEX 00 at
    // 03:08:00 would give 33163200, so these values show that it marks neither the start of track
    // 2 nor the end of track 1.
    EXPECT_EQ(image.tracks[1].startOffset, 33621840);
    EXPECT_EQ(image.tracks[0].endOffset, 33621840);
    EXPECT_EQ(image.tracks[1].endOffset, 40000000);
}

TEST(CueSheet, OneFilePerTrackFoundWithoutRegardToCase) {
    ScratchFolder s;
    s.write("disc/Track01.bin", std::string(2352 * 10, 'a'));
    s.write("disc/TRACK02.BIN", std::string(2352 * 3, 'b'));
    s.write("disc/track03.wav", std::string(100, 'c'));
    CdImage image;
    image.path = s.file("disc/Track01.bin");
    image.parseCueText("FILE \"anything.bin\" BINARY\n"
                       "  TRACK 01 MODE1/2048\n"
                       "    INDEX 01 00:00:01\n"
                       "FILE \"track02.bin\" BINARY\n"
                       "  TRACK 02 AUDIO\n"
                       "    INDEX 01 00:00:00\n"
                       "FILE \"track03.wav\" WAVE\n"
                       "  TRACK 03 AUDIO\n"
                       "    INDEX 01 00:00:00\n",
                       s.path() / "disc");
    ASSERT_EQ(image.tracks.size(), 3u);
    EXPECT_EQ(image.tracks[0].startOffset, 2048); // MODE1/2048 counts 2048 bytes a frame
    // The next track lies in another file, so this one runs to the end of its own file rather than
    // to the next track's start.
    EXPECT_EQ(image.tracks[0].endOffset, 2352 * 10);
    EXPECT_EQ(image.tracks[1].file, s.path() / "disc" / "TRACK02.BIN");
    EXPECT_EQ(image.tracks[1].endOffset, 2352 * 3);
    // A track in a WAVE file keeps its place in the list, so the count stays 3, but it gets no
    // file and no end offset.
    EXPECT_TRUE(image.tracks[2].file.empty());
    EXPECT_EQ(image.tracks[2].endOffset, 0);
}

TEST(CueSheet, FileNamesNeverReachOutsideTheSheetsFolder) {
    ScratchFolder s;
    // The copies differ in size, 5000 bytes outside and 4704 inside the sheet's folder, so the end
    // offset tells which of them was taken.
    s.write("outside.bin", std::string(5000, 'x'));
    s.write("disc/outside.bin", std::string(2352 * 2, 'y'));
    s.write("disc/image.bin", std::string(2352, 'z'));
    // An absolute name outside, by a path that a sheet's quotes can hold whatever TMPDIR's holds.
    const ScratchFolder elsewhere;
    elsewhere.write("outside.bin", std::string(5000, 'x'));
    const ShortFolderPath elsewhereShort(elsewhere.path());
    // Three ways out of the folder: a relative step up, an absolute path to a file that exists,
    // and a Windows path. In each only the last part of the name is used, and it is looked for
    // beside the sheet, in any case.
    const std::string sheets[] = {
        "FILE \"../outside.bin\" BINARY",
        "FILE \"" + elsewhereShort.file("outside.bin") + "\" BINARY",
        "FILE \"C:\\Somewhere\\Else\\OUTSIDE.BIN\" BINARY",
    };
    for (const std::string& line : sheets) {
        SCOPED_TRACE(line);
        CdImage image;
        image.path = s.file("disc/image.bin");
        // The first FILE line stands for the image itself whatever it names, so the line under
        // test has to come second to be looked up at all.
        image.parseCueText("FILE image.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n" + line +
                               "\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n",
                           s.path() / "disc");
        ASSERT_EQ(image.tracks.size(), 2u);
        EXPECT_EQ(image.tracks[1].file, s.path() / "disc" / "outside.bin");
        EXPECT_EQ(image.tracks[1].endOffset, 2352 * 2);
    }
    CdImage dots;
    dots.path = s.file("disc/image.bin");
    // Here the last part of the name is itself "..", which must not resolve to the parent folder;
    // the track stays in the list without a file.
    dots.parseCueText("FILE a BINARY\nFILE \"..\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", s.path() / "disc");
    ASSERT_EQ(dots.tracks.size(), 1u);
    EXPECT_TRUE(dots.tracks[0].file.empty());
    // A name holding a NUL byte names no file, not the folder where the system's reading of it stops.
    CdImage nul;
    nul.path = s.file("disc/image.bin");
    // The NUL is added as a one-character std::string because a string literal passed as a C
    // string would end at it and cut the sheet short.
    nul.parseCueText("FILE a BINARY\nFILE \"" + std::string(1, '\0') + "x.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
                     s.path() / "disc");
    ASSERT_EQ(nul.tracks.size(), 1u);
    EXPECT_TRUE(nul.tracks[0].file.empty()) << nul.tracks[0].file;
}

TEST(CueSheet, FindsTheImageOfTheFirstFileLine) {
    ScratchFolder s;
    s.write("discs/GAME.BIN", std::string(10, 'a'));
    s.write("discs/game.cue", "REM made by hand\nFILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2352\n");
    s.write("discs/none.cue", "TRACK 01 MODE1/2352\n");
    s.write("discs/missing.cue", "FILE \"gone.bin\" BINARY\n");
    // The path comes back with the spelling found on disk, GAME.BIN, not with the one in the
    // sheet.
    EXPECT_EQ(findCueImageFile(s.file("discs/game.cue")), s.path() / "discs" / "GAME.BIN");
    EXPECT_TRUE(findCueImageFile(s.file("discs/none.cue")).empty());
    EXPECT_TRUE(findCueImageFile(s.file("discs/missing.cue")).empty());
    // This sheet does not exist; the answer is the same empty path as for a sheet without a FILE
    // line or one whose image is gone.
    EXPECT_TRUE(findCueImageFile(s.file("discs/nothing.cue")).empty());
}

namespace {

// Offset of the directory record of a name in an image's bytes.
size_t recordOf(const std::vector<uint8_t>& bytes, const std::string& isoName) {
    // A record has its length in byte 0, the name's length in byte 32 and the name from byte 33,
    // so p starts at 33 to keep p - 33 from going below zero. Names of even length get a padding
    // byte: "DATA.PAK;1" gives 33 + 10 + 1 = 44, "SUB" gives 36. Checking both lengths passes over
    // the same text elsewhere in the image, such as in a path table.
    for (size_t p = 33; p + isoName.size() <= bytes.size(); ++p)
        if (std::equal(isoName.begin(), isoName.end(), bytes.begin() + p) && bytes[p - 1] == isoName.size() &&
            bytes[p - 33] == 33 + isoName.size() + (isoName.size() % 2 == 0 ? 1 : 0))
            return p - 33;
    return std::string::npos;
}

// ISO 9660 stores such numbers twice, little-endian and then big-endian, in 8 bytes. 0x7FFFFFFF
// becomes FF FF FF 7F 7F FF FF FF. Both halves are changed so that the damage is seen whichever
// half a reader uses.
void putBoth32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = uint8_t(value >> (8 * i));
        bytes[at + 7 - i] = uint8_t(value >> (8 * i));
    }
}

} // namespace

TEST(CdImage, DamagedImagesGiveSafeResults) {
    if (!haveDiscTools())
        SKIP_WITHOUT_TOOL() << "disc tools missing";
    ScratchFolder s;
    writeGameTree(s, "tree");
    ASSERT_TRUE(makeIso("genisoimage", 1, s.file("tree"), s.file("game.iso")));
    // Each block below changes its own copy of these bytes and writes it under a new name, so the
    // damages do not add up.
    const std::vector<uint8_t> good = s.read("game.iso");
    const size_t data = recordOf(good, "DATA.PAK;1");
    const size_t sub = recordOf(good, "SUB");
    ASSERT_NE(data, std::string::npos);
    ASSERT_NE(sub, std::string::npos);

    { // A file whose size runs past the end of the image is left out, with a log line.
        std::vector<uint8_t> bytes = good;
        // The size field starts at byte 10 of a directory record, the first sector at byte 2.
        putBoth32(bytes, data + 10, 0x7FFFFFFF);
        s.write("hugefile.iso", bytes);
        CdImage image;
        LogCapture capture;
        ASSERT_TRUE(image.open(s.file("hugefile.iso"), {}));
        EXPECT_NE(capture.text().find(": 1 directory record points outside the image and was skipped\n"), std::string::npos)
            << capture.text();
        EXPECT_FALSE(image.hasFile("GAME", "DATA.PAK"));
        EXPECT_TRUE(image.hasFile("GAME", "ONE.DAT"));
    }
    { // A file that starts past the end.
        std::vector<uint8_t> bytes = good;
        // Sector 0xFFFFFFF0 times 2048 is far beyond 32 bits, so a product cut to 32 bits could
        // wrap round to an offset inside the image.
        putBoth32(bytes, data + 2, 0xFFFFFFF0);
        s.write("farfile.iso", bytes);
        CdImage image;
        LogCapture capture;
        ASSERT_TRUE(image.open(s.file("farfile.iso"), {}));
        capture.text();
        EXPECT_FALSE(image.hasFile("GAME", "DATA.PAK"));
    }
    { // A sub-directory of 4 GB is not read; the rest of the folder is.
        std::vector<uint8_t> bytes = good;
        putBoth32(bytes, sub + 10, 0xFFFFFFFF);
        s.write("hugedir.iso", bytes);
        CdImage image;
        LogCapture capture;
        ASSERT_TRUE(image.open(s.file("hugedir.iso"), {}));
        capture.text();
        EXPECT_FALSE(image.hasFile("GAME", "SUB/S.DAT"));
        EXPECT_TRUE(image.hasFile("GAME", "DATA.PAK"));
    }
    { // A root directory of 4 GB: no file system.
        std::vector<uint8_t> bytes = good;
        // The primary volume descriptor is in sector 16 and holds the root's directory record at
        // byte 156; with the size field at 10 this is byte 32934 of the image.
        putBoth32(bytes, 16 * 2048 + 156 + 10, 0xFFFFFFFF);
        s.write("hugeroot.iso", bytes);
        CdImage image;
        EXPECT_FALSE(image.open(s.file("hugeroot.iso"), {}));
    }
    { // A record too short for its name ends the walk of that directory, never reads past it.
        std::vector<uint8_t> bytes = good;
        // 20 is less than the 33 bytes that stand before the name. The result of open is not
        // checked here, only that the file behind the broken record is not found.
        bytes[data] = 20;
        s.write("shortrecord.iso", bytes);
        CdImage image;
        image.open(s.file("shortrecord.iso"), {});
        EXPECT_FALSE(image.hasFile("GAME", "DATA.PAK"));
    }
    { // A cut image keeps what lies inside it; a file cut later reads as false.
        CdImage whole;
        ASSERT_TRUE(whole.open(s.file("game.iso"), {}));
        const CdFileExtent big = whole.files.at("GAME/BIG.DAT");
        // The cut falls 4096 bytes into BIG.DAT, so two of its 35 sectors remain.
        std::vector<uint8_t> bytes(good.begin(), good.begin() + big.sector * 2048 + 4096);
        // This overwrites the file that whole was opened from. Its index still lists BIG.DAT at
        // full size, so the loss only shows when the file is read.
        s.write("game.iso", bytes);
        // The buffer starts with 100 bytes so that finding it empty proves the failed read cleared
        // it.
        ByteBuffer out(100, 1);
        EXPECT_FALSE(whole.readFile("GAME", "BIG.DAT", out));
        EXPECT_TRUE(out.empty());
        CdImage cut;
        captureLog([&] { cut.open(s.file("game.iso"), {}); });
        EXPECT_FALSE(cut.hasFile("GAME", "BIG.DAT"));
    }
    { // Not a disc image at all.
        // 40 raw sectors reach well past sector 16, so it is the missing descriptor and not a
        // short file that makes open fail.
        s.write("noise.bin", patternBytes("noise", 2352 * 40));
        CdImage image;
        EXPECT_FALSE(image.open(s.file("noise.bin"), {}));
        EXPECT_FALSE(image.open(s.file("absent.iso"), {}));
        EXPECT_FALSE(image.hasFile("GAME", "DATA.PAK"));
    }
}
