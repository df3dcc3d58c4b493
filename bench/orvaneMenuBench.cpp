// One redraw of the fifth game's main menu with its 640 x 400 form (the Windows edition with the
// high-resolution archive): the 320 x 200 screen, the 640 x 400 picture with its buttons (half of
// the rows doubled from their 320 x 200 pictures), turned into RGBA. The peer is the 320 x 200
// redraw alone; the goal is a redraw well inside a 60 Hz frame with no allocation after the first.
#include "benchKit.h"
#include "data/data.h"
#include "frontend/orvaneScreens.h"
#include "render/render.h"
#include "support/pakWriter.h"
#include "support/spriteAnimationWriter.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <fstream>
#include <vector>

namespace {

// Written by the benchmark functions and read by main after the runs. Zero means that the
// benchmark was filtered out or skipped.
double framesPerSecond640 = 0, framesPerSecond320 = 0;
uint64_t allocationsAfterFirst = 0;

// A button picture of w x h in rows of three spans.
std::vector<uint8_t> button(int w, int h, uint8_t colour) {
    // For w = 52 each row has 17 + 15 + 15 pixels; with the numbers in front of its spans (at most
    // 2 + 1 + 1) that is 51, so a row stays within w.
    spriteKit::Part part;
    for (int r = 0; r < h; ++r)
        part.rows.push_back({{uint8_t(r % 3), std::vector<uint8_t>(size_t(w / 3), colour)},
                             {1, std::vector<uint8_t>(size_t(w / 3 - 2), uint8_t(colour + 1))},
                             {1, std::vector<uint8_t>(size_t(w / 3 - 2), uint8_t(colour + 2))}});
    return spriteKit::resource({{{1, 0, {{0, int16_t(h - 1)}}}}}, {part}, true);
}

void writePak(const std::filesystem::path& path, const PakWriter& pak) {
    // The high-resolution archive goes into a subfolder that does not exist yet, and an ofstream
    // does not create folders.
    std::filesystem::create_directories(path.parent_path());
    const std::vector<uint8_t> bytes = pak.bytes();
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before anything loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The three archives of the menu: pictures, the Windows edition's camera table, the 640 x 400 pictures.
void writeMenuData(const std::filesystem::path& folder) {
    PakWriter low, high, cameras;
    for (int i = 0; i < 116; ++i) {
        // Entry 1 is the full-screen picture; every other entry is a button, twice as wide and
        // high in the large set (104 x 94 against 52 x 47).
        std::vector<uint8_t> small = i == 1 ? std::vector<uint8_t>(size_t(screenBytes + 768), 40) : button(52, 47, uint8_t(i));
        std::vector<uint8_t> large = i == 1 ? std::vector<uint8_t>(size_t(640 * 400 + 768), 41) : button(104, 94, uint8_t(i));
        // Entries 2, 4, ... 114 are byte for byte the same in both archives; entry 0 and the odd
        // ones keep their large form.
        if (i % 2 == 0 && i != 0)
            large = small; // these rows draw their 320 x 200 pictures doubled
        low.addStored(small);
        high.addStored(large);
    }
    cameras.addStored({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    cameras.addStored(std::vector<uint8_t>(16, 0));
    cameras.addStored(std::vector<uint8_t>(16, 0));
    writePak(folder / "OBR_RESS.PAK", low);
    writePak(folder / "640" / "OBR_RESS.PAK", high);
    writePak(folder / "CAMERA00.PAK", cameras);
}

struct MenuData {
    std::filesystem::path folder;
    OrvaneMenuPictures menu;
    bool ready = false;
    // The loader is handed only the menu, so the files and the globals for folder and game are set
    // up before it runs. A failure on the way leaves ready false, which both benchmarks check.
    MenuData() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zembra-orvaneMenuBench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        folder = pattern;
        writeMenuData(folder);
        dataFolderPath = folder.string() + "/";
        gameId = ORVANE;
        allocateAuxScreenBuffer();
        forgetWindowsEditionCameras();
        // A menu loaded without its 640 x 400 pictures counts as a failure too, since redrawAt640
        // would have nothing to measure.
        ready = loadOrvaneMenuPictures(menu) && menu.highResolution;
    }
    ~MenuData() { std::filesystem::remove_all(folder); }
};

// Built on the first call, before either benchmark starts its clock, and shared by both. The
// library may call a benchmark function several times while it settles the iteration count; the
// files are written only once.
MenuData& menuData() {
    static MenuData data;
    return data;
}

void redrawAt640(benchmark::State& state) {
    MenuData& data = menuData();
    if (!data.ready) {
        state.SkipWithError("the menu's data could not be made");
        return;
    }
    long frames = 0;
    uint64_t allocationsAtFirst = 0;
    const double start = bench::threadCpuSeconds();
    for (auto _ : state) {
        // The row runs through 0 to 7 and the offset flips every 8 frames, so 16 frames cover each
        // pair once: frame 13 gives row 5, offset 1 and a last argument of 11.
        const int row = int(frames % 8), offset = int(frames / 8 % 2);
        // Both draws are timed, so the 640 x 400 figure includes the work that redrawAt320
        // measures alone.
        drawOrvaneMenuScreen(data.menu, row, offset);
        drawOrvaneMenuHighResolution(data.menu, row, offset, 2 * row + offset);
        benchmark::DoNotOptimize(data.menu.rgba640[4000]);
        // Taken after the first redraw, so that buffers made there and reused later are not
        // counted.
        if (frames++ == 0)
            allocationsAtFirst = bench::allocationCount();
    }
    framesPerSecond640 = double(frames) / (bench::threadCpuSeconds() - start);
    // Read before the counters below are filled, because inserting into them can allocate.
    allocationsAfterFirst = bench::allocationCount() - allocationsAtFirst;
    state.counters["frames_per_second"] = framesPerSecond640;
    state.counters["allocations_after_first"] = double(allocationsAfterFirst);
}

void redrawAt320(benchmark::State& state) {
    MenuData& data = menuData();
    if (!data.ready) {
        state.SkipWithError("the menu's data could not be made");
        return;
    }
    long frames = 0;
    const double start = bench::threadCpuSeconds();
    for (auto _ : state) {
        // The same sequence of rows and offsets as in redrawAt640, so the two rates compare like
        // with like.
        drawOrvaneMenuScreen(data.menu, int(frames % 8), int(frames / 8 % 2));
        benchmark::DoNotOptimize(auxScreenBuffer[4000]);
        ++frames;
    }
    framesPerSecond320 = double(frames) / (bench::threadCpuSeconds() - start);
    state.counters["frames_per_second"] = framesPerSecond320;
}

} // namespace

BENCHMARK(redrawAt640)->Unit(benchmark::kMicrosecond);
BENCHMARK(redrawAt320)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The row needs both rates, as it divides one by the other: 3000 redraws/s at 320 x 200
    // against 1000 with the 640 x 400 form reads as 3.0 times the time.
    if (framesPerSecond640 > 0 && framesPerSecond320 > 0)
        bench::report({"Orvane main menu, one redraw with its 640 x 400 form",
                       bench::format("%.0f redraws/s, %llu allocations after the first", framesPerSecond640,
                                     static_cast<unsigned long long>(allocationsAfterFirst)),
                       bench::format("%.0f redraws/s at 320 x 200 alone", framesPerSecond320),
                       bench::format("%.1f times the 320 x 200 time", framesPerSecond320 / framesPerSecond640),
                       "600 redraws/s or more (a tenth of a frame), no allocation after the first",
                       bench::metText(framesPerSecond640 >= 600 && allocationsAfterFirst == 0)});
    return 0;
}
