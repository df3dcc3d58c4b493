// The PAK reader against archives written by the independent python3 writer and by PakWriter.
#include "data/data.h"
#include "data/dataFile.h"
#include "data/pakArchive.h"
#include "explodeReference.h"
#include "support/dataFolder.h"
#include "support/hex.h"
#include "support/implodeEncoder.h"
#include "support/logCapture.h"
#include "support/missingTools.h"
#include "support/pakWriter.h"
#include "support/rawDeflate.h"
#include "support/scratchFolder.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = uint8_t("entries of the archive "[i % 23] + (i / 23) % 3);
    return out;
}

struct Loaded {
    std::vector<uint8_t> bytes;
    bool ok = false;
    bool readable = false; // loadPakEntry: the header can be used
    std::string log;
};

Loaded load(const char* name, int index) {
    LogCapture capture;
    int size = -1;
    uint8_t* p = loadPak(name, index, &size);
    Loaded r;
    r.log = capture.text();
    r.ok = p != nullptr;
    if (p)
        r.bytes.assign(p, p + size);
    std::free(p);
    return r;
}

// loadPakEntry, with its log.
Loaded loadEntry(const char* name, int index, uint32_t sizeLimit, int& size) {
    PakEntry entry;
    Loaded r;
    r.log = captureLog([&] { entry = loadPakEntry(name, index, sizeLimit); });
    r.ok = entry.bytes != nullptr;
    r.readable = entry.readable;
    if (entry.bytes)
        r.bytes.assign(entry.bytes, entry.bytes + entry.size);
    std::free(entry.bytes);
    size = entry.size;
    return r;
}

int quietSize(const char* name, int index) {
    int size = -1;
    captureLog([&] { size = getPakSize(name, index); });
    return size;
}

} // namespace

TEST(PakArchive, ReadsEveryKindOfEntryOfThePythonWrittenArchive) {
    if (!haveTool("python3"))
        SKIP_WITHOUT_TOOL() << "python3 missing";
    DataFolder data;
    const std::vector<uint8_t> plain = pattern(1000), text = pattern(30000), filler = pattern(4096);
    const std::vector<uint8_t> imploded4 = implode(text, 4), imploded2 = implode(plain, 2);
    std::vector<uint8_t> cutShort(40, 0);
    cutShort[0] = 1;
    cutShort[1] = 2;
    const std::string longName(300, 'N');
    data.write("spec.json", R"({"trailingEmptySlots": 3, "entries": [
        {"data": ")" + hex(plain) +
                                R"(", "name": "PLAIN"},
        {"data": ")" + hex(imploded4) +
                                R"(", "method": 1, "info": 4, "unpackedSize": 30000},
        {"data": ")" + hex(imploded2) +
                                R"(", "method": 1, "info": 2, "unpackedSize": 1000, "extraSize": 12},
        {"data": ")" + hex(text) +
                                R"(", "deflate": true, "unpackedSize": 30000, "name": ")" + longName + R"("},
        {"data": "010203", "method": 2},
        {"data": "010203", "method": 200},
        {"data": ")" + hex(filler) +
                                R"(", "packedSize": 0, "unpackedSize": 0},
        {"data": "0102", "packedSize": 40}]})");
    ASSERT_EQ(runCommand("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/pakWriter.py") + " " +
                         shellQuoted(data.file("MIXED.PAK")) + " " + shellQuoted(data.file("spec.json"))),
              0);
    EXPECT_EQ(getPakNumFiles("MIXED"), 8);

    struct Case {
        int index;
        const std::vector<uint8_t>* bytes; // null: the load fails
        int size;                          // getPakSize
        const char* log;                   // in the log of the load
    };
    // An unknown method loads as a buffer that holds none of the entry's data, of size 0.
    const std::vector<uint8_t> none;
    const Case cases[] = {
        {0, &plain, 1000, ""},
        {1, &text, 30000, ""},
        {2, &plain, 1000, ""}, // extra header of 12 bytes
        {3, &text, 30000, ""}, // raw deflate behind a 300-byte name
        {4, &none, 0, "[PAK] Warning: DOS buffer skipover - unknown compressionFlag 2\n"},
        {5, &none, 0, "[PAK] Warning: DOS buffer skipover - unknown compressionFlag -56\n"},
        {6, &filler, 4096, ""}, // size 0 reads as 4096
        // 2 bytes where 40 are announced: the rest reads as 0
        {7, &cutShort, 40,
         "[PAK] Warning: entry 7 of 'MIXED' is cut short by the end of the file: 2 of its 40 bytes, the rest read as "
         "zeros\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.index));
        EXPECT_EQ(quietSize("MIXED", c.index), c.size);
        const Loaded r = load("MIXED", c.index);
        EXPECT_EQ(r.ok, c.bytes != nullptr);
        if (c.bytes) {
            EXPECT_EQ(r.bytes, *c.bytes);
        }
        EXPECT_NE(r.log.find(c.log), std::string::npos) << r.log;

        // One open gives the size, the same bytes and the same lines; an entry of size 0 is not
        // loaded at all, but one of an unknown method is readable, as loadPak loads it, and its
        // warning is written all the same. Only measuring is quiet.
        int size = -1;
        const Loaded entry = loadEntry("MIXED", c.index, UINT32_MAX, size);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(entry.readable, r.ok);
        EXPECT_EQ(entry.ok, c.bytes != nullptr && c.size > 0);
        EXPECT_EQ(entry.bytes, r.bytes);
        EXPECT_EQ(entry.log, r.log);
        EXPECT_EQ(loadEntry("MIXED", c.index, 0, size).log, "");
    }
    // At the size limit only the size is read.
    for (uint32_t limit : {0u, 29999u, 30000u, 30001u}) {
        int size = -1;
        const Loaded entry = loadEntry("MIXED", 1, limit, size);
        EXPECT_EQ(size, 30000) << limit;
        EXPECT_EQ(entry.ok, limit > 30000) << limit;
        EXPECT_EQ(entry.log, "") << limit;
    }
    int size = -1;
    const Loaded missing = loadEntry("NOSUCH", 0, UINT32_MAX, size);
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.readable);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(missing.log, "[PAK] Warning: DOS buffer skipover - loadPak index 0 for 'NOSUCH' (numFiles=0)\n");
}

TEST(PakArchive, EntriesCutShortByTheFileReadAsFarAsTheyGo) {
    DataFolder data;
    struct Case {
        const char* name;
        std::vector<uint8_t> stored;   // the last entry's bytes in the file
        uint32_t packedSize;           // as its header declares it
        std::vector<uint8_t> expected; // what loadPak gives; empty: nothing
        const char* log;               // in the log of the load
    };
    std::vector<uint8_t> threeThenZeros(50, 0);
    threeThenZeros[0] = 7;
    threeThenZeros[1] = 8;
    threeThenZeros[2] = 9;
    const Case cases[] = {
        {"EMPTYLAST",
         {},
         0,
         std::vector<uint8_t>(4096, 0),
         "[PAK] Warning: entry 1 of 'EMPTYLAST' is cut short by the end of the file: 0 of its 4096 bytes"},
        {"SHORTLAST",
         {7, 8, 9},
         50,
         threeThenZeros,
         "[PAK] Warning: entry 1 of 'SHORTLAST' is cut short by the end of the file: 3 of its 50 bytes"},
        {"HUGE", {7, 8, 9}, 0xFFFFFF, {}, "[PAK] Error: entry 1 of 'HUGE' declares 16777215 bytes, more than the file holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PakWriter pak;
        pak.addStored(pattern(10));
        PakWriterEntry last;
        last.data = c.stored;
        last.packedSize = c.packedSize;
        pak.add(last);
        data.writePak(c.name, pak);
        EXPECT_EQ(load(c.name, 0).bytes, pattern(10));
        const Loaded r = load(c.name, 1);
        EXPECT_EQ(r.ok, !c.expected.empty());
        EXPECT_EQ(r.bytes, c.expected);
        EXPECT_NE(r.log.find(c.log), std::string::npos) << r.log;
        // Both ask the same of the header: getPakSize gives what loadPak delivers.
        EXPECT_EQ(quietSize(c.name, 1), int(c.expected.size()));
    }
}

TEST(PakArchive, CountsEntriesUpToTheLastNonZeroSlot) {
    DataFolder data;
    PakWriter one;
    one.addStored({7});
    data.writePak("ONE", one);
    EXPECT_EQ(getPakNumFiles("ONE"), 1);

    PakWriter trailing;
    trailing.addStored({1});
    trailing.addStored({2});
    trailing.setTrailingEmptySlots(5);
    data.writePak("TRAIL", trailing);
    EXPECT_EQ(getPakNumFiles("TRAIL"), 2);

    // a zero slot in the middle still counts; loading it reads a header at byte 0
    std::vector<uint8_t> middle = PakWriter(trailing).bytes();
    std::vector<uint8_t> b = middle;
    b[8] = b[9] = b[10] = b[11] = 0; // slot 1
    b[12] = middle[8];               // slot 2 takes entry 1
    b[13] = middle[9];
    data.write("MIDDLE.PAK", b);
    EXPECT_EQ(getPakNumFiles("MIDDLE"), 3);
    EXPECT_EQ(load("MIDDLE", 2).bytes, std::vector<uint8_t>{2});

    EXPECT_EQ(getPakNumFiles("NOSUCH"), 0);
}

TEST(PakArchive, DamagedTablesGiveFewEntriesFast) {
    DataFolder data;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int numFiles;
    };
    const Case cases[] = {
        {"EMPTY", {}, 0},
        {"SHORT", {0, 0, 0, 0, 8, 0}, 0},
        {"BELOW8", {0, 0, 0, 0, 4, 0, 0, 0, 9, 9, 9, 9}, 0},
        {"HUGE", {0, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}, 4},
    };
    // A count taken from the damaged first offset would loop a billion times; the exact counts
    // show it is clamped to what the file holds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.write(std::string(c.name) + ".PAK", c.bytes);
        EXPECT_EQ(getPakNumFiles(c.name), c.numFiles);
        EXPECT_FALSE(load(c.name, 0).ok && c.numFiles == 0);
    }
}

TEST(PakArchive, IndicesOutsideTheTableWarnAndNeverReadOutsideTheFile) {
    DataFolder data;
    PakWriter pak;
    pak.addStored(pattern(10));
    pak.addStored(pattern(20));
    data.writePak("TWO", pak);
    for (int index : {2, -1, 1000000, -2000000000, 2147483647}) {
        SCOPED_TRACE(index);
        const Loaded r = load("TWO", index);
        EXPECT_NE(
            r.log.find("[PAK] Warning: DOS buffer skipover - loadPak index " + std::to_string(index) + " for 'TWO' (numFiles=2)"),
            std::string::npos)
            << r.log;
    }
    EXPECT_NE(captureLog([&] { getPakSize("TWO", 5); }).find("getPakSize index 5 for 'TWO' (numFiles=2)"), std::string::npos);
}

// Compressed entries are used as the decoders leave them: an imploded stream that ends early
// decodes on with zero bits to the bytes the python decoder gives; deflate data that stops short
// (damaged, or a stored size 0 read as 4096) gives what it decoded, the rest zeros, and one line.
TEST(PakArchive, CompressedEntriesLoadAsFarAsTheirDataDecodes) {
    if (!haveTool("python3"))
        SKIP_WITHOUT_TOOL() << "python3 missing";
    DataFolder data;
    const std::vector<uint8_t> text = pattern(5000);
    PakWriter pak;
    PakWriterEntry imploded;
    imploded.data = implode(text, 6);
    imploded.data.resize(imploded.data.size() / 3);
    imploded.method = 1;
    imploded.info = 6;
    imploded.unpackedSize = 5000;
    pak.add(imploded);
    PakWriterEntry damaged;
    damaged.data = {0xFF, 0xFF, 0xFF, 0xFF};
    damaged.method = 4;
    damaged.unpackedSize = 100;
    pak.add(damaged);
    PakWriterEntry sizeZero;
    sizeZero.data = rawDeflate(pattern(100));
    sizeZero.method = 4;
    sizeZero.unpackedSize = 0;
    pak.add(sizeZero);
    data.writePak("SHORT", pak);

    const std::vector<uint8_t> reference = explodeByReference({{imploded.data, 5000, 6}})[0];
    ASSERT_EQ(reference.size(), 5000u);
    EXPECT_NE(reference, text); // the zero bits decode to other bytes than the whole stream held
    std::vector<uint8_t> deflated = pattern(100);
    deflated.resize(4096, 0);
    struct Case {
        int index;
        std::vector<uint8_t> bytes;
        std::string log;
    };
    const Case cases[] = {
        {0, reference, ""},
        {1, std::vector<uint8_t>(100, 0), "[PAK] Warning: entry 1 of 'SHORT' decodes to 0 of its 100 bytes (method 4), the rest "
                                          "read as zeros\n"},
        {2, deflated, "[PAK] Warning: entry 2 of 'SHORT' decodes to 100 of its 4096 bytes (method 4), the rest read as zeros\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const Loaded r = load("SHORT", c.index);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.bytes == c.bytes);
        EXPECT_EQ(r.log, c.log);
        EXPECT_EQ(quietSize("SHORT", c.index), int(c.bytes.size()));
    }
}

TEST(PakArchive, LoadIntoRefusesWhatDoesNotFitOrCannotLoad) {
    DataFolder data;
    PakWriter pak;
    pak.addStored(pattern(64));
    PakWriterEntry unknownMethod;
    unknownMethod.data = pattern(64);
    unknownMethod.method = 2;
    pak.add(unknownMethod);
    data.writePak("INTO", pak);
    std::vector<uint8_t> buffer(64, 0xEE);
    EXPECT_TRUE(loadPakInto("INTO", 0, buffer.data(), buffer.size()));
    EXPECT_EQ(buffer, pattern(64));
    // An entry of an unknown method loads, and nothing of it is copied.
    std::vector<uint8_t> untouched(64, 0xEE);
    EXPECT_TRUE(captureLog([&] { EXPECT_TRUE(loadPakInto("INTO", 1, untouched.data(), untouched.size())); })
                    .find("unknown compressionFlag 2") != std::string::npos);
    EXPECT_EQ(untouched, std::vector<uint8_t>(64, 0xEE));

    struct Case {
        const char* name;
        int index;
        size_t capacity;
        const char* log;
    };
    const Case cases[] = {
        {"INTO", 0, 63, "[PAK] Error: entry 0 of 'INTO' (64 bytes) does not fit in 63 bytes"},
        {"NOSUCH", 0, 64, "numFiles=0"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> dest(64, 0xEE);
        LogCapture capture;
        EXPECT_FALSE(loadPakInto(c.name, c.index, dest.data(), c.capacity));
        EXPECT_NE(capture.text().find(c.log), std::string::npos);
        EXPECT_EQ(std::count(dest.begin(), dest.end(), 0xEE), 64) << "destination untouched";
    }
}

TEST(PakArchive, LoadFileGivesTheSizeToItsCaller) {
    DataFolder data;
    data.write("FILE.BIN", pattern(321));
    int size = 0;
    uint8_t* p = loadFile("FILE.BIN", &size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(size, 321);
    EXPECT_EQ(loadedFileSize, 321);
    EXPECT_EQ(std::vector<uint8_t>(p, p + size), pattern(321));
    std::free(p);
}

TEST(PakArchive, LoadsOnSeveralThreadsAtOnceEachWithItsOwnSizes) {
    DataFolder data;
    PakWriter pak;
    for (int k = 0; k < 4; ++k) {
        PakWriterEntry e;
        const std::vector<uint8_t> plain = pattern(3000 + 1000 * size_t(k));
        e.data = implode(plain, uint8_t(2 * (k % 4)));
        e.method = 1;
        e.info = uint8_t(2 * (k % 4));
        e.unpackedSize = uint32_t(plain.size());
        pak.add(e);
        data.write("FILE" + std::to_string(k) + ".BIN", pattern(100 + size_t(k)));
    }
    data.writePak("SHARED", pak);
    bool right[4] = {};
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&right, k] {
            bool all = true;
            for (int round = 0; round < 20; ++round) {
                int size = 0;
                uint8_t* p = loadPak("SHARED", k, &size);
                all = all && p && std::vector<uint8_t>(p, p + size) == pattern(3000 + 1000 * size_t(k));
                std::free(p);
                int fileSize = 0;
                uint8_t* f = loadFile(("FILE" + std::to_string(k) + ".BIN").c_str(), &fileSize);
                all = all && fileSize == 100 + k && loadedFileSize == 100 + k;
                std::free(f);
            }
            right[k] = all;
        });
    for (auto& t : threads)
        t.join();
    for (bool r : right)
        EXPECT_TRUE(r);
}

TEST(PakArchiveDeathTest, AMissingArchiveEndsTheProgramWithALogLineAndCode1) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DataFolder data;
    // A blocking error box would hang here; the test's own time limit catches that.
    EXPECT_EXIT(
        {
            dup2(2, 1); // the log goes to standard output; let the death test see it
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            loadPakOrExit("LISTBODY", 3);
        },
        testing::ExitedWithCode(1), "loadPak index 3 for 'LISTBODY' \\(numFiles=0\\).*\\[FILE\\] Error: LISTBODY");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            loadFile("MISSING.DAT");
        },
        testing::ExitedWithCode(1), "\\[FILE\\] Error: MISSING.DAT");
}

// Sizes and offsets are 64-bit through the file layer: an archive of 4 GiB and more is not read
// as the few bytes past 4 GiB, and is refused since its entries' 32-bit offsets cannot reach it.
TEST(PakArchive, AnArchiveLargerThanItsOffsetsCanAddressIsRefused) {
    DataFolder data;
    PakWriter pak;
    pak.addStored(pattern(100));
    pak.writeTo(data.file("HUGE.PAK"));
    const uint64_t hugeSize = (uint64_t(4) << 30) + 1024;
    std::error_code ec;
    std::filesystem::resize_file(data.file("HUGE.PAK"), hugeSize, ec); // sparse: no disk used
    ASSERT_FALSE(ec) << ec.message();

    DataFile file;
    ASSERT_TRUE(file.open("HUGE.PAK"));
    EXPECT_EQ(uint64_t(file.getSize()), hugeSize);
    file.seek(int64_t(hugeSize) - 4, 0);
    uint8_t tail[8];
    EXPECT_EQ(file.read(tail, sizeof tail), 4u);
    file.close();

    std::string log = captureLog([&] { EXPECT_EQ(getPakNumFiles("HUGE"), 0); });
    EXPECT_NE(log.find("[PAK] Error: HUGE.PAK is 4294968320 bytes, larger than a PAK archive can address"), std::string::npos)
        << log;
    Loaded entry = load("HUGE", 0);
    EXPECT_FALSE(entry.ok);
}
