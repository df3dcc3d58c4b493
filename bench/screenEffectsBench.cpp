// The post effects at 1280 x 800 on offscreen OpenGL: one frame with every effect on (antialiasing,
// occlusion over a scene that is all geometry, bloom, grain, scanlines and smoke) against a bare
// textured quad over the same window, frame by frame in the same run. Goal: at most 3 times.
#include "benchKit.h"
#include "data/data.h"
#include "gpu/gpu.h"
#include "render/cameras.h"
#include "render/renderBackend.h"
#include "render/render.h"
#include "render/screenEffects.h"
#include "support/gpuWindow.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <vector>

namespace {

constexpr int Width = 1280, Height = 800;
double effectsMs = 0, quadMs = 0, ratio = 0;

double elapsedMs(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The scene: a colour, and a depth of 0.5 everywhere, so every pixel holds geometry.
void clearScene() {
    bindSceneTarget();
    gpu::setViewRect(0, 0, 0, Width, Height);
    gpu::setViewClear(0, gpu::ClearColor | gpu::ClearDepth | gpu::ClearStencil, 0xD0A070FF, 0.5f, 0);
    gpu::touch(0);
}

void effectsFrame() {
    clearScene();
    batchBounds = {0, 0, 320, 200}; // primitives over the whole picture
    setSmokeArea(160, 100, 60, 40);
    applyScreenEffects(true, false);
    gpu::frame();
    glFinish();
}

void quadFrame(uint16_t texture) {
    clearScene();
    gpu::setTexture(0, gpu::UniformHandle{screenEffects.sFxScene}, gpu::TextureHandle{texture});
    const float full[4] = {0, 0, 0, 1};
    gpu::setUniform(gpu::UniformHandle{screenEffects.uFxComposite}, full);
    drawEffectPass(210, 0xFFFF, 0, 0, Width, Height, Width, Height, screenEffects.sidesProgram, "Composite", gpu::ClearColor);
    gpu::frame();
    glFinish();
}

void everyEffectAgainstABareQuad(benchmark::State& state) {
    GpuWindow window;
    if (!window.open(Width, Height)) {
        state.SkipWithError(window.error.c_str());
        return;
    }
    createEffectPrograms(Width, Height);
    screenEffects.viewport = {0, 0, Width, Height};
    screenEffects.backBufferWidth = Width;
    screenEffects.backBufferHeight = Height;
    options.bloom = options.filmGrain = options.scanlines = options.ssao = true;
    options.antialiasing = 1;
    options.scanlineLevel = 2;
    projectionParameters = {160, 100, 1000, 300, 250};
    const uint16_t texture = screenEffects.sceneColour; // the same size as the window
    for (int i = 0; i < 3; ++i) {                       // the driver compiles its variants first
        effectsFrame();
        quadFrame(texture);
    }
    std::vector<double> effects, quad;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        effectsFrame();
        effects.push_back(elapsedMs(start));
        start = std::chrono::steady_clock::now();
        quadFrame(texture);
        quad.push_back(elapsedMs(start));
    }
    // Where the time goes: a few frames with one effect at a time, each against the quad.
    struct Single {
        const char* name;
        bool Options::*flag;
    };
    const Single singles[] = {{"ssao_x", &Options::ssao}, {"bloom_x", &Options::bloom}, {"grain_x", &Options::filmGrain}};
    auto pairedRatio = [&] {
        std::vector<double> alone, bare;
        for (int i = 0; i < 8; ++i) {
            auto start = std::chrono::steady_clock::now();
            effectsFrame();
            alone.push_back(elapsedMs(start));
            start = std::chrono::steady_clock::now();
            quadFrame(texture);
            bare.push_back(elapsedMs(start));
        }
        return bench::medianRatio(alone, bare);
    };
    options.bloom = options.filmGrain = options.scanlines = options.ssao = false;
    options.antialiasing = 1;
    state.counters["antialias_x"] = pairedRatio();
    options.antialiasing = 0;
    for (const Single& single : singles) {
        options.*single.flag = true;
        state.counters[single.name] = pairedRatio();
        options.*single.flag = false;
    }
    effectsMs = bench::medianOf(effects);
    quadMs = bench::medianOf(quad);
    ratio = bench::medianRatio(effects, quad);
    state.counters["effects_ms"] = effectsMs;
    state.counters["quad_ms"] = quadMs;
    state.counters["ratio"] = ratio;
    resetRenderBackendForTests();
}

} // namespace

BENCHMARK(everyEffectAgainstABareQuad)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        bench::reportComparison({"post effects, every effect at 1280 x 800", "-", "no GL context", "-", "<= 3 (effects/quad)", "no"},
                                ratio, 3.0, bench::format("%.2f ms a frame", effectsMs), bench::format("%.2f ms (bare quad)", quadMs));
    });
}
