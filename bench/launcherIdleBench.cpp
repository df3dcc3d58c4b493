// The idle launcher where GL is software (a virtual machine, a remote desktop, a machine without a
// GPU driver): its window on a virtual X server of its own (Xvfb) with Mesa's software rasteriser,
// the player doing nothing. Peer: a bare SDL window of the same size with the same kind of renderer,
// cleared and presented each refresh. Both run their frames at the same rate, paced to the display's
// refresh by the launcher's own rule. Figures are the process's CPU time, all its threads (the
// rasteriser's too), over stretches of a second in which the two take turns; the median of the
// rounds' ratios is printed for the desktop at 96 and at 192 dpi (goal: at most 2.5, what a still
// picture costs).
#include "benchKit.h"
#include "launcher/launcherFiles.h"
#include "launcher/launcherScreens.h"
#include "support/virtualDisplay.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 7, kFramesPerStretch = 60;

VirtualDisplay server;
bool serverTried = false;
std::string serverFailure;

// What the rounds at one desktop scale measured.
struct Sides {
    explicit Sides(int dpi) : dpi(dpi) {}
    int dpi;
    int width = 0, height = 0;           // the launcher's window, in screen units
    std::vector<double> launcher, bare;  // CPU seconds of each round's stretch
    std::vector<double> launcherWall, bareWall; // and its wall-clock seconds
    std::string failure = "not measured";
};

double sumOf(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum;
}

// The share of a core that the stretches took, and their frames a second.
double cpuPercent(const std::vector<double>& cpu, const std::vector<double>& wall) {
    return sumOf(wall) > 0 ? sumOf(cpu) / sumOf(wall) * 100 : 0;
}
double framesPerSecond(const std::vector<double>& wall) {
    return sumOf(wall) > 0 ? double(wall.size()) * kFramesPerStretch / sumOf(wall) : 0;
}
Sides at96(96), at192(192);

// The virtual server, once: large enough for the launcher's window at 192 dpi.
bool startServer() {
    if (serverTried)
        return serverFailure.empty();
    serverTried = true;
    if (!server.start(2560, 1600)) {
        serverFailure = "no X server (Xvfb) could be started";
        return false;
    }
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1); // Mesa's software rasteriser, whatever the machine has
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    return true;
}

// The display's refresh rate as the launcher reads it (0: not known).
int refreshHzOf(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    return display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
}

struct BareWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    FramePacing pacing;
};

// One frame of the peer: its events, a clear, presenting, and the loop's wait as the launcher's.
void runBareFrame(BareWindow& bare) {
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    SDL_SetRenderDrawColor(bare.renderer, 14, 10, 16, 255);
    SDL_RenderClear(bare.renderer);
    SDL_RenderPresent(bare.renderer);
    const double frameMs = double(SDL_GetPerformanceCounter() - frameStart) * 1000.0 / double(SDL_GetPerformanceFrequency());
    const double waitMs = framePacingWaitMs(bare.pacing, frameMs, refreshHzOf(bare.window));
    if (waitMs >= 1)
        SDL_Delay(Uint32(waitMs));
}

struct Stretch {
    double cpuSeconds = 0, wallSeconds = 0;
};

template <typename Frame> Stretch measureStretch(Frame frame) {
    const double cpu = bench::processCpuSeconds(), wall = bench::wallSeconds();
    for (int i = 0; i < kFramesPerStretch; ++i)
        frame();
    return {bench::processCpuSeconds() - cpu, bench::wallSeconds() - wall};
}

// The launcher and the peer at a desktop scale, in rounds in which they take turns.
void measureAt(Sides& sides) {
    if (!startServer()) {
        sides.failure = serverFailure;
        return;
    }
    const std::string resources =
        "printf 'Xft.dpi: " + std::to_string(sides.dpi) + "\\n' | DISPLAY=" + server.display + " xrdb -nocpp -load";
    if (std::system(resources.c_str()) != 0) {
        sides.failure = "xrdb could not set the desktop's scale";
        return;
    }
    // The launcher's files go to a folder of the run's own, removed after.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zembra-launcherIdleBench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    setLauncherFilesFolderForTests(folder.string());
    LauncherState state;
    LauncherWindow launcher;
    BareWindow bare;
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !openLauncherWindow(state, launcher)) {
        sides.failure = std::string("no launcher window: ") + SDL_GetError();
    } else {
        SDL_GetWindowSize(launcher.window, &sides.width, &sides.height);
        bare.window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, sides.width, sides.height,
                                       SDL_WINDOW_ALLOW_HIGHDPI);
        bare.renderer = bare.window ? SDL_CreateRenderer(bare.window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
        if (!bare.renderer)
            sides.failure = std::string("no bare window: ") + SDL_GetError();
    }
    if (bare.renderer) {
        const auto launcherFrame = [&] { runPacedLauncherFrame(state, launcher); };
        const auto bareFrame = [&] { runBareFrame(bare); };
        measureStretch(launcherFrame); // the first frames build the fonts and find the pace
        measureStretch(bareFrame);
        for (int round = 0; round < kRounds; ++round) {
            const bool launcherFirst = round % 2 == 0;
            const Stretch first = launcherFirst ? measureStretch(launcherFrame) : measureStretch(bareFrame);
            const Stretch second = launcherFirst ? measureStretch(bareFrame) : measureStretch(launcherFrame);
            const Stretch& ours = launcherFirst ? first : second;
            const Stretch& peer = launcherFirst ? second : first;
            sides.launcher.push_back(ours.cpuSeconds);
            sides.bare.push_back(peer.cpuSeconds);
            sides.launcherWall.push_back(ours.wallSeconds);
            sides.bareWall.push_back(peer.wallSeconds);
        }
        sides.failure.clear();
    }
    if (bare.renderer)
        SDL_DestroyRenderer(bare.renderer);
    if (bare.window)
        SDL_DestroyWindow(bare.window);
    closeLauncherWindow(launcher);
    SDL_Quit();
    setLauncherFilesFolderForTests("");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void idleLauncher(benchmark::State& state, Sides* sides) {
    for (auto _ : state)
        measureAt(*sides);
    if (!sides->failure.empty()) {
        state.SkipWithError(sides->failure.c_str());
        return;
    }
    state.counters["launcher_cpu_percent"] = cpuPercent(sides->launcher, sides->launcherWall);
    state.counters["bare_cpu_percent"] = cpuPercent(sides->bare, sides->bareWall);
    state.counters["launcher_frames_per_second"] = framesPerSecond(sides->launcherWall);
    state.counters["bare_frames_per_second"] = framesPerSecond(sides->bareWall);
}

void reportSides(const Sides& sides) {
    const std::string name = bench::format("Idle launcher on a software GL, %d dpi (%d x %d)", sides.dpi, sides.width, sides.height);
    const double ratio = sides.failure.empty() ? bench::medianRatio(sides.launcher, sides.bare) : 0;
    const auto cpuShare = [](const std::vector<double>& cpu, const std::vector<double>& wall) {
        return bench::format("%.1f %% of a core at %.0f frames/s", cpuPercent(cpu, wall), framesPerSecond(wall));
    };
    bench::reportComparison({name, "-", sides.failure, "-", "<= 2.5 times the bare window's CPU", "-"}, ratio, 2.5,
                            cpuShare(sides.launcher, sides.launcherWall),
                            cpuShare(sides.bare, sides.bareWall) + ", a bare SDL window presenting each");
}

} // namespace

BENCHMARK_CAPTURE(idleLauncher, at96dpi, &at96)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(idleLauncher, at192dpi, &at192)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        server.stop();
        reportSides(at96);
        reportSides(at192);
    });
}
