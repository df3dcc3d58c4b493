// The game loop: 1000 passes over a scene of 20 animated actors with scripts, on the first game's
// data written by the test kit, with no graphics device and no sound card (the frame hand-over
// played by a thread of its own). Passes per second of the game thread's CPU time, the allocations
// a pass makes once the scene is loaded, and the program's peak memory.
#include "benchKit.h"
#include "data/data.h"
#include "support/bodyAnimationWriter.h"
#include "support/lifeAssembler.h"
#include "support/mainSide.h"
#include "support/pakWriter.h"
#include "support/worldDataWriter.h"
#include "world/floor.h"
#include "world/gameData.h"
#include "world/gameState.h"
#include "world/world.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kActors = 20;
constexpr int kPasses = 1000;
constexpr uint64_t kTickFrame = 16666667;

double passesPerSecond = 0;
double allocationsPerPass = 0;
long peakKilobytes = 0;

struct BenchWorld {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zembra-mainLoopBench-" + std::to_string(getpid()));

    BenchWorld() {
        std::filesystem::create_directories(folder);
        dataFolderPath = folder.string() + "/";
        gameId = VELD1;
        CVars.assign(size_t(cvarCountForGame(VELD1)), 0);
        cvarIdTable = cvarIdTableForGame(VELD1);
        options.logLifeScripts = false;
        options.enableNativeLifeScripts = false;

        WorldDataSpec spec;
        spec.game = VELD1;
        spec.hasObjects = spec.hasVars = spec.hasDefines = true;
        for (int i = 0; i < kActors; ++i) {
            std::vector<int16_t> o = objectWords(VELD1, 0, 0, (i % 5) * 300, 0, (i / 5) * 300);
            o[1] = int16_t(i % 3);  // body
            o[2] = 0x1 | 0x40;      // animated, crosses scene zones
            o[16] = 1;              // lives in its room
            o[17] = int16_t(i % 2); // script
            o[19] = int16_t(i % 3); // animation
            o[21] = 1;              // repeated
            spec.objects.push_back(o);
        }
        spec.vars = std::vector<int16_t>(16, 0);
        spec.defines = std::vector<int16_t>(64, 0);
        FixtureFloor floor;
        FixtureRoom room;
        room.cameras = {0};
        room.zones = {{5000, 6000, -100, 100, 5000, 6000, 1, 0}};
        floor.rooms = {room};
        FixtureCamera camera;
        camera.values = {0, 0, 0, 0, -500, -3000, 1000, 300, 300};
        FixtureView view;
        view.polygons = {{{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}}};
        camera.views = {view};
        floor.cameras = {camera};
        spec.floors = {floor};
        writeWorldData(spec, folder.string());

        PakWriter pictures, bodies, animations;
        pictures.addStored(std::vector<uint8_t>(64000, 7));
        for (int i = 0; i < 3; ++i) {
            bodies.addStored(bodyEntryBytes(bonedBody(8)));
            animations.addStored(animationEntryBytes(walkingAnimation(6, 4, 20, 8)));
        }
        pictures.writeTo((folder / "CAMERA00.PAK").string());
        bodies.writeTo((folder / "LISTBODY.PAK").string());
        animations.writeTo((folder / "LISTANIM.PAK").string());

        // A counter and a test of it, and a guard that reads the input and its distance.
        LifeAssembler counter(VELD1), guard(VELD1);
        counter.op(20).word(1).op(9).var(1).lit(30000).jump("end").op(19).word(1).lit(0).label("end").end();
        guard.op(4).test(20).lit(1).jump("idle").op(20).word(2).label("idle");
        guard.op(9).test(15, {0}).lit(2000).jump("far").op(20).word(3).label("far").end();
        writeLifeArchive((folder / "LISTLIFE.PAK").string(), {counter.bytes(), guard.bytes()});

        enterGameAt(0, 0);
    }
    ~BenchWorld() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// Runs the loop for `passes` passes on the game side of a hand-over played by a thread; the
// allocations and CPU time of the loop alone (the hand-over's thread and inputs made before).
void playPasses(int passes, uint64_t* allocations = nullptr, double* seconds = nullptr) {
    restartFrameHandOver();
    PlayerSide side(kTickFrame, std::vector<std::function<void()>>(size_t(passes), [] {}));
    beginGameFrame();
    const uint64_t before = bench::allocationCount();
    const double start = bench::threadCpuSeconds();
    mainLoop(1);
    if (seconds)
        *seconds += bench::threadCpuSeconds() - start;
    if (allocations)
        *allocations += bench::allocationCount() - before;
    side.finish();
}

int actorsInUse() {
    int n = 0;
    for (const Actor& a : actors)
        n += a.worldObjectIndex >= 0;
    return n;
}

void mainLoopPasses(benchmark::State& state) {
    std::fflush(stdout);
    const int savedOut = dup(1);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    BenchWorld world;
    playPasses(50); // the caches' first loads and what logs once
    uint64_t allocations = 0;
    double seconds = 0;
    for (auto _ : state)
        playPasses(kPasses, &allocations, &seconds);
    std::fflush(stdout);
    dup2(savedOut, 1);
    close(savedOut);
    close(devNull);
    const double passes = double(state.iterations()) * kPasses;
    passesPerSecond = passes / seconds;
    allocationsPerPass = double(allocations) / passes;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    peakKilobytes = usage.ru_maxrss;
    state.counters["passes_per_second"] = passesPerSecond;
    state.counters["allocations_per_pass"] = allocationsPerPass;
    state.counters["peak_kilobytes"] = double(peakKilobytes);
    state.counters["actors"] = actorsInUse();
}

} // namespace

BENCHMARK(mainLoopPasses)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        if (passesPerSecond > 0)
            bench::report({"Game loop, 20 actors, 1000 passes",
                           bench::format("%.0f passes/s, %.2f allocations/pass, peak %ld KB", passesPerSecond, allocationsPerPass,
                                         peakKilobytes),
                           "-", "-", "no allocation per pass", bench::metText(allocationsPerPass == 0)});
    });
}
