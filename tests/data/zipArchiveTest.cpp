// ZIP archives read as unzip reads them (archives from python's zipfile and Info-ZIP zip), the
// archive faults that must be refused, and the texture packs indexed over several archives.
#include "data/data.h"
#include "data/gameDetection.h"
#include "data/texturePacks.h"
#include "data/zipArchive.h"
#include "discFixtures.h"
#include "support/littleEndian.h"
#include "support/logCapture.h"
#include "support/missingTools.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

bool haveZipTools() { return haveTool("python3") && haveTool("zip") && haveTool("unzip"); }

// Lays out five files below root. Mixed case and nested folders exercise the name lookup, and the
// sizes run from 0 to 70000, past what 16 bits hold. A file added here also changes the count of 5
// expected by the reading test.
void writeZipTree(const ScratchFolder& s, const std::string& root) {
    const std::pair<const char*, size_t> files[] = {
        {"a.txt", 12}, {"Textures/VELD1/Room01.PNG", 3000}, {"Big.bin", 70000}, {"empty.dat", 0}, {"Sub/Deeper/X.DAT", 777},
    };
    for (const auto& [name, size] : files) {
        // Half pattern, half repeats: deflate has something to do.
        std::vector<uint8_t> bytes = patternBytes(name, size / 2);
        // Pads to the exact size, odd ones included: 777 gives 388 pattern bytes and then 389
        // times 'z'.
        bytes.resize(size, 'z');
        s.write(root + "/" + name, bytes);
    }
}

// Takes the expected names from unzip itself, which prints one per line. Folder entries end in a
// slash and are dropped, because the archive index holds files only.
std::vector<std::string> unzipNames(const std::string& zip) {
    std::vector<std::string> names;
    std::istringstream lines(commandOutput("unzip -Z1 " + shellQuoted(zip)));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.back() != '/')
            names.push_back(line);
    return names;
}

struct ZipMaker {
    const char* name;
    std::string command; // {zip} and {dir} are replaced
};

// Values go in already quoted for the shell, so placeholders must stand bare in a command. Each
// search starts again at the front, so a value must not contain its own key or the loop would not
// end.
std::string fill(std::string command, const std::string& zip, const std::string& dir, const std::string& comment) {
    auto replace = [&](const std::string& key, const std::string& value) {
        for (size_t at; (at = command.find(key)) != std::string::npos;)
            command.replace(at, key.size(), value);
    };
    replace("{zip}", shellQuoted(zip));
    replace("{dir}", shellQuoted(dir));
    replace("{comment}", shellQuoted(comment));
    replace("{writer}", shellQuoted(sourceDir() + "/tools/fixtures/zipWriter.py"));
    return command;
}

} // namespace

TEST(ZipArchive, ReadsEveryEntryAsUnzipExtractsIt) {
    if (!haveZipTools())
        SKIP_WITHOUT_TOOL() << "zip tools missing";
    // 65535 is the longest comment a ZIP can carry, its length field having 16 bits. It puts the
    // end record as far from the end of the file as possible, which tests how far back the reader
    // searches.
    const ZipMaker makers[] = {
        {"zipfile stored", "python3 {writer} {zip} {dir}"},
        {"zipfile deflated", "python3 {writer} {zip} {dir} --method deflated"},
        {"zipfile long comment and folders", "python3 {writer} {zip} {dir} --method deflated --comment-size 65535 --folders"},
        {"zip deflated", "cd {dir} && zip -q -r {zip} ."},
        {"zip stored", "cd {dir} && zip -q -0 -r {zip} ."},
        {"zip long comment", "cd {dir} && zip -q -r {zip} . && zip -q -z {zip} < {comment}"},
    };
    ScratchFolder s;
    writeZipTree(s, "tree");
    s.write("comment.txt", std::string(65535, 'c'));
    int index = 0;
    for (const ZipMaker& maker : makers) {
        SCOPED_TRACE(maker.name);
        // Each maker gets its own archive and output folder, so files left by one cannot satisfy
        // the checks of the next. Some commands change folder before they use this path, so it
        // must be absolute.
        const std::string zip = s.file("pack" + std::to_string(++index) + ".zip");
        const std::string out = s.file("out" + std::to_string(index));
        ASSERT_EQ(runCommand(fill(maker.command, zip, s.file("tree"), s.file("comment.txt"))), 0);
        ASSERT_EQ(runCommand("unzip -q " + shellQuoted(zip) + " -d " + shellQuoted(out)), 0);

        ZipArchive archive;
        ASSERT_TRUE(archive.open(zip));
        const std::vector<std::string> names = unzipNames(zip);
        EXPECT_EQ(archive.entries.size(), names.size()); // folder entries are not indexed
        // Without this count, an empty listing matched by an empty index would skip the loop below
        // and pass.
        EXPECT_EQ(names.size(), 5u);
        for (const std::string& name : names) {
            const ZipEntry* entry = archive.findEntry(name);
            ASSERT_NE(entry, nullptr) << name;
            ByteBuffer bytes;
            ASSERT_TRUE(archive.readEntry(*entry, bytes)) << name;
            EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), s.read("out" + std::to_string(index) + "/" + name))
                << name;
        }
        // Any case, either separator.
        EXPECT_NE(archive.findEntry("TEXTURES\\veld1\\room01.png"), nullptr);
        // The index keys are lower case with forward slashes, which is why the lookup above
        // succeeds with capitals and backslashes.
        EXPECT_EQ(archive.entries.count("textures/veld1/room01.png"), 1u);
        // A folder is not found even when the archive has an entry of its own for it, as the one
        // made with --folders does.
        EXPECT_EQ(archive.findEntry("Textures/VELD1"), nullptr);
    }
}

namespace {

// Returns the first match at or after from, or npos. The bound keeps the comparison inside the
// buffer, so input shorter than the pattern simply finds nothing.
size_t findBytes(const std::vector<uint8_t>& bytes, const std::string& what, size_t from = 0) {
    for (size_t p = from; p + what.size() <= bytes.size(); ++p)
        if (std::equal(what.begin(), what.end(), bytes.begin() + p))
            return p;
    return std::string::npos;
}

} // namespace

TEST(ZipArchive, RefusesDamagedArchivesAndEntries) {
    if (!haveZipTools())
        SKIP_WITHOUT_TOOL() << "zip tools missing";
    ScratchFolder s;
    s.write("one/data.bin", std::string(5000, 'd'));
    // With a single file in the archive there is one directory record, so the offsets below all
    // refer to data.bin.
    ASSERT_TRUE(makeZip(s.file("good.zip"), s.file("one"), "--method deflated"));
    const std::vector<uint8_t> good = s.read("good.zip");
    const size_t central = findBytes(good, "PK\x01\x02");
    const size_t end = findBytes(good, "PK\x05\x06");
    ASSERT_NE(central, std::string::npos);
    ASSERT_NE(end, std::string::npos);

    // One change to a good archive and what the reader must make of it. The lambdas may use
    // central and end because each starts from an unmodified copy, where those offsets still hold.
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        bool opens;      // the archive still opens
        bool entryReads; // data.bin still reads
        const char* log; // expected in the log, when not empty
    };
    // Offsets from central are fields of the directory record: 8 flags, 10 method, 20 packed size,
    // 24 unpacked size, 28 name length, 42 local header position. From end, 16 is the directory
    // position and 20 the comment length.
    const Damage damages[] = {
        {"21 bytes", [](auto& b) { b.resize(21); }, false, false, ""},
        {"end record cut off", [&](auto& b) { b.resize(end + 10); }, false, false, ""},
        {"comment length past the file",
         [&](auto& b) {
             // Little endian 0x03E8, a claimed comment of 1000 bytes. This one is tolerated: the
             // archive opens and the entry reads.
             b[end + 20] = 0xE8;
             b[end + 21] = 0x03;
         },
         true, true, ""},
        {"directory past the end record", [&](auto& b) { set32(b, end + 16, uint32_t(end)); }, false, false, "outside the file"},
        {"directory signature", [&](auto& b) { b[central + 2] = 9; }, false, false, "damaged central directory"},
        {"name longer than the directory",
         [&](auto& b) {
             b[central + 28] = 0xFF;
             b[central + 29] = 0xFF;
         },
         false, false, "damaged"},
        {"one byte more after inflating", [&](auto& b) { set32(b, central + 24, 5001); }, true, false, "recorded size"},
        {"one byte less after inflating", [&](auto& b) { set32(b, central + 24, 4999); }, true, false, "recorded size"},
        {"an impossible size", [&](auto& b) { set32(b, central + 24, 400000000); }, true, false, "claims"},
        {"local header past the end", [&](auto& b) { set32(b, central + 42, uint32_t(b.size())); }, true, false, ""},
        {"compressed bytes past the end", [&](auto& b) { set32(b, central + 20, 100000); }, true, false, ""},
        {"local header signature", [](auto& b) { b[1] = 'X'; }, true, false, ""},
        {"unknown method", [&](auto& b) { b[central + 10] = 12; }, true, false, "method 12"},
        {"encrypted flag", [&](auto& b) { b[central + 8] |= 1; }, true, false, "encrypted"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::vector<uint8_t> bytes = good;
        d.change(bytes);
        s.write("damaged.zip", bytes);
        ZipArchive archive;
        LogCapture capture;
        const bool opened = archive.open(s.file("damaged.zip"));
        bool read = false;
        // The lookup also runs after a failed open, where it must lead to no readable entry, as
        // the cases that do not open expect read to stay false.
        if (const ZipEntry* entry = archive.findEntry("data.bin")) {
            ByteBuffer out;
            read = archive.readEntry(*entry, out);
            EXPECT_TRUE(!read || out.size() == 5000);
        }
        // Taken after both steps, so the expected message may come from opening or from reading.
        const std::string log = capture.text();
        EXPECT_EQ(opened, d.opens);
        EXPECT_EQ(read, d.entryReads);
        // An empty expected text is found at position 0, so those cases accept any log.
        EXPECT_NE(log.find(d.log), std::string::npos) << log;
    }
}

TEST(ZipArchive, RefusesZip64AndEncryptedEntriesFromInfoZip) {
    if (!haveZipTools())
        SKIP_WITHOUT_TOOL() << "zip tools missing";
    ScratchFolder s;
    s.write("in/a.txt", "hello");
    s.write("in/b.txt", "world");
    // The -fz switch forces ZIP64 records, so a five-byte file is enough to test the refusal.
    ASSERT_EQ(runCommand("cd " + shellQuoted(s.file("in")) + " && zip -q -fz ../zip64.zip a.txt"), 0);
    // Two runs make a mixed archive: the password covers a.txt only, and b.txt is then added in
    // the clear.
    ASSERT_EQ(
        runCommand("cd " + shellQuoted(s.file("in")) + " && zip -q -P secret ../locked.zip a.txt && zip -q ../locked.zip b.txt"),
        0);

    // The same object is used for both archives, so an open after a refused one must work. The
    // flag starts true so that the first check passes only if open really returned false.
    ZipArchive archive;
    bool opened = true;
    std::string log = captureLog([&] { opened = archive.open(s.file("zip64.zip")); });
    EXPECT_FALSE(opened);
    EXPECT_NE(log.find("ZIP64 archives are not supported"), std::string::npos) << log;

    log = captureLog([&] { opened = archive.open(s.file("locked.zip")); });
    ASSERT_TRUE(opened);
    EXPECT_NE(log.find("1 encrypted entry left out"), std::string::npos) << log;
    EXPECT_EQ(archive.findEntry("a.txt"), nullptr);
    ASSERT_NE(archive.findEntry("b.txt"), nullptr);
    ByteBuffer out;
    EXPECT_TRUE(archive.readEntry(*archive.findEntry("b.txt"), out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "world");
}

// Packs a and b share one picture under differently cased names, which shows who wins. VELD10 is
// there to catch a prefix match that is too loose, and junk.texture and ignored.zip test a broken
// pack and a wrong extension.
TEST(TexturePacks, IndexesEveryPackOnceAndTheFirstPackInNameOrderWins) {
    if (!haveZipTools())
        SKIP_WITHOUT_TOOL() << "zip tools missing";
    ScratchFolder s;
    s.write("a/VELD1/Room01.png", "from a");
    s.write("a/VELD1/Masks/M1.PNG", "mask of a");
    s.write("a/ORVANE/Cam.png", "orvane");
    s.write("b/veld1/room01.PNG", "from b");
    s.write("b/veld1/Room02.png", std::string(3000, 'b'));
    s.write("b/VELD10/x.png", "other folder");
    s.write("c/VELD2/Room03.png", "from c");
    s.write("packs/junk.texture", "not a zip");
    s.write("packs/ignored.zip", "not a pack");
    ASSERT_TRUE(makeZip(s.file("packs/A.texture"), s.file("a"), "--folders"));
    ASSERT_TRUE(makeZip(s.file("packs/b.TEXTURE"), s.file("b"), "--method deflated"));
    ASSERT_TRUE(makeZip(s.file("packs/c.texture"), s.file("c")));

    const std::string log = captureLog([&] { scanTexturePacksIn(s.path() / "packs"); });
    EXPECT_NE(log.find("[MAIN] Texture pack A.texture: 3 pictures and masks"), std::string::npos) << log;
    // Pack b holds three files yet reports 2, while its room01 loses to the copy in A.texture.
    EXPECT_NE(log.find("[MAIN] Texture pack b.TEXTURE: 2 pictures and masks"), std::string::npos) << log;
    EXPECT_NE(log.find("[MAIN] Texture pack c.texture: 1 picture or mask\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[MAIN] Texture pack junk.texture: not a ZIP file, not used"), std::string::npos) << log;
    EXPECT_EQ(log.find("ignored.zip"), std::string::npos);

    ByteBuffer bytes;
    ASSERT_TRUE(readTexturePackFile("VELD1\\ROOM01.PNG", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "from a");
    ASSERT_TRUE(readTexturePackFile("veld1/room02.png", bytes)); // deflated
    EXPECT_EQ(bytes, ByteBuffer(3000, 'b'));
    EXPECT_FALSE(readTexturePackFile("veld1/none.png", bytes));

    int64_t written = 0;
    ASSERT_TRUE(texturePackHasFile("veld1/room02.png", &written));
    // The time reported is that of the pack file on disk, in raw clock ticks, not the time stored
    // for the entry inside it.
    EXPECT_EQ(written, int64_t(fs::last_write_time(s.file("packs/b.TEXTURE")).time_since_epoch().count()));
    EXPECT_FALSE(texturePackHasFile("veld1/masks"));

    std::vector<std::string> listed;
    listTexturePackFiles("VELD1/", listed);
    // The list merges all packs in sorted lower case. The shared room01 appears once, and the
    // slash in the prefix keeps VELD10 out.
    EXPECT_EQ(listed, (std::vector<std::string>{"veld1/masks/m1.png", "veld1/room01.png", "veld1/room02.png"}));

    // gameId is global, so it is put back after the loop. The loop uses EXPECT rather than ASSERT,
    // so a mismatch does not skip the restore.
    const GameId savedGame = gameId;
    // The last pair shows the fallback: id 9 yields the VELD1 folder.
    const std::pair<int, const char*> folders[] = {{VELD1, "VELD1"}, {PIMB, "PIMB"},     {VELD2, "VELD2"},
                                                   {VELD3, "VELD3"}, {ORVANE, "ORVANE"}, {9, "VELD1"}};
    for (const auto& [id, folder] : folders) {
        gameId = GameId(id);
        EXPECT_STREQ(getTexturePackGameFolder(), folder);
    }
    gameId = savedGame;
    // Scanning replaces the global index even when the folder does not exist, so the packs found
    // above are forgotten and do not reach later tests.
    scanTexturePacksIn(s.path() / "nothing-here");
    EXPECT_FALSE(texturePackHasFile("veld1/room01.png"));
}
