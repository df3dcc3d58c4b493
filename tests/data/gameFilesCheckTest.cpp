// The check of the game files against an injected table of editions, with its cache file.
#include "data/data.h"
#include "data/dataFolders.h"
#include "data/folderListing.h"
#include "data/gameFilesCheck.h"
#include "discFixtures.h"
#include "support/logCapture.h"
#include "support/missingTools.h"
#include "support/endedProcess.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// CRC-32 of files by python's zlib, the reference (one python run for all of them).
std::vector<uint32_t> pythonCrcs(const std::vector<std::string>& paths) {
    std::string command = "python3 -c 'import sys, zlib\nfor p in sys.argv[1:]: print(zlib.crc32(open(p, \"rb\").read()))'";
    for (const std::string& path : paths)
        command += " " + shellQuoted(path);
    std::string out = commandOutput(command);
    std::vector<uint32_t> crcs;
    for (std::string_view line : splitLines(out))
        crcs.push_back(uint32_t(std::stoul(std::string(line))));
    return crcs;
}

// CRC-32 by the zlib library, for expected report lines.
uint32_t zlibCrc(const std::vector<uint8_t>& bytes) { return uint32_t(crc32(0L, bytes.data(), uInt(bytes.size()))); }

std::string hex8(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", unsigned(value));
    return text;
}

class GameFilesCheckTest : public testing::Test {
protected:
    ScratchFolder scratch;
    KnownEditions editions;
    fs::path cachePath;
    std::vector<std::string> rowNames; // keeps the rows' names alive

    void SetUp() override {
        cachePath = scratch.path() / "user" / "fileCheck.cfg";
        fs::create_directories(cachePath.parent_path());
    }

    // Writes game files and adds their rows (name, size and python's CRC) to a list of the table.
    void knownFiles(size_t list, const std::string& folder, const std::vector<std::pair<std::string, size_t>>& files) {
        std::vector<std::string> paths;
        for (const auto& [name, size] : files) {
            scratch.write(folder + "/" + name, patternBytes(name, size));
            paths.push_back(scratch.file(folder + "/" + name));
        }
        std::vector<uint32_t> crcs = pythonCrcs(paths);
        ASSERT_EQ(crcs.size(), files.size());
        for (size_t i = 0; i < files.size(); ++i)
            addRow(list, toUpperAscii(files[i].first), uint32_t(files[i].second), crcs[i]);
    }
    void knownFile(size_t list, const std::string& folder, const std::string& name, size_t size) {
        knownFiles(list, folder, {{name, size}});
    }
    std::string text(const std::string& name) const {
        std::vector<uint8_t> bytes = scratch.read(name);
        return std::string(bytes.begin(), bytes.end());
    }
    void addRow(size_t list, const std::string& name, uint32_t size, uint32_t crc) {
        rowNames.reserve(64); // names must not move: rows point into them
        rowNames.push_back(name);
        editions[list].push_back(KnownEditionFile{rowNames.back().c_str(), size, crc});
    }
    GameFilesSource folderSource(const std::string& folder, int32_t kind = 4) {
        GameFilesSource source;
        source.kind = kind;
        source.folder = scratch.path() / folder;
        return source;
    }
    // The check with its log lines.
    GameFilesReport run(const GameFilesSource& source, std::string& log) {
        GameFilesReport report;
        log = captureLog([&] { report = runGameFilesCheck(source, cachePath, editions); });
        return report;
    }
    // Moves a file's last-write time, as an edit would.
    void touch(const std::string& name, int seconds) {
        fs::path path = scratch.path() / name;
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
    }
};

TEST_F(GameFilesCheckTest, CrcIsTheStandardOne) {
    const size_t sizes[] = {0, 1, 255, 70000, (1u << 20) + 17};
    std::vector<std::string> paths;
    for (size_t size : sizes) {
        paths.push_back(scratch.file("f" + std::to_string(size)));
        scratch.write("f" + std::to_string(size), patternBytes("crc" + std::to_string(size), size));
    }
    std::vector<uint32_t> reference = pythonCrcs(paths);
    ASSERT_EQ(reference.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        const size_t size = sizes[i];
        std::vector<uint8_t> bytes = scratch.read("f" + std::to_string(size));
        EXPECT_EQ(crc32Update(0, bytes.data(), bytes.size()), reference[i]) << size;
        // Continued in two pieces gives the same.
        size_t half = size / 2;
        EXPECT_EQ(crc32Update(crc32Update(0, bytes.data(), half), bytes.data() + half, size - half),
                  crc32Update(0, bytes.data(), size));
    }
}

TEST_F(GameFilesCheckTest, KnownEditionThenUnchangedThenTouchedThenDamaged) {
    // LISTLIFE is larger than one read piece and written in another letter case.
    knownFiles(6, "game", {{"PURSUIT.PAK", 10869}, {"ListLife.pak", (1u << 20) + 5}, {"OBJETS.OBR", 500}, {"MORROWS.EXE", 64}});
    scratch.write("game/SAVE01.OBR", "a save, never checked");
    scratch.write("game/NOTES.TXT", "not a game file");
    const GameFilesSource source = folderSource("game");

    std::string log;
    GameFilesReport report = run(source, log);
    EXPECT_EQ(log, "[MAIN] Game files: a known edition\n");
    EXPECT_EQ(report.filesRead, 4);

    // A second start reads nothing: every stamp matches the cache.
    report = run(source, log);
    EXPECT_EQ(log, "[MAIN] Game files: a known edition\n");
    EXPECT_EQ(report.filesRead, 0);

    // A touched file is read again, and still known.
    touch("game/OBJETS.OBR", 5);
    report = run(source, log);
    EXPECT_EQ(report.filesRead, 1);
    EXPECT_EQ(log, "[MAIN] Game files: a known edition\n");

    // A damaged file of the same size: reported with its own size and CRC.
    std::vector<uint8_t> damaged = patternBytes("OBJETS.OBR", 500);
    damaged[100] ^= 0x40;
    scratch.write("game/OBJETS.OBR", damaged);
    touch("game/OBJETS.OBR", 10);
    report = run(source, log);
    EXPECT_EQ(report.filesRead, 1);
    EXPECT_EQ(log, "[MAIN] Game files: 1 is in no edition we know (another edition, changed or damaged; it may not "
                   "work well):\n[MAIN]   OBJETS.OBR 500 0x" +
                       hex8(zlibCrc(damaged)) + "\n");
}

TEST_F(GameFilesCheckTest, MissingAndUnknownFiles) {
    addRow(6, "PURSUIT.PAK", 100, zlibCrc(patternBytes("PURSUIT.PAK", 100)));
    scratch.write("game/PURSUIT.PAK", patternBytes("PURSUIT.PAK", 100));
    addRow(6, "CAMERA07.PAK", 10, 0x12345678);
    addRow(6, "ENGLISH.PAK", 10, 0x1); // languages count for the fifth game
    addRow(6, "MORROWS.EXE", 10, 0x2); // executables are never needed
    addRow(7, "LISTLIFE.PAK", 0, 0);   // another release's file: known whatever the kind
    addRow(2, "MER.PAK", 79049, 0x4BC43BD9);
    addRow(2, "FRANCAIS.PAK", 10, 0x3); // not needed for the other games
    scratch.write("game/LISTLIFE.PAK", "");
    scratch.write("game/COPY.PAK", "copied under another name");
    scratch.write("game/SAVE.OBR", "named like a save, but not one");
    scratch.write("game/SAVE1A.OBR", "nor this");

    std::string log;
    run(folderSource("game"), log);
    EXPECT_EQ(log, "[MAIN] Game files: 2 needed files are missing (the game will close or freeze when it needs them):\n"
                   "[MAIN]   CAMERA07.PAK\n[MAIN]   ENGLISH.PAK\n"
                   "[MAIN] Game files: 3 are in no edition we know (another edition, changed or damaged; it may not "
                   "work well):\n"
                   "[MAIN]   COPY.PAK 25 0x" +
                       hex8(zlibCrc(scratch.read("game/COPY.PAK"))) + "\n[MAIN]   SAVE.OBR 30 0x" +
                       hex8(zlibCrc(scratch.read("game/SAVE.OBR"))) + "\n[MAIN]   SAVE1A.OBR 8 0x" +
                       hex8(zlibCrc(scratch.read("game/SAVE1A.OBR"))) + "\n");

    // The second game: "MER.PAK" missing, its language file not asked for.
    GameFilesSource second = folderSource("game", 2);
    second.reportPrefix = "Veldrake 2: ";
    GameFilesReport report;
    FileCheckCache cache;
    findMissingGameFiles(second, {"LISTLIFE.PAK"}, report, editions);
    EXPECT_EQ(report.missing, std::vector<std::string>{"Veldrake 2: MER.PAK"});
}

// The built-in table lists only some files of each edition: a real copy's other files are not
// called unknown; the check says so once and reports only the missing files among the rows.
TEST_F(GameFilesCheckTest, AnEditionListedInPartReportsOnlyItsMissingRows) {
    addRow(6, "PURSUIT.PAK", 100, zlibCrc(patternBytes("PURSUIT.PAK", 100)));
    addRow(6, "CAMERA07.PAK", 10, zlibCrc(patternBytes("CAMERA07.PAK", 10)));
    editions.partial[6] = true;
    scratch.write("game/PURSUIT.PAK", patternBytes("PURSUIT.PAK", 100));
    for (int i = 0; i < 30; ++i)
        scratch.write("game/FLOOR" + std::to_string(i) + ".PAK", "a file the rows do not list");
    scratch.write("game/OTHER.OBR", "another");

    std::string log;
    GameFilesReport report = run(folderSource("game"), log);
    EXPECT_EQ(log, "[MAIN] Game files: this edition's files are not listed here; only files among those listed are "
                   "reported, missing or changed\n"
                   "[MAIN] Game files: 1 needed file is missing (the game will close or freeze when it needs them):\n"
                   "[MAIN]   CAMERA07.PAK\n");
    EXPECT_TRUE(report.editionUnlisted);
    EXPECT_TRUE(report.unknown.empty());
    EXPECT_EQ(report.filesRead, 32); // measured and cached all the same

    // Nothing missing: the line alone, not "a known edition".
    scratch.write("game/CAMERA07.PAK", patternBytes("CAMERA07.PAK", 10));
    run(folderSource("game"), log);
    EXPECT_EQ(log, "[MAIN] Game files: this edition's files are not listed here; only files among those listed are "
                   "reported, missing or changed\n");

    // The built-in table knows no edition whole yet.
    for (int kind = 0; kind <= 5; ++kind)
        EXPECT_FALSE(knowsEveryFileOfKind(*getKnownEditions(), kind)) << kind;
    EXPECT_TRUE(knowsEveryFileOfKind(editions, 2));
}

// With only some files listed, a file that bears the name of a row of its game (any release) is
// still compared: one whose size and CRC match no row is reported, from the cache as when read; a
// name outside those rows, or only in another game's rows, stays silent.
TEST_F(GameFilesCheckTest, AnEditionListedInPartStillReportsItsListedFilesThatDiffer) {
    knownFiles(6, "game", {{"PURSUIT.PAK", 100}, {"OBJETS.OBR", 50}});
    addRow(7, "LISTLIFE.PAK", 40, zlibCrc(patternBytes("LISTLIFE.PAK", 40))); // another release's file
    addRow(11, "OBJETS.OBR", 7, 0x7);                                         // the Windows edition's own
    addRow(2, "MER.PAK", 79049, 0x4BC43BD9);                                  // the second game's
    editions.partial.fill(true);
    std::vector<uint8_t> damaged = patternBytes("PURSUIT.PAK", 100);
    damaged[7] ^= 0x01;
    scratch.write("game/PURSUIT.PAK", damaged);
    scratch.write("game/LISTLIFE.PAK", patternBytes("LISTLIFE.PAK", 40));
    scratch.write("game/MER.PAK", "the second game's name, in the fifth game's folder");
    scratch.write("game/FLOOR07.PAK", "a file the rows do not list");
    const std::string expected =
        "[MAIN] Game files: this edition's files are not listed here; only files among those listed are reported, "
        "missing or changed\n"
        "[MAIN] Game files: 1 is in no edition we know (another edition, changed or damaged; it may not work well):\n"
        "[MAIN]   PURSUIT.PAK 100 0x" +
        hex8(zlibCrc(damaged)) + "\n";
    std::string log;
    GameFilesReport report = run(folderSource("game"), log);
    EXPECT_EQ(log, expected);
    EXPECT_EQ(report.filesRead, 5);
    report = run(folderSource("game"), log);
    EXPECT_EQ(log, expected);
    EXPECT_EQ(report.filesRead, 0);

    // Another release's file of another size, and the Windows edition's file in its own folder.
    scratch.write("game/LISTLIFE.PAK", patternBytes("LISTLIFE.PAK", 41));
    touch("game/LISTLIFE.PAK", 5);
    report = run(folderSource("game"), log);
    EXPECT_EQ(report.unknown, (std::vector<std::string>{"LISTLIFE.PAK 41 0x" + hex8(zlibCrc(patternBytes("LISTLIFE.PAK", 41))),
                                                        "PURSUIT.PAK 100 0x" + hex8(zlibCrc(damaged))}));
    scratch.write("win/OBJETS.OBR", patternBytes("OBJETS.OBR", 50)); // a fifth-game row: known in any folder
    scratch.write("win/MER.PAK", "x");
    report = run(folderSource("win", 5), log);
    EXPECT_TRUE(report.unknown.empty()) << log;
    scratch.write("win/OBJETS.OBR", "changed");
    touch("win/OBJETS.OBR", 5);
    report = run(folderSource("win", 5), log);
    EXPECT_EQ(report.unknown, std::vector<std::string>{"OBJETS.OBR 7 0x" + hex8(zlibCrc(scratch.read("win/OBJETS.OBR")))});
}

TEST_F(GameFilesCheckTest, WindowsEditionKeepsItsHighResolutionArchivesApart) {
    addRow(11, "PURSUIT.PAK", 1, 1);
    addRow(11, "OBR_RESS.PAK", 1, 1);
    addRow(11, "OBR_RESS.PAK", 2, 2);
    addRow(11, "LISTHYB.PAK", 1, 1);
    addRow(11, "CAMERX01.PAK", 1, 1);
    addRow(11, "WINMUS.PAK", 1, 1);
    scratch.write("win/320/obr_ress.pak", "x");
    GameFilesReport report;
    findMissingGameFiles(folderSource("win", 5), {"pursuit.pak"}, report, editions);
    EXPECT_EQ(report.missing, std::vector<std::string>{"LISTHYB.PAK"});
    report = GameFilesReport();
    findMissingGameFiles(folderSource("win", 4), {"pursuit.pak"}, report, editions);
    EXPECT_TRUE(report.missing.empty()); // list 6 is empty here
}

// A list may hold one file in several versions (the Windows edition's two OBR_RESS.PAK): missing,
// it is one file, in each folder checked.
TEST_F(GameFilesCheckTest, AFileOfSeveralVersionsIsMissingOnce) {
    addRow(11, "PURSUIT.PAK", 1, 1);
    addRow(11, "OBR_RESS.PAK", 1, 1);
    addRow(11, "OBR_RESS.PAK", 2, 2);
    addRow(11, "OBR_RESS.PAK", 3, 3);
    scratch.write("win/PURSUIT.PAK", "x");
    std::string log;
    GameFilesReport report = run(folderSource("win", 5), log);
    EXPECT_EQ(report.missing, std::vector<std::string>{"OBR_RESS.PAK"});
    EXPECT_NE(log.find("[MAIN] Game files: 1 needed file is missing (the game will close or freeze when it needs "
                       "them):\n[MAIN]   OBR_RESS.PAK\n[MAIN] Game files"),
              std::string::npos)
        << log;
    GameFilesSource other = folderSource("other", 5);
    other.reportPrefix = "other: ";
    findMissingGameFiles(other, {}, report, editions);
    EXPECT_EQ(report.missing, (std::vector<std::string>{"OBR_RESS.PAK", "other: PURSUIT.PAK", "other: OBR_RESS.PAK"}));
}

TEST_F(GameFilesCheckTest, WhichNamesAreGameFiles) {
    addRow(6, "MORROWS.EXE", 1, 1);
    const std::pair<const char*, bool> cases[] = {
        {"CAMERA00.PAK", true}, {"OBJETS.OBR", true},  {"SAVE12.OBR", false}, {"SAVE.OBR", true},
        {"SAVE1A.OBR", true},   {"MORROWS.EXE", true}, {"OTHER.EXE", false},  {"A.PAKK", false},
        {"A.B.PAK", false},     {"PAK", false},        {"README.TXT", false}, {".PAK", true},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(isGameFileName(name, editions), expected) << name;
}

TEST_F(GameFilesCheckTest, CacheFileKeepsEntriesAndTheAcceptedValue) {
    knownFile(6, "a folder with blanks", "PURSUIT.PAK", 300);
    scratch.write("user/fileCheck.cfg", "# old\r\naccepted = 1.2 by the launcher\r\nfile = x|| 0xDEADBEEF 5 5:1\r\n");
    std::string log;
    const GameFilesSource source = folderSource("a folder with blanks");
    EXPECT_EQ(run(source, log).filesRead, 1);
    EXPECT_EQ(run(source, log).filesRead, 0);

    const fs::path file = source.folder / "PURSUIT.PAK";
    EXPECT_EQ(text("user/fileCheck.cfg"), "# Orvane: Newlume - what the check of the game files read\n"
                                          "accepted = 1.2 by the launcher\n"
                                          "file = " +
                                              source.folder.string() + "||PURSUIT.PAK " +
                                              hex8(zlibCrc(scratch.read("a folder with blanks/PURSUIT.PAK"))) + " 300 " +
                                              makeFileStamp(file) +
                                              "\n"
                                              "file = x|| DEADBEEF 5 5:1\n");
    EXPECT_FALSE(fs::exists(cachePath.string() + ".tmp"));
}

TEST_F(GameFilesCheckTest, CacheLinesThatAreNotEntries) {
    FileCheckCache cache;
    parseFileCheckCache("file = a b c 0x0000000A 12 34:5\n"
                        "file = 1 2\n"                 // too few fields
                        "file = k ZZ 1 1:1\n"          // not a CRC
                        "file = k 1 99999999999 1:1\n" // size out of range
                        "accepted = \n"
                        "file = a b c 0000000B 13 34:6\n" // the later line wins
                        "junk\n",
                        cache);
    ASSERT_EQ(cache.entries.size(), 1u);
    const FileCheckEntry& entry = cache.entries.at("a b c");
    EXPECT_EQ(entry.crc, 0xBu);
    EXPECT_EQ(entry.size, 13u);
    EXPECT_EQ(entry.stamp, "34:6");
    EXPECT_EQ(cache.accepted, "");
    // What is written reads back the same.
    FileCheckCache again;
    parseFileCheckCache(formatFileCheckCache(cache), again);
    EXPECT_EQ(formatFileCheckCache(again), formatFileCheckCache(cache));
}

TEST_F(GameFilesCheckTest, CarriageReturnsAndOddBytesReadBackAsWritten) {
    // Carriage returns before a line's end are part of the end; inside a name they are the name's.
    const std::string damaged = std::string("accepted = 1.2\r\r\r\n"
                                            "file = a\rb\x01\xFF\x7F c 0000000A 12 34:5\r\r\n"
                                            "file = k 1 2 \r\r\n") +
                                std::string("file = z\0z 3 4 5:6\n", 19);
    FileCheckCache cache;
    parseFileCheckCache(damaged, cache);
    EXPECT_EQ(cache.accepted, "1.2");
    ASSERT_EQ(cache.entries.size(), 3u);
    EXPECT_EQ(cache.entries.at("a\rb\x01\xFF\x7F c").stamp, "34:5");
    EXPECT_EQ(cache.entries.at("k").stamp, "");
    EXPECT_EQ(cache.entries.at(std::string("z\0z", 3)).size, 4u);
    const std::string written = formatFileCheckCache(cache);
    FileCheckCache again;
    parseFileCheckCache(written, again);
    EXPECT_EQ(formatFileCheckCache(again), written);
}

TEST_F(GameFilesCheckTest, UnwritableCacheIsSkippedAndTheOldOneStaysWhole) {
    addRow(6, "PURSUIT.PAK", 10, zlibCrc(patternBytes("PURSUIT.PAK", 10)));
    scratch.write("game/PURSUIT.PAK", patternBytes("PURSUIT.PAK", 10));
    cachePath = scratch.path() / "no" / "such" / "folder" / "fileCheck.cfg";
    std::string log;
    EXPECT_EQ(run(folderSource("game"), log).filesRead, 1);
    EXPECT_EQ(log, "[MAIN] Game files: a known edition\n");
    EXPECT_FALSE(writeFileCheckCache(FileCheckCache(), cachePath));
}

// A kill while the cache was written leaves its temporary beside it: the next check removes it,
// as every reader of a file written whole removes what such a write left.
TEST_F(GameFilesCheckTest, WhatAKilledCacheWriteLeftIsRemovedByTheNextCheck) {
    addRow(6, "PURSUIT.PAK", 10, zlibCrc(patternBytes("PURSUIT.PAK", 10)));
    scratch.write("game/PURSUIT.PAK", patternBytes("PURSUIT.PAK", 10));
    const pid_t ended = endedProcessId();
    ASSERT_GT(ended, 0);
    const std::string left = "fileCheck.cfg.tmp." + std::to_string(ended) + ".0";
    const fs::path temporary = cachePath.parent_path() / left;
    fs::create_directories(cachePath.parent_path());
    scratch.write(fs::relative(temporary, scratch.path()).string(), std::string("PURSUIT.PAK 10 "));
    std::string log;
    EXPECT_EQ(run(folderSource("game"), log).filesRead, 1);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_NE(log.find("[MAIN] Game files: removed " + left + ", left by a write of fileCheck.cfg that was cut off\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(fs::exists(cachePath));
}

TEST_F(GameFilesCheckTest, CdImageFilesShareTheImageStamp) {
    if (!haveTool("genisoimage"))
        SKIP_WITHOUT_TOOL() << "genisoimage is missing";
    scratch.write("tree/ORVANE/PURSUIT.PAK", patternBytes("p", 900));
    scratch.write("tree/ORVANE/320/LISTHYB.PAK", patternBytes("h", 90));
    scratch.write("tree/ORVANE/README.TXT", "x");
    ASSERT_TRUE(makeIso("genisoimage", 2, scratch.file("tree"), scratch.file("disc.iso")));
    addRow(6, "PURSUIT.PAK", 900, zlibCrc(patternBytes("p", 900)));
    addRow(11, "LISTHYB.PAK", 90, zlibCrc(patternBytes("h", 90)));

    GameFilesSource source;
    source.kind = 4;
    source.folder = scratch.path() / "disc.iso";
    source.image = std::make_shared<CdImage>();
    ASSERT_TRUE(source.image->open(source.folder, {}));
    source.folderInImage = "ORVANE";
    EXPECT_EQ(listGameFileNames(source, editions), (std::vector<std::string>{"320/LISTHYB.PAK", "PURSUIT.PAK"}));

    std::string log;
    EXPECT_EQ(run(source, log).filesRead, 2);
    EXPECT_EQ(log, "[MAIN] Game files: a known edition\n");
    EXPECT_EQ(run(source, log).filesRead, 0);
    touch("disc.iso", 5);
    EXPECT_EQ(run(source, log).filesRead, 2);
    const std::string cache = text("user/fileCheck.cfg");
    EXPECT_NE(cache.find("file = " + source.folder.string() + "|ORVANE|320/LISTHYB.PAK "), std::string::npos) << cache;
}

TEST_F(GameFilesCheckTest, CheckThreadWorksOnItsOwnCopies) {
    addRow(6, "PURSUIT.PAK", 10, zlibCrc(patternBytes("PURSUIT.PAK", 10)));
    scratch.write("game/PURSUIT.PAK", patternBytes("PURSUIT.PAK", 10));
    replaceKnownEditions(std::make_shared<const KnownEditions>(editions));
    resetFolderSetupForTests();
    gameFilesCheckWanted = true;
    gameFilesSource = folderSource("game");
    fileCheckPath = cachePath;
    startGameFilesCheck();
    // What it was started with may change at once without touching the running check.
    resetFolderSetupForTests();
    replaceKnownEditions(nullptr);
    while (isGameFilesCheckRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(cachePath));
    FileCheckCache cache;
    readFileCheckCache(cache, cachePath);
    EXPECT_EQ(cache.entries.size(), 1u);
}

TEST(KnownEditionsTable, BuiltInRowsAndLists) {
    std::shared_ptr<const KnownEditions> table = getKnownEditions();
    auto has = [&](size_t list, const std::string& name, uint32_t size, uint32_t crc) {
        for (const KnownEditionFile& row : (*table)[list])
            if (name == row.name && row.size == size && row.crc == crc)
                return true;
        return false;
    };
    EXPECT_TRUE(has(0, "LISTBOD2.PAK", 268430, 0x1B18FC8B));
    EXPECT_TRUE(has(1, "PERE.PAK", 296437, 0x52F18C89));
    EXPECT_TRUE(has(2, "MER.PAK", 79049, 0x4BC43BD9));
    EXPECT_TRUE(has(4, "AN1.PAK", 306902, 0x66F1688D) && has(5, "AN1.PAK", 306902, 0x66F1688D));
    EXPECT_TRUE(has(6, "PURSUIT.PAK", 10869, 0x97E4DE09) && has(11, "PURSUIT.PAK", 10869, 0x97E4DE09));
    EXPECT_TRUE(has(11, "OBR_RESS.PAK", 1377974, 0x748CDA81) && has(11, "OBR_RESS.PAK", 4458284, 0x64792F3E));
    const int lists[] = {0, 1, 2, 4, 6, 11};
    for (int kind = 0; kind <= 5; ++kind)
        EXPECT_EQ(missingFilesListOfKind(kind), lists[kind]);
    EXPECT_EQ(missingFilesListOfKind(6), -1);
}

} // namespace
