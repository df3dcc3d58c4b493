// The check of a data folder that holds the player's CD image, which opens the image several times
// (the description, the languages, the files check's sources): only the image's directories may be
// read, never its files. Ours: validateDataFolder on a folder whose image holds 200 MB of game
// files. Peer: the same on an image of the same tree with files of one byte. Times are CPU seconds
// of the calling thread over rounds in which the two take turns; the median of the rounds' ratios
// big/small is printed (goal: at most 1.5, that is, the file data is not read).
#include "benchKit.h"
#include "launcher/fileCheck.h"
#include "launcher/gameFolders.h"
#include "launcher/launcherFiles.h"
#include "launcher/launcherScreens.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 15;

struct Fixture {
    fs::path folder = fs::temp_directory_path() / ("zembra-launcherDataFolderBench-" + std::to_string(getpid()));
    bool ready = false;
    std::vector<double> big, small;

    bool makeImage(const std::string& name, size_t fileSize) {
        const fs::path tree = folder / (name + "Tree") / "ORVANE";
        fs::create_directories(tree);
        for (const char* file : {"PURSUIT.PAK", "SAMPLES.PAK", "LISTLIFE.PAK", "FRANCAIS.PAK"}) {
            std::ofstream out(tree / file, std::ios::binary);
            const std::vector<char> bytes(fileSize / 4 + 1, 'x');
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
        fs::create_directories(folder / name);
        return bench::runProcess({"xorriso", "-as", "mkisofs", "-quiet", "-o", (folder / name / "game.iso").string(),
                                  (folder / (name + "Tree")).string()})
            .ok;
    }
    Fixture() {
        setLauncherFilesFolderForTests((folder / "files").string());
        ready = makeImage("big", size_t(200) << 20) && makeImage("small", 4);
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    double validate(const std::string& name) {
        LauncherState state;
        state.settings.dataFolders[folderKindOrvane] = (folder / name).string();
        const double start = bench::threadCpuSeconds();
        validateDataFolder(state);
        const double seconds = bench::threadCpuSeconds() - start;
        stopFileCheck();
        return state.dataIsCdImage ? seconds : -1;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ValidateCdImageFolder(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("xorriso could not make the images");
        return;
    }
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const bool bigFirst = round % 2 == 0;
            const double first = f.validate(bigFirst ? "big" : "small");
            const double second = f.validate(bigFirst ? "small" : "big");
            f.big.push_back(bigFirst ? first : second);
            f.small.push_back(bigFirst ? second : first);
        }
    }
}
BENCHMARK(BM_ValidateCdImageFolder)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        Fixture& f = fixture();
        const double ratio = bench::medianRatio(f.big, f.small);
        bench::reportComparison({"validateDataFolder, 200 MB CD image / 4-byte one", "-", "not measured", "-", "<= 1.5", "-"},
                                ratio, 1.5, bench::format("%.2f ms", bench::medianOf(f.big) * 1e3),
                                bench::format("%.2f ms", bench::medianOf(f.small) * 1e3));
    });
}
