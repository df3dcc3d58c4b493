// A frame of the demo's first room in a 1280 x 800 window, with the default options (no post
// effect), with every post effect on (antialiasing, occlusion, bloom, grain, scanlines) and with each
// alone, against a bare textured quad over the same window, on the same offscreen OpenGL; and the same
// for the second demo, in the fifth game's formats, whose default frame is reported beside the first's. The scene
// is the real one: the demo folder that the build writes, loaded by the engine and played from the
// title through the menus into the first room, each frame going through the program's own frame
// path (the display layer's frame, the game view, the effects). A game frame is timed from its open
// to its close with its GL work finished (the game's own work between included, the hand-over
// left out); the quad's frames are drawn between the game's, a block of them at the start of every
// round of blocks, so that both sides see the machine's load alike. Goals: the default frame at most
// 1.5 times the quad, every effect at most 4 times. The process's CPU time a frame is compared as
// well: the software rasteriser draws on threads of the process, and unlike the wall clock their
// time hardly changes with the load that other programs put on the machine. Last, a few frames with
// every effect have each view timed on its own (the rendering library's view timing), which the
// report lists pass by pass against the quad. The scene target and the passes computed from it keep
// what did not change since the frame before (the turning pillar's box, grown by each pass's reach,
// is redrawn); the first frame of a block whose effects differ from the last block's draws the
// passes switched on whole, as play does after an effect is switched on.
#include "benchKit.h"
#include "audio/audio.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "game/game.h"
#include "gpu/gpu.h"
#include "platform/displayLayer.h"
#include "platform/frameHandOver.h"
#include "platform/mainThread.h"
#include "platform/platform.h"
#include "render/render.h"
#include "render/screenEffects.h"
#include "world/world.h"

#include "support/gpuWindow.h"
#include "support/firstGamePlay.h"
#include "support/mainSide.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <map>
#include <vector>

namespace {

constexpr int Width = 1280, Height = 800;
constexpr uint8_t kEnter = 28, kEsc = 27;
constexpr int kMenuTicks = 15, kPlayTicks = 5;


// CPU seconds of the whole process: the software rasteriser's threads draw the frames, and their
// time does not grow when other programs load the machine, as the wall clock's does.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A frame's cost in milliseconds, by the wall clock and in the process's CPU time.
struct FrameCost {
    double wallMs, cpuMs;
};


// The timed frames in the room, in rounds of blocks: every effect, none (the default options), then
// each effect alone, then the zoomed 16:9 aspect with no effect, drawn straight into the window and
// (for comparison) composited from the scene target. Rounds spread a change of the machine's load
// over every block alike.
struct Block {
    const char* name;
    bool antialias, ssao, bloom, grainAndScanlines;
    int aspect = 0;
    bool composited = false;
};
const Block blocks[] = {
    {"every effect", true, true, true, true},          {"no effect", false, false, false, false},
    {"antialiasing alone", true, false, false, false}, {"occlusion alone", false, true, false, false},
    {"bloom alone", false, false, true, false},        {"grain and scanlines alone", false, false, false, true},
    {"zoomed, no effect", false, false, false, false, 3, false},
    {"zoomed, composited", false, false, false, false, 3, true}};
constexpr int ZoomedBlock = 6;
constexpr int BlockCount = int(sizeof blocks / sizeof blocks[0]);
constexpr double DefaultGoal = 1.5, EffectGoal = 4.0;
struct BlockResult {
    double wallMs = 0, cpuMs = 0, draws = 0;
    size_t frames = 0;
    DisplaySize renderSize; // the scene's size in that block's frames
};
BlockResult results[BlockCount];
// The demo played: the first (the first game's formats), or the second (the fifth game's) when this
// file is compiled as orvaneSceneBench (one game session a process: the engine's state is the
// program's own).
#ifndef ZEMBRA_SCENE_DEMO
#define ZEMBRA_SCENE_DEMO 0
#endif
constexpr int demo = ZEMBRA_SCENE_DEMO;
const char* const demoName = demo == 0 ? "demo's first room" : "second demo's first room (fifth game)";
double quadMs = 0, quadCpuMs = 0;
constexpr int FramesInBlock = 5, Rounds = 6;

// The block of the k-th frame after the room settled; -1 past the last round.
int blockAt(int frame) { return frame < FramesInBlock * BlockCount * Rounds ? frame / FramesInBlock % BlockCount : -1; }
// After the rounds, frames with every effect on whose views are timed one by one (each view's work
// waited for before the next starts), to tell where the frame's cost goes; not part of the ratios.
constexpr int PassBlock = BlockCount, PassFrames = 12;

void setEffects(const Block& b) {
    options.antialiasing = b.antialias ? 1 : 0;
    options.ssao = b.ssao;
    options.bloom = b.bloom;
    options.filmGrain = options.scanlines = b.grainAndScanlines;
    options.scanlineLevel = 2;
    options.aspect = displayOptions.aspect = b.aspect; // the main side's copy is the one taken back
    screenEffects.keepSceneTarget = b.composited;
}

// The second demo's menu (the resource archive's picture shown as its screen) opened: counted on the
// game thread, the program's own hook of full-screen pictures called on.
std::atomic<int> orvaneMenusShown{0};
void (*programScreenHook)(const char*, int) = nullptr;
void countOrvaneMenu(const char* archive, int entry) {
    if (std::string(archive) == "OBR_RESS" && entry == 1)
        ++orvaneMenusShown;
    if (programScreenHook)
        programScreenHook(archive, entry);
}

// The player: Enter through the title, the menu's new game, the left hero and its description,
// Enter to skip the opening, then the first room: a few frames to settle, the measured frames
// with no key held, and the quit. In the second demo Esc skips the start videos (each pressed and
// let go, as a video skips only once the keys held at its start are let go) until the
// picture-button menu opens, where Enter chooses its new game.
struct Player {
    enum Phase { title, videos, menu, heroChoice, heroText, opening, play, done };
    Phase phase = title;
    bool fifthGame = false;
    int inPhase = 0, waited = 0;
    std::string failure;

    void next(Phase p) { phase = p, inPhase = 0; }
    bool pressAt(int at, uint8_t k) {
        key = inPhase >= at && inPhase < at + 2 ? k : 0;
        return inPhase >= at + 4;
    }
    // Frames spent waiting for the game to show a phase do not count toward it, up to a limit.
    void waitFor(const char* what) {
        inPhase = 0;
        if (++waited > 400) {
            failure = std::string("the game did not reach ") + what;
            next(done);
        }
    }
    int step() {
        ++inPhase;
        JoyD = Click = 0;
        switch (phase) {
        case title:
            if (fifthGame) {
                next(videos);
                return kMenuTicks;
            }
            if (pressAt(12, kEnter))
                next(menu);
            return kMenuTicks;
        case videos: // Esc now and then until the menu is shown; Esc does nothing there
            if (orvaneMenusShown.load() > 0) {
                key = 0;
                next(menu);
                return kMenuTicks;
            }
            key = inPhase % 8 < 2 ? kEsc : 0;
            if (inPhase > 400) {
                failure = "the game did not reach the menu";
                next(done);
            }
            return kMenuTicks;
        case menu:
            if (pressAt(fifthGame ? 12 : 24, kEnter))
                next(fifthGame ? play : heroChoice);
            return kMenuTicks;
        case heroChoice:
            if (pressAt(24, kEnter))
                next(heroText);
            return kMenuTicks;
        case heroText:
            if (pressAt(24, kEnter))
                next(opening);
            return kMenuTicks;
        case opening:
            if (inPhase == 1 && (currentFloor != 7 || !gameSceneActive())) {
                key = 0;
                waitFor("the opening");
                return kPlayTicks;
            }
            key = inPhase == 12 ? kEnter : 0; // one frame: a longer press would open the inventory
            if (inPhase == 14)
                next(play);
            return kPlayTicks;
        case play: // the room fades in with every effect on; then the timed frames, block by block
            key = 0;
            if (inPhase == 1 && (currentFloor != 0 || !gameSceneActive())) {
                waitFor("the first room");
                return kPlayTicks;
            }
            if (inPhase == 1)
                setEffects(blocks[0]);
            if (inPhase > 20) {
                const int frame = inPhase - 21, block = blockAt(frame);
                if (block < 0 && frame < FramesInBlock * BlockCount * Rounds + PassFrames) {
                    setEffects(blocks[0]);
                    timedBlock = PassBlock;
                    return kPlayTicks;
                }
                if (block < 0) {
                    next(done);
                    timedBlock = -1;
                    return kPlayTicks;
                }
                setEffects(blocks[block]);
                timedBlock = block;
                round = frame / (FramesInBlock * BlockCount);
            }
            return kPlayTicks;
        case done: key = 0; return 0;
        }
        return 0;
    }
    std::atomic<int> timedBlock{-1}; // the block of the frame about to start; -1 not timed
    std::atomic<int> round{-1};
};

Player* player = nullptr;
struct TimedFrame {
    int block;
    FrameCost cost;
    uint32_t draws;
    DisplaySize renderSize;
};
std::vector<TimedFrame> timedFrames;          // game thread: each timed game frame
std::vector<double> quadTimes, quadCpuTimes;  // the quad's frames between the game's
uint16_t quadTexture = 0xFFFF;
int openBlock = -1, framesInOpenBlock = 0, lastQuadRound = -1;
// Each view's times in the frames timed pass by pass, by view number and name.
std::map<std::pair<int, std::string>, std::vector<gpu::ViewTime>> passTimes;
double openedAt = 0, openedCpuAt = 0;

FrameCost quadFrame(uint16_t texture);

// The program's frame (drawFrame's steps), with the clock read where the frame closes (its GL work
// finished) and where the next opens; between the two, in the first frame of a round, the quad's
// block.
uint32_t drawTimedFrame(FrameTurn turn) {
    if (turn != FrameTurn::Open) {
        flushPrimitiveBatches();
        drawTextsView();
        endDisplayFrame();
        if (openBlock == PassBlock) {
            glFinish();
            std::vector<gpu::ViewTime> times = gpu::takeViewTimes();
            if (framesInOpenBlock++ > 0)
                for (gpu::ViewTime& t : times)
                    passTimes[{t.view, t.name}].push_back(t);
        } else if (openBlock >= 0) {
            glFinish();
            // The first frame of a block is left out: the driver may still compile a variant for it.
            if (framesInOpenBlock++ > 0)
                timedFrames.push_back({openBlock,
                                       {(bench::wallSeconds() - openedAt) * 1000.0, (processCpuSeconds() - openedCpuAt) * 1000.0},
                                       gpu::getStats().numDraws, gameRenderSize});
        }
    }
    if (turn == FrameTurn::Close) {
        passDisplayOptions();
        return handOverFrame(turn);
    }
    const uint32_t ticks = handOverFrame(turn);
    takeBackDisplayOptions();
    const int block = player ? player->timedBlock.load() : -1;
    if (block != openBlock)
        framesInOpenBlock = 0;
    openBlock = block;
    gpu::setViewTiming(block == PassBlock);
    const int round = player ? player->round.load() : -1;
    if (block == 0 && round != lastQuadRound && quadTexture != 0xFFFF) {
        lastQuadRound = round;
        glFinish();
        for (int i = 0; i < FramesInBlock + 1; ++i) {
            const FrameCost cost = quadFrame(quadTexture);
            if (i > 0)
                quadTimes.push_back(cost.wallMs), quadCpuTimes.push_back(cost.cpuMs);
        }
    }
    if (block >= 0) {
        glFinish();
        openedAt = bench::wallSeconds();
        openedCpuAt = processCpuSeconds();
    }
    beginDisplayFrame();
    beginGameView();
    return ticks;
}

// A bare textured quad over the whole window, and the frame presented and finished.
FrameCost quadFrame(uint16_t texture) {
    const double start = bench::wallSeconds(), cpuStart = processCpuSeconds();
    gpu::setTexture(0, gpu::UniformHandle{screenEffects.sFxScene}, gpu::TextureHandle{texture});
    const float plain[4] = {0, 0, 0, 1};
    gpu::setUniform(gpu::UniformHandle{screenEffects.uFxComposite}, plain);
    drawEffectPass(210, 0xFFFF, 0, 0, Width, Height, Width, Height, screenEffects.sidesProgram, "Quad", gpu::ClearColor);
    gpu::frame();
    glFinish();
    return {(bench::wallSeconds() - start) * 1000.0, (processCpuSeconds() - cpuStart) * 1000.0};
}

// A demo's files in a scratch folder (the program writes its options and saves beside them).
struct ScratchData {
    std::filesystem::path folder;
    explicit ScratchData(const char* demo) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zembra-demo-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        folder = pattern;
        std::filesystem::copy(demo, folder, std::filesystem::copy_options::recursive);
        dataFolderPath = folder.string() + "/";
    }
    ~ScratchData() {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
};

// The game's log goes to a file while it plays, so that the benchmark's table stays readable.
struct QuietLog {
    int saved = -1;
    std::string path;
    explicit QuietLog(const std::filesystem::path& folder) : path((folder / "bench.log").string()) {
        std::fflush(stdout);
        saved = dup(1);
        if (FILE* f = std::freopen(path.c_str(), "w", stdout); f == nullptr)
            restore();
    }
    void restore() {
        if (saved < 0)
            return;
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        saved = -1;
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
    }
    ~QuietLog() { restore(); }
};

void demoFrameAgainstABareQuad(benchmark::State& state) {
    ScratchData data(demo == 0 ? ZEMBRA_DEMO_DIR : ZEMBRA_ORVANE_DEMO_DIR);
    if (data.folder.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    GpuWindow window;
    gpu::Init settings;
    settings.transientVertexBytes = 0x600000; // as the program starts the library
    settings.transientIndexBytes = 0x200000;
    if (!window.open(Width, Height, settings)) {
        state.SkipWithError(window.error.c_str());
        return;
    }
    // The program's hooks and its start of the display: the window's view, the render size, the
    // effects' targets. No frame limit: the frames are timed, not paced.
    installProgramHooks();
    drawFrameHook = drawTimedFrame;
    programScreenHook = fullScreenPictureHook;
    fullScreenPictureHook = countOrvaneMenu;
    loadOptionsFile();
    options.frameLimit = 0;
    setEffects(blocks[1]); // the menus without effects, to reach the room sooner
    passDisplayOptions();
    windowView.pixelWidth = Width;
    windowView.pixelHeight = Height;
    backBufferSize = {Width, Height};
    computeViewport(Width, Height, &viewport);
    computeGameRenderSize(viewport, &gameRenderSize);
    gameRenderSize = chooseFrameRenderSize(viewport, backBufferSize, gameRenderSize);
    startScreenEffects(gameRenderSize.width, gameRenderSize.height);
    loadEffectPrograms(); // the quad's program

    std::vector<uint8_t> pattern(size_t(Width) * Height * 4);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint8_t(i * 7 + i / 5120);
    const uint16_t texture = gpu::createTexture2D(Width, Height, false, gpu::TextureFormat::RGBA8, gpu::SamplerClamp,
                                                  gpu::copy(pattern.data(), uint32_t(pattern.size())))
                                 .idx;
    for (int i = 0; i < 3; ++i) // the first frames compile the driver's variants
        quadFrame(texture);
    quadTexture = texture;

    Player play;
    play.fifthGame = demo == 1;
    player = &play;
    timedFrames.clear();
    quadTimes.clear();
    quadCpuTimes.clear();
    {
        QuietLog quiet(data.folder);
        const StartRoutineCalls savedCalls = startRoutineCalls;
        startRoutineCalls.quit = [] { quitRequested.store(true); };
        playStartRoutine([&play] { return play.step(); }, demo == 0 ? runVeld1Game : runOrvaneGame);
        shutdownAdlib();
        startRoutineCalls = savedCalls;
    }
    fullScreenPictureHook = programScreenHook;
    player = nullptr;
    quadTexture = 0xFFFF;

    std::vector<double> times[BlockCount], cpuTimes[BlockCount], draws[BlockCount];
    for (const TimedFrame& f : timedFrames) {
        results[f.block].renderSize = f.renderSize;
        times[f.block].push_back(f.cost.wallMs);
        cpuTimes[f.block].push_back(f.cost.cpuMs);
        draws[f.block].push_back(f.draws);
    }
    if (!play.failure.empty() || times[0].size() < size_t(Rounds) || times[1].size() < size_t(Rounds) ||
        quadTimes.size() < size_t(Rounds)) {
        const std::string why = play.failure.empty() ? std::string("too few frames in the room") : play.failure;
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) { // the frames were timed above; the framework's loop only reports them
    }
    quadMs = bench::medianOf(quadTimes);
    quadCpuMs = bench::medianOf(quadCpuTimes);
    state.counters["quad_ms"] = quadMs;
    const char* counters[BlockCount] = {"every_x", "none_x", "aa_x", "ssao_x", "bloom_x", "grain_x", "zoomed_x", "zoomed_composited_x"};
    std::printf("%s: each block's median frame against the quad's %.2f ms (%.2f ms of CPU, %zu frames):\n", demoName, quadMs,
                quadCpuMs, quadTimes.size());
    for (int b = 0; b < BlockCount; ++b) {
        BlockResult& r = results[b];
        r = {bench::medianOf(times[b]), bench::medianOf(cpuTimes[b]), bench::medianOf(draws[b]), times[b].size(), r.renderSize};
        state.counters[counters[b]] = r.wallMs / quadMs;
        std::printf("  %-26s %6.2f ms %5.2f x, CPU %6.2f ms %5.2f x (%zu frames, %.0f draws a frame, render %dx%d)\n",
                    blocks[b].name, r.wallMs, r.wallMs / quadMs, r.cpuMs, r.cpuMs / quadCpuMs, r.frames, r.draws,
                    r.renderSize.width, r.renderSize.height);
    }
    // Where the frame with every effect spends its time, view by view (medians), each view's work
    // waited for before the next: the sum is above an untimed frame's, whose views overlap a little.
    if (!passTimes.empty()) {
        std::printf("%s, every effect pass by pass (median of each view, its work waited for):\n", demoName);
        double wallSum = 0, cpuSum = 0;
        for (const auto& [key, times] : passTimes) {
            std::vector<double> wall, cpu;
            for (const gpu::ViewTime& t : times)
                wall.push_back(t.wallMs), cpu.push_back(t.cpuMs);
            const double w = bench::medianOf(wall), c = bench::medianOf(cpu);
            wallSum += w;
            cpuSum += c;
            std::printf("  view %3d %-14s %6.2f ms %5.2f x, CPU %6.2f ms %5.2f x (%zu frames)\n", key.first, key.second.c_str(), w,
                        w / quadMs, c, c / quadCpuMs, times.size());
        }
        std::printf("  %-23s %6.2f ms %5.2f x, CPU %6.2f ms %5.2f x\n", "sum", wallSum, wallSum / quadMs, cpuSum, cpuSum / quadCpuMs);
    }
}

} // namespace

BENCHMARK(demoFrameAgainstABareQuad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        // The default frame first, then every effect, then each alone, then the zoomed frame with
        // no effect: each against its goal, by the wall clock and by the CPU time. Of the second
        // demo, its default frame. The composited zoomed block is only printed beside the others.
        const int order[] = {1, 0, 2, 3, 4, 5, ZoomedBlock};
        for (int b : order) {
            if (demo == 1 && b != 1)
                continue;
            const double goal = b == 1 || b == ZoomedBlock ? DefaultGoal : EffectGoal;
            const BlockResult& r = results[b];
            bench::SummaryRow line{bench::format("%s, %s, 1280 x 800 window", demoName, b == 1 ? "default options" : blocks[b].name),
                                  "-", "no GL context or no room", "-", bench::format("<= %.1f (frame/quad)", goal), "no"};
            if (r.frames > 0 && quadMs > 0 && quadCpuMs > 0) {
                const double wall = r.wallMs / quadMs, cpu = r.cpuMs / quadCpuMs;
                line.ours = bench::format("%.2f ms a frame, %.2f ms of CPU (render %dx%d)", r.wallMs, r.cpuMs, r.renderSize.width,
                                          r.renderSize.height);
                line.peer = bench::format("%.2f ms, %.2f ms of CPU (bare quad)", quadMs, quadCpuMs);
                line.ratio = bench::format("%.2f (CPU %.2f)", wall, cpu);
                line.met = bench::metText(wall <= goal && cpu <= goal);
            }
            bench::report(line);
        }
    });
}
