// The options window's cost per displayed frame. Closed, it runs at the end of every frame of the
// game: the goal is a few nanoseconds and no allocation. Open, one UI frame with the main page
// against the peer, the same UI frame with nothing in it; the goal is a tenth of a 60 Hz frame.
#include "benchKit.h"
#include "data/data.h"
#include "data/dataFolders.h"
#include "options/options.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <filesystem>
#include <string>

#include <stdlib.h>

namespace {

double closedNanoseconds = 0, openMicroseconds = 0, emptyMicroseconds = 0;
uint64_t closedAllocations = 0;

struct Ui {
    Ui() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1920, 1080);
        io.DeltaTime = 1.0f / 60.0f;
        io.IniFilename = nullptr;
        io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
        // The window saves the options when it closes: into a folder of its own, not the one the
        // benchmark runs in.
        std::string pattern = (std::filesystem::temp_directory_path() / "zembra-options-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            folder = pattern;
        getUserFolder() = folder.empty() ? std::string() : folder + "/";
        loadOptionsFile(); // the defaults
    }
    ~Ui() {
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    std::string folder;
};

Ui& ui() {
    static Ui made;
    return made;
}

void closedWindow(benchmark::State& state) {
    ui();
    ImGui::NewFrame();
    drawOptionsWindow(); // the first call may make what later calls reuse
    long calls = 0;
    const uint64_t before = bench::allocationCount();
    const double start = bench::threadCpuSeconds();
    for (auto _ : state) {
        drawOptionsWindow();
        ++calls;
    }
    closedNanoseconds = (bench::threadCpuSeconds() - start) * 1e9 / double(calls);
    closedAllocations = bench::allocationCount() - before;
    ImGui::Render();
    state.counters["allocations"] = double(closedAllocations);
}

void uiFrames(benchmark::State& state, bool open, double* microseconds) {
    ui();
    if (open != isOptionsWindowOpen())
        toggleOptionsWindow();
    long frames = 0;
    const double start = bench::threadCpuSeconds();
    for (auto _ : state) {
        ImGui::NewFrame();
        drawOptionsWindow();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
        ++frames;
    }
    *microseconds = (bench::threadCpuSeconds() - start) * 1e6 / double(frames);
    if (isOptionsWindowOpen())
        toggleOptionsWindow();
}

void openWindow(benchmark::State& state) { uiFrames(state, true, &openMicroseconds); }
// A closed window in a UI frame of its own: the frame's cost alone (the closing steps of the open
// runs before happen in the first frame, so the first is left out of the median).
void emptyFrame(benchmark::State& state) { uiFrames(state, false, &emptyMicroseconds); }

} // namespace

BENCHMARK(closedWindow);
BENCHMARK(openWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(emptyFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        if (closedNanoseconds > 0)
            bench::report({"Options window closed, one call", bench::format("%.1f ns, %llu allocations", closedNanoseconds,
                                                                             static_cast<unsigned long long>(closedAllocations)),
                           "-", "-", "under 100 ns, no allocation", bench::metText(closedNanoseconds < 100 && closedAllocations == 0)});
        if (openMicroseconds > 0 && emptyMicroseconds > 0)
            bench::report({"Options window open, one UI frame at 1920 x 1080", bench::format("%.0f us", openMicroseconds),
                           bench::format("%.1f us for the empty UI frame", emptyMicroseconds),
                           bench::format("%.1f times the empty frame", openMicroseconds / emptyMicroseconds),
                           "under 1667 us (a tenth of a 60 Hz frame)", bench::metText(openMicroseconds < 1667)});
    });
}
