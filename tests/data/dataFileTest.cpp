// The file layer's search: the language pack, the data folder (names in any case, the "320"
// folder), then the game's CD image, with the two caches of whole files.
#include "discFixtures.h"
#include "fileLayerFixture.h"

#include "data/cdImage.h"
#include "data/data.h"
#include "data/languagePacks.h"
#include "support/logCapture.h"
#include "support/machinePace.h"
#include "support/missingTools.h"

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

using Names = std::vector<std::pair<const char*, std::optional<std::string>>>;

// Checks each name through DataFile: nullopt means it must not open, a string means that size and
// contents must match it exactly. A failed ASSERT leaves only this function, so the names after it
// are not tried but the calling test goes on.
void expectReads(const Names& names) {
    for (const auto& [name, expected] : names) {
        SCOPED_TRACE(name);
        DataFile f;
        const bool opened = f.open(name);
        ASSERT_EQ(opened, expected.has_value());
        if (!opened)
            continue;
        std::string bytes(size_t(f.getSize()), '\0');
        ASSERT_EQ(f.read(bytes.data(), bytes.size()), bytes.size());
        EXPECT_EQ(bytes, *expected);
    }
}

} // namespace

TEST_F(FileLayerTest, FindsDataFolderFilesInAnyLetterCase) {
    scratch.write("disc/data/listbody.pak", "body");
    scratch.write("disc/data/Anim2D/Sprite.Pak", "sprite in the data folder");
    scratch.write("disc/anim2d/OTHER.PAK", "sprite beside the data folder");
    scratch.write("disc/data/320/listhyb.pak", "high resolution");
    scratch.write("disc/data/320/OBR_RESS.PAK", "ress");
    scratch.write("disc/data/320/OTHER.PAK", "not looked for");
    scratch.write("disc/data/FOLDER/x", "");
    dataFolderPath = "disc/data/";

    // The expected values show the order and its limits: a name is taken from the data folder
    // itself or, for LISTHYB.PAK and OBR_RESS.PAK, from its "320" folder. OTHER.PAK lies there too
    // but is not found, and neither a folder nor an empty name counts as a file.
    const Names names = {
        {"LISTBODY.PAK", "body"},
        {"ListBody.pak", "body"},
        {"ANIM2D/SPRITE.PAK", "sprite in the data folder"},
        {"../ANIM2D/OTHER.PAK", "sprite beside the data folder"},
        {"LISTHYB.PAK", "high resolution"},
        {"listhyb.pak", "high resolution"},
        {"obr_ress.pak", "ress"},
        {"OTHER.PAK", std::nullopt},
        {"FOLDER", std::nullopt},
        {"MISSING.PAK", std::nullopt},
        {"", std::nullopt},
    };
    expectReads(names);
    expectExistsAgreesWithOpen({"LISTBODY.PAK", "ListBody.pak", "ANIM2D/SPRITE.PAK", "../ANIM2D/OTHER.PAK", "listhyb.pak",
                                "OTHER.PAK", "FOLDER", "MISSING.PAK", ""});
    // A name that is not found comes back joined to the data folder as it was asked for, not as an
    // empty path.
    EXPECT_EQ(findInDataFolder("MISSING.PAK"), "disc/data/MISSING.PAK");
    EXPECT_EQ(findInDataFolder("listhyb.pak"), "disc/data/320/listhyb.pak");

    // A file added while the game runs is still found in any case (the kept listing is renewed).
    scratch.write("disc/data/Late.Pak", "late");
    // LATE.PAK was not there when the earlier lookups went through this folder, so a listing kept
    // from then cannot answer for it.
    EXPECT_EQ(readThrough("LATE.PAK"), "late");
}

// The system reads a name only up to a NUL byte, so a name holding one would find the entry
// before it, or the folder itself: it names nothing, through every lookup without regard to case.
TEST_F(FileLayerTest, ANameHoldingANulByteNamesNothing) {
    scratch.write("disc/data/listbody.pak", "body");
    scratch.write("disc/data/Anim2D/Sprite.Pak", "sprite");
    // Built by count because a literal "\0" converted to std::string would stop at the NUL and
    // give an empty string.
    const std::string nul(1, '\0');
    // Cut at the NUL, these would become the folder itself, listbody.pak twice, the folder Anim2D,
    // and "ANIM2D/": each is something that exists, so a lookup that lost the rest of the name
    // would return a path instead of nothing.
    const std::string names[] = {nul + "x.pak", "listbody.pak" + nul + "x", "LISTBODY.PAK" + nul, "ANIM2D" + nul + "/SPRITE.PAK",
                                 "ANIM2D/" + nul};
    const std::filesystem::path folder = scratch.path() / "disc" / "data";
    for (const std::string& name : names) {
        SCOPED_TRACE(testing::PrintToString(name));
        EXPECT_EQ(findEntryNoCase(folder, name), std::filesystem::path());
        EXPECT_EQ(resolvePathNoCase(folder.string() + "/", name), "");
        EXPECT_EQ(findFileNoCase(folder, name), std::filesystem::path());
    }
    // A folder whose name holds one is none: not the folder before the NUL, listed.
    const std::filesystem::path nulFolder = folder.string() + nul + "x";
    EXPECT_EQ(findEntryNoCase(nulFolder, "LISTBODY.PAK"), std::filesystem::path());
    EXPECT_EQ(resolvePathNoCase(nulFolder.string() + "/", "ANIM2D/SPRITE.PAK"), "");
    EXPECT_EQ(findFileNoCase(nulFolder, "LISTBODY.PAK"), std::filesystem::path());
    // The same names without the NUL byte are found.
    EXPECT_EQ(findEntryNoCase(folder, "LISTBODY.PAK"), folder / "listbody.pak");
    EXPECT_EQ(resolvePathNoCase(folder.string() + "/", "ANIM2D/SPRITE.PAK"), folder.string() + "/Anim2D/Sprite.Pak");
    EXPECT_EQ(findFileNoCase(folder, "LISTBODY.PAK"), folder / "listbody.pak");
}

TEST_F(FileLayerTest, ReadsMissingFilesFromTheGamesCdImage) {
    if (!haveTool("genisoimage"))
        SKIP_WITHOUT_TOOL() << "genisoimage missing";
    ASSERT_TRUE(makeIsoOf(scratch, scratch.file("game.iso"),
                          {{"ORVANE/PURSUIT.PAK", "pursuit on the disc"},
                           {"ORVANE/BOTH.PAK", "disc copy"},
                           {"ORVANE/320/HIRES.PAK", "high resolution on the disc"},
                           {"ANIM2D/SPR.PAK", "sprites on the disc"}}));
    // The data folder is searched before the image, so this copy must hide BOTH.PAK on the disc
    // although its name is in small letters.
    scratch.write("data/both.pak", "folder copy");
    dataFolderPath = "data/";
    gameCdImagePath = "game.iso";
    // The folder on the image in which plain names are looked up, first directly and then under
    // its "320". Names with a folder of their own, such as ANIM2D/SPR.PAK, are found from the root
    // of the image.
    gameCdFolder = "ORVANE";

    LogCapture capture;
    // SPR.PAK fails because it lies in ANIM2D and a plain name is looked for only in ORVANE. A
    // leading "../" makes no difference to the lookup on the disc, and the "cd/" prefix is
    // accepted in either case.
    const Names names = {
        {"PURSUIT.PAK", "pursuit on the disc"},
        {"pursuit.pak", "pursuit on the disc"},
        {"BOTH.PAK", "folder copy"},
        {"HIRES.PAK", "high resolution on the disc"},
        {"ANIM2D/SPR.PAK", "sprites on the disc"},
        {"../anim2d/spr.pak", "sprites on the disc"},
        {"cd/ORVANE/PURSUIT.PAK", "pursuit on the disc"},
        {"CD/orvane/HIRES.PAK", std::nullopt}, // a prefixed name is not tried under "320/"
        {"SPR.PAK", std::nullopt},
    };
    expectReads(names);
    expectExistsAgreesWithOpen(
        {"PURSUIT.PAK", "BOTH.PAK", "HIRES.PAK", "ANIM2D/SPR.PAK", "cd/ORVANE/PURSUIT.PAK", "CD/orvane/HIRES.PAK", "SPR.PAK"});
    const std::string log = capture.text();
    EXPECT_NE(log.find("[AL] CD image: 4 files and 0 music tracks in game.iso"), std::string::npos) << log;

    // A plain name is read from the image once and shared; prefixed names are read per file.
    DataFile first, second, prefixed;
    ASSERT_TRUE(first.open("PURSUIT.PAK"));
    ASSERT_TRUE(second.open("PURSUIT.PAK"));
    // Equal addresses, not just equal contents: both files point into the one cached copy, which
    // readGameCdFileCached also returns.
    EXPECT_EQ(first.memory, second.memory);
    EXPECT_EQ(first.memory, readGameCdFileCached("PURSUIT.PAK"));
    ASSERT_TRUE(prefixed.open("cd/ORVANE/PURSUIT.PAK"));
    // A prefixed name is read into the DataFile's own buffer, so these bytes belong to that object
    // and not to the cache.
    EXPECT_EQ(prefixed.memory, &prefixed.buffer);
}

TEST_F(FileLayerTest, AGameCdImageWithoutFileSystemIsLoggedOnce) {
    // 40000 bytes reach past the end of sector 16 at 34816, so the place of the volume descriptor
    // can be read but holds no descriptor.
    scratch.write("broken.iso", std::string(40000, 'x'));
    gameCdImagePath = "broken.iso";
    gameCdFolder = "ORVANE";
    LogCapture capture;
    EXPECT_FALSE(dataFileExists("A.PAK"));
    EXPECT_FALSE(dataFileExists("B.PAK"));
    const std::string log = capture.text();
    // The whole log is compared: two lookups and one line, so the failed open is remembered and
    // not tried again for B.PAK.
    EXPECT_EQ(log, "[AL] CD image: no CD file system in broken.iso\n");
}

TEST_F(FileLayerTest, ReadsAndSeeksLikeAFile) {
    scratch.write("data/TEN.DAT", "0123456789");
    dataFolderPath = "data/";
    DataFile inFolder;
    ASSERT_TRUE(inFolder.open("TEN.DAT"));
    DataFile inMemory;
    const ByteBuffer bytes = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // Setting memory by hand makes this a DataFile that reads from a buffer, the form that cached
    // files take, so both kinds go through the same steps below.
    inMemory.memory = &bytes;
    for (DataFile* f : {&inFolder, &inMemory}) {
        char out[16] = {};
        EXPECT_EQ(f->getSize(), 10);
        // The second argument is 0 for the start, 1 for the current position and 2 for the end.
        // Three back from 10 is 7, so only "789" is left of the 16 bytes asked for.
        f->seek(-3, 2);
        EXPECT_EQ(f->read(out, 16), 3u);
        EXPECT_EQ(std::string(out, 3), "789");
        // 4 from the start and 2 onwards gives position 6, where "67" begins.
        f->seek(4, 0);
        f->seek(2, 1);
        EXPECT_EQ(f->read(out, 2), 2u);
        EXPECT_EQ(std::string(out, 2), "67");
        // A seek past the end is allowed; the read after it gives 0 bytes.
        f->seek(20, 0);
        EXPECT_EQ(f->read(out, 4), 0u);
    }
    // A position before the start must also read nothing, rather than take bytes from in front of
    // the buffer.
    inMemory.seek(-5, 0);
    char out[4];
    EXPECT_EQ(inMemory.read(out, 4), 0u);
    inMemory.seek(INT32_MAX, 0);
    inMemory.seek(INT32_MAX, 1); // stays at the largest position rather than wrapping round
    EXPECT_EQ(inMemory.read(out, 4), 0u);
    // bytes was declared after inMemory and is destroyed before it, so the pointer is cleared
    // while the buffer still exists.
    inMemory.memory = nullptr;

    DataFile closed;
    EXPECT_EQ(closed.getSize(), 0);
    EXPECT_EQ(closed.read(out, 4), 0u);
    EXPECT_FALSE(closed.isOpen());
}

TEST_F(FileLayerTest, AFolderLanguagePackComesBeforeTheDataFolder) {
    // The folder holds the three archives FRANCAIS, SAMPLES and LISTLIFE, two of them in other
    // letter cases, so choosing the pack and reading from it must both work without regard to
    // case.
    scratch.write("Languages/English/FRANCAIS.PAK", "english texts");
    scratch.write("Languages/English/samples.pak", "english samples");
    scratch.write("Languages/English/ListLife.pak", "english scripts");
    scratch.write("data/FRANCAIS.PAK", "french texts");
    scratch.write("data/OTHER.PAK", "shared");
    dataFolderPath = "data/";
    LogCapture capture;
    ASSERT_TRUE(selectLanguagePack("english"));
    capture.text();
    // The prefix has the folder's spelling on disk, not the "english" that was asked for, and ends
    // with a slash.
    EXPECT_EQ(languagePackPrefix, "Languages/English/");

    // FRANCAIS.PAK is in both places and must come from the pack; OTHER.PAK is only in the data
    // folder, which still answers for what the pack lacks.
    expectReads({{"FRANCAIS.PAK", "english texts"},
                 {"SAMPLES.PAK", "english samples"},
                 {"OTHER.PAK", "shared"},
                 {"NONE.PAK", std::nullopt}});
    expectExistsAgreesWithOpen({"FRANCAIS.PAK", "SAMPLES.PAK", "OTHER.PAK", "NONE.PAK", "cd/ORVANE/FRANCAIS.PAK"});
}

// A ZIP pack is used only when its three archives are stored; of its other files only the stored
// ones are read, a deflated one is looked for in the next places.
TEST_F(FileLayerTest, AZipLanguagePackWithStoredArchivesIsReadFromItsStoredEntriesOnly) {
    if (!haveTool("python3"))
        SKIP_WITHOUT_TOOL() << "python3 missing";
    scratch.write("pack/FRANCAIS.PAK", std::string(4000, 's'));
    scratch.write("pack/SAMPLES.PAK", "spanish samples");
    scratch.write("pack/LISTLIFE.PAK", std::string(5000, 'l'));
    scratch.write("pack/cd/ORVANE/VOICES.PAK", "spanish voices");
    scratch.write("pack/cd/ORVANE/TALK.PAK", "spanish talk");
    scratch.write("data/OTHER.PAK", "shared");
    scratch.write("data/SAMPLES.PAK", "french samples");
    scratch.write("data/cd/ORVANE/VOICES.PAK", "french voices");
    dataFolderPath = "data/";

    // A deflated archive: the pack is not used, and the data folder answers.
    ASSERT_TRUE(
        makeZip(scratch.file("Languages/Spanish.language"), scratch.file("pack"), "--deflate LISTLIFE.PAK cd/ORVANE/VOICES.PAK"));
    // The refused ZIP counts as no pack: the search goes on to a folder of that name, finds none
    // and stays with the installed language.
    EXPECT_EQ(captureLog([] { EXPECT_FALSE(selectLanguagePack("Spanish")); }),
              "[MAIN] Language folder Languages/Spanish/ not found: the installed language\n");
    EXPECT_FALSE(languageZipInUse);
    // LISTLIFE.PAK is only in the refused pack, so it must not open; the other two come from the
    // data folder.
    expectReads({{"SAMPLES.PAK", "french samples"}, {"LISTLIFE.PAK", std::nullopt}, {"cd/ORVANE/VOICES.PAK", "french voices"}});

    // The three archives stored, another file deflated: the pack is used for its stored files, and the
    // deflated one is read from the data folder.
    ASSERT_TRUE(makeZip(scratch.file("Languages/Spanish.language"), scratch.file("pack"), "--deflate cd/ORVANE/VOICES.PAK"));
    LogCapture capture;
    ASSERT_TRUE(selectLanguagePack("Spanish"));
    const std::string log = capture.text();
    // The five are the three archives, TALK.PAK and VOICES.PAK: the deflated file is counted
    // although it is not read from the pack.
    EXPECT_NE(log.find("[MAIN] Language pack: Languages/Spanish.language (5 files)"), std::string::npos) << log;
    EXPECT_TRUE(languageZipInUse);

    expectReads({{"FRANCAIS.PAK", std::string(4000, 's')},
                 {"LISTLIFE.PAK", std::string(5000, 'l')},
                 {"SAMPLES.PAK", "spanish samples"},
                 {"cd/ORVANE/VOICES.PAK", "french voices"},
                 {"CD/orvane/talk.pak", "spanish talk"},
                 {"OTHER.PAK", "shared"}});
    // The pack itself gives nullptr for the deflated entry, which is what lets the search move on
    // to the French voices above.
    EXPECT_EQ(readLanguagePackFile("cd/ORVANE/VOICES.PAK"), nullptr);
    expectExistsAgreesWithOpen({"FRANCAIS.PAK", "LISTLIFE.PAK", "cd/ORVANE/VOICES.PAK", "cd/ORVANE/TALK.PAK", "OTHER.PAK", "NONE.PAK"});

    // A second request must return the same address, so the entry is unpacked from the ZIP once
    // and kept.
    const ByteBuffer* once = readLanguagePackFile("LISTLIFE.PAK");
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(readLanguagePackFile("LISTLIFE.PAK"), once);
    EXPECT_EQ(once->size(), 5000u);
}

TEST_F(FileLayerTest, ACdImageLanguagePackOfTheFifthGame) {
    if (!haveTool("genisoimage"))
        SKIP_WITHOUT_TOOL() << "genisoimage missing";
    std::filesystem::create_directories(scratch.file("Languages/French"));
    ASSERT_TRUE(
        makeIsoOf(scratch, scratch.file("Languages/French/Orvane FR.iso"),
                  {{"ORVANE/FRANCAIS.PAK", "textes"}, {"ORVANE/SAMPLES.PAK", "sons"}, {"ORVANE/LISTLIFE.PAK", "scripts"}}));
    scratch.write("data/OTHER.PAK", "shared");
    dataFolderPath = "data/";

    LogCapture capture;
    ASSERT_TRUE(selectLanguagePack("FRENCH"));
    const std::string log = capture.text();
    EXPECT_NE(log.find("[MAIN] Language CD image: Languages/French/Orvane FR.iso (3 files)"), std::string::npos) << log;
    EXPECT_TRUE(languageCdImageInUse);
    // The folder on the image is found when the pack is selected; the test does not set it.
    EXPECT_EQ(languageCdFolder, "ORVANE");

    // Both forms reach the image: the plain name is looked up in ORVANE and the "cd/" name from
    // the root. OTHER.PAK is not on it and comes from the data folder.
    expectReads({{"FRANCAIS.PAK", "textes"},
                 {"cd/ORVANE/SAMPLES.PAK", "sons"},
                 {"samples.pak", "sons"},
                 {"OTHER.PAK", "shared"},
                 {"NONE.PAK", std::nullopt}});
    expectExistsAgreesWithOpen({"FRANCAIS.PAK", "cd/ORVANE/SAMPLES.PAK", "OTHER.PAK", "NONE.PAK"});
}

TEST_F(FileLayerTest, ThreadsOpeningTheSameCdFileShareOneCachedCopy) {
    if (!haveTool("genisoimage"))
        SKIP_WITHOUT_TOOL() << "genisoimage missing";
    ASSERT_TRUE(makeIsoOf(scratch, scratch.file("game.iso"), {{"ORVANE/CAMERA.PAK", std::string(10000, 'c')}}));
    gameCdImagePath = "game.iso";
    gameCdFolder = "ORVANE";
    LogCapture capture;
    // Each thread writes only its own slot, so no lock is needed, and a slot stays null if its
    // thread could not open the file or saw the wrong size.
    std::vector<const ByteBuffer*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] {
            DataFile f;
            if (f.open("CAMERA.PAK") && f.getSize() == 10000)
                seen[t] = f.memory;
        });
    // The slots and the log are read only after all threads have ended.
    for (std::thread& t : threads)
        t.join();
    const std::string log = capture.text();
    EXPECT_EQ(log, "[AL] CD image: 1 file and 0 music tracks in game.iso\n"); // opened once
    for (const ByteBuffer* bytes : seen)
        EXPECT_EQ(bytes, seen[0]);
    // If all four opens had failed, the slots would be equal as well, all null; this rules that
    // out.
    EXPECT_NE(seen[0], nullptr);
}

// Opening a named pipe would wait for a writer for ever: only regular files are opened, and what
// else lies under a game file's name is refused with a log line.
TEST_F(FileLayerTest, APipeOrAFolderUnderAGameFilesNameIsRefusedAtOnce) {
    // An absolute path, so that the name in the log line can be compared with scratch.file as it
    // stands.
    dataFolderPath = scratch.path().string() + "/";
    ASSERT_EQ(mkfifo(scratch.file("LISTBODY.PAK").c_str(), 0644), 0);
    std::filesystem::create_directory(scratch.path() / "LISTLIFE.PAK");
    struct Case {
        const char* name;
        const char* line;
    };
    // A null line means that only the refusal is checked: for the folder the test asks for no
    // particular log text.
    for (const Case& c :
         {Case{"LISTBODY.PAK", "is a named pipe, not a regular file: not read\n"}, Case{"LISTLIFE.PAK", nullptr}}) {
        SCOPED_TRACE(c.name);
        PacedLimit limit(std::chrono::seconds(5));
        DataFile f;
        std::string log = captureLog([&] { EXPECT_FALSE(f.open(c.name)); });
        EXPECT_FALSE(limit.expired()) << "took over " << limit.granted().count() << " s";
        if (c.line) {
            EXPECT_NE(log.find(std::string("[FILE] ") + scratch.file(c.name) + " " + c.line), std::string::npos) << log;
        }
    }
}
