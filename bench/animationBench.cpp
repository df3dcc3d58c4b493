// One animation pass of 50 walking actors with 12-bone bodies in a room with hard boxes, in actors
// stepped per second, and the allocations made by the passes once running (the goal is none).
#include "benchKit.h"
#include "data/data.h"
#include "platform/platform.h"
#include "support/bodyAnimationWriter.h"
#include "support/pakWriter.h"
#include "world/world.h"
#include "world/animation.h"
#include "world/gameData.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Writes small body and animation archives to a temporary folder, opens them through the game's
// own caches and fills the world's global room and actor arrays. A pass then steps the actors one
// by one through the current-actor globals and moves the clock on by one. The benchmark warms up,
// measures, and leaves its figures in file-level variables, which main reads once the benchmarks
// have run.
constexpr int kBones = 12;
// Zero means the benchmark was not run, for instance when the command line chose others; main then
// reports no row.
double actorsPerSecond = 0;
double allocationsPerPass = -1;

struct BenchWorld {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zembra-animationBench-" + std::to_string(getpid()));

    BenchWorld() {
        std::filesystem::create_directories(folder);
        dataFolderPath = folder.string() + "/";
        gameId = VELD2;
        FixtureBody body = bonedBody(kBones);
        std::vector<FixtureAnimation> animations;
        // Four walks that differ in their arguments: the last one (a = 3) gets 11 and 240.
        for (int a = 0; a < 4; ++a) {
            FixtureAnimation walk = walkingAnimation(6, 8 + a, 120 + 40 * a, kBones);
            // Gives every bone its own values in every frame: frame 2, bone 4 gets 1 and {204,
            // 780, 28}.
            for (size_t f = 0; f < walk.frames.size(); ++f)
                for (int b = 0; b < kBones; ++b)
                    walk.frames[f].bones[size_t(b)] = {
                        int16_t(b % 3 == 0 ? 0 : 1), {int16_t(100 * f + b), int16_t(900 - 60 * f), int16_t(b * 7)}, {}};
            animations.push_back(walk);
        }
        PakWriter bodies, anims;
        bodies.addStored(bodyEntryBytes(body));
        for (const FixtureAnimation& a : animations)
            anims.addStored(animationEntryBytes(a));
        bodies.writeTo((folder / "LISTBODY.PAK").string());
        anims.writeTo((folder / "LISTANIM.PAK").string());
        listBody = createHqrCache("LISTBODY", 37000);
        listAnim = createHqrCache("LISTANIM", 30000);
        resizePoseSnapshots(kPoseSnapshotCount);
        rooms.assign(1, Room{});
        currentRoom = 0;
        // Walls 1000 wide with gaps of 2000 between them, the first from x = -12000 to -11000, the
        // last from 9000 to 10000.
        for (int i = 0; i < 8; ++i) {
            RoomBox wall;
            wall.zv = ZV{-12000 + 3000 * i, -11000 + 3000 * i, -3000, 0, -12000, 12000};
            rooms[0].hardBoxes.push_back(wall);
        }
        setGameClock(1000);
        for (int slot = 0; slot < kActorSlots; ++slot) {
            Actor& a = actors[slot];
            a = Actor{};
            a.worldObjectIndex = int16_t(slot);
            a.body = 0;
            a.room = 0;
            // Ten actors to a row, 2400 apart in x, with rows 4000 apart in z: slot 37 stands at x
            // = 4800, z = 2000.
            a.roomX = a.worldX = int16_t(-12000 + (slot % 10) * 2400);
            a.roomZ = a.worldZ = int16_t(-10000 + (slot / 10) * 4000);
            a.beta = int16_t(slot * 97 % 1024);
            a.zv = ZV{a.roomX - 100, a.roomX + 100, -2000, 0, a.roomZ - 100, a.roomZ + 100};
            a.testCol = 1;
            a.flags = slot % 7 == 0 ? 0x0110 : 0x0100; // some can be pushed, all fall
            // InitAnim is not passed an actor, so both globals must name this one before the call.
            currentActorIndex = slot;
            currentActor = &a;
            InitAnim(slot % 4, 1, -1);
        }
    }
    // The caches are let go before the folder with their archives is deleted. The error code keeps
    // a failed removal from throwing out of the destructor.
    ~BenchWorld() {
        listBody.reset();
        listAnim.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void pass() {
    for (int slot = 0; slot < kActorSlots; ++slot) {
        if (!(actors[slot].flags & kActorAnimated))
            continue;
        currentActorIndex = slot;
        currentActor = &actors[slot];
        updateAnimation();
    }
    // The clock moves only after the last actor, so the whole pass runs at one game time.
    setGameClock(gameTimer + 1);
}

void animationPassOf50Actors(benchmark::State& state) {
    BenchWorld world;
    for (int i = 0; i < 100; ++i) // the snapshots and the caches reach their size
        pass();
    // Read after the warm-up, so that growth to working size is not charged to the measured
    // passes.
    const uint64_t allocationsBefore = bench::allocationCount();
    uint64_t passes = 0;
    const double start = bench::threadCpuSeconds();
    for (auto _ : state) {
        pass();
        ++passes;
    }
    const double seconds = bench::threadCpuSeconds() - start;
    allocationsPerPass = double(bench::allocationCount() - allocationsBefore) / double(passes ? passes : 1);
    actorsPerSecond = double(passes * kActorSlots) / (seconds > 0 ? seconds : 1);
    state.SetItemsProcessed(int64_t(passes * kActorSlots));
    state.counters["allocations_per_pass"] = allocationsPerPass;
}

} // namespace

BENCHMARK(animationPassOf50Actors)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        // The test is for exactly zero: a single allocation in 1000 passes prints as 0.00 and
        // still gives "no".
        if (actorsPerSecond > 0)
            bench::report({"Animation step, 50 actors a pass",
                           bench::format("%.2f M actors/s, %.2f allocations/pass", actorsPerSecond / 1e6, allocationsPerPass), "-",
                           "-", "no allocation per step", bench::metText(allocationsPerPass == 0)});
    });
}
