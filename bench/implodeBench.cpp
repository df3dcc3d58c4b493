// The imploded-entry decoder against Info-ZIP unzip's own decoder, on the same 64 MB stream (8 KB
// dictionary and literal tree, as in the games' archives; at 8 MB the difference of unzip's two
// runs was lost in their noise). Ours: explodePakEntry decodes the packed
// bytes into a 64 MB output buffer, in this process. Unzip: `unzip -p` of a ZIP holding the stream
// imploded, minus `unzip -p` of a ZIP holding the same bytes stored; both runs start the program,
// read the archive, check the CRC of the 64 MB and write them to /dev/null, so the difference is
// unzip's decoding alone. Times are CPU seconds (user and system), taken in turn over several
// rounds; the medians are quoted, and the median of the rounds' ratios unzip/ours is printed (goal:
// at least 1.5).
#include "benchKit.h"
#include "data/data.h"
#include "data/implodeDecoder.h"
#include "support/implodeEncoder.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kStreamSize = 64 << 20;
constexpr uint8_t kInfo = 6;
constexpr int kRounds = 9;

// Text-like data with a fifth of noise: matches of every length and distance, and literals.
std::vector<uint8_t> makeData() {
    static const char* words[] = {"room ",  "camera ", "actor ", "the ",  "floor ",  "life ",
                                  "track ", "body\n",  "zone ",  "mask ", "object ", "sample "};
    std::mt19937 rng(2024);
    std::vector<uint8_t> out;
    out.reserve(kStreamSize);
    while (out.size() < kStreamSize) {
        if (rng() % 5 == 0) {
            for (int k = 0; k < 8 && out.size() < kStreamSize; ++k)
                out.push_back(uint8_t(rng()));
        } else {
            for (const char* w = words[rng() % 12]; *w && out.size() < kStreamSize; ++w)
                out.push_back(uint8_t(*w));
        }
    }
    return out;
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Fixture {
    std::vector<uint8_t> data = makeData();
    std::vector<uint8_t> packed = implode(data, kInfo);
    fs::path folder = fs::temp_directory_path() / ("zembra-implodeBench-" + std::to_string(getpid()));
    std::string implodedZip, storedZip;
    bool haveUnzip = false;

    Fixture() {
        fs::create_directories(folder);
        implodedZip = (folder / "imploded.zip").string();
        storedZip = (folder / "stored.zip").string();
        writeFile(implodedZip, zipWithImplodedEntry("stream.bin", packed, data, kInfo));
        writeFile(folder / "stream.bin", data);
        const std::string plain = (folder / "stream.bin").string();
        haveUnzip = bench::runProcess({"zip", "-q", "-0", "-X", "-j", storedZip, plain}).ok && unzip(implodedZip).ok &&
                    unzip(storedZip).ok;
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    bool explodeOnce(std::vector<uint8_t>& out) const {
        return explodePakEntry(packed.data(), out.data(), uint32_t(packed.size()), uint32_t(out.size()), kInfo) == out.size();
    }
    static bench::ProcessCost unzip(const std::string& zip) {
        return bench::runProcess({"unzip", "-p", "-qq", zip, "stream.bin"});
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ExplodePakEntry(benchmark::State& state) {
    std::vector<uint8_t> out(kStreamSize);
    for (auto _ : state) {
        fixture().explodeOnce(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamSize));
}
BENCHMARK(BM_ExplodePakEntry)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Fixture& f = fixture();
    std::vector<uint8_t> out(kStreamSize);
    if (!f.explodeOnce(out) || out != f.data) {
        std::printf("implodeBench: the decoder does not give back the stream\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();

    std::vector<double> ours, unzipDecoding;
    for (int round = 0; round < kRounds; ++round) {
        const double start = bench::threadCpuSeconds();
        f.explodeOnce(out);
        benchmark::DoNotOptimize(out.data());
        ours.push_back(bench::threadCpuSeconds() - start);
        if (f.haveUnzip) {
            const bench::ProcessCost imploded = Fixture::unzip(f.implodedZip), stored = Fixture::unzip(f.storedZip);
            unzipDecoding.push_back(imploded.cpuSeconds - stored.cpuSeconds);
        }
    }
    const double oursMs = bench::medianOf(ours) * 1e3, theirsMs = bench::medianOf(unzipDecoding) * 1e3;
    std::printf("implode decoder, %zu bytes from %zu packed, medians of %d rounds: ours %.1f ms, unzip's decoding "
                "%.1f ms\n",
                kStreamSize, f.packed.size(), kRounds, oursMs, theirsMs);
    bench::SummaryRow row{
        "implode decoder, 64 MB", bench::format("%.1f ms", oursMs), "unzip did not run", "-", ">= 1.5 (unzip/ours)", "no"};
    if (f.haveUnzip && theirsMs > 0) {
        const double ratio = bench::medianRatio(unzipDecoding, ours);
        row.peer = bench::format("%.1f ms (unzip decoding)", theirsMs);
        row.ratio = bench::format("%.2f", ratio);
        row.met = bench::metText(ratio >= 1.5);
    }
    bench::report(row);
    benchmark::Shutdown();
    return 0;
}
