// The launcher's cost per frame and per font rebuild. One frame at 960 x 600 (events, layout, the
// UI frame with the main screen, drawing and presenting on the offscreen display's renderer) against
// the peer, an empty UI frame drawn and presented on the same renderer; the goal is a frame well
// inside 60 Hz. A font rebuild (five faces rasterised and the texture uploaded) against the peer,
// one face of the options window at the body size; the goal is that a rebuild, which happens only past a 10 % scale
// change, stays under a few frames.
#include "benchKit.h"
#include "launcher/launcherFiles.h"
#include "launcher/launcherFonts.h"
#include "launcher/launcherScreens.h"
#include "options/options.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

double frameMicroseconds = 0, emptyFrameMicroseconds = 0, rebuildMilliseconds = 0, oneFaceMilliseconds = 0;
std::string failure = "not measured"; // the summary's word for a figure that is missing

struct Launcher {
    LauncherState state;
    LauncherWindow window;
    bool made = false;
    // The launcher's files go to a folder of the run's own, removed at exit.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zembra-launcher-bench-" + std::to_string(getpid()));
    Launcher() {
        std::filesystem::create_directories(folder);
        setLauncherFilesFolderForTests(folder.string());
        if (SDL_Init(SDL_INIT_VIDEO) != 0 || !openLauncherWindow(state, window)) {
            failure = std::string("no launcher window: ") + SDL_GetError();
            std::fprintf(stderr, "launcherBench: %s\n", failure.c_str());
            return;
        }
        made = true;
        SDL_SetWindowSize(window.window, 960, 600);
        runLauncherFrame(state, window); // the first frame builds the fonts
    }
    ~Launcher() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// The launcher, or null when its window could not be made: the benchmark then says why.
Launcher* launcher(benchmark::State& state) {
    static Launcher opened;
    if (!opened.made) {
        state.SkipWithError(failure.c_str());
        return nullptr;
    }
    return &opened;
}

void launcherFrame(benchmark::State& state) {
    Launcher* found = launcher(state);
    if (!found)
        return;
    Launcher& l = *found;
    long frames = 0;
    const double start = bench::wallSeconds();
    for (auto _ : state) {
        runLauncherFrame(l.state, l.window);
        ++frames;
    }
    frameMicroseconds = (bench::wallSeconds() - start) * 1e6 / double(frames);
}

void emptyFrame(benchmark::State& state) {
    Launcher* found = launcher(state);
    if (!found)
        return;
    Launcher& l = *found;
    long frames = 0;
    const double start = bench::wallSeconds();
    for (auto _ : state) {
        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ImGui::Render();
        SDL_SetRenderDrawColor(l.window.renderer, 14, 10, 16, 255);
        SDL_RenderClear(l.window.renderer);
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
        SDL_RenderPresent(l.window.renderer);
        ++frames;
    }
    emptyFrameMicroseconds = (bench::wallSeconds() - start) * 1e6 / double(frames);
}

void uploadAtlas() {
    ImGui_ImplSDLRenderer_DestroyFontsTexture();
    ImGui_ImplSDLRenderer_CreateFontsTexture();
}

void fontRebuild(benchmark::State& state) {
    Launcher* found = launcher(state);
    if (!found)
        return;
    Launcher& l = *found;
    long builds = 0;
    const double start = bench::wallSeconds();
    for (auto _ : state) {
        l.window.fonts = buildLauncherFonts(builds % 2 ? 1.0f : 1.12f);
        uploadAtlas();
        ++builds;
    }
    rebuildMilliseconds = (bench::wallSeconds() - start) * 1e3 / double(builds);
}

void oneFace(benchmark::State& state) {
    Launcher* found = launcher(state);
    if (!found)
        return;
    Launcher& l = *found;
    long builds = 0;
    const double start = bench::wallSeconds();
    for (auto _ : state) {
        ImGui::GetIO().Fonts->Clear();
        addEmbeddedMenuFont(false, 14.0f);
        uploadAtlas();
        ++builds;
    }
    oneFaceMilliseconds = (bench::wallSeconds() - start) * 1e3 / double(builds);
    l.window.fonts = buildLauncherFonts(1.0f); // the launcher's fonts again for later frames
    uploadAtlas();
}

} // namespace

BENCHMARK(launcherFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(emptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(fontRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(oneFace)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        const char* frameGoal = "under 8333 us (half a 60 Hz frame)";
        if (frameMicroseconds > 0 && emptyFrameMicroseconds > 0)
            bench::report({"Launcher, one frame at 960 x 600", bench::format("%.0f us", frameMicroseconds),
                           bench::format("%.0f us for an empty UI frame", emptyFrameMicroseconds),
                           bench::format("%.1f times the empty frame", frameMicroseconds / emptyFrameMicroseconds), frameGoal,
                           bench::metText(frameMicroseconds < 8333)});
        else
            bench::report({"Launcher, one frame at 960 x 600", "-", failure, "-", frameGoal, "no"});
        const char* rebuildGoal = "under 100 ms (a few frames, only past a 10 % change)";
        if (rebuildMilliseconds > 0 && oneFaceMilliseconds > 0)
            bench::report({"Launcher, a font rebuild (five faces, texture uploaded)",
                           bench::format("%.1f ms", rebuildMilliseconds),
                           bench::format("%.1f ms for one face at 14 px", oneFaceMilliseconds),
                           bench::format("%.1f times one face", rebuildMilliseconds / oneFaceMilliseconds), rebuildGoal,
                           bench::metText(rebuildMilliseconds < 100)});
        else
            bench::report({"Launcher, a font rebuild (five faces, texture uploaded)", "-", failure, "-", rebuildGoal, "no"});
    });
}
