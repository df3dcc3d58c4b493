// The third game's narration timings: the table found in an executable's bytes, refused when
// damaged, and the choice between it and the built-in tables.
#include "audio/audio.h"
#include "audio/bookNarration.h"
#include "data/data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// An executable blob holding the timing table at `at`: 40 rows of 10 entries (seconds, track),
// rows of the books of the default table, the rest empty.
std::vector<uint8_t> executableWithTable(size_t at, size_t size = 4096) {
    std::vector<uint8_t> blob(size);
    for (size_t i = 0; i < size; ++i)
        blob[i] = uint8_t(i * 7 + 3); // filler that never looks like the table
    std::memset(blob.data() + at, 0, 40 * 30);
    for (const NarrationRow& row : std::vector<NarrationRow>(narrationDefault, narrationDefault + kNarrationBuiltInRows)) {
        for (int page = 0; page < 10 && row.pages[page]; ++page) {
            uint8_t* entry = blob.data() + at + size_t(row.book) * 30 + size_t(page) * 3;
            entry[0] = uint8_t(row.pages[page] >> 8); // seconds, little-endian 16-bit
            entry[1] = 0;
            entry[2] = uint8_t(row.pages[page]); // track
        }
    }
    return blob;
}

TEST(BookNarration, TheExecutablesTableIsFoundAndDamageRefusesIt) {
    std::vector<NarrationRow> rows;
    size_t offset = 0;
    const std::vector<uint8_t> good = executableWithTable(1000);
    ASSERT_TRUE(scanNarrationTable(good.data(), good.size(), rows, offset));
    EXPECT_EQ(offset, 1000u);
    ASSERT_EQ(rows.size(), size_t(kNarrationBuiltInRows));
    for (int i = 0; i < kNarrationBuiltInRows; ++i) {
        EXPECT_EQ(rows[size_t(i)].book, narrationDefault[i].book);
        EXPECT_EQ(std::memcmp(rows[size_t(i)].pages, narrationDefault[i].pages, sizeof rows[0].pages), 0) << i;
    }
    struct Case {
        const char* what;
        size_t at; // byte changed (relative to the table)
        uint8_t value;
        size_t size;
    } cases[] = {
        {"row 5 holds track 70", 5 * 30 + 2, 70, 4096},          {"row 2's second entry says 121 seconds", 2 * 30 + 3, 121, 4096},
        {"row 1's track is 51 no more: no shape", 32, 50, 4096}, {"a blob below 1200 bytes", 0, 0, 1199},
        {"a blob above 1 MiB", 0, 0, (size_t(1) << 20) + 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> blob = executableWithTable(0, std::max<size_t>(c.size, 1300));
        blob.resize(c.size);
        if (c.value)
            blob[c.at] = c.value;
        EXPECT_FALSE(scanNarrationTable(blob.data(), blob.size(), rows, offset)) << c.what;
        EXPECT_TRUE(rows.empty()) << c.what;
    }
    // Fewer than 20 rows with narration: no table.
    std::vector<uint8_t> few = executableWithTable(0);
    std::memset(few.data() + 11 * 30, 0, 29 * 30);
    EXPECT_FALSE(scanNarrationTable(few.data(), few.size(), rows, offset));
}

TEST(BookNarration, TheLanguagesTablesDifferOnlyInSeconds) {
    EXPECT_EQ(builtInNarrationTable("FRANCAIS"), narrationFrancais);
    EXPECT_EQ(builtInNarrationTable("francais"), narrationDefault); // exact names only
    EXPECT_EQ(builtInNarrationTable("ENGLISH"), narrationDefault);
    for (const NarrationRow* table : {narrationEspagnol, narrationFrancais, narrationDeutsch, narrationItaliano})
        for (int i = 0; i < kNarrationBuiltInRows; ++i)
            for (int page = 0; page < 10; ++page)
                EXPECT_EQ(table[i].pages[page] & 0xFF, narrationDefault[i].pages[page] & 0xFF);
    EXPECT_EQ(narrationDeutsch[9].pages[4], 56 | 16 << 8); // book 10's last page
    // A language pack makes the built-in table of its language serve.
    languagePackPrefix = "Languages/French/";
    gameLanguage = "FRANCAIS";
    int rows = 0;
    EXPECT_EQ(chooseNarrationTable(rows), narrationFrancais);
    EXPECT_EQ(rows, kNarrationBuiltInRows);
    languagePackPrefix.clear();
    gameLanguage.clear();
}

} // namespace
