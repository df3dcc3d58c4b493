// One game frame of 20 actors, each a cube of flat faces with a mask in front of it, drawn by
// drawScene on the null back end (the frame hand-over included), in frames per second.
#include "benchKit.h"
#include "data/data.h"
#include "gpu/gpu.h"
#include "render/render.h"
#include "render/renderBackend.h"
#include "support/bodyAnimationWriter.h"
#include "support/pakWriter.h"
#include "world/floor.h"
#include "world/gameData.h"
#include "world/world.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <fstream>
#include <vector>

namespace {

// Times drawScene on a scene built from nothing: buildScene writes the bodies to a PAK in a
// scratch folder, places the actors and gives each a mask, and the benchmark draws that scene
// repeatedly. The scene lives in the engine's globals, so the graphics library must be up before
// it is built, and the globals are emptied before the library shuts down. The rate and the draw
// count reach main through two globals.
constexpr int kActors = 20;
double framesPerSecond = 0;
uint32_t drawsPerFrame = 0; // bodies' batches and masks of the last frame

FixtureBody cube(uint8_t colour) {
    FixtureBody body;
    body.box = {-150, 150, -150, 150, -150, 150};
    body.points = {{-150, -150, -150}, {150, -150, -150}, {150, -150, 150}, {-150, -150, 150},
                   {-150, 150, -150},  {150, 150, -150},  {150, 150, 150},  {-150, 150, 150}};
    const std::vector<std::vector<uint16_t>> faces = {{3, 2, 1, 0}, {5, 6, 7, 4}, {1, 5, 4, 0},
                                                      {0, 4, 7, 3}, {2, 6, 5, 1}, {3, 7, 6, 2}};
    // Each face takes the next colour index, and the second field alternates between 3 on even
    // faces and 0 on odd ones.
    for (size_t f = 0; f < faces.size(); ++f)
        body.primitives.push_back({1, uint8_t(f % 2 ? 0 : 3), uint8_t(colour + f), 0, faces[f], {}});
    return body;
}

// Five rows of four cubes; each stands in the zone of a mask that covers its lower half.
void buildScene(const std::filesystem::path& folder, FloorCamera& camera) {
    PakWriter bodies;
    // Colours start 8 apart and a cube uses 6, so no two cubes share one; the last starts at 32 +
    // 19 * 8 = 184 and ends at 189, still within a byte.
    for (int b = 0; b < kActors; ++b)
        bodies.addStored(bodyEntryBytes(cube(uint8_t(0x20 + b * 8))));
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the cache below is created.
    std::ofstream(folder / "LISTBODY.PAK", std::ios::binary)
        .write(reinterpret_cast<const char*>(bodies.bytes().data()), std::streamsize(bodies.bytes().size()));
    dataFolderPath = folder.string() + "/";
    listBody = createHqrCache("LISTBODY", 37000);

    RoomView view;
    view.room = 0;
    std::vector<uint8_t> bitmap(screenBytes, 0);
    for (int slot = 0; slot < kActors; ++slot) {
        Actor& a = actors[slot];
        a = Actor{};
        a.worldObjectIndex = int16_t(slot);
        a.body = int16_t(slot);
        a.flags = 0x400; // not cut
        // Slot 7, for example, is column 3 of row 1: x = 3 * 900 - 1350 = 1350 and z = 700.
        const int x = (slot % 4) * 900 - 1350, z = (slot / 4) * 700;
        a.roomX = a.worldX = int16_t(x), a.roomZ = a.worldZ = int16_t(z);
        a.zv = ZV{x - 150, x + 150, -150, 150, z - 150, z + 150};
        CameraMask mask;
        Rect zone;
        // Zones are in tenths of the actors' units and reach 50 units past the box on each side:
        // slot 0 at x = -1350 has its box from -1500 to -1200 and its zone from -155 to -115.
        zone.x1 = int16_t((x - 200) / 10), zone.x2 = int16_t((x + 200) / 10);
        zone.z1 = int16_t((z - 200) / 10), zone.z2 = int16_t((z + 200) / 10);
        mask.zones = {zone};
        mask.zoneCount = 1;
        view.masks.push_back(mask);
        visibleActors[slot] = slot;
    }
    // The set rows match the rectangle 100 to 199 given to buildMaskTexture below.
    for (int y = 100; y < 200; ++y)
        for (int x = 0; x < screenWidth; ++x)
            bitmap[size_t(y * screenWidth + x)] = 1;
    // The view is copied here, so its masks must be complete by now. roomCameras keeps only a
    // pointer: the caller's camera has to outlive the drawing.
    camera.roomViews = {view};
    roomCameras = {&camera};
    currentCamera = 0;
    currentRoom = 0;
    for (int m = 0; m < kActors; ++m)
        buildMaskTexture(bitmap.data(), 0, m, 0, 100, 319, 199);
}

void drawSceneOfTwentyActors(benchmark::State& state) {
    resetRenderBackendForTests(); // the handles kept from an earlier run of the library
    gpu::Init settings;
    settings.type = gpu::RendererType::Noop;
    if (!gpu::init(settings)) {
        state.SkipWithError("the null back end did not start");
        return;
    }
    gameId = VELD2;
    CVars.assign(size_t(cvarCountForGame(VELD2)), 0);
    cvarIdTable = cvarIdTableForGame(VELD2);
    orientCamera(60, 0, 0);
    placeCamera(0, -1500, -2500);
    setProjectionParameters(160, 100, 1000, 300, 300);
    std::string pattern = (std::filesystem::temp_directory_path() / "zembra-drawSceneBench-XXXXXX").string();
    // mkdtemp writes the final name over the X's in pattern, hence the writable buffer.
    const char* made = mkdtemp(pattern.data());
    if (!made) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::filesystem::path folder = made;
    FloorCamera camera;
    buildScene(folder, camera);
    long frames = 0;
    const double start = bench::threadCpuSeconds();
    for (auto _ : state) {
        // buildScene fills the list but not its count, which is set before each draw so that every
        // frame starts with all the actors.
        visibleActorCount = kActors;
        drawScene(0);
        gpu::frame();
        ++frames;
    }
    const double seconds = bench::threadCpuSeconds() - start;
    framesPerSecond = double(frames) / seconds;
    // Read while the library is still running, after the last frame was handed over.
    drawsPerFrame = gpu::getStats().numDraws;
    state.SetItemsProcessed(frames);
    state.counters["draws_per_frame"] = double(drawsPerFrame);
    // The body cache goes before the folder its PAK lies in, and the mask textures before the
    // library that holds them.
    listBody.reset();
    roomCameras.clear();
    clearMaskTextures();
    gpu::shutdown();
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(drawSceneOfTwentyActors)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        if (framesPerSecond > 0)
            bench::report({"drawScene, 20 actors with masks (null back end)", bench::format("%.0f frames/s, %u draws each", framesPerSecond, drawsPerFrame), "-",
                           "-", "-", "-"});
    });
}
