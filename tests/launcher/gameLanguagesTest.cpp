// The game languages a folder offers: the installed one told by the size of FRANCAIS.PAK, then
// the complete language folders and the stored ".language" archives of the languages root.
#include "gameFolderFixture.h"
#include "support/missingTools.h"

namespace fs = std::filesystem;

namespace {

// Keeps the order and any duplicates, so the comparisons below check the sequence of the entries
// as well as which ones are there.
std::vector<std::string> codesOf(const std::vector<LanguageEntry>& entries) {
    std::vector<std::string> codes;
    for (const LanguageEntry& entry : entries)
        codes.push_back(entry.code);
    return codes;
}

class GameLanguagesTest : public GameFolderTest {
protected:
    // Relative to the test's folder and ending in a slash: a language name is appended straight to
    // it, and folder() gives the full path where a command needs one.
    const std::string languages = "launcherFiles/UserData/Orvane/Languages/";

    void completeFolder(const std::string& name) {
        for (const char* file : {"FRANCAIS.PAK", "SAMPLES.PAK", "LISTLIFE.PAK"})
            touch(languages + name + "/" + file);
    }
    // A ".language" archive of the three files, stored (zip -0) or deflated (zip -6).
    void archive(const std::string& name, bool stored) {
        const std::string source = "zipSource" + name;
        // 4000 equal characters shrink well under -6. Contents that gained nothing from deflating
        // would be stored by zip even then, and the "defN" check below would fail.
        for (const char* file : {"FRANCAIS.PAK", "SAMPLES.PAK", "LISTLIFE.PAK"})
            scratch.write(source + "/" + file, std::string(4000, 'x'));
        // zip does not create the folder its archive goes into, and no other helper need have made
        // it yet.
        fs::create_directories(folder(languages));
        // The cd makes the entries bare file names, with no folder in front. A failed ASSERT here
        // leaves only this helper, not the test that called it.
        ASSERT_EQ(runCommand("cd " + shellQuoted(folder(source)) + " && zip -q " + (stored ? "-0 " : "-6 ") +
                             shellQuoted(folder(languages + name + ".language")) + " FRANCAIS.PAK SAMPLES.PAK LISTLIFE.PAK"),
                  0);
        // The archive is what the test says it is, by zipinfo's own reading.
        const std::string methods = commandOutput("zipinfo " + shellQuoted(folder(languages + name + ".language")));
        EXPECT_NE(methods.find(stored ? " stor " : " defN "), std::string::npos) << methods;
    }
};

TEST_F(GameLanguagesTest, theInstalledLanguageByTheSizeOfItsMessageFile) {
    struct Case {
        int64_t size;
        const char* code;
        const char* displayName;
    };
    // Two sizes stand for Spanish, and 7000 belongs to no known edition: its code is empty, yet
    // the entry is still shown as English.
    const Case cases[] = {
        {7278, "ENGLISH", "English"},   {7644, "ESPAGNOL", "Español"}, {8328, "DEUTSCH", "Deutsch"},
        {7548, "ITALIANO", "Italiano"}, {7890, "FRANCAIS", "Français"}, {8499, "ESPAGNOL", "Español"},
        {7000, "", "English"},
    };
    // Made once, since every case shares this languages root; only the data folder changes from
    // case to case.
    completeFolder("Spanish");
    int folderNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string data = "data" + std::to_string(++folderNumber);
        touch(data + "/PURSUIT.PAK");
        // The lower-case name also checks that the message file is found without regard to case.
        sized(data + "/francais.pak", c.size);
        EXPECT_EQ(installedLanguageOfFolder(folder(data)), c.code);
        EXPECT_EQ(languageOfMessageFileSize(c.size), c.code);
        // The log grows over the cases, so only what this scan adds is searched. Sizes 7644 and
        // 8499 give the same summary, and the first one's line would otherwise satisfy the second.
        const std::string before = log();
        const std::vector<LanguageEntry> entries = scanLanguageFolders(folder(data));
        ASSERT_FALSE(entries.empty());
        // The first entry's code is INSTALLED for each edition; the language found shows only in
        // its display name.
        EXPECT_EQ(entries[0].code, "INSTALLED");
        EXPECT_EQ(entries[0].displayName, c.displayName);
        // The Spanish folder is offered over every edition but a Spanish one.
        const bool spanish = std::string(c.code) == "ESPAGNOL";
        const std::vector<std::string> offered =
            spanish ? std::vector<std::string>{"INSTALLED"} : std::vector<std::string>{"INSTALLED", "ESPAGNOL"};
        EXPECT_EQ(codesOf(entries), offered);
        // Size 7278 gives "installed ENGLISH, 1 language folders" and 7000 gives "installed
        // (unknown), 1 language folders". For a Spanish edition the folder left out is not counted
        // either, hence 0.
        const std::string summary = std::string("Orvane languages: installed ") + (*c.code ? c.code : "(unknown)") + ", " +
                                    (spanish ? "0" : "1") + " language folders\n";
        EXPECT_NE(log().substr(before.size()).find(summary), std::string::npos) << log();
    }
    EXPECT_EQ(installedLanguageOfFolder(folder("nowhere")), "");
}

TEST_F(GameLanguagesTest, anIncompleteFolderIsLoggedAndNotOffered) {
    touch("data/PURSUIT.PAK");
    sized("data/FRANCAIS.PAK", 7278);
    touch(languages + "German/FRANCAIS.PAK");
    // The lower-case name counts as present: the log line expected below names LISTLIFE.PAK as the
    // one file lacking.
    touch(languages + "German/samples.pak");
    completeFolder("french"); // the game program finds the folder without regard to case too
    EXPECT_EQ(codesOf(scanLanguageFolders(folder("data"))), (std::vector<std::string>{"INSTALLED", "FRANCAIS"}));
    EXPECT_NE(log().find("Language folder " + folder(languages + "German") + " not used: it lacks LISTLIFE.PAK\n"),
              std::string::npos)
        << log();
}

TEST_F(GameLanguagesTest, storedArchivesAreOfferedAndDeflatedOnesAreNot) {
    if (!haveTool("zip") || !haveTool("zipinfo"))
        SKIP_WITHOUT_TOOL() << "Info-ZIP is not installed";
    touch("data/PURSUIT.PAK");
    sized("data/FRANCAIS.PAK", 7278);
    archive("Italian", true);
    // Holds the same three files as the Italian archive, so the compression method alone decides
    // that it is left out.
    archive("German", false);
    EXPECT_EQ(codesOf(scanLanguageFolders(folder("data"))), (std::vector<std::string>{"INSTALLED", "ITALIANO"}));
}

TEST_F(GameLanguagesTest, aLanguageCdImageInItsFolderStandsForTheFiles) {
    touch("data/PURSUIT.PAK");
    sized("data/FRANCAIS.PAK", 7278);
    // No loose .PAK file lies in the German folder, so only the image's contents can make it
    // complete.
    makeIso(languages + "German/disc.iso", {"ORVANE/FRANCAIS.PAK", "ORVANE/SAMPLES.PAK", "ORVANE/LISTLIFE.PAK"});
    EXPECT_EQ(codesOf(scanLanguageFolders(folder("data"))), (std::vector<std::string>{"INSTALLED", "DEUTSCH"}));
}

TEST_F(GameLanguagesTest, theWindowsEditionGivesOneEntryWhateverLiesBesideIt) {
    // PURSUIT.PAK under MORROWS makes this the Windows edition; the same file under ORVANE, in the
    // next test, still lets language folders be offered. 7548 is the Italian size of the first
    // test's table.
    makeIso("data/game.iso", {"MORROWS/PURSUIT.PAK"}, 7548);
    completeFolder("English");
    const std::vector<LanguageEntry> entries = scanLanguageFolders(folder("data"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].displayName, "Italiano");
    EXPECT_NE(log().find("Orvane: Windows edition (installed ITALIANO), no language folders over it"), std::string::npos);

    // A message file of no known size: the log says the language is not known, with no empty value.
    makeIso("unknown/game.iso", {"MORROWS/PURSUIT.PAK"}, 7000);
    // The first scan has already logged a Windows edition line, so only the text added from here
    // on is examined.
    const std::string before = log();
    const std::vector<LanguageEntry> unknown = scanLanguageFolders(folder("unknown"));
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].displayName, "English");
    const std::string line = log().substr(before.size());
    EXPECT_NE(line.find("Orvane: Windows edition (installed language unknown, offered as English), no language folders over it\n"),
              std::string::npos)
        << line;
    // An empty language name would leave "()" if it stood alone in the brackets, or " )" after a
    // word such as "installed".
    EXPECT_EQ(line.find("()"), std::string::npos) << line;
    EXPECT_EQ(line.find(" )"), std::string::npos) << line;
}

TEST_F(GameLanguagesTest, theInstalledLanguageOfACdImage) {
    makeIso("data/game.iso", {"ORVANE/PURSUIT.PAK"}, 7890);
    completeFolder("English");
    const std::vector<LanguageEntry> entries = scanLanguageFolders(folder("data"));
    EXPECT_EQ(codesOf(entries), (std::vector<std::string>{"INSTALLED", "ENGLISH"}));
    EXPECT_EQ(entries[0].displayName, "Français");
    CdImage image;
    ASSERT_TRUE(image.open(folder("data/game.iso"), {}));
    EXPECT_EQ(installedLanguageOfImage(image, "ORVANE"), "FRANCAIS");
    // The answer depends on the folder asked for: this image has no MORROWS, which gives an empty
    // code, as does an image that was never opened.
    EXPECT_EQ(installedLanguageOfImage(image, "MORROWS"), "");
    EXPECT_EQ(installedLanguageOfImage(CdImage(), "ORVANE"), "");
}

TEST_F(GameLanguagesTest, anotherGamesFolderOffersNothing) {
    // Without PURSUIT.PAK there is not even an INSTALLED entry, although a complete English folder
    // is waiting in the languages root.
    touch("data/MER.PAK");
    completeFolder("English");
    EXPECT_TRUE(scanLanguageFolders(folder("data")).empty());
    EXPECT_TRUE(scanLanguageFolders("").empty());
}

TEST_F(GameLanguagesTest, inDebugModeAPlainCopysLanguagesLieInItsOwnFolder) {
    touch("data/PURSUIT.PAK");
    // German lies beside the game and Italian in the usual root, so the code returned tells which
    // of the two was scanned.
    for (const char* file : {"FRANCAIS.PAK", "SAMPLES.PAK", "LISTLIFE.PAK"})
        touch(std::string("data/Languages/German/") + file);
    completeFolder("Italian");
    setDetectionDebugMode(true);
    EXPECT_EQ(codesOf(scanLanguageFolders(folder("data"))), (std::vector<std::string>{"INSTALLED", "DEUTSCH"}));
    // The mode outlives the scan call, so it must be switched off again. The check above is an
    // EXPECT, so a mismatch still reaches this line.
    setDetectionDebugMode(false);
    EXPECT_EQ(codesOf(scanLanguageFolders(folder("data"))), (std::vector<std::string>{"INSTALLED", "ITALIANO"}));
}

} // namespace
