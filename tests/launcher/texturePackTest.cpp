// The texture pack's download from a python HTTPS server of the test's own: what is installed, what
// is refused, what is left in UserData, and the states the improved-backgrounds row sees. The
// pack's size and digest are the test's; sha256sum gives the digest.
#include "httpsTestServer.h"
#include "launcherTestKit.h"

#include "launcher/texturePack.h"
#include "support/machinePace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A pack that begins like a ZIP archive, then bytes of a fixed sequence.
std::vector<uint8_t> packBytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    // A fixed seed makes the bytes the same in each run. It must not be zero, since shifts and
    // XORs would then give zeros for ever.
    uint32_t x = 88172645u;
    for (uint8_t& b : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = uint8_t(x >> 3);
    }
    // The signature of a ZIP local file header. It overwrites the first four bytes, so size must
    // be at least 4.
    const uint8_t zip[4] = {0x50, 0x4B, 0x03, 0x04};
    std::copy(zip, zip + 4, bytes.begin());
    return bytes;
}

// Serves a pack of 300000 bytes and runs the launcher's download against it in a scratch folder.
// The tests follow the row's state: 0 is no pack, 1 a running download, 2 an installed pack and 3
// a download that failed or was stopped. The source and the state live outside the fixture, so
// TearDown has to reset them.
class LauncherTexturePack : public testing::Test {
protected:
    LauncherFilesHere files;
    HttpsTestServer server;
    std::vector<uint8_t> pack = packBytes(300000);
    // Stays below files, whose scratch path it reads: members are initialised in the order of
    // their declaration.
    fs::path userData = files.scratch.path() / "UserData";

    void SetUp() override {
        ASSERT_TRUE(server.running()) << server.serverLog();
        openLauncherLog();
        server.serve("pack.texture", pack);
        // The same bytes on disk, so that sha256sum can give source() the digest of what the
        // server sends.
        files.scratch.write("served.bin", pack);
    }
    void TearDown() override {
        // Stopping comes first, because removeTexturePack changes nothing while a download runs.
        stopTexturePackDownload();
        setTexturePackSourceForTests({});
        removeTexturePack(); // a failed download's row would stay failed for the next test
    }
    std::string digestOf(const std::string& name) const {
        // sha256sum prints 64 hexadecimal digits and then the file's name; only the digits are
        // kept.
        return commandOutput("sha256sum " + shellQuoted(files.scratch.file(name))).substr(0, 64);
    }
    // The route chooses how the server answers, while size and digest are those of the whole pack.
    // A test that wants another check to decide changes the fields afterwards.
    TexturePackSource source(const std::string& route) const {
        TexturePackSource s;
        s.address = server.url(route);
        s.size = pack.size();
        s.sha256 = digestOf("served.bin");
        s.transfer.caFile = server.caFile();
        return s;
    }
    // Starts a download and waits for the row's state to leave 1.
    int32_t download(const TexturePackSource& s) {
        setTexturePackSourceForTests(s);
        startTexturePackDownload();
        // The wait ends at the first state other than 1, so startTexturePackDownload must have set
        // 1 before it returns. If the time runs out, the result is 1, which fails the callers'
        // comparison with 2 or 3.
        waitPaced(std::chrono::seconds(120), [] { return getTexturePackState() != 1; }, std::chrono::milliseconds(1));
        return getTexturePackState();
    }
    std::vector<std::string> userDataNames() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(userData))
            names.push_back(e.path().filename().string());
        // A directory iterator gives names in no set order, so they are sorted for comparison with
        // a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The added newline means the text must reach the end of its line; its beginning is not
    // checked.
    bool logHas(const std::string& line) const { return files.log().find(line + "\n") != std::string::npos; }
};

} // namespace

TEST_F(LauncherTexturePack, AWholePackIsInstalledAndOlderVersionsGo) {
    // Only the two names that begin with tovex_Orvane and end in .texture count as older versions.
    // The .zip has another ending and tovex_Orv.texture a shorter beginning, so both stay, as does
    // other.texture. The leftover part file must be gone after the installation.
    for (const char* name : {"tovex_OrvaneV0.texture", "tovex_Orvane-beta.texture", "tovex_OrvaneV0.zip",
                             "tovex_Orv.texture", "other.texture", "tovex_OrvaneV1.texture.part"})
        files.scratch.write(std::string("UserData/") + name, std::string("old")); // the part: a killed run's
    EXPECT_EQ(getTexturePackState(), 0);
    setTexturePackSourceForTests(source("pack.texture"));
    EXPECT_EQ(getTexturePackSizeMb(), 0); // 300000 bytes, to the nearest megabyte
    EXPECT_EQ(download(source("pack.texture")), 2) << files.log();
    EXPECT_EQ(files.scratch.read("UserData/tovex_OrvaneV1.texture"), pack);
    EXPECT_EQ(userDataNames(), (std::vector<std::string>{"other.texture", "tovex_Orv.texture", "tovex_OrvaneV0.zip",
                                                         "tovex_OrvaneV1.texture"}));
    for (const char* line : {"Texture pack: downloading tovex_OrvaneV1.texture",
                             "Texture pack: older version tovex_OrvaneV0.texture removed",
                             "Texture pack: older version tovex_Orvane-beta.texture removed",
                             "Texture pack: tovex_OrvaneV1.texture installed"})
        EXPECT_TRUE(logHas(line)) << line << "\n" << files.log();
    EXPECT_EQ(getTexturePackPath(), userData / "tovex_OrvaneV1.texture");

    removeTexturePack();
    EXPECT_EQ(getTexturePackState(), 0);
    EXPECT_FALSE(fs::exists(getTexturePackPath()));
    EXPECT_TRUE(logHas("Texture pack: tovex_OrvaneV1.texture removed")) << files.log();
}

TEST_F(LauncherTexturePack, APackThatIsNotWholeOrNotTheOneExpectedIsRefusedAndLeavesNoPart) {
    std::vector<uint8_t> notZip = pack;
    // Spoils the third byte of the ZIP signature and leaves the size as it was.
    notZip[2] = 0x05;
    server.serve("short.texture", std::vector<uint8_t>(pack.begin(), pack.end() - 1));
    server.serve("long.texture", [&] { std::vector<uint8_t> b = pack; b.push_back(0); return b; }());
    server.serve("notzip.texture", notZip);
    // The case below takes its digest from this file, so size and digest both match and only the
    // ZIP check can refuse the pack.
    files.scratch.write("notzip.bin", notZip);
    struct Case {
        std::string route;
        std::string sha256; // empty: the served pack's
        std::vector<std::string> lines;
    };
    const std::string size = std::to_string(pack.size()), pack1 = "Texture pack: ERROR: tovex_OrvaneV1.texture ";
    // A failed transfer logs two lines: one with libcurl's code, then one with the bytes that
    // came. For the cut route these are code 18 and 150000 of 300000 bytes.
    const auto failed = [&](const std::string& route, int code, size_t received) {
        return std::vector<std::string>{"Texture pack: ERROR: download of " + server.url(route) + " failed (curl " +
                                            std::to_string(code) + ")",
                                        pack1 + "failed (" + std::to_string(received) + " of " + size + " bytes received)"};
    };
    // short.texture is a complete answer of 299999 bytes, so libcurl is content and the size check
    // refuses it. In the failed() cases libcurl itself gives up: 63 is a file above the size cap,
    // 22 an HTTP error, 18 a body cut short and 1 a protocol that is not allowed.
    const Case cases[] = {
        {"short.texture", "", {pack1 + "is not whole (" + std::to_string(pack.size() - 1) + " of " + size + " bytes)"}},
        {"long.texture", "", failed("long.texture", 63, 0)}, // announced past the pack's size
        {"notzip.texture", digestOf("notzip.bin"), {pack1 + "is not a ZIP archive (" + size + " bytes)"}},
        {"pack.texture", std::string(64, 'a'), {pack1 + "does not have the expected SHA-256"}},
        {"missing.texture", "", failed("missing.texture", 22, 0)},
        {"cut/pack.texture", "", failed("cut/pack.texture", 18, pack.size() / 2)},
        {"redirect-http/pack.texture", "", failed("redirect-http/pack.texture", 1, 0)},
    };
    // A pack installed earlier stays as it was.
    files.scratch.write("UserData/tovex_OrvaneV1.texture", std::string("the installed pack"));
    for (const Case& c : cases) {
        TexturePackSource s = source(c.route);
        if (!c.sha256.empty())
            s.sha256 = c.sha256;
        // The log grows from case to case. Comparing only what follows this length, and comparing
        // it whole, also catches a line too many.
        const size_t logged = files.log().size();
        EXPECT_EQ(download(s), 3) << c.route << "\n" << files.log();
        std::string expected = "Texture pack: downloading tovex_OrvaneV1.texture\n";
        for (const std::string& line : c.lines)
            expected += line + "\n";
        EXPECT_EQ(files.log().substr(logged), expected) << c.route;
        EXPECT_FALSE(fs::exists(getTexturePackPartPath())) << c.route;
        EXPECT_EQ(files.scratch.readText("UserData/tovex_OrvaneV1.texture"), "the installed pack") << c.route;
    }
    // The next download starts afresh and installs the pack; removing clears the failure too.
    EXPECT_EQ(download(source("pack.texture")), 2) << files.log();
    EXPECT_EQ(files.scratch.read("UserData/tovex_OrvaneV1.texture"), pack);
}

TEST_F(LauncherTexturePack, WithoutABuiltInSourceADownloadFailsWithALine) {
    TexturePackSource s = source("pack.texture");
    s.sha256 = "not a digest";
    for (const TexturePackSource& unusable : {s, TexturePackSource{server.url("pack.texture"), 0, s.sha256, {}}}) {
        EXPECT_EQ(download(unusable), 3);
        EXPECT_TRUE(logHas("Texture pack: ERROR: this launcher was built without the pack's address, size and SHA-256"))
            << files.log();
    }
    // An unusable source leaves the row at 3 just as a failed transfer does, and removing brings
    // it back to 0 although there is no file to delete.
    removeTexturePack();
    EXPECT_EQ(getTexturePackState(), 0);
    // The build's own settings are empty in the test build.
    setTexturePackSourceForTests({});
    // With the test's source taken back, the size shown is a fixed 330, not one worked out from
    // the 300000-byte pack.
    EXPECT_EQ(getTexturePackSizeMb(), 330);
    EXPECT_EQ(download({}), 3);
    EXPECT_FALSE(fs::exists(getTexturePackPartPath()));
}

TEST_F(LauncherTexturePack, ProgressGrowsWhileTheRowShowsOneDownload) {
    // Filled by the progress callback without a lock; the test reads it only after download() has
    // seen the state leave 1.
    std::vector<uint32_t> seen;
    TexturePackSource s = source("drip/pack.texture");
    s.transfer.progress = [&](uint64_t, uint64_t) {
        seen.push_back(getTexturePackProgress());
        // Done once, at the second call, while the transfer is surely under way. The log checks
        // below show whether either call had an effect.
        if (seen.size() == 2) {
            EXPECT_EQ(getTexturePackState(), 1);
            startTexturePackDownload(); // changes nothing while one runs
            removeTexturePack();        // neither does this
        }
        return true;
    };
    EXPECT_EQ(download(s), 2) << files.log();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // A row of equal values would also count as sorted, so at least one value must lie strictly
    // between 0 and 100.
    EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](uint32_t p) { return p > 0 && p < 100; }), 0);
    const std::string log = files.log();
    // The first and the last occurrence are at the same place, so the line was logged once and the
    // second start began nothing.
    EXPECT_EQ(log.find("Texture pack: downloading"), log.rfind("Texture pack: downloading")) << log;
    EXPECT_EQ(log.find("removed"), std::string::npos) << log;
    EXPECT_EQ(getTexturePackProgress(), 0u); // no part file once installed
}

TEST_F(LauncherTexturePack, TheLaunchersEndStopsADownloadAndLeavesNoPart) {
    // Atomic because the callback sets it during the download while this thread polls it.
    std::atomic<bool> started{false};
    TexturePackSource s = source("slow/pack.texture");
    s.transfer.progress = [&](uint64_t received, uint64_t) {
        if (received > 0)
            started = true;
        return true;
    };
    setTexturePackSourceForTests(s);
    startTexturePackDownload();
    // Also ends when the state leaves 1, so a download that fails before its first byte cannot
    // hang the test.
    while (!started && getTexturePackState() == 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // EXPECT, not ASSERT: after a failure the test must still reach the stop below, because the
    // callback refers to the local started.
    EXPECT_EQ(getTexturePackState(), 1);
    EXPECT_EQ(getTexturePackProgress(), 0u); // one byte of 300000
    stopTexturePackDownload();
    // Checked without waiting, so stopTexturePackDownload may return only once the download has
    // ended and its state is set.
    EXPECT_EQ(getTexturePackState(), 3);
    // Stopped, not failed: the log says why, and no line calls it an error.
    EXPECT_TRUE(logHas("Texture pack: download of " + s.address + " stopped: the launcher is closing")) << files.log();
    EXPECT_EQ(files.log().find("ERROR"), std::string::npos) << files.log();
    EXPECT_FALSE(fs::exists(getTexturePackPartPath()));
}
