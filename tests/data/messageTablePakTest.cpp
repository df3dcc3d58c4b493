// loadTextTable through real language archives in a data folder.
#include "data/data.h"
#include "support/dataFolder.h"
#include "support/pakWriter.h"

#include <gtest/gtest.h>

namespace {

// Each test stores its languages as archives in a scratch data folder, loads the message table
// through loadTextTable and looks texts up by number. gameLanguage is a global that steers the
// choice of archive and receives its result, so it is cleared before and after a test.
class LanguageFolder : public ::testing::Test {
protected:
    void SetUp() override { gameLanguage.clear(); }
    void TearDown() override { gameLanguage.clear(); }
    void writeLanguage(const std::string& name, const std::string& text) const {
        PakWriter pak;
        pak.addStored(std::vector<uint8_t>(text.begin(), text.end()));
        // The text is entry 0; this second entry is filler.
        pak.addStored({1, 2, 3});
        ASSERT_TRUE(pak.writeTo(scratch.file(name + ".PAK")));
    }

    DataFolder scratch;
};

} // namespace

TEST_F(LanguageFolder, TheFirstLanguageFileFoundGivesTheTexts) {
    writeLanguage("FRANCAIS", "@1:Bonjour\r\n");
    // ENGLISH is written second and still wins, so the order of writing does not decide. The
    // closing 0x1A is not part of "World".
    writeLanguage("ENGLISH", "@1:Hello\r\n@2:World\x1A");
    loadTextTable(nullptr);
    EXPECT_EQ(gameLanguage, "ENGLISH");
    ASSERT_NE(findTextEntry(2), nullptr);
    EXPECT_STREQ(findTextEntry(1)->text, "Hello");
    EXPECT_STREQ(findTextEntry(2)->text, "World");
}

TEST_F(LanguageFolder, AChosenLanguageIsKept) {
    writeLanguage("ENGLISH", "@1:Hello\r\n");
    writeLanguage("DEUTSCH", "@1:Hallo\r\n@3:Tsch\xfc\x73");
    gameLanguage = "DEUTSCH";
    loadTextTable(nullptr);
    EXPECT_STREQ(findTextEntry(1)->text, "Hallo");
    EXPECT_STREQ(findTextEntry(3)->text, "Tsch\xfc\x73");
}

TEST_F(LanguageFolder, TextesComesFirst) {
    writeLanguage("USA", "@1:Howdy\r\n");
    writeLanguage("TEXTES", "@1:Texte\r\n");
    loadTextTable(nullptr);
    EXPECT_EQ(gameLanguage, "TEXTES");
    EXPECT_STREQ(findTextEntry(1)->text, "Texte");
}
