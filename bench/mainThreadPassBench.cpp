// The main thread's work for each frame of steady play, on a virtual X server (Xvfb) with a desktop
// at 150 % (Xft.dpi 144): the game program's pass before the game thread may build its frame
// (events, the game keys, the touch controls' layout, the window's mode and the copy of the window
// for the frame), while the pointer moves and keys are pressed. Goal: no round trip to the X server
// (each costs a frame's time over a remote display) and no heap allocation in a pass. Round trips
// are the waits for a reply of the X connection library (support/xRoundTrips.cpp), allocations the
// operator new calls (allocationCounter.cpp). The rendering of the frame is not part of it.
#include "benchKit.h"
#include "frontend/frontend.h"
#include "game/game.h"
#include "platform/mainThread.h"
#include "platform/platform.h"
#include "support/virtualDisplay.h"
#include "support/xRoundTrips.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <backends/imgui_impl_sdl.h>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int kPasses = 600;

VirtualDisplay server;
double roundTripsPerPass = -1, allocationsPerPass = -1, microsecondsPerPass = 0;
std::string failure = "no X server (Xvfb) could be started";

// The window as the game program has it, on the virtual server.
bool openWindow() {
    if (!server.start(1280, 800))
        return false;
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    const std::string resources = "printf 'Xft.dpi: 144\\n' | DISPLAY=" + server.display + " xrdb -nocpp -load";
    if (std::system(resources.c_str()) != 0) {
        failure = "xrdb could not set the desktop's scale";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !(mainWindow = SDL_CreateWindow("KORV", 0, 0, 1067, 800, 0))) {
        failure = std::string("no window: ") + SDL_GetError();
        return false;
    }
    installProgramHooks();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    startImGuiPlatform(); // the events reach the UI as in the game
    return true;
}

// Everything that holds the server's connection goes before the server does.
void closeWindow() {
    if (ImGui::GetCurrentContext()) {
        if (ImGui::GetIO().BackendPlatformUserData)
            ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (mainWindow)
        SDL_DestroyWindow(mainWindow);
    mainWindow = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    server.stop();
}

// What a player does between two frames: the pointer moves (real events from the server), and a
// key goes down or up now and then.
void play(int pass) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(mainWindow, &info) && info.subsystem == SDL_SYSWM_X11) {
        XWarpPointer(info.info.x11.display, None, info.info.x11.window, 0, 0, 0, 0, 300 + pass % 200, 200 + pass % 100);
        XFlush(info.info.x11.display);
    }
    if (pass % 15 == 0) {
        SDL_Event e{};
        e.type = pass % 30 == 0 ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = SDL_SCANCODE_UP;
        SDL_PushEvent(&e);
    }
}

void mainThreadPasses(benchmark::State& state) {
    std::fflush(stdout);
    const int savedOut = dup(1);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    const bool ready = openWindow();
    uint64_t roundTrips = 0, allocations = 0;
    double seconds = 0;
    long passes = 0;
    if (ready)
        for (int pass = 0; pass < 60; ++pass) { // the first passes ask and make what later ones reuse
            play(pass);
            prepareNextFrame(pass == 0);
        }
    for (auto _ : state) {
        if (!ready)
            continue;
        for (int pass = 0; pass < kPasses; ++pass) {
            play(pass);
            const uint64_t tripsBefore = xRoundTripsOfThisThread(), allocationsBefore = bench::allocationCount();
            const double start = bench::threadCpuSeconds();
            prepareNextFrame(false);
            seconds += bench::threadCpuSeconds() - start;
            roundTrips += xRoundTripsOfThisThread() - tripsBefore;
            allocations += bench::allocationCount() - allocationsBefore;
        }
        passes += kPasses;
    }
    closeWindow();
    std::fflush(stdout);
    dup2(savedOut, 1);
    close(savedOut);
    close(devNull);
    if (passes > 0) {
        roundTripsPerPass = double(roundTrips) / double(passes);
        allocationsPerPass = double(allocations) / double(passes);
        microsecondsPerPass = seconds / double(passes) * 1e6;
        state.counters["round_trips_per_pass"] = roundTripsPerPass;
        state.counters["allocations_per_pass"] = allocationsPerPass;
        state.counters["cpu_us_per_pass"] = microsecondsPerPass;
    } else {
        state.SkipWithError(failure.c_str());
    }
}

} // namespace

BENCHMARK(mainThreadPasses)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        bench::SummaryRow row{"Main-thread pass, steady play on an X server", "-", failure, "-",
                              "no X round trip and no allocation per pass", "-"};
        if (roundTripsPerPass >= 0) {
            row.ours = bench::format("%.2f X round trips/pass, %.2f allocations/pass, %.1f us/pass", roundTripsPerPass,
                                     allocationsPerPass, microsecondsPerPass);
            row.peer = "-";
            row.met = bench::metText(roundTripsPerPass == 0 && allocationsPerPass == 0);
        }
        bench::report(row);
    });
}
