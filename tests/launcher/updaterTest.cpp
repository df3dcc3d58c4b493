// The updater's parts without a server: versions, the signed manifest, the package's unpacking and
// the replacement of the program files with its journal (zip, unzip, sha256sum and openssl are the
// independent side).
#include "launcherTestKit.h"
#include "updaterTestKit.h"

#include "launcher/updater.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
        const char* json;
        const char* tag;
        const char* version;
    };
    const Case cases[] = {
        {R"({"tag_name": "v1.0.5", "name": "x"})", "v1.0.5", "1.0.5"},
        {R"({"tag_name":"1.0.4"})", "1.0.4", "1.0.4"},
        {R"({"tag_name": "V1.0.5"})", "V1.0.5", "V1.0.5"},
        {R"({"tag_name": "vv1"})", "vv1", "v1"},
        {R"({"tag_name": "v"})", "v", ""},
        {R"({"tag_name": "v1.0/5"})", "v1.0/5", ""},
        {R"({"tag_name": "v1.0.5+build-2"})", "v1.0.5+build-2", "1.0.5+build-2"},
        {R"({"name": "v1.0.5"})", "", ""},
        {R"({"tag_name" 12, "x": "v2"})", "v2", "2"}, // plain search: whatever stands before the quote
        {R"({"tag_name": "v1.0.5)", "", ""},
        {R"({"tag_name")", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const std::string tag = readJsonString(c.json, "tag_name");
        EXPECT_EQ(tag, c.tag) << c.json;
        EXPECT_EQ(versionFromTag(tag), c.version) << c.json;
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

namespace {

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
    UpdaterFilesHere files;
    InstalledLauncher installed;
    const std::string before = installed.sums();
    const fs::path package = installed.unpackedRelease();
    setProgramFileMoveHook(failSecondFile);
    EXPECT_FALSE(replaceProgramFiles(package, installed.update() / "old", installed.folder(), installed.journal()));
    setProgramFileMoveHook(nullptr);
    EXPECT_EQ(installed.sums(), before);
    EXPECT_FALSE(fs::exists(installed.journal()));
    const std::string log = files.log();
    EXPECT_NE(log.find("Update: Zembra replaced"), std::string::npos);
    EXPECT_NE(log.find("Update: ERROR: ZembraLauncher could not be replaced"), std::string::npos);
    EXPECT_NE(log.find("Update: Zembra restored"), std::string::npos);
    EXPECT_EQ(log.find("libextra.so"), std::string::npos); // the third is never touched

    // With nothing failing, every file is the package's and the old ones wait in old/.
    EXPECT_TRUE(replaceProgramFiles(package, installed.update() / "old", installed.folder(), installed.journal()));
    EXPECT_EQ(installed.scratch.readText("install/ZembraLauncher"), "new launcher");
    EXPECT_EQ(installed.scratch.readText("install/launcher.cfg"), "player's settings");
    EXPECT_EQ(installed.scratch.readText("install/Update/old/ZembraLauncher"), "old launcher");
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

    UpdaterSettings settings;
    settings.launcherFolder = installed.folder().string();
    setUpdaterSettings(settings);
    removeUpdateLeftovers();
    EXPECT_EQ(installed.sums(), before);
    EXPECT_FALSE(fs::exists(installed.update()));
    EXPECT_NE(files.log().find("Update: leftovers of the last update removed"), std::string::npos);
    setUpdaterSettings(builtUpdaterSettings());
}
