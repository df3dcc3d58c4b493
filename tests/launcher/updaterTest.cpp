// The updater's parts without a server: versions, the signed manifest, the package's unpacking and
// the replacement of the program files with its journal (zip, unzip, sha256sum and openssl are the
// independent side).
#include "launcherTestKit.h"
#include "updaterTestKit.h"

#include "launcher/updater.h"
#include "platform/platform.h"
#include "support/endedProcess.h"
#include "support/fileLockRule.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

TEST(UpdaterVersions, OrderOfReleaseVersions) {
    struct Case {
        const char* a;
        const char* b;
        int order; // sign of the answer
    };
    const Case cases[] = {
        {"1.0.10", "1.0.9", 1},
        {"1.0.4.1", "1.0.4", 1},
        {"1.0.4.0", "1.0.4", 1},
        {"1.0.4-beta", "1.0.4", -1},
        {"1.0.5-rc1", "1.0.4", 1},
        {"1.0.4-rc2", "1.0.4-rc10", 1},
        {"1.0.4", "1.0.4", 0},
        {"V1.0.5", "1.0.4", 1},
        {"1.0.3", "1.0.4", -1},
        {"1..4", "1.0.4", -1},
        {"1.0.4.", "1.0.4", 0},
        {"99999999999.0", "2147483647.0", 0},
        {"", "1", -1},
        {"1.0.4-rc.1", "1.0.4-rc", 1},
        {"1.a", "1.b", -1},
    };
    for (const Case& c : cases) {
        const int order = compareReleaseVersions(c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " against " << c.b;
        const int back = compareReleaseVersions(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.order) << c.b << " against " << c.a;
    }
    EXPECT_EQ(splitVersion("1..2."), (std::vector<std::string>{"1", "", "2"}));
    EXPECT_TRUE(splitVersion("").empty());
}

TEST(UpdaterVersions, TagsOfTheReleaseDescription) {
    struct Case {
        std::string json;
        JsonMember member;
        std::string tag;
        const char* version;
    };
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const Case cases[] = {
        {R"({"tag_name": "v1.0.5", "name": "x"})", JsonMember::Found, "v1.0.5", "1.0.5"},
        {R"({"tag_name":"1.0.4"})", JsonMember::Found, "1.0.4", "1.0.4"},
        {" \t\r\n{ \"tag_name\" :\n\"V1.0.5\" }\n", JsonMember::Found, "V1.0.5", "V1.0.5"},
        {R"({"tag_name": "vv1"})", JsonMember::Found, "vv1", "v1"},
        {R"({"tag_name": "v"})", JsonMember::Found, "v", ""},
        {R"({"tag_name": "v1.0/5"})", JsonMember::Found, "v1.0/5", ""},
        {R"({"tag_name": "v1.0.5+build-2"})", JsonMember::Found, "v1.0.5+build-2", "1.0.5+build-2"},
        // Only the top-level object's member counts, the last of a name given twice.
        {R"({"a": {"tag_name": "v9"}, "b": [{"tag_name": "v8"}, "x"], "tag_names": "v7", "tag_name": "v1"})", JsonMember::Found,
         "v1", "1"},
        {R"({"tag_name": "v1", "tag_name": "v2"})", JsonMember::Found, "v2", "2"},
        {R"({"tag_name": "v1", "tag_name": null})", JsonMember::NotAString, "", ""},
        {R"({"a": {"tag_name": "v9"}, "body": "\"tag_name\": \"v8\""})", JsonMember::Missing, "", ""},
        {R"({"name": "v1.0.5"})", JsonMember::Missing, "", ""},
        {"{}", JsonMember::Missing, "", ""},
        {R"({"a": [], "b": {}, "c": [1, -0.5e+10, 2E-3, 0, true, false, null, ""]})", JsonMember::Missing, "", ""},
        {R"({"a": )" + deep + R"(, "tag_name": "v3"})", JsonMember::Found, "v3", "3"},
        {R"({"tag_name": 12})", JsonMember::NotAString, "", ""},
        {R"({"tag_name": ["v1"]})", JsonMember::NotAString, "", ""},
        {R"({"tag_name": {"tag_name": "v1"}})", JsonMember::NotAString, "", ""},
        // Escapes: the simple ones, \u of one to four bytes of UTF-8, surrogate pairs, NUL; a
        // surrogate without its other half is U+FFFD.
        {R"({"tag_name": "\"\\\/\b\f\n\r\t"})", JsonMember::Found, "\"\\/\b\f\n\r\t", ""},
        {R"({"tag\u005fname": "v1.0.\u0035\u00e9\u00C9\u20ac"})", JsonMember::Found, "v1.0.5\xc3\xa9\xc3\x89\xe2\x82\xac", ""},
        {R"({"tag_name": "\ud83d\ude00\uDBFF\uDFFF"})", JsonMember::Found, "\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf", ""},
        {R"({"tag_name": "\ud83dx\ude00\ud83d\ud83d\ude00"})", JsonMember::Found,
         "\xef\xbf\xbdx\xef\xbf\xbd\xef\xbf\xbd\xf0\x9f\x98\x80", ""},
        {R"({"tag_name": "v1\u0000.2"})", JsonMember::Found, std::string("v1\0.2", 5), ""},
        {"{\"tag_name\": \"v1\xc3\xa9\x80\n\"}", JsonMember::Found, "v1\xc3\xa9\x80\n", ""}, // other bytes as they are
        // Not one JSON object: nothing is taken from it.
        {R"({"tag_name" 12, "x": "v2"})", JsonMember::NotJson, "", ""},
        {R"({"tag_name": "v1.0.5)", JsonMember::NotJson, "", ""},
        {R"({"tag_name")", JsonMember::NotJson, "", ""},
        {R"({"tag_name": "v1"} x)", JsonMember::NotJson, "", ""},
        {R"({"tag_name": "v1",})", JsonMember::NotJson, "", ""},
        {R"({"tag_name": "v1", "a": [1,]})", JsonMember::NotJson, "", ""},
        {R"({"tag_name": "v1", "a": [1 2]})", JsonMember::NotJson, "", ""},
        {R"({"tag_name": "v1", "a": 01})", JsonMember::NotJson, "", ""},
        {R"({"tag_name": "v1", "a": 1.})", JsonMember::NotJson, "", ""},
        {R"({"tag_name": "v1", "a": -})", JsonMember::NotJson, "", ""},
        {R"({"tag_name": "v1", "a": tru})", JsonMember::NotJson, "", ""},
        {R"({"tag_name": "v1", "a": "\x"})", JsonMember::NotJson, "", ""},
        {R"({"tag_name": "v1", "a": "\u12G4"})", JsonMember::NotJson, "", ""},
        {R"({"tag_name": "v1\u12"})", JsonMember::NotJson, "", ""},
        {R"({"tag_name": "v1", 5: 6})", JsonMember::NotJson, "", ""},
        {R"({"tag_name": "v1", "a": [[[})", JsonMember::NotJson, "", ""},
        {R"([{"tag_name": "v1"}])", JsonMember::NotJson, "", ""},
        {R"("tag_name")", JsonMember::NotJson, "", ""},
        {"", JsonMember::NotJson, "", ""},
    };
    for (const Case& c : cases) {
        std::string tag = "left over", why;
        EXPECT_EQ(readJsonString(c.json, "tag_name", tag, &why), c.member) << c.json.substr(0, 200);
        EXPECT_EQ(tag, c.tag) << c.json.substr(0, 200);
        EXPECT_EQ(why.empty(), c.member != JsonMember::NotJson) << c.json.substr(0, 200) << ": " << why;
        EXPECT_EQ(versionFromTag(tag), c.version) << c.json.substr(0, 200);
    }
    EXPECT_EQ(getPackageName("1.0.5"), "OrvaneNewlume-1.0.5-linux-x64.zip");
}

TEST(UpdatePackage, EntryPathsThatMayBeUnpacked) {
    struct Case {
        const char* path;
        bool safe;
    };
    const Case cases[] = {
        {"ZembraLauncher", true},
        {"OrvaneNewlume-1.0.5/Zembra", true},
        {"a/b/c.so", true},
        {"..x", true},
        {"", false},
        {"/etc/passwd", false},
        {"../Zembra", false},
        {"a/../../b", false},
        {"a/./b", false},
        {"a//b", false},
        {"a/", false},
        {"C:/x", false},
        {"a\\..\\b", false},
        {"a\nb", false},
        {"..", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSafePackagePath(c.path), c.safe) << c.path;
    EXPECT_FALSE(isSafePackagePath(std::string(256, 'a')));
    EXPECT_TRUE(isSafePackagePath(std::string(255, 'a')));
    EXPECT_TRUE(isRegularEntryMode(0));
    EXPECT_TRUE(isRegularEntryMode(0100755));
    EXPECT_FALSE(isRegularEntryMode(0120777)); // a link
    EXPECT_FALSE(isRegularEntryMode(0010644)); // a named pipe
}

TEST(ReleaseManifest, SignedBytesAndTheirFields) {
    ScratchFolder scratch;
    const ReleaseKey key(scratch, "key.pem");
    ASSERT_FALSE(key.publicHex.empty());
    scratch.write("p.zip", std::string("package bytes"));
    ASSERT_EQ(signRelease(key, "1.0.5", scratch.file("p.zip")), 0);
    const std::string text = scratch.readText("p.zip.manifest");
    const std::string signature = scratch.readText("p.zip.manifest.sig");

    uint8_t publicKey[32];
    ASSERT_TRUE(parsePublicKey(key.publicHex, publicKey));
    EXPECT_TRUE(verifyReleaseSignature(text, signature, publicKey));
    std::string changed = text;
    changed[changed.size() - 2] ^= 1;
    EXPECT_FALSE(verifyReleaseSignature(changed, signature, publicKey));
    EXPECT_FALSE(verifyReleaseSignature(text, "", publicKey));
    const ReleaseKey other(scratch, "other.pem");
    uint8_t otherKey[32];
    ASSERT_TRUE(parsePublicKey(other.publicHex, otherKey));
    EXPECT_FALSE(verifyReleaseSignature(text, signature, otherKey));

    ReleaseManifest manifest;
    std::string why;
    ASSERT_TRUE(parseReleaseManifest(text, manifest, &why)) << why;
    EXPECT_EQ(manifest.version, "1.0.5");
    EXPECT_EQ(manifest.package, "p.zip");
    EXPECT_EQ(manifest.size, 13u);
    EXPECT_TRUE(checkPackageFile(scratch.file("p.zip"), manifest.size, manifest.sha256));
    EXPECT_FALSE(checkPackageFile(scratch.file("p.zip"), manifest.size + 1, manifest.sha256));
    scratch.write("p.zip", std::string("package byteS"));
    EXPECT_FALSE(checkPackageFile(scratch.file("p.zip"), manifest.size, manifest.sha256));

    const std::string head = std::string(releaseManifestFirstLine) + "\n";
    const std::string digest = "sha256 " + std::string(64, 'a') + "\n";
    const std::string bad[] = {
        "",
        "version 1\n",
        head + "version 1\npackage p\nsize 3\n",                     // no digest
        head + "version 1\npackage p\nsize 3x\n" + digest,           // size not a number
        head + "version 1\npackage p\nsize 3\nsha256 abc\n",         // short digest
        head + "version 1\nversion 2\npackage p\nsize 3\n" + digest, // twice
        head + "version 1\npackage p\nsize 3\nowner x\n" + digest,   // unknown key
        head + "version\npackage p\nsize 3\n" + digest,              // no value
        head + std::string(5000, '#'),
    };
    for (const std::string& b : bad)
        EXPECT_FALSE(parseReleaseManifest(b, manifest, &why)) << b;
    EXPECT_TRUE(parseReleaseManifest(head + "version 1\r\npackage p\nsize 3\n" + digest, manifest, &why)) << why;
    EXPECT_FALSE(parsePublicKey(std::string(63, 'a'), publicKey));
    EXPECT_FALSE(parsePublicKey(std::string(63, 'a') + "g", publicKey));
}

TEST(UpdatePackage, UnpackedByTheZipReaderWithProgramsThatRun) {
    UpdaterFilesHere files;
    ScratchFolder scratch;
    const std::string package = makePackage(
        scratch, "1.0.5", {{"ZembraLauncher", "new launcher"}, {"Zembra", "new game"}, {"libextra.so", std::string(70000, 'x')}});
    const fs::path unpacked = scratch.path() / "new";
    ASSERT_TRUE(unpackUpdatePackage(package, unpacked));
    const fs::path folder = findPackageFolder(unpacked);
    ASSERT_EQ(folder, unpacked / "OrvaneNewlume-1.0.5");
    for (const char* name : {"ZembraLauncher", "Zembra", "libextra.so"}) {
        const std::string member = std::string("OrvaneNewlume-1.0.5/") + name;
        EXPECT_EQ(sha256Of((folder / name).string()),
                  commandOutput("unzip -p " + shellQuoted(package) + " " + shellQuoted(member) + " | sha256sum | cut -c1-64"))
            << name;
    }
    EXPECT_EQ(access((folder / "ZembraLauncher").c_str(), X_OK), 0);
    EXPECT_EQ(access((folder / "Zembra").c_str(), X_OK), 0);
    EXPECT_NE(access((folder / "libextra.so").c_str(), X_OK), 0);

    // Two folders deep is not found; at the top is.
    scratch.write("deep/a/b/ZembraLauncher", std::string("x"));
    scratch.write("deep/a/b/Zembra", std::string("x"));
    EXPECT_TRUE(findPackageFolder(scratch.path() / "deep").empty());
    EXPECT_EQ(findPackageFolder(scratch.path() / "deep/a/b"), scratch.path() / "deep/a/b");
}

TEST(UpdatePackage, EntriesOutsideTheFolderOrNotFilesRefuseThePackage) {
    UpdaterFilesHere files;
    ScratchFolder scratch;
    struct Case {
        const char* what;
        std::string package;
    };
    scratch.write("linked/ZembraLauncher", std::string("x"));
    ASSERT_EQ(symlink("/etc/passwd", scratch.file("linked/Zembra").c_str()), 0);
    const Case cases[] = {
        {"..", zipOfNames(scratch, "dots.zip", {"ZembraLauncher", "../Zembra"})},
        {"absolute", zipOfNames(scratch, "absolute.zip", {"ZembraLauncher", "/tmp/Zembra"})},
        {"link", zipOfFolder(scratch, "link.zip", "linked", "-y")},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.package.empty()) << c.what;
        const fs::path unpacked = scratch.path() / (std::string("new-") + c.what);
        EXPECT_FALSE(unpackUpdatePackage(c.package, unpacked)) << c.what;
        EXPECT_TRUE(!fs::exists(unpacked) || fs::is_empty(unpacked)) << c.what;
    }
    EXPECT_NE(files.log().find("a link or another entry that is not a file: Zembra"), std::string::npos);
    EXPECT_NE(files.log().find("an entry outside its folder: ../Zembra"), std::string::npos);
}

TEST(UpdatePackage, ARefusedPackageSaysWhyInTheLog) {
    UpdaterFilesHere files;
    ScratchFolder scratch;
    // python writes each package; a false size is one byte less in the central directory's record.
    const auto python = [&](const std::string& zip, const std::string& body) {
        const std::string path = scratch.file(zip);
        EXPECT_EQ(runCommand("python3 -c " + shellQuoted("import struct, sys, zipfile\np = sys.argv[1]\n" + body) + " " +
                             shellQuoted(path)),
                  0);
        return path;
    };
    struct Case {
        std::string package;
        std::string reason;
    };
    const Case cases[] = {
        {python("twice.zip", "import warnings; warnings.simplefilter('ignore')\n"
                             "with zipfile.ZipFile(p, 'w') as z:\n"
                             "    z.writestr('Zembra', b'a'); z.writestr('ZembraLauncher', b'b'); z.writestr('Zembra', b'c')\n"),
         "two entries share a name"},
        {python("case.zip", "with zipfile.ZipFile(p, 'w') as z:\n"
                            "    z.writestr('Zembra', b'a'); z.writestr('ZembraLauncher', b'b'); z.writestr('zembra', b'c')\n"),
         "two entries share a name"},
        {python("size.zip", "with zipfile.ZipFile(p, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                            "    z.writestr('Zembra', b'g' * 1000); z.writestr('ZembraLauncher', b'l' * 1000)\n"
                            "b = bytearray(open(p, 'rb').read()); at = b.rfind(b'PK\\x01\\x02')\n"
                            "struct.pack_into('<I', b, at + 24, 999); open(p, 'wb').write(b)\n"),
         "an entry does not inflate to its recorded size"},
    };
    for (const Case& c : cases) {
        const size_t logged = files.log().size();
        EXPECT_FALSE(unpackUpdatePackage(c.package, scratch.path() / "new")) << c.package;
        EXPECT_NE(files.log().find("Update: ERROR: the package cannot be used: " + c.reason, logged), std::string::npos)
            << c.package << "\n" << files.log();
        // The archive reader's own line, with the archive's name, is the launcher's too.
        EXPECT_NE(files.log().find("[FILE] ZIP " + escapeControlCharacters(c.package) + ": " + c.reason, logged),
                  std::string::npos)
            << c.package << "\n" << files.log();
        fs::remove_all(scratch.path() / "new");
    }
}

TEST(UpdatePackage, APackageThatUnpacksPastTheBoundIsRefusedBeforeAnythingIsWritten) {
    UpdaterFilesHere files;
    ScratchFolder scratch;
    // Two entries of 300 MiB of zeros after a small one: each alone is allowed, together they are
    // past the bound. python's own reading gives the sizes the archive records.
    const std::string package = scratch.file("large.zip");
    const std::string write = "import sys, zipfile\n"
                              "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as z:\n"
                              "    z.writestr('OrvaneNewlume/Zembra', b'game')\n"
                              "    for name in ('OrvaneNewlume/ZembraLauncher', 'OrvaneNewlume/zeros'):\n"
                              "        with z.open(name, 'w') as f:\n"
                              "            for i in range(300): f.write(bytes(1 << 20))\n"
                              "print(sum(i.file_size for i in zipfile.ZipFile(sys.argv[1]).infolist()))\n";
    const std::string total = commandOutput("python3 -c " + shellQuoted(write) + " " + shellQuoted(package));
    ASSERT_EQ(total, std::to_string(600ull * 1048576 + 4) + "\n");
    ASSERT_GT(600ull * 1048576 + 4, maxUnpackedPackageBytes);
    EXPECT_FALSE(unpackUpdatePackage(package, scratch.path() / "new"));
    EXPECT_TRUE(!fs::exists(scratch.path() / "new") || fs::is_empty(scratch.path() / "new"));
    EXPECT_NE(files.log().find("Update: ERROR: the package unpacks to " + std::to_string(600ull * 1048576 + 4) +
                               " bytes, more than the " + std::to_string(maxUnpackedPackageBytes) + " a release may hold\n"),
              std::string::npos) << files.log();
}

namespace {

int refuseLink(const char*, const char*) {
    errno = EPERM; // as FAT, exFAT and some network shares answer
    return -1;
}

// Links refused by the file system while it lives, when asked.
struct LinkRule {
    explicit LinkRule(bool refused) {
        if (refused)
            fileLinkCall = refuseLink;
    }
    ~LinkRule() { fileLinkCall = previous; }
    LinkRule(const LinkRule&) = delete;
    LinkRule& operator=(const LinkRule&) = delete;
    int (*previous)(const char*, const char*) = fileLinkCall;
};

// The next start of a launcher in that folder.
void startLauncherIn(const fs::path& folder) {
    UpdaterSettings settings;
    settings.launcherFolder = folder.string();
    setUpdaterSettings(settings);
    removeUpdateLeftovers();
    setUpdaterSettings(builtUpdaterSettings());
}

// The second of three files fails to move in.
bool failSecondFile(const std::string& name) { return name != "ZembraLauncher"; }

// Stops the process that runs it just before the second file moves in, after saying so.
const char* pauseMarker = nullptr;
bool pauseBeforeSecondFile(const std::string& name) {
    if (name == "ZembraLauncher") {
        std::FILE* marker = std::fopen(pauseMarker, "w");
        std::fclose(marker);
        for (;;)
            pause();
    }
    return true;
}

} // namespace

TEST(ProgramFiles, AFailedMoveRestoresTheFilesBeforeIt) {
    for (bool linksRefused : {false, true}) {
        SCOPED_TRACE(linksRefused ? "links refused" : "links");
        UpdaterFilesHere files;
        LinkRule links(linksRefused);
        InstalledLauncher installed;
        fs::permissions(installed.folder() / "ZembraLauncher", fs::perms(0751));
        const std::string before = installed.sums();
        const fs::path package = installed.unpackedRelease();
        setProgramFileMoveHook(failSecondFile);
        EXPECT_EQ(replaceProgramFiles(package, installed.update() / "old", installed.folder(), installed.journal()),
                  ProgramFilesResult::Unchanged);
        setProgramFileMoveHook(nullptr);
        EXPECT_EQ(installed.sums(), before);
        EXPECT_EQ(fs::status(installed.folder() / "ZembraLauncher").permissions(), fs::perms(0751));
        EXPECT_FALSE(fs::exists(installed.journal()));
        const std::string log = files.log();
        EXPECT_NE(log.find("Update: Zembra replaced"), std::string::npos);
        EXPECT_NE(log.find("Update: ERROR: ZembraLauncher could not be replaced"), std::string::npos);
        EXPECT_NE(log.find("Update: Zembra restored"), std::string::npos);
        EXPECT_EQ(log.find("libextra.so"), std::string::npos); // the third is never touched

        // With nothing failing, every file is the package's and the old ones wait in old/: second
        // names of the old files, or whole copies of them with their modes.
        EXPECT_EQ(replaceProgramFiles(package, installed.update() / "old", installed.folder(), installed.journal()),
                  ProgramFilesResult::Replaced);
        EXPECT_EQ(installed.scratch.readText("install/ZembraLauncher"), "new launcher");
        EXPECT_EQ(installed.scratch.readText("install/launcher.cfg"), "player's settings");
        EXPECT_EQ(installed.scratch.readText("install/Update/old/ZembraLauncher"), "old launcher");
        EXPECT_EQ(fs::status(installed.update() / "old/ZembraLauncher").permissions(), fs::perms(0751));
    }
}

namespace {

// A refusal that persists, as when the update folder lies on another device: no old file can be
// renamed back.
bool refuseEveryRename(const std::string&) { return false; }

} // namespace

// A file that failed to move in was never replaced: it is not put back, and nothing waits for it.
// One that was replaced is put back even where its old file cannot be renamed back; what truly
// cannot be put back is told as such.
TEST(ProgramFiles, OnlyReplacedFilesArePutBackAndWhatCannotBeIsTold) {
    for (bool linksRefused : {false, true}) {
        SCOPED_TRACE(linksRefused ? "links refused" : "links");
        {
            UpdaterFilesHere files;
            LinkRule links(linksRefused);
            InstalledLauncher installed;
            const std::string before = installed.sums();
            setProgramFileMoveHook(failSecondFile);
            setProgramFileRestoreHook(refuseEveryRename);
            EXPECT_EQ(replaceProgramFiles(installed.unpackedRelease(), installed.update() / "old", installed.folder(),
                                          installed.journal()),
                      ProgramFilesResult::Unchanged);
            setProgramFileMoveHook(nullptr);
            setProgramFileRestoreHook(nullptr);
            EXPECT_EQ(installed.sums(), before);
            EXPECT_FALSE(fs::exists(installed.journal()));
            EXPECT_TRUE(fs::is_empty(installed.update() / "old"));
            const std::string log = files.log();
            EXPECT_NE(log.find("Update: Zembra restored\n"), std::string::npos) << log;
            EXPECT_NE(log.find("Update: ZembraLauncher was not replaced, it stays as it was\n"), std::string::npos) << log;
            EXPECT_EQ(log.find("COULD NOT BE RESTORED"), std::string::npos) << log;
            startLauncherIn(installed.folder());
            EXPECT_FALSE(fs::exists(installed.update()));
            EXPECT_NE(files.log().find("Update: leftovers of the last update removed"), std::string::npos);
        }
        {
            // A journal whose last file never moved in, its whole copy aside: the next start settles it.
            UpdaterFilesHere files;
            InstalledLauncher installed;
            const std::string before = installed.sums();
            fs::create_directories(installed.update() / "old");
            fs::copy_file(installed.folder() / "ZembraLauncher", installed.update() / "old/ZembraLauncher");
            installed.scratch.write("install/Update/install.journal",
                                    std::string("aside ZembraLauncher\nplaced ZembraLauncher\n"));
            setProgramFileRestoreHook(refuseEveryRename);
            startLauncherIn(installed.folder());
            setProgramFileRestoreHook(nullptr);
            EXPECT_EQ(installed.sums(), before);
            EXPECT_FALSE(fs::exists(installed.update()));
            EXPECT_EQ(files.log().find("wait to be restored"), std::string::npos) << files.log();
        }
        {
            UpdaterFilesHere files;
            LinkRule links(linksRefused);
            InstalledLauncher installed;
            lostOldFile = installed.update() / "old/Zembra";
            setProgramFileMoveHook(loseTheOldGameAndFailTheLauncher);
            EXPECT_EQ(replaceProgramFiles(installed.unpackedRelease(), installed.update() / "old", installed.folder(),
                                          installed.journal()),
                      ProgramFilesResult::LeftToRestore);
            setProgramFileMoveHook(nullptr);
            EXPECT_TRUE(fs::exists(installed.journal()));
            EXPECT_NE(files.log().find("Update: Zembra COULD NOT BE RESTORED: "), std::string::npos) << files.log();
            EXPECT_EQ(files.log().find("ZembraLauncher COULD NOT"), std::string::npos) << files.log();
        }
    }
}

TEST(ProgramFiles, AnInstallKilledWhileMovingIsUndoneAtTheNextStart) {
    UpdaterFilesHere files;
    InstalledLauncher installed;
    const std::string before = installed.sums();
    const fs::path package = installed.unpackedRelease();
    const std::string marker = installed.scratch.file("paused");
    pauseMarker = marker.c_str();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setProgramFileMoveHook(pauseBeforeSecondFile);
        replaceProgramFiles(package, installed.update() / "old", installed.folder(), installed.journal());
        _exit(0);
    }
    while (!fs::exists(marker) && waitpid(child, nullptr, WNOHANG) == 0)
        usleep(1000); // the child says when it stands between two moves
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_NE(installed.sums(), before); // it stopped halfway

    startLauncherIn(installed.folder());
    EXPECT_EQ(installed.sums(), before);
    EXPECT_FALSE(fs::exists(installed.update()));
    EXPECT_NE(files.log().find("Update: leftovers of the last update removed"), std::string::npos);
}

namespace {

// The step after which the child that runs the replacement kills itself.
int killAtStep = 0;
int stepsDone = 0;
void killAfterChosenStep() {
    if (++stepsDone == killAtStep)
        raise(SIGKILL);
}

// What each program prints when it is run; empty when it cannot run.
std::string programsOutput(const fs::path& folder) {
    std::string out;
    for (const char* program : {"ZembraLauncher", "Zembra"})
        out += commandOutput(shellQuoted((folder / program).string()) + " 2>/dev/null");
    return out;
}

} // namespace

TEST(ProgramFiles, KilledAfterAnyStepBothProgramsStartAndTheNextStartRestoresOrCompletes) {
    UpdaterFilesHere files;
    const std::string oldPrograms = "old launcher\nold game\n", newPrograms = "new launcher\nnew game\n";
    std::string before, after;
    bool finished = false;
    int killedRuns = 0;
    for (killAtStep = 1; !finished && killAtStep < 100; ++killAtStep) {
        InstalledLauncher installed;
        installed.scratch.write("install/ZembraLauncher", std::string("#!/bin/sh\necho old launcher\n"));
        installed.scratch.write("install/Zembra", std::string("#!/bin/sh\necho old game\n"));
        fs::permissions(installed.folder() / "ZembraLauncher", fs::perms(0755));
        fs::permissions(installed.folder() / "Zembra", fs::perms(0755));
        ASSERT_EQ(programsOutput(installed.folder()), oldPrograms);
        before = installed.sums();
        const std::string package = makePackage(installed.scratch, "1.0.5",
                                                {{"ZembraLauncher", "#!/bin/sh\necho new launcher\n"},
                                                 {"Zembra", "#!/bin/sh\necho new game\n"},
                                                 {"libextra.so", "new library"}});
        ASSERT_TRUE(unpackUpdatePackage(package, installed.update() / "new"));
        const fs::path folder = findPackageFolder(installed.update() / "new");

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            stepsDone = 0;
            setProgramFileStepHook(killAfterChosenStep);
            _exit(replaceProgramFiles(folder, installed.update() / "old", installed.folder(), installed.journal()) ==
                          ProgramFilesResult::Replaced
                      ? 0
                      : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        finished = WIFEXITED(status);
        if (finished) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << files.log();
            after = installed.sums();
        } else {
            ASSERT_EQ(WTERMSIG(status), SIGKILL);
            ++killedRuns;
        }
        // Both programs are whole and start, whatever the step.
        const std::string running = programsOutput(installed.folder());
        EXPECT_TRUE(running == oldPrograms || running == newPrograms || running == "new launcher\nold game\n" ||
                    running == "old launcher\nnew game\n")
            << "after step " << killAtStep << ": " << running;

        // The next start puts the old files back, or keeps a finished install.
        startLauncherIn(installed.folder());
        EXPECT_FALSE(fs::exists(installed.update())) << "after step " << killAtStep;
        const std::string settled = programsOutput(installed.folder());
        EXPECT_TRUE((settled == oldPrograms && installed.sums() == before) ||
                    (settled == newPrograms && installed.scratch.readText("install/libextra.so") == "new library"))
            << "after step " << killAtStep << ": " << settled;
    }
    EXPECT_TRUE(finished);
    // Three files that each replace an old one: a link aside, a journal line for it, a journal line
    // and a move each, then the journal's "done".
    EXPECT_EQ(killedRuns, 13);
    EXPECT_NE(after, before);
}

namespace {

// The system calls that can change a file or a folder entry: a kill before any of them sees every
// state that a kill anywhere can leave (those that only read change nothing).
const long changingCalls[] = {
    SYS_write, SYS_pwrite64, SYS_writev, SYS_fsync, SYS_fdatasync, SYS_renameat, SYS_renameat2,
    SYS_linkat, SYS_unlinkat, SYS_mkdirat, SYS_fchmod, SYS_fchmodat, SYS_ftruncate, SYS_copy_file_range,
    SYS_sendfile, SYS_fallocate,
#ifdef SYS_rename
    SYS_creat, SYS_rename, SYS_link, SYS_unlink, SYS_rmdir, SYS_mkdir, SYS_chmod,
#endif
};
// The low half of a call's argument as the filter loads it.
constexpr uint32_t argumentAt(int argument) {
    return uint32_t(offsetof(seccomp_data, args) + 8 * argument + (__BYTE_ORDER == __LITTLE_ENDIAN ? 0 : 4));
}

// Runs the body in a child that this process traces, and kills the child with SIGKILL as it enters
// its killAt-th call that can change a file, so that it stops inside any step: inside a copy, between
// a write and its sync. The child stops only at those calls (a seccomp filter hands just them to
// the tracer). True when the child ended by itself first.
bool runUnlessKilledAtSystemCall(int killAt, bool (*body)()) {
    // An open counts when it may write: its flags (the third argument of openat) ask for it.
    const uint32_t writing = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC;
    std::vector<sock_filter> filter = {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
                                       BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 4),
                                       BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argumentAt(2)),
                                       BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, writing, 0, 1),
                                       BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
                                       BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)};
    for (long call : changingCalls) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(call), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
    const pid_t child = fork();
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            _exit(2);
        raise(SIGSTOP);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        ADD_FAILURE() << "the traced child did not start: status " << status;
        return true;
    }
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL);
    int entered = 0, signal = 0;
    for (;;) {
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(intptr_t(signal)));
        if (waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status)) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            return true;
        }
        const bool changingCall = status >> 8 == (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8));
        signal = changingCall ? 0 : WSTOPSIG(status); // the child's own signals are passed on
        if (changingCall && ++entered == killAt) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
    }
}

const char* const oldPrograms[] = {"#!/bin/sh\necho old launcher\n", "#!/bin/sh\necho old game\n", "old library"};
const char* const newPrograms[] = {"#!/bin/sh\necho new launcher\n", "#!/bin/sh\necho new game\n", "new library"};
const char* const programNames[] = {"ZembraLauncher", "Zembra", "libextra.so"};

// The run's installed folder and the release unpacked in its update folder.
fs::path runFolder, runPackage;
bool replaceInRunFolder() {
    return replaceProgramFiles(runPackage, runFolder / "Update/old", runFolder, runFolder / "Update/install.journal") ==
           ProgramFilesResult::Replaced;
}

// Which whole file each program's path holds: 'o' the old, 'n' the new, '?' anything else (a cut
// file, a lost mode, nothing).
std::string programKinds(const fs::path& folder) {
    std::string kinds;
    for (int i = 0; i < 3; ++i) {
        std::error_code error;
        const fs::perms mode = fs::status(folder / programNames[i], error).permissions();
        std::FILE* file = std::fopen((folder / programNames[i]).c_str(), "rb");
        char bytes[64] = {};
        const size_t got = file ? std::fread(bytes, 1, sizeof bytes, file) : 0;
        if (file)
            std::fclose(file);
        const std::string text(bytes, got);
        const bool modeKept = mode == (i < 2 ? fs::perms(0755) : fs::perms(0644));
        kinds += !modeKept ? '?' : text == oldPrograms[i] ? 'o' : text == newPrograms[i] ? 'n' : '?';
    }
    return kinds;
}

} // namespace

// Where links work and where the file system refuses them: each a CTest entry of its own.
class ProgramFilesWhereLinks : public testing::TestWithParam<bool> {};

TEST_P(ProgramFilesWhereLinks, KilledAtAnySystemCallEveryProgramStaysWholeAndTheNextStartSettlesIt) {
    {
        const bool linksRefused = GetParam();
        SCOPED_TRACE(linksRefused ? "links refused" : "links");
        UpdaterFilesHere files;
        LinkRule links(linksRefused);
        // One installed folder with the release unpacked in it, copied for each run.
        ScratchFolder scratch;
        const fs::path model = scratch.path() / "model";
        for (int i = 0; i < 3; ++i) {
            scratch.write(std::string("model/") + programNames[i], std::string(oldPrograms[i]));
            fs::permissions(model / programNames[i], i < 2 ? fs::perms(0755) : fs::perms(0644));
        }
        const std::string package = makePackage(scratch, "1.0.5",
                                                {{programNames[0], newPrograms[0]},
                                                 {programNames[1], newPrograms[1]},
                                                 {programNames[2], newPrograms[2]}});
        ASSERT_TRUE(unpackUpdatePackage(package, model / "Update/new"));
        ASSERT_EQ(programKinds(model), "ooo");

        bool finished = false;
        int killedRuns = 0;
        for (int killAt = 1; !finished && killAt < 5000; ++killAt) {
            runFolder = scratch.path() / "run";
            fs::remove_all(runFolder);
            fs::copy(model, runFolder, fs::copy_options::recursive);
            runPackage = findPackageFolder(runFolder / "Update/new");
            finished = runUnlessKilledAtSystemCall(killAt, replaceInRunFolder);
            killedRuns += !finished;
            const std::string kinds = programKinds(runFolder);
            EXPECT_EQ(kinds.find('?'), std::string::npos) << "killed at call " << killAt << ": " << kinds;

            // The next start, as the launcher makes it: the old files back, or the finished install kept.
            startLauncherIn(runFolder);
            const std::string settled = programKinds(runFolder);
            EXPECT_TRUE(settled == "ooo" || settled == "nnn") << "killed at call " << killAt << ": " << settled;
            EXPECT_TRUE(!finished || settled == "nnn");
            EXPECT_FALSE(fs::exists(runFolder / "Update")) << "killed at call " << killAt;
        }
        EXPECT_TRUE(finished);
        EXPECT_GT(killedRuns, 13); // more than the steps: inside them too
        EXPECT_EQ(files.log().find("COULD NOT BE RESTORED"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(EachLinkRule, ProgramFilesWhereLinks, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "refused" : "working"; });

namespace {

bool failTheNewLibrary(const std::string& name) { return name != "libextra.so"; }

} // namespace

// A file that the install adds (none of its name was there) and that never moved in is told as
// not placed, both by the install that failed and by the next start that reads its journal.
TEST(ProgramFiles, ANewFileThatWasNeverPlacedIsToldSo) {
    {
        UpdaterFilesHere files;
        InstalledLauncher installed;
        fs::remove(installed.folder() / "libextra.so");
        const std::string before = installed.sums();
        setProgramFileMoveHook(failTheNewLibrary);
        EXPECT_EQ(replaceProgramFiles(installed.unpackedRelease(), installed.update() / "old", installed.folder(),
                                      installed.journal()),
                  ProgramFilesResult::Unchanged);
        setProgramFileMoveHook(nullptr);
        EXPECT_EQ(installed.sums(), before);
        const std::string log = files.log();
        EXPECT_NE(log.find("Update: ERROR: libextra.so could not be added: "), std::string::npos) << log;
        EXPECT_EQ(log.find("libextra.so could not be replaced"), std::string::npos) << log;
        EXPECT_NE(log.find("Update: libextra.so was not placed\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("libextra.so restored"), std::string::npos) << log;
        EXPECT_NE(log.find("Update: Zembra restored\n"), std::string::npos) << log;
    }
    {
        UpdaterFilesHere files;
        InstalledLauncher installed;
        const std::string before = installed.sums();
        fs::create_directories(installed.update() / "old");
        installed.scratch.write("install/Update/install.journal", std::string("placed NEW.txt\n"));
        startLauncherIn(installed.folder());
        EXPECT_EQ(installed.sums(), before);
        EXPECT_FALSE(fs::exists(installed.update()));
        const std::string log = files.log();
        EXPECT_NE(log.find("Update: NEW.txt was not placed\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("NEW.txt restored"), std::string::npos) << log;
    }
}

// A file the install adds (none of its name was there) is told as added, not as replaced; put
// back by the next start, it is told as taken out again.
TEST(ProgramFiles, ANewFileIsToldAsAddedAndAsTakenOutAgain) {
    {
        UpdaterFilesHere files;
        InstalledLauncher installed;
        fs::remove(installed.folder() / "libextra.so");
        EXPECT_EQ(replaceProgramFiles(installed.unpackedRelease(), installed.update() / "old", installed.folder(),
                                      installed.journal()),
                  ProgramFilesResult::Replaced);
        EXPECT_EQ(installed.scratch.readText("install/libextra.so"), "new library");
        const std::string log = files.log();
        EXPECT_NE(log.find("Update: libextra.so added\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("libextra.so replaced"), std::string::npos) << log;
        EXPECT_NE(log.find("Update: Zembra replaced\n"), std::string::npos) << log;
        EXPECT_NE(log.find("Update: ZembraLauncher replaced\n"), std::string::npos) << log;
    }
    {
        UpdaterFilesHere files;
        InstalledLauncher installed;
        const std::string before = installed.sums();
        installed.scratch.write("install/NEW.txt", std::string("new to the folder"));
        fs::create_directories(installed.update() / "old");
        installed.scratch.write("install/Update/install.journal", std::string("placed NEW.txt\n"));
        startLauncherIn(installed.folder());
        EXPECT_EQ(installed.sums(), before);
        const std::string log = files.log();
        EXPECT_NE(log.find("Update: NEW.txt, new to the folder, taken out again\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("NEW.txt restored"), std::string::npos) << log;
    }
}

namespace {

// The start-up's undoing of an install: its old files renamed back or, where they lie on another
// device, copied back.
bool oldFilesOnAnotherDevice = true;
bool startLauncherInRunFolder() {
    setProgramFileRestoreHook(oldFilesOnAnotherDevice ? refuseEveryRename : nullptr);
    startLauncherIn(runFolder);
    setProgramFileRestoreHook(nullptr);
    return true;
}

// The names in a folder that a whole-file write leaves while it runs.
std::vector<std::string> temporariesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().find(".tmp.") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

// A start killed while it copies the old programs back from another device leaves a temporary of a
// program's size in the launcher's folder: the next start removes it, and nothing else is left. What
// a killed start had already put back, renamed or copied, the next start tells as such.
// The old programs on another device (copied back) or on the same (renamed back): each a CTest
// entry of its own.
class ProgramFilesPutBack : public testing::TestWithParam<bool> {};

TEST_P(ProgramFilesPutBack, AStartKilledWhileCopyingBackLeavesNoTemporaryAfterTheNextStart) {
    UpdaterFilesHere files;
    ScratchFolder scratch;
    const fs::path model = scratch.path() / "model";
    for (int i = 0; i < 3; ++i) {
        scratch.write(std::string("model/") + programNames[i], std::string(newPrograms[i]));
        scratch.write(std::string("model/Update/old/") + programNames[i], std::string(oldPrograms[i]));
        for (const fs::path& file : {model / programNames[i], model / "Update/old" / programNames[i]})
            fs::permissions(file, i < 2 ? fs::perms(0755) : fs::perms(0644));
    }
    scratch.write("model/README.txt", std::string("new readme"));
    scratch.write("model/Update/install.journal",
                  std::string("aside Zembra\nplaced Zembra\naside ZembraLauncher\nplaced ZembraLauncher\n"
                              "aside libextra.so\nplaced libextra.so\nplaced README.txt\n"));
    {
        const bool anotherDevice = GetParam();
        SCOPED_TRACE(anotherDevice ? "copied back from another device" : "renamed back");
        oldFilesOnAnotherDevice = anotherDevice;
        bool finished = false;
        int killedRuns = 0, takenOutBefore = 0, putBackBefore = 0;
        std::vector<std::string> leftAfterKill;
        for (int killAt = 1; !finished && killAt < 2000; ++killAt) {
            runFolder = scratch.path() / "run";
            fs::remove_all(runFolder);
            fs::copy(model, runFolder, fs::copy_options::recursive);
            finished = runUnlessKilledAtSystemCall(killAt, startLauncherInRunFolder);
            killedRuns += !finished;
            for (const std::string& name : temporariesIn(runFolder))
                leftAfterKill.push_back(name);
            // The next start, on the same devices.
            const size_t logBefore = files.log().size();
            startLauncherInRunFolder();
            EXPECT_EQ(programKinds(runFolder), "ooo") << "killed at call " << killAt;
            EXPECT_FALSE(fs::exists(runFolder / "README.txt")) << "killed at call " << killAt;
            EXPECT_FALSE(fs::exists(runFolder / "Update")) << "killed at call " << killAt;
            EXPECT_EQ(temporariesIn(runFolder), std::vector<std::string>()) << "killed at call " << killAt;
            // Every file was replaced or placed: what the killed start had already put back is told
            // so, never as a file the install left alone.
            const std::string told = files.log().substr(logBefore);
            EXPECT_EQ(told.find("was not placed"), std::string::npos) << "killed at call " << killAt << ":\n" << told;
            EXPECT_EQ(told.find("was not replaced"), std::string::npos) << "killed at call " << killAt << ":\n" << told;
            takenOutBefore +=
                told.find("Update: README.txt was placed, and already taken out by a restore that was cut off\n") !=
                std::string::npos;
            putBackBefore += told.find("was already put back by a restore that was cut off\n") != std::string::npos;
        }
        EXPECT_TRUE(finished);
        EXPECT_GT(killedRuns, 6);
        EXPECT_GT(takenOutBefore, 0); // some kill came after README.txt was taken out
        EXPECT_GT(putBackBefore, 0);  // and some after a file was back, before the journal was gone
        if (anotherDevice) {
            EXPECT_FALSE(leftAfterKill.empty()); // some kill came while a copy was being written
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachDevice, ProgramFilesPutBack, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "copied" : "renamed"; });

namespace {

// After an update, the next start removes what a copy cut off left beside the programs: the
// temporaries of the programs and of the files the install's journal names. The player's own files
// there stay, however much their names look like temporaries, and so does the folder's lock file,
// never the package's. So also on NFS, where an exclusive lock needs a descriptor open for writing.
void sweepAfterAnUpdate(FileLocks locks) {
    FileLockRule rule(locks);
    UpdaterFilesHere files;
    InstalledLauncher installed;
    ASSERT_EQ(replaceProgramFiles(installed.unpackedRelease(), installed.update() / "old", installed.folder(),
                                  installed.journal()),
              ProgramFilesResult::Replaced);
    const std::string gone = std::to_string(endedProcessId());
    const struct {
        std::string name;
        bool kept;
    } names[] = {
        {"photos.tar.tmp.2024.12", true},
        {"report.tmp.1.2", true},
        {"notes.txt.tmp." + gone + ".0", true},
        {"launcher.cfg.tmp." + gone + ".0", true}, // the settings' own reader sees to those
        {"Zembra.tmp.x", true},
        {"Zembra.tmp." + gone + ".0", false},
        {"ZembraLauncher.tmp." + gone + ".3", false},
        {"libextra.so.tmp." + gone + ".1", false}, // a file of the release, named by the journal
    };
    for (const auto& file : names)
        installed.scratch.write("install/" + file.name, std::string("bytes"));
    startLauncherIn(installed.folder());
    EXPECT_FALSE(fs::exists(installed.update())) << files.log();
    const std::string log = files.log();
    for (const auto& file : names) {
        EXPECT_EQ(fs::exists(installed.folder() / file.name), file.kept) << file.name;
        EXPECT_EQ(log.find("Update: removed " + file.name + ", left by a copy that was cut off\n") != std::string::npos,
                  !file.kept)
            << file.name << "\n" << log;
    }
    EXPECT_EQ(installed.scratch.readText("install/zembra.lock"), "");
}

} // namespace

TEST(ProgramFiles, AfterAnUpdateOnlyTheTemporariesOfTheLaunchersOwnFilesGo) {
    for (const FileLocks locks : {FileLocks::Working, FileLocks::WritersOnly}) {
        SCOPED_TRACE(fileLocksName(locks));
        sweepAfterAnUpdate(locks);
    }
}
