// The fifth game's video decoders. Google Benchmark times the frames of a MUX video (raw and packed
// pictures, python3 writer) and of a Smacker video (320 x 200, packed sound, python3 writer), and
// counts the allocations of a pass over frames once a video is open: none for Smacker; for MUX one a
// packed picture (kinds 4 and 6), whose body unpackMux returns as a new vector. Then the Smacker
// decoder against ffmpeg on the same 2 000-frame file: ours opens it, decodes the whole sound
// ahead and then every frame with its picture, as the player does, in this process; ffmpeg runs
// `ffmpeg -i t.smk -f null -` (start-up, demuxing, both decoders). Times are CPU seconds over
// rounds taken in turn; the median of the rounds' ratios ours/ffmpeg is printed (goal: at most 1.5).
#include "benchKit.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "frontend/smackerVideo.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 5;
constexpr int kSmackerFrames = 2000;
// The MUX video's frames and the picture kind of each in turn; kinds 4 and 6 are packed.
constexpr int kMuxFrames = 12;
constexpr int kMuxKinds[] = {0, 2, 4, 6};

int packedMuxPictures() {
    int packed = 0;
    for (int f = 0; f < kMuxFrames; ++f)
        packed += kMuxKinds[f % std::size(kMuxKinds)] >= 4 ? 1 : 0;
    return packed;
}

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Fixture {
    fs::path folder = fs::temp_directory_path() / ("zembra-videoBench-" + std::to_string(getpid()));
    std::string smackerPath;
    std::vector<uint8_t> smackerFile;
    bool ready = false;

    Fixture() {
        fs::create_directories(folder / "cd" / "ORVANE");
        const std::string fixtures = std::string(ZEMBRA_SOURCE_DIR) + "/tools/fixtures/";
        std::ofstream mux(folder / "mux.json");
        mux << R"({"frames": )" << kMuxFrames << R"(, "seed": 5, "rate": 22050, "kinds": [)";
        for (size_t i = 0; i < std::size(kMuxKinds); ++i)
            mux << (i ? ", " : "") << kMuxKinds[i];
        mux << "]}";
        mux.close();
        std::ofstream(folder / "smk.json") << R"({"width": 320, "height": 200, "frames": )" << kSmackerFrames
                                           << R"(, "rate": 66, "seed": 21, "sound": "packed", "soundRate": 22050, "distinct": 8})";
        smackerPath = (folder / "t.smk").string();
        const std::string base = (folder / "mux").string();
        ready = bench::runProcess({"python3", fixtures + "muxWriter.py", (folder / "mux.json").string(),
                                   (folder / "cd" / "ORVANE" / "AN1.MUX").string(), base + ".bin", base + ".sound", base + ".ends"})
                    .ok &&
                bench::runProcess({"python3", fixtures + "smackerWriter.py", (folder / "smk.json").string(), smackerPath}).ok;
        smackerFile = readFile(smackerPath);
        dataFolderPath = folder.string() + "/";
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_MuxFrames(benchmark::State& state) {
    MuxVideo mux;
    if (!openMuxVideo(1, mux, true)) {
        state.SkipWithError("no MUX video");
        return;
    }
    MuxFrameWalk walk;
    startMuxFrameWalk(mux, walk);
    int64_t frames = 0;
    for (auto _ : state) {
        if (!nextMuxFrame(mux, walk)) {
            walk.offset = mux.firstChunk;
            nextMuxFrame(mux, walk);
        }
        benchmark::DoNotOptimize(walk.frame.data());
        ++frames;
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_MuxFrames)->Unit(benchmark::kMicrosecond);

void BM_SmackerFrames(benchmark::State& state) {
    SmackerVideo video;
    if (!video.open(fixture().smackerFile)) {
        state.SkipWithError("no Smacker video");
        return;
    }
    std::vector<uint8_t> sound;
    int64_t frames = 0;
    for (auto _ : state) {
        sound.clear();
        if (!video.decodeFrame(sound, true)) {
            video.reset();
            video.decodeFrame(sound, true);
        }
        benchmark::DoNotOptimize(video.frame.data());
        ++frames;
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_SmackerFrames)->Unit(benchmark::kMicrosecond);

// What the player does with the file: open, the whole sound ahead, every frame with its picture.
size_t playSmackerFile(const std::vector<uint8_t>& file) {
    SmackerVideo video;
    if (!video.open(file))
        return 0;
    std::vector<uint8_t> sound;
    while (video.decodeFrame(sound, false)) {
    }
    video.reset();
    std::vector<uint8_t> scratch;
    size_t frames = 0;
    for (; video.decodeFrame(scratch, true); ++frames) {
        scratch.clear();
        benchmark::DoNotOptimize(video.frame.data());
    }
    return frames;
}

// Allocations of a second pass over every frame of an open video: the MUX video's, and the
// Smacker video's first 50 frames.
struct PassAllocations {
    uint64_t mux = ~0ull, smacker = ~0ull;
};
PassAllocations allocationsOfFramePasses() {
    MuxVideo mux;
    SmackerVideo video;
    if (!openMuxVideo(1, mux, true) || !video.open(fixture().smackerFile))
        return {};
    MuxFrameWalk walk;
    std::vector<uint8_t> sound;
    sound.reserve(1 << 16);
    startMuxFrameWalk(mux, walk);
    while (nextMuxFrame(mux, walk)) {
    }
    for (int i = 0; i < 50 && video.decodeFrame(sound, true); ++i)
        sound.clear();
    video.reset();
    PassAllocations counted;
    uint64_t before = bench::allocationCount();
    walk.offset = mux.firstChunk;
    while (nextMuxFrame(mux, walk)) {
    }
    counted.mux = bench::allocationCount() - before;
    before = bench::allocationCount();
    for (int i = 0; i < 50 && video.decodeFrame(sound, true); ++i)
        sound.clear();
    counted.smacker = bench::allocationCount() - before;
    return counted;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Fixture& f = fixture();
    if (!f.ready || playSmackerFile(f.smackerFile) != size_t(kSmackerFrames)) {
        std::printf("videoDecodingBench: the python3 writers did not make the videos\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();

    const PassAllocations allocations = allocationsOfFramePasses();
    const unsigned long long mux = allocations.mux, smacker = allocations.smacker, packed = packedMuxPictures();
    std::printf("video frames: %llu allocations in a pass over the %d frames of an open MUX video (%llu packed pictures), "
                "%llu over 50 frames of an open Smacker video\n",
                mux, kMuxFrames, packed, smacker);
    bench::report({"Smacker video frames, allocations once open", bench::format("%llu", smacker), "-", "-", "0",
                   bench::metText(smacker == 0)});
    bench::report({bench::format("MUX video frames, allocations once open (%d frames, %llu packed)", kMuxFrames, packed),
                   bench::format("%llu", mux), "-", "-",
                   bench::format("<= %llu: one a packed picture, whose body unpackMux returns as a new vector", packed),
                   bench::metText(mux <= packed)});

    std::vector<double> ours, ffmpeg;
    for (int round = 0; round < kRounds; ++round) {
        const double start = bench::threadCpuSeconds();
        benchmark::DoNotOptimize(playSmackerFile(f.smackerFile));
        ours.push_back(bench::threadCpuSeconds() - start);
        const bench::ProcessCost peer = bench::runProcess({"ffmpeg", "-v", "error", "-i", f.smackerPath, "-f", "null", "-"});
        if (peer.ok)
            ffmpeg.push_back(peer.cpuSeconds);
    }
    const double oursMs = bench::medianOf(ours) * 1e3, theirsMs = bench::medianOf(ffmpeg) * 1e3;
    std::printf("Smacker decoding, %d frames of 320 x 200 and packed sound, medians of %d rounds: ours %.0f ms, ffmpeg "
                "%.0f ms\n",
                kSmackerFrames, kRounds, oursMs, theirsMs);
    bench::SummaryRow row{"Smacker video, 2000 frames", bench::format("%.0f ms", oursMs), "ffmpeg did not run", "-",
                          "<= 1.5 (ours/ffmpeg)", "no"};
    if (ffmpeg.size() == ours.size() && theirsMs > 0) {
        const double ratio = bench::medianRatio(ours, ffmpeg);
        std::printf("Smacker decoding: ours / ffmpeg = %.2f\n", ratio);
        row.peer = bench::format("%.0f ms (ffmpeg -f null)", theirsMs);
        row.ratio = bench::format("%.2f", ratio);
        row.met = bench::metText(ratio <= 1.5);
    }
    bench::report(row);
    benchmark::Shutdown();
    return 0;
}
