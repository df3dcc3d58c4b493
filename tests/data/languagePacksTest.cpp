// Choosing a language pack: folders, ".language" ZIP files and CD images, for the fifth game and
// for the third game with its installed language.
#include "data/data.h"
#include "data/languagePacks.h"
#include "discFixtures.h"
#include "fileLayerFixture.h"
#include "support/logCapture.h"
#include "support/missingTools.h"

#include <filesystem>

namespace {

// Returns the captured log and hands the outcome back through selected, so that a test can check
// both from one call.
std::string selectPackLogged(const std::string& language, bool& selected) {
    return captureLog([&] { selected = selectLanguagePack(language); });
}

std::string selectCdLogged(const std::string& language, bool& selected) {
    return captureLog([&] { selected = selectLanguageCd(language); });
}

// The installed language is the fourth byte: 0 is French and 1 is English. The bytes around it are
// filler.
void writeKestovConfig(const ScratchFolder& s, const std::string& path, uint8_t code) {
    s.write(path, std::vector<uint8_t>{1, 2, 3, code, 0, 0});
}

} // namespace

using LanguagePackTest = FileLayerTest;

TEST_F(LanguagePackTest, FifthGameFolderNamesCompareWithoutCase) {
    // The folder is lower-case on disk, and the prefix must keep that spelling however the
    // language was asked for.
    for (const char* name : {"FRANCAIS.PAK", "SAMPLES.PAK", "LISTLIFE.PAK"})
        scratch.write(std::string("languages/english/") + name, "x");
    for (const char* language : {"ENGLISH", "english", "English"}) {
        bool selected = false;
        selectPackLogged(language, selected);
        EXPECT_TRUE(selected) << language;
        EXPECT_EQ(getLanguagePackPrefix(), "languages/english/");
    }
    // Starts as true, so the call must clear it itself. The failed choice must also clear the
    // prefix that the loop above left.
    bool selected = true;
    EXPECT_EQ(selectPackLogged("Klingon", selected), "");
    EXPECT_FALSE(selected);
    EXPECT_EQ(getLanguagePackPrefix(), "");

    // The third game wants the upper-case name.
    selectCdLogged("English", selected);
    EXPECT_FALSE(selected);
}

TEST_F(LanguagePackTest, AnIncompleteFolderIsNotUsedAndNamesWhatItLacks) {
    scratch.write("Languages/German/SAMPLES.PAK", "x");
    scratch.write("Languages/German/LISTLIFE.PAK", "x");
    bool selected = true;
    const std::string log = selectPackLogged("German", selected);
    EXPECT_FALSE(selected);
    EXPECT_EQ(log, "[MAIN] Language folder Languages/German/ not used: it lacks FRANCAIS.PAK\n");
    // The missing names come in a fixed order, joined by commas; a folder that does not exist
    // lacks all three.
    EXPECT_EQ(findMissingOrvaneLanguageFiles("Languages/German"), "FRANCAIS.PAK");
    EXPECT_EQ(findMissingOrvaneLanguageFiles("Languages/Nowhere"), "FRANCAIS.PAK, SAMPLES.PAK, LISTLIFE.PAK");
    EXPECT_TRUE(languagePackPrefix.empty());
}

TEST_F(LanguagePackTest, ZipPacksQualifyByTheirThreeArchives) {
    if (!haveTool("python3"))
        SKIP_WITHOUT_TOOL() << "python3 missing";
    scratch.write("full/FRANCAIS.PAK", "f");
    scratch.write("full/SAMPLES.PAK", "s");
    // The long content makes the read below meaningful: it must come back whole, by its bare name,
    // out of the pack in use.
    scratch.write("full/LISTLIFE.PAK", std::string(3000, 'l'));
    scratch.write("partial/FRANCAIS.PAK", "f");
    scratch.write("partial/LISTLIFE.PAK", "l");
    ASSERT_TRUE(makeZip(scratch.file("Languages/French.language"), scratch.file("full")));
    // Only LISTLIFE.PAK is compressed here. The French pack has the same three files but stores
    // them all, so the compression alone decides.
    ASSERT_TRUE(makeZip(scratch.file("Languages/Spanish.language"), scratch.file("full"), "--deflate LISTLIFE.PAK"));
    ASSERT_TRUE(makeZip(scratch.file("Languages/Italian.language"), scratch.file("partial")));
    scratch.write("Languages/German.language/readme.txt", "a folder, not a pack");

    bool selected = false;
    // The lower-case request must find French.language.
    std::string log = selectPackLogged("french", selected);
    EXPECT_TRUE(selected);
    EXPECT_EQ(log, "[MAIN] Language pack: Languages/French.language (3 files)\n");
    EXPECT_EQ(readThrough("LISTLIFE.PAK"), std::string(3000, 'l'));
    EXPECT_TRUE(hasStoredLanguageZip("Languages/French"));

    // A pack whose LISTLIFE.PAK is deflated is not used, as the launcher does not offer it.
    log = selectPackLogged("spanish", selected);
    EXPECT_FALSE(selected);
    // After the ZIP is turned down the search goes on to a plain folder of that name, so the log
    // speaks of the folder and not of the pack.
    EXPECT_EQ(log, "[MAIN] Language folder Languages/Spanish/ not found: the installed language\n");
    // The French pack chosen before must no longer be in use, or its files would still be read.
    EXPECT_FALSE(languageZipInUse);
    EXPECT_FALSE(hasStoredLanguageZip("Languages/Spanish"));

    log = selectPackLogged("Italian", selected);
    EXPECT_FALSE(selected);
    EXPECT_EQ(log, "[MAIN] Language folder Languages/Italian/ not found: the installed language\n");
    EXPECT_FALSE(languageZipInUse);

    log = selectPackLogged("German", selected);
    EXPECT_FALSE(selected);
    EXPECT_NE(log.find("Languages/German/ not found"), std::string::npos) << log;

    // The path is given without the ".language" ending. The Spanish file exists but fails for its
    // compressed archive, while the last two have no file at all.
    ZipArchive zip;
    EXPECT_TRUE(openLanguageZip("Languages/French", zip));
    EXPECT_FALSE(openLanguageZip("Languages/Spanish", zip));
    EXPECT_FALSE(openLanguageZip("Languages/English", zip));
    EXPECT_FALSE(openLanguageZip("Nowhere/French", zip));
}

TEST_F(LanguagePackTest, ThirdGamePackFolderDependsOnTheInstalledLanguage) {
    // The pack deliberately has no OBJETS.OBR. That file is required only when the pack's language
    // differs from the installed one, so the same folder is refused first and accepted after the
    // config changes.
    for (const char* name : {"ENGLISH.PAK", "LISTSAMP.PAK", "LISTLIFE.PAK"})
        scratch.write(std::string("Languages/English/") + name, "x");
    dataFolderPath = "data/";

    writeKestovConfig(scratch, "data/kestov3.cfg", 0); // French installed
    bool selected = true;
    std::string log = selectCdLogged("ENGLISH", selected);
    EXPECT_FALSE(selected);
    EXPECT_EQ(log, "[MAIN] Language folder Languages/English/ not used: it lacks OBJETS.OBR\n");

    writeKestovConfig(scratch, "data/kestov3.cfg", 1); // English installed
    log = selectCdLogged("ENGLISH", selected);
    EXPECT_TRUE(selected);
    EXPECT_EQ(log, "");
    // An accepted pack sets both the prefix and the CD folder name, and logs nothing.
    EXPECT_EQ(languagePackPrefix, "Languages/English/");
    EXPECT_EQ(languageCdFolder, "KESTOV3");
}

TEST_F(LanguagePackTest, InstalledLanguageOfAThirdGameFolder) {
    // Codes 0 to 4 name a language. A higher code, or a file too short to have a fourth byte,
    // gives an empty name.
    const std::pair<std::vector<uint8_t>, const char*> cases[] = {
        {{0, 0, 0, 0}, "FRANCAIS"}, {{0, 0, 0, 1}, "ENGLISH"}, {{0, 0, 0, 2}, "ESPAGNOL"}, {{0, 0, 0, 3}, "DEUTSCH"},
        {{0, 0, 0, 4}, "ITALIANO"}, {{0, 0, 0, 5}, ""},        {{0, 0, 0, 255}, ""},       {{0, 0, 0}, ""},
    };
    int n = 0;
    for (const auto& [bytes, language] : cases) {
        // Each case gets its own folder, f1 to f8, so no config is left over from the one before.
        // The file's mixed-case name must be found as well.
        const std::string folder = "f" + std::to_string(++n);
        scratch.write(folder + "/Kestov3.Cfg", bytes);
        EXPECT_EQ(readInstalledLanguage(folder), language) << n;
    }
    EXPECT_EQ(readInstalledLanguage("nowhere"), "");
}

TEST_F(LanguagePackTest, ThirdGameCdImageWithItsCueSheet) {
    if (!haveTool("genisoimage") || !haveTool("sox") || !haveTool("python3"))
        SKIP_WITHOUT_TOOL() << "tools missing";
    ASSERT_TRUE(makeIsoOf(scratch, scratch.file("de.iso"), {{"KESTOV3/DEUTSCH.PAK", "deutsch"}, {"KESTOV3/X.PAK", "x"}}));
    // Makes raw CD audio: 0.2 seconds of 16-bit stereo at 44100 Hz is 35280 bytes, exactly 15
    // sectors of 2352 bytes.
    ASSERT_EQ(runCommand("sox -n -r 44100 -c 2 -b 16 -e signed " + shellQuoted(scratch.file("music.raw")) +
                         " synth 0.2 sine 440 2>/dev/null"),
              0);
    std::filesystem::create_directories(scratch.file("Languages/German"));
    ASSERT_TRUE(wrapRawImage(scratch.file("de.iso"), scratch.file("Languages/German/GAME.BIN"), 1,
                             scratch.file("Languages/German/GAME.CUE"), scratch.file("music.raw"), 0));
    // Has an image's ending but no image inside, so the search must pass over it and still reach
    // GAME.BIN.
    scratch.write("Languages/German/aaa.img", "not an image");

    bool selected = false;
    const std::string log = selectCdLogged("DEUTSCH", selected);
    EXPECT_TRUE(selected);
    EXPECT_EQ(log, "[MAIN] Language CD image: Languages/German/GAME.BIN (2 files, 1 audio track)\n");
    EXPECT_TRUE(languageCdImageInUse);
    EXPECT_EQ(readThrough("DEUTSCH.PAK"), "deutsch");

    // An .iso without a cue sheet opens without tracks.
    CdImage image;
    // The folder inside the image is given in lower case and must match KESTOV3.
    EXPECT_TRUE(openCdImageHolding(".", "DEUTSCH.PAK", image, "kestov3"));
    EXPECT_EQ(image.path.filename(), "de.iso");
    EXPECT_TRUE(image.tracks.empty());
    // Having the right folder is not enough: the image must also hold the file asked for.
    EXPECT_FALSE(openCdImageHolding(".", "MISSING.PAK", image, "KESTOV3"));
}
