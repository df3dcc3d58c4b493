// One life pass of 50 actors running typical scripts (guards, doors, the hero) over bodies and
// animations, in passes and interpreter instructions per second, with the allocations of a pass.
#include "benchKit.h"
#include "data/data.h"
#include "data/dataFile.h"
#include "data/gameDetection.h"
#include "data/optionsRecord.h"
#include "platform/platform.h"
#include "support/bodyAnimationWriter.h"
#include "support/lifeAssembler.h"
#include "support/pakWriter.h"
#include "world/world.h"
#include "world/actor.h"
#include "world/floor.h"
#include "world/gameData.h"
#include "world/life/lifeInterpreter.h"
#include "world/worldObject.h"
#include "world/collisionBoxes.h"
#include "world/life/lifeExpressions.h"
#include "world/objectPlacement.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Must not be less than kActorSlots, since BenchWorld pairs slot n with worldObjects[n].
constexpr int kObjects = 80;
// Of the last run, for the summary.
double instructionsPerSecond = 0;
double passesPerSecond = 0;
double allocationsPerPass = 0;

// A guard: watches the distance to the hero, picks an animation by its state, moves.
LifeAssembler guardScript(int game) {
    LifeAssembler a(game);
    a.op(4).test(31).var(0).jump("away");        // same room as the hero?
    a.op(9).test(15, {0}).lit(2000).jump("far"); // close to the hero
    a.op(25).var(1);
    a.op(26).word(0).jump("c1").op(1).word(3).word(-1).op(10).jump("done").label("c1");
    a.op(26).word(1).jump("c2").op(13).word(4).op(10).jump("done").label("c2");
    // The first word after op 29 counts the values that follow, here the three values 2, 3 and 4.
    a.op(29).word(3).word(2).word(3).word(4).jump("c3").op(20).word(2).label("c3");
    // The near path jumps over "far" from here, so a pass runs one of the two branches and both
    // meet at "end".
    a.label("done").op(10).jump("end");
    a.label("far").op(6).test(13).lit(3).jump("end").op(28);
    a.label("end").op(15).word(1).word(0);
    a.op(45).word(256).word(60); // SET_BETA: turns toward the hero every pass
    a.end();
    // Placed behind the script's first end, so only the room test's jump gets here and the rest is
    // skipped.
    a.label("away").end();
    return a;
}

// A door: opens when its key is held or a variable says so.
LifeAssembler doorScript(int game) {
    LifeAssembler a(game);
    a.op(4).test(17).lit(7).lit(1).jump("locked").op(19).word(5).lit(1).label("locked");
    a.op(5).var(5).lit(0).jump("closed").op(3).lit(1).op(10).jump("end").label("closed");
    a.op(3).lit(2).label("end").end();
    return a;
}

// The hero: input to movement and animation.
LifeAssembler heroScript(int game) {
    LifeAssembler a(game);
    a.op(25).test(20);
    a.op(26).word(1).jump("n1").op(22).word(6).lit(1).label("n1");
    a.op(29).word(2).word(4).word(8).jump("n2").op(42).label("n2");
    a.op(0).op(14).word(0).word(1).word(2).word(3).word(4).word(5).word(6);
    a.op(4).test(21).lit(1).jump("end").op(19).word(7).test(29, {100});
    a.label("end").end();
    return a;
}

// Fills the globals the interpreter works on and writes its archives into a folder of its own. It
// has to outlive the passes, because vars points into it.
struct BenchWorld {
    // The process id keeps two runs at the same time out of each other's folder.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zembra-lifeBench-" + std::to_string(getpid()));
    // Must not be resized once the constructor has run: vars holds the address of its first
    // element.
    std::vector<int16_t> variables = std::vector<int16_t>(64, 0);

    BenchWorld() {
        std::filesystem::create_directories(folder);
        dataFolderPath = folder.string() + "/";
        gameId = PIMB;
        options.logLifeScripts = false;
        options.enableNativeLifeScripts = false;
        // The order gives the script numbers that actor.life uses: 0 guard, 1 door, 2 hero.
        std::vector<std::vector<uint8_t>> scripts = {guardScript(1).bytes(), doorScript(1).bytes(), heroScript(1).bytes()};
        writeLifeArchive((folder / "LISTLIFE.PAK").string(), scripts);
        listLife = createHqrCache("LISTLIFE", 65000);
        // Bodies and animations for the opcodes that pose and animate.
        PakWriter bodies, animations;
        for (int i = 0; i < 3; ++i) {
            bodies.addStored(bodyEntryBytes(bonedBody(8)));
            animations.addStored(animationEntryBytes(walkingAnimation(6, 4, 20, 8)));
        }
        // Brings the animations to seven, 0 to 6, as the hero's op 14 names each of those numbers.
        for (int i = 3; i < 7; ++i)
            animations.addStored(animationEntryBytes(walkingAnimation(6, 4, 20, 8)));
        bodies.writeTo((folder / "LISTBODY.PAK").string());
        animations.writeTo((folder / "LISTANIM.PAK").string());
        listBody = createHqrCache("LISTBODY", 37000);
        listAnim = createHqrCache("LISTANIM", 30000);
        worldObjects.assign(kObjects, WorldObject{});
        vars = variables.data();
        // In bytes, not words: 64 variables give 128.
        varsSize = int32_t(variables.size() * 2);
        CVars.assign(8, 0);
        rooms.assign(4, Room{});
        for (int slot = 0; slot < kActorSlots; ++slot) {
            Actor& actor = actors[slot];
            actor = Actor{};
            actor.worldObjectIndex = int16_t(slot);
            // Slot 0 is the hero, the other multiples of 3 are doors and the rest guards: of 50
            // slots, 1, 16 and 33.
            actor.life = int16_t(slot == 0 ? 2 : slot % 3 == 0 ? 1 : 0);
            // Slots 4, 9, 14 and so on stand in another room than the hero, so the guards among
            // them take the short "away" path.
            actor.room = int16_t(slot % 5 == 4 ? 1 : 0);
            // Slots 1 to 19 start less than 2000 from the hero along X and slot 20 exactly 2000,
            // so guards begin on both sides of their distance test.
            actor.worldX = int16_t(slot * 100);
            actor.anim = -1;
            actor.body = int16_t(slot % 3);
            worldObjects[size_t(slot)].actorIndex = int16_t(slot);
        }
        // The guard chooses by variable 1, so this value leads it past "c1" to the second choice.
        variables[1] = 1;
    }
    // The caches go before the folder their archives lie in, and vars is cleared because the
    // variables die with this object. The error code keeps a failed removal from throwing.
    ~BenchWorld() {
        listLife.reset();
        listBody.reset();
        listAnim.reset();
        vars = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// The benchmark library may call this several times with growing iteration counts. Each call
// builds a new world and overwrites the summary figures, so the last call's remain.
void lifePassOf50Actors(benchmark::State& state) {
    BenchWorld world;
    const auto pass = [] {
        for (int slot = 0; slot < kActorSlots; ++slot) {
            // The index and the pointer must name the same actor; processLife is given only the
            // script number.
            currentActorIndex = slot;
            currentActor = &actors[slot];
            processLife(actors[slot].life, false);
        }
        // One tick a pass, so that time goes on for the scripts.
        setGameClock(gameTimer + 1);
    };
    // What logs once, and the caches' first loads: first passes with the output silenced.
    std::fflush(stdout);
    const int savedOut = dup(1);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    for (int i = 0; i < 10; ++i)
        pass();
    // Flushed while descriptor 1 is still /dev/null; text left in the buffer would otherwise
    // appear after the restore.
    std::fflush(stdout);
    dup2(savedOut, 1);
    close(savedOut);
    close(devNull);
    // Both counters are read after the warm-up, so its instructions and first-load allocations
    // stay out of the figures.
    const uint64_t before = lifeInstructionsRun;
    const uint64_t allocationsBefore = bench::allocationCount();
    uint64_t passes = 0;
    const double start = bench::threadCpuSeconds();
    for (auto _ : state) {
        pass();
        ++passes;
    }
    const double seconds = bench::threadCpuSeconds() - start;
    allocationsPerPass = double(bench::allocationCount() - allocationsBefore) / double(passes ? passes : 1);
    instructionsPerSecond = double(lifeInstructionsRun - before) / seconds;
    passesPerSecond = double(passes) / seconds;
    // Makes the library's items per second mean instructions per second.
    state.SetItemsProcessed(int64_t(lifeInstructionsRun - before));
    state.counters["instructions_per_pass"] = double(lifeInstructionsRun - before) / double(passes ? passes : 1);
    state.counters["allocations_per_pass"] = allocationsPerPass;
}

} // namespace

BENCHMARK(lifePassOf50Actors)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        // The rate stays 0 when a filter leaves the benchmark out, and then no row is printed. The
        // goal is tested on the exact figure: one allocation in 1000 passes prints as 0.00 yet
        // misses it.
        if (instructionsPerSecond > 0)
            bench::report({"LIFE interpreter, 50 actors a pass",
                           bench::format("%.0f k passes/s, %.0f M instructions/s, %.2f allocations/pass", passesPerSecond / 1e3,
                                         instructionsPerSecond / 1e6, allocationsPerPass),
                           "-", "-", "no allocation per pass", bench::metText(allocationsPerPass == 0)});
    });
}
