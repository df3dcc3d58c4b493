// The background export against ffmpeg writing the same frames as PNG files: 200 camera pictures of
// 320 x 200 with their palettes in a PAK; ours reads, converts and writes them all as the export's
// thread does (here on the timed thread), ffmpeg turns the same pictures, given as raw RGB frames,
// into 200 PNG files in one run. Times are CPU seconds over rounds taken in turn; the median of the
// rounds' ratios ours/ffmpeg is printed (goal: at most 1.5).
#include "benchKit.h"

#include "data/data.h"
#include "options/exportTools.h"
#include "support/pakWriter.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr int kPictures = 200, kRounds = 5;

// A picture with what game backgrounds have: large shaded areas, edges and dithered noise.
std::vector<uint8_t> paintPicture(int seed, bench::Lcg& random) {
    std::vector<uint8_t> picture(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int area = ((x + seed * 7) / 40 + (y + seed * 3) / 50) % 4;
            const int shade = (x * (area + 1) + y * 2) / 23 + random.below(3);
            picture[size_t(y * 320 + x)] = uint8_t(area * 60 + shade % 60);
        }
    return picture;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("zembra-exportBench-" + std::to_string(::getpid()));
    fs::create_directories(root / "data");
    fs::create_directories(root / "peer");
    bench::Lcg random{7};
    std::vector<uint8_t> palette(768);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = uint8_t((i * 37 / 3) % 64);
    PakWriter cameras, resources;
    std::ofstream raw(root / "frames.rgb", std::ios::binary);
    for (int p = 0; p < kPictures; ++p) {
        std::vector<uint8_t> entry = paintPicture(p, random);
        for (uint8_t index : entry)
            for (int k = 0; k < 3; ++k)
                raw.put(char(palette[size_t(index) * 3 + size_t(k)] * 255 / 63));
        entry.insert(entry.end(), palette.begin(), palette.end());
        cameras.addStored(entry);
    }
    raw.close();
    for (int i = 0; i < 4; ++i)
        resources.addStored(i == 3 ? palette : std::vector<uint8_t>(10));
    cameras.writeTo((root / "data" / "CAMERA00.PAK").string());
    resources.writeTo((root / "data" / "OBR_RESS.PAK").string());
    dataFolderPath = (root / "data").string() + "/";
    gameId = VELD2;
    fs::current_path(root);
    benchmark::RunSpecifiedBenchmarks();

    std::vector<double> ours, ffmpeg;
    int written = 0;
    for (int round = 0; round < kRounds; ++round) {
        const double start = bench::threadCpuSeconds();
        exportBackgrounds(VELD2);
        ours.push_back(bench::threadCpuSeconds() - start);
        written = getBackgroundExportCount();
        const bench::ProcessCost peer = bench::runProcess({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                                                           "320x200", "-i", (root / "frames.rgb").string(),
                                                           (root / "peer" / "%03d.png").string()});
        if (peer.ok)
            ffmpeg.push_back(peer.cpuSeconds);
    }
    const double oursMs = bench::medianOf(ours) * 1e3, theirsMs = bench::medianOf(ffmpeg) * 1e3;
    std::printf("Background export of %d pictures (%d written a round), medians of %d rounds: ours %.0f ms, ffmpeg %.0f ms\n",
                kPictures, written / kRounds, kRounds, oursMs, theirsMs);
    bench::SummaryRow row{"Background export, 200 pictures", bench::format("%.0f ms", oursMs), "ffmpeg did not run", "-",
                          "<= 1.5 (ours/ffmpeg)", "no"};
    if (ffmpeg.size() == ours.size() && theirsMs > 0) {
        const double ratio = bench::medianRatio(ours, ffmpeg);
        std::printf("Background export: ours / ffmpeg = %.2f\n", ratio);
        row.peer = bench::format("%.0f ms (ffmpeg, PNG files)", theirsMs);
        row.ratio = bench::format("%.2f", ratio);
        row.met = bench::metText(ratio <= 1.5);
    }
    bench::report(row);
    fs::current_path(fs::temp_directory_path());
    std::error_code ignored;
    fs::remove_all(root, ignored);
    benchmark::Shutdown();
    return 0;
}
