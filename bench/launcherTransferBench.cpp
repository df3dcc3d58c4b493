// The launcher's large downloads (the texture pack) and their digest. Ours: downloadFile of a 300 MB
// file from the test's HTTPS server on 127.0.0.1 (synced to disk at its end), then fileSha256 of it.
// Peers: `curl -o` of the same address from the same server, and `sha256sum` of the same file.
// Rounds take turns; the medians of the rounds' ratios ours/peer are printed (goals: download at
// most 1.2, digest at most 1.5). Downloads are wall-clock seconds (the server is another process),
// digests CPU seconds.
#include "benchKit.h"
#include "httpsTestServer.h"
#include "launcher/launcherFiles.h"
#include "launcher/transfers.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 5;
constexpr size_t kFileBytes = size_t(300) << 20;

struct Fixture {
    HttpsTestServer server;
    ScratchFolder scratch;
    bool ready = false;
    std::vector<double> ours, curl, oursDigests, peerDigests;

    Fixture() {
        setLauncherFilesFolderForTests(scratch.path().string()); // no log of ours outside the scratch folder
        std::vector<uint8_t> bytes(kFileBytes);
        bench::Lcg random{12345};
        for (size_t i = 0; i < bytes.size(); i += 4096)
            bytes[i] = uint8_t(random.below(256));
        server.serve("pack.texture", bytes);
        ready = server.running();
    }
    double download() {
        TransferSettings settings;
        settings.caFile = server.caFile();
        const double start = bench::wallSeconds();
        const bool ok = downloadFile(server.url("pack.texture"), scratch.path() / "ours", 600, settings);
        return ok ? bench::wallSeconds() - start : -1;
    }
    double peerDownload() {
        const bench::ProcessCost cost = bench::runProcess({"curl", "-fsS", "--cacert", server.caFile(), "-o",
                                                           scratch.file("peer"), server.url("pack.texture")});
        return cost.ok ? cost.wallSeconds : -1;
    }
    double digest() {
        const double start = bench::threadCpuSeconds();
        const bool ok = fileSha256(scratch.path() / "ours").size() == 64;
        return ok ? bench::threadCpuSeconds() - start : -1;
    }
    double peerDigest() {
        const bench::ProcessCost cost = bench::runProcess({"sha256sum", scratch.file("ours")});
        return cost.ok ? cost.cpuSeconds : -1;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_DownloadThenDigest(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("the HTTPS server could not start");
        return;
    }
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const bool oursFirst = round % 2 == 0;
            const double first = oursFirst ? f.download() : f.peerDownload();
            const double second = oursFirst ? f.peerDownload() : f.download();
            f.ours.push_back(oursFirst ? first : second);
            f.curl.push_back(oursFirst ? second : first);
            const double digestFirst = oursFirst ? f.digest() : f.peerDigest();
            const double digestSecond = oursFirst ? f.peerDigest() : f.digest();
            f.oursDigests.push_back(oursFirst ? digestFirst : digestSecond);
            f.peerDigests.push_back(oursFirst ? digestSecond : digestFirst);
        }
    }
}
BENCHMARK(BM_DownloadThenDigest)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        Fixture& f = fixture();
        const bool failed = std::count(f.ours.begin(), f.ours.end(), -1.0) + std::count(f.curl.begin(), f.curl.end(), -1.0) > 0;
        bench::reportComparison({"downloadFile 300 MB over loopback HTTPS / curl -o", "-",
                                 failed ? "a download failed" : "not measured", "-", "<= 1.2", "-"},
                                failed ? 0 : bench::medianRatio(f.ours, f.curl), 1.2,
                                bench::format("%.0f ms", bench::medianOf(f.ours) * 1e3),
                                bench::format("%.0f ms", bench::medianOf(f.curl) * 1e3));
        bench::reportComparison({"fileSha256 300 MB / sha256sum", "-", "not measured", "-", "<= 1.5", "-"},
                                bench::medianRatio(f.oursDigests, f.peerDigests), 1.5,
                                bench::format("%.0f ms", bench::medianOf(f.oursDigests) * 1e3),
                                bench::format("%.0f ms", bench::medianOf(f.peerDigests) * 1e3));
    });
}
