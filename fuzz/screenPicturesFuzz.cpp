// The screens that show pictures of the resource archive, run for a few frames over any data folder
// (fuzzFolder.h's form): the first game's title (picture, body and palette), the hero choice and
// the hero's paper, the main menu with its palette and picture, the pause menu with the third
// game's picture and palette, a book of the language archive with its illustrations, a document
// on its paper, the third game's map, and the fifth game's body textures ("TEXTURES").
// Input: [game][screen][folder files]. A main side of its own serves the frames; once its input
// is used up it asks the program to quit, so every screen returns. The screens end the program by
// design when an entry they cannot do without is missing or short, so each runs only when its
// entries are there.
#include "fuzzFolder.h"

#include "../tests/support/mainSide.h"

#include "data/data.h"
#include "data/dataFolders.h"
#include "frontend/frontend.h"
#include "gpu/gpu.h"
#include "platform/platform.h"
#include "render/bodyPrimitives.h"
#include "render/render.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kMenuPictureBytes = 64000 + 768;

// Whether entry `entry` of NAME.PAK loads with at least `minimum` bytes.
bool entryHolds(const char* archive, int entry, int minimum) {
    int size = 0;
    uint8_t* bytes = loadPak(archive, entry, &size);
    std::free(bytes);
    return bytes && size >= minimum;
}

bool resourceHolds(int entry, int minimum) { return entryHolds("OBR_RESS", entry, minimum); }

bool titleEntriesThere() {
    int size = 0;
    uint8_t* entry = loadPak("OBR_RESS", 0, &size);
    std::unique_ptr<Body> body = entry ? parseBody(entry, size_t(size), VELD1) : nullptr;
    std::free(entry);
    if (body)
        destroyBody(body.get());
    return body && resourceHolds(1, 768) && resourceHolds(2, 770 + 64000);
}

// The frame entry: each closed frame is submitted, so what the screens recorded for it is released.
uint32_t submitEachFrame(FrameTurn turn) {
    if (turn != FrameTurn::Open)
        gpu::frame();
    return handOverFrame(turn);
}

// Runs a screen as the game thread for `frames` frames `ticks` apart, `confirm` pressed at the
// frames it names (bits), then the quit.
void playScreen(int frames, int ticks, uint32_t confirm, const std::function<void()>& screen) {
    std::vector<std::function<void()>> inputs;
    for (int i = 0; i < frames; ++i)
        inputs.push_back([i, confirm] { key = (confirm >> i & 1) ? 28 : 0; });
    restartFrameHandOver();
    drawFrameHook = submitEachFrame;
    PlayerSide side(uint64_t(ticks) * tickPeriodNs, inputs);
    beginGameFrame();
    screen();
    side.finish();
    key = JoyD = Click = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    static const bool started = [] {
        allocateAuxScreenBuffer();
        allocatePictureBuffers();
        gpu::Init settings;
        settings.type = gpu::RendererType::Noop;
        return gpu::init(settings);
    }();
    if (size < 2 || !started)
        return 0;
    resetFileLayerForTests();
    const int screen = data[1] % 8;
    gameId = screen == 0 ? VELD1 : screen == 6 ? VELD3 : screen == 7 ? ORVANE : GameId(data[0] % 4);
    cvarIdTable = cvarIdTableForGame(gameId);
    CVars.assign(size_t(cvarCountForGame(gameId)), 0);
    gameLanguage = "ENGLISH";
    // What a screen writes (the options file) stays in the input's folder.
    dataFolderPath = savesFolder = getUserFolder() = fuzzFolder::write(data + 2, size - 2).string() + "/";
    const int fontEntry = gameId == VELD1 ? 5 : gameId == ORVANE ? 2 : 1;
    if (resourceHolds(fontEntry, 1))
        loadGameFont();
    const uint32_t confirm = data[1] >> 3;
    switch (screen) {
    case 0:
        if (titleEntriesThere())
            playScreen(30, 15, confirm, [] { showTitleScreen(); });
        break;
    case 1:
        // The hero's paper is a book of the language archive.
        if (entryHolds(gameLanguage.c_str(), 1, 0))
            playScreen(12, 15, confirm, [] { selectHero(); });
        break;
    case 2:
        if (gameId != VELD2 || resourceHolds(59, 768))
            if (gameId != VELD3 || resourceHolds(47, 768))
                playScreen(8, 15, confirm, [] { runMainMenu(); });
        break;
    case 3:
        if (gameId != VELD3 || resourceHolds(17, kMenuPictureBytes))
            playScreen(8, 15, 0, [] { runPauseMenu(); });
        break;
    case 4:
        // The first game's intro turns its pages by itself.
        if (entryHolds(gameLanguage.c_str(), 1, 0))
            playScreen(16, 300, 0, [] { showBook(1, 10, 10, 300, 190, 1, 15, -1, -1); });
        break;
    case 5:
        if (entryHolds(gameLanguage.c_str(), 1, 0))
            playScreen(10, 15, confirm, [&] { readDocument(1, data[1] % 3, -1); });
        break;
    case 6:
        playScreen(6, 15, 0, [] { showMap(); });
        break;
    default:
        bodyTexturePixels.clear();
        for (int number = 0; number < 4; ++number)
            if (bodyTexture(number).size() % 256 != 0) // whole rows of 256 bytes
                std::abort();
        break;
    }
    resetFileLayerForTests();
    return 0;
}
