// The launcher's downloads against a python HTTPS server of the test's own on 127.0.0.1: what comes
// through, what is refused and with which of libcurl's codes, and what is left on disk.
#include "httpsTestServer.h"
#include "launcherTestKit.h"

#include "launcher/transfers.h"
#include "support/machinePace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sched.h>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> sampleBody(size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = 2463534242u;
    for (uint8_t& b : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = uint8_t(x);
    }
    return bytes;
}

class LauncherTransfers : public testing::Test {
protected:
    LauncherFilesHere files;
    HttpsTestServer server;
    TransferSettings trusted;
    std::vector<uint8_t> body = sampleBody(200000);
    fs::path target = files.scratch.path() / "download.bin";

    void SetUp() override {
        ASSERT_TRUE(server.running()) << server.serverLog();
        openLauncherLog();
        server.serve("body.bin", body);
        trusted.caFile = server.caFile();
    }
    void TearDown() override { EXPECT_EQ(pastLimit, "") << files.log(); }
    // A transfer's own time limit is worked out once, when it starts; a test's limit follows the
    // machine's pace as the transfer runs. So a test's transfer is given an hour (its time limit is
    // tried alone, with a second, on a server that never ends its answer), and its limit, half a
    // minute on an idle machine, is looked at whenever libcurl asks the progress callback (at least
    // once a second): once it has run out the callback cancels the transfer, and the test fails
    // saying so.
    static constexpr int32_t anHour = 3600;
    TransferSettings paced(TransferSettings settings, std::chrono::seconds alone = std::chrono::seconds(30)) {
        auto limit = std::make_shared<PacedLimit>(alone);
        settings.progress = [this, limit, asked = settings.progress](uint64_t received, uint64_t total) {
            if (limit->expired()) {
                pastLimit = "a transfer ran past its limit of " + std::to_string(limit->granted().count()) +
                            " s at the machine's pace";
                return false;
            }
            return !asked || asked(received, total);
        };
        return settings;
    }
    std::string pastLimit;
    std::string failureLine(const std::string& address, int code) const {
        return "Update: ERROR: download of " + address + " failed (curl " + std::to_string(code) + ")\n";
    }
};

} // namespace

TEST_F(LauncherTransfers, AWholeAnswerReachesItsFileByEveryWayOfSendingIt) {
    for (const char* route : {"body.bin", "redirect/body.bin", "chunked/body.bin", "drip/body.bin"}) {
        ASSERT_TRUE(downloadFile(server.url(route), target, anHour, paced(trusted))) << route << "\n" << files.log();
        EXPECT_EQ(files.scratch.read("download.bin"), body) << route;
        EXPECT_EQ(getLastTransferCode(), 0);
    }
    // The digest as sha256sum gives it; none for a file that cannot be read.
    EXPECT_EQ(fileSha256(target), commandOutput("sha256sum " + shellQuoted(target.string())).substr(0, 64));
    EXPECT_EQ(fileSha256(files.scratch.path() / "none"), "");
    EXPECT_EQ(fileSha256(files.scratch.path()), "");
    std::string text;
    server.serve("latest.json", std::vector<uint8_t>{'{', '}', '\n'});
    ASSERT_TRUE(fetchText(server.url("latest.json"), anHour, text, paced(trusted)));
    EXPECT_EQ(text, "{}\n");
    EXPECT_EQ(files.log().find("ERROR"), std::string::npos) << files.log();
}

TEST_F(LauncherTransfers, AFailedTransferLogsLibcurlsCodeAndLeavesNoFile) {
    struct Case {
        std::string address;
        int code;
        int32_t limit;
        uint64_t cap;
    };
    const std::string plain = "http://127.0.0.1:1/body.bin";
    const Case cases[] = {
        {server.url("missing.bin"), 22, anHour, 0},                     // 404
        {server.url("redirect-http/body.bin"), 1, anHour, 0},           // leaves https: refused
        {plain, 1, anHour, 0},                                          // not https at all
        {server.url("slow/body.bin"), 28, 1, 0},                        // the time limit
        {server.url("cut/body.bin"), 18, anHour, 0},                    // the body cut short
        {server.url("body.bin"), 63, anHour, body.size() - 1},          // announced above the cap
        {server.url("chunked/body.bin"), 63, anHour, body.size() - 1},  // streams past the cap
    };
    for (const Case& c : cases) {
        std::ofstream(target) << "an older file";
        TransferSettings settings = trusted;
        settings.sizeCap = c.cap;
        EXPECT_FALSE(downloadFile(c.address, target, c.limit, paced(settings))) << c.address;
        EXPECT_EQ(getLastTransferCode(), c.code) << c.address;
        EXPECT_NE(files.log().find(failureLine(c.address, c.code)), std::string::npos) << c.address << "\n" << files.log();
        EXPECT_FALSE(fs::exists(target)) << c.address;
    }
    std::string text = "stale";
    TransferSettings small = trusted;
    small.sizeCap = 100;
    EXPECT_FALSE(fetchText(server.url("body.bin"), anHour, text, paced(small)));
    EXPECT_EQ(getLastTransferCode(), 63);
    EXPECT_EQ(text, "");
}

TEST_F(LauncherTransfers, AStalledTransferFailsLongBeforeItsTimeLimit) {
    // The server sends the headers and one byte, then nothing; the time limit is an hour away.
    TransferSettings stalling = trusted;
    stalling.lowSpeedSeconds = 1;
    EXPECT_FALSE(downloadFile(server.url("slow/body.bin"), target, 3600, stalling));
    EXPECT_EQ(getLastTransferCode(), 28);
    EXPECT_EQ(getLastTransferBytes(), 1u);
    EXPECT_NE(files.log().find(failureLine(server.url("slow/body.bin"), 28)), std::string::npos) << files.log();
    EXPECT_FALSE(fs::exists(target));
    std::string text = "stale";
    EXPECT_FALSE(fetchText(server.url("slow/body.bin"), 3600, text, stalling));
    EXPECT_EQ(getLastTransferCode(), 28);
    EXPECT_EQ(text, "");
}

TEST_F(LauncherTransfers, AServerWithoutATrustedCertificateIsRefused) {
    // Another throw-away certificate: the server's is not among those trusted (60).
    const std::string other = files.scratch.file("other.pem");
    ASSERT_TRUE(makeThrowAwayCertificate(other, files.scratch.file("other.key")));
    TransferSettings untrusted;
    untrusted.caFile = other;
    EXPECT_FALSE(downloadFile(server.url("body.bin"), target, anHour, paced(untrusted)));
    EXPECT_EQ(getLastTransferCode(), 60);
    EXPECT_FALSE(fs::exists(target));
    // The system's certificates: refused too (60, or 77 on a machine without any).
    EXPECT_FALSE(downloadFile(server.url("body.bin"), target, anHour, paced({})));
    EXPECT_TRUE(getLastTransferCode() == 60 || getLastTransferCode() == 77) << getLastTransferCode();
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(LauncherTransfers, AStoppedServerRefusesTheConnection) {
    server.stop();
    EXPECT_FALSE(downloadFile(server.url("body.bin"), target, anHour, paced(trusted)));
    EXPECT_EQ(getLastTransferCode(), 7);
    EXPECT_NE(files.log().find(failureLine(server.url("body.bin"), 7)), std::string::npos) << files.log();
}

TEST_F(LauncherTransfers, ProgressGrowsAndEitherTheCallbackOrTheFlagCancels) {
    std::vector<uint64_t> seen;
    TransferSettings watched = trusted;
    watched.progress = [&](uint64_t received, uint64_t total) {
        EXPECT_TRUE(total == 0 || total == body.size());
        seen.push_back(received);
        return true;
    };
    ASSERT_TRUE(downloadFile(server.url("drip/body.bin"), target, anHour, paced(watched)));
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), body.size());
    EXPECT_GT(std::count_if(seen.begin(), seen.end(), [&](uint64_t r) { return r > 0 && r < body.size(); }), 0);

    // The callback says stop once bytes came; another thread's flag does the same.
    TransferSettings stopping = trusted;
    stopping.progress = [](uint64_t received, uint64_t) { return received == 0; };
    EXPECT_FALSE(downloadFile(server.url("slow/body.bin"), target, anHour, paced(stopping)));
    EXPECT_EQ(getLastTransferCode(), 42);
    EXPECT_FALSE(fs::exists(target));

    std::atomic<bool> cancel{false};
    TransferSettings flagged = trusted;
    flagged.cancel = &cancel;
    flagged.progress = [&](uint64_t received, uint64_t) {
        if (received > 0)
            cancel = true;
        return true;
    };
    EXPECT_FALSE(downloadFile(server.url("slow/body.bin"), target, anHour, paced(flagged)));
    EXPECT_EQ(getLastTransferCode(), 42);
    EXPECT_FALSE(fs::exists(target));
}

// A test's transfer follows the pace as it runs: a load that rises once its limit is set lengthens
// the limit. A transfer from a server that never ends its answer, with a limit of a second on an idle
// machine, runs until that limit has grown to three seconds, the load having risen to twice the cores
// this process may run on.
TEST_F(LauncherTransfers, ATestsTransferFollowsThePaceAsItRuns) {
    const std::string loadFile = files.scratch.file("loadavg");
    std::ofstream(loadFile) << "0.00 0.00 0.00 1/100 1234\n";
    cpu_set_t cores;
    ASSERT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
    setenv("ZEMBRA_LOADAVG_FILE", loadFile.c_str(), 1);
    const TransferSettings settings = paced(trusted, std::chrono::seconds(1));
    std::ofstream(loadFile) << 2 * CPU_COUNT(&cores) << ".00 0.00 0.00 1/100 1234\n";
    const bool done = downloadFile(server.url("slow/body.bin"), target, anHour, settings);
    unsetenv("ZEMBRA_LOADAVG_FILE");
    EXPECT_FALSE(done);
    EXPECT_EQ(getLastTransferCode(), 42);
    EXPECT_EQ(pastLimit, "a transfer ran past its limit of 3 s at the machine's pace");
    pastLimit.clear();
}
