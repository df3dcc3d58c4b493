// The documents the scripts open with READ: each game's paper pictures and the window of text on
// each, and the third game's fixed interface colours.
#include "frontend/frontend.h"

#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Paper {
    int entry; // of "OBR_RESS", -1 none
    int left, top, right, bottom;
};

// Papers by game (rows) and type (0 note, 1 bound book, 2 letter).
const Paper papers[4][3] = {
    {{6, 60, 10, 245, 190}, {7, 48, 2, 260, 197}, {8, 50, 20, 250, 199}},
    {{-1, 0, 0, 0, 0}, {2, 60, 10, 245, 190}, {-1, 0, 0, 0, 0}},
    {{2, 60, 10, 245, 190}, {3, 48, 2, 260, 197}, {4, 50, 20, 250, 199}},
    {{2, 60, 10, 245, 190}, {3, 48, 2, 260, 197}, {4, 50, 20, 250, 199}},
};

// The paper into cameraPictureBuffer; a paper that cannot be loaded leaves the buffer as it was.
void loadPaper(int entry) {
    if (fullScreenPictureHook)
        fullScreenPictureHook("OBR_RESS", entry);
    if (!loadPakInto("OBR_RESS", entry, cameraPictureBuffer, pictureBufferBytes))
        std::printf("[MAIN] Book: paper %d of OBR_RESS not loaded: the picture stays as it was\n", entry);
}

// The palette after the paper's pixels becomes the one in use.
void usePaperPalette(const uint8_t* source) {
    uint8_t palette[768];
    std::memcpy(palette, source, sizeof palette);
    if (gameId == VELD3)
        setFixedPaletteColours(palette);
    useGamePalette(palette);
}

// The spin-off's one paper: its pixels and palette from the entry, when it holds both.
void loadPimbPaper(int entry) {
    int size = 0;
    uint8_t* bytes = loadPak("OBR_RESS", entry, &size);
    if (bytes && size >= screenBytes + 768) {
        std::memcpy(cameraPictureBuffer, bytes, screenBytes);
        usePaperPalette(bytes + screenBytes);
    } else {
        std::printf("[MAIN] Book: paper %d of OBR_RESS is %s: the picture stays as it was\n", entry,
                    bytes ? "too short" : "missing");
    }
    std::free(bytes);
    if (fullScreenPictureHook)
        fullScreenPictureHook("OBR_RESS", entry);
}

void showDocument(int text, int type, int book) {
    if (gameId < VELD1 || gameId > VELD3 || type < 0 || type > 2 || papers[gameId][type].entry < 0 || !cameraPictureBuffer) {
        std::printf("[MAIN] Book: no paper of type %d in this game: text %d not shown\n", type, text);
        return;
    }
    const Paper& paper = papers[gameId][type];
    boundBook = type == 1 ? 1 : 0;
    switch (gameId) {
    case VELD1:
        loadPaper(paper.entry);
        showBook(text, paper.left, paper.top, paper.right, paper.bottom, 0, 26, 0, book);
        break;
    case PIMB:
        loadPimbPaper(paper.entry);
        showBook(text, paper.left, paper.top, paper.right, paper.bottom, 0, 124, 124, -1);
        break;
    default:
        loadPaper(paper.entry);
        usePaperPalette(cameraPictureBuffer + screenBytes);
        uploadBackgroundRect(cameraPictureBuffer, 0, 0, screenWidth, screenHeight);
        bookPageTurnAnimation = boundBook; // the third game's bound books turn their pages
        showBook(text, paper.left, paper.top, paper.right, paper.bottom, 0, 124, 124, -1);
        stopBookVoice();
        break;
    }
}

} // namespace

void readDocument(int text, int type, int book) {
    freezeGameClock();
    enableSmokeEffect(true);
    suspendScreenEffects(true); // the paper is shown without bloom, grain or scanlines
    const bool screenWasOpen = menuScreenOpen; // a script's full-screen picture may show the book
    menuScreenOpen = true;
    showDocument(text, type, book);
    menuScreenOpen = screenWasOpen;
    suspendScreenEffects(false);
    enableSmokeEffect(false);
    unfreezeGameClock();
}

void setFixedPaletteColours(uint8_t* palette) {
    static const uint8_t colours[16][3] = {
        {0, 0, 0},      {252, 252, 252}, {48, 48, 56},    {192, 188, 252}, {120, 88, 60}, {0, 0, 0},
        {240, 112, 16}, {252, 252, 252}, {72, 80, 96},    {196, 84, 92},   {84, 148, 84}, {84, 188, 252},
        {252, 136, 84}, {172, 84, 252},  {252, 252, 252}, {252, 252, 248},
    };
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            palette[i * 3 + c] = uint8_t(colours[i][c] >> 2);
}
