// The book reader: a text of the language archive shown page by page over the paper picture in
// cameraPictureBuffer, turned by the player's keys or, in the attract intro, by itself.
#include "frontend/bookLayout.h"
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "frontend/menuInput.h"
#include "frontend/startRoutines.h"

#include "audio/audio.h"
#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Together with bookPageTurnAnimation this switches on the turning page in VELD3; either one at 0
// gives a plain page change.
int32_t boundBook = 0;
int32_t bookPageTurnAnimation = 0;
int32_t bookLastSample = -1;
// These point into the open book's own bytes, so they hold only while showBook runs, which clears
// them before it returns.
const uint8_t* pageStarts[kBookPageLimit] = {};
// The last page shown in VELD3, as background and overlay, kept so that turnBookPage can draw it
// beside the new one.
std::vector<uint8_t> previousPagePicture;
std::vector<uint8_t> previousPageOverlay;

void initBookLines(const uint8_t** table, const uint8_t* start) {
    for (int i = 0; i < kBookPageLimit; ++i)
        table[i] = start;
}

namespace {

constexpr int kDemoPageTicks = 300;
constexpr int kIllustrationEntry = 9;
// An index into the game's constants, not a sample number.
constexpr int kCVarPageTurnSample = 0;

// One open book: its text, where it stands and how it was opened.
struct OpenBook {
    int text = 0;
    BookLayoutRules rules;
    // 1 turns pages by time and draws no arrows; 0 and 2 leave the turning to the player, with
    // different arrows, and 2 also lets Enter close the book.
    int demoMode = 0;
    int colour = 0, shadowColour = -1;
    // The number for the recorded voice, or -1 for a text without one.
    int book = -1;
    std::vector<uint8_t> bytes; // the entry
    size_t size = 0;            // the entry's bytes
    std::vector<uint8_t> illustrations;
    // Set before the load, so a missing bank is looked for and reported once per book.
    bool illustrationsTried = false;
    // The page on screen stays up; the book closes when the next page would be shown.
    bool closeMarked = false;
    int nextSound = 0; // the third game's next entry of sequenceSounds
};

// The bank is loaded at the first illustration that needs it. The result only points into
// open.illustrations, and size 0 means there is no bank.
SpriteBank illustrationBank(OpenBook& open) {
    if (!open.illustrationsTried) {
        open.illustrationsTried = true;
        int size = 0;
        if (uint8_t* bytes = loadPak("OBR_RESS", kIllustrationEntry, &size)) {
            open.illustrations.assign(bytes, bytes + size);
            std::free(bytes);
        } else {
            std::printf("[MAIN] Book: no illustration bank (entry %d of OBR_RESS): illustrations skipped\n", kIllustrationEntry);
        }
    }
    return {open.illustrations.data(), int32_t(open.illustrations.size())};
}

// The size callback keeps a reference to open and must not outlive it. Word widths are taken in
// whichever font is current, so the font has to be set before the layout runs.
BookMeasures measuresOf(OpenBook& open) {
    BookMeasures measures;
    measures.textWidth = [](const char* word) { return int(measureTextWidth(word)); };
    measures.illustrationSize = [&open](int number, int& width, int& height) {
        const SpriteBank bank = illustrationBank(open);
        if (bank.size == 0)
            return false;
        getSpriteSize(number, bank, width, height);
        return true;
    };
    return measures;
}

void drawWord(const OpenBook& open, const BookItem& item) {
    // The shadow lies one pixel lower and is drawn first, so the word covers it. The book's colour
    // is then restored for the word and for those after it.
    if (gameId == ORVANE && open.shadowColour >= 0 && open.shadowColour != open.colour) {
        useFont(gameFont, open.shadowColour);
        drawGameText(item.x, item.y + 1, auxScreenBuffer, item.text.c_str());
        useFont(gameFont, open.colour);
    }
    drawGameText(item.x, item.y, auxScreenBuffer, item.text.c_str());
}

void drawArrows(const OpenBook& open, int page, bool last) {
    const SpriteBank arrows = interfaceSprites();
    const BookLayoutRules& r = open.rules;
    // The back arrow is missing on the first page and the forward arrow on the last, matching the
    // turns that runReaderPage accepts.
    if (open.demoMode == 0) {
        if (page > 0)
            drawSprite(r.left - 19, 185, 12, arrows);
        if (!last)
            drawSprite(r.right + 4, 185, 11, arrows);
    } else if (open.demoMode == 2) {
        if (page > 0)
            drawSprite(r.left - 3, 191, 13, arrows);
        if (!last)
            drawSprite(r.right - 10, 191, 14, arrows);
    }
}

void uploadPage() { uploadBackgroundRect(auxScreenBuffer, 0, 0, screenWidth, screenHeight); }

bool animatesPageTurns() { return gameId == VELD3 && boundBook != 0 && bookPageTurnAnimation != 0; }

// Lays page `page` out over the paper and shows it; `shown` is the page shown before (-1 none).
// Returns whether it is the text's last page.
bool showPage(OpenBook& open, int page, int shown) {
    // Starts again from clean paper, since the buffer still holds the page drawn before.
    copyScreen(cameraPictureBuffer, auxScreenBuffer);
    waitNextFrame();
    const BookLayoutRules& r = open.rules;
    setScreenClip(r.left, r.top, r.right, r.bottom);
    std::memset(screenBuffer, 0, screenBytes);
    const uint8_t* base = open.bytes.data();
    // pageStarts[page] must be known already: showBook sets the first, and showing a page sets the
    // one after it. Pages can therefore be reached only one by one, while going back uses starts
    // found earlier.
    const BookPage laid = layOutBookPage(base, open.size, size_t(pageStarts[page] - base), r, measuresOf(open));
    useFont(gameFont, open.colour);
    for (const BookItem& item : laid.items) {
        if (item.illustration)
            drawSprite(item.x, item.y, item.number, illustrationBank(open));
        else
            drawWord(open, item);
    }
    if (laid.closeAtNextRequest) {
        std::printf("[MAIN] Book: a word of page %d is wider than a line: dropped, the book closes at the next page\n", page);
        open.closeMarked = true;
    }
    if (!laid.last) {
        // Starts exist for pages 0 to 99. If page 99 is not the last, there is nowhere to note
        // page 100, and the book is marked to close instead.
        if (page + 1 < kBookPageLimit) {
            pageStarts[page + 1] = base + laid.next;
        } else if (!open.closeMarked) {
            std::printf("[MAIN] Book: text %d has more than %d pages: it stops at page %d\n", open.text, kBookPageLimit, page);
            open.closeMarked = true;
        }
    }
    drawArrows(open, page, laid.last);

    // For a reader the first page fades in from the black level showBook set. In the intro it may
    // go through turnBookPage, which finds no previous page and simply uploads.
    if (shown < 0) {
        if (open.demoMode != 1) {
            uploadPage();
            fadeInScreen(16, 0);
        } else if (animatesPageTurns()) {
            turnBookPage(true);
        } else {
            uploadPage();
        }
    } else if (animatesPageTurns()) {
        turnBookPage(page > shown);
    } else {
        uploadPage();
    }
    submitBackgroundLayer();
    // Saved after the turn, because turnBookPage still needs the old page and leaves the new one
    // in both buffers.
    if (gameId == VELD3) {
        previousPagePicture.assign(auxScreenBuffer, auxScreenBuffer + screenBytes);
        previousPageOverlay.assign(screenBuffer, screenBuffer + screenBytes);
    }
    std::printf("[MAIN] Book: page %d shown%s\n", page, laid.last ? " (last)" : "");

    if (gameId == VELD2)
        playBookPageVoiceVeld2(open.text, page);
    else if (gameId == VELD3)
        playBookPageVoiceVeld3(open.text, page);
    // Pages without words, such as a lone illustration, have no voice. The next page's voice is
    // decoded ahead while this one is read.
    if (open.book >= 0 && laid.lines > 0) {
        std::printf("[MAIN] Book: voice of book %d page %d\n", open.book, page);
        playBookPageVoc(open.book, page);
        if (!laid.last && page + 1 < kBookPageLimit)
            osystem_preDecodeVocPage(open.book, page + 1);
    }
    return laid.last;
}

void playPageTurnSound() {
    lastSample = -1;
    playSample(gameConstant(kCVarPageTurnSample));
}

// The third game's books play the samples the script set, one after another.
void playNextBookSample(OpenBook& open) {
    const int count = sequenceSoundCount < kSequenceSampleSlots ? sequenceSoundCount : kSequenceSampleSlots;
    if (open.nextSound >= count || isSamplePlaying())
        return;
    bookLastSample = sequenceSounds[open.nextSound++].sample;
    lastSample = -1;
    playSample(bookLastSample);
}

enum class Step { Close, Show };

// The intro's page: 300 ticks; a key or the action marks the book to close.
Step runDemoPage(OpenBook& open, int& page, bool last) {
    int32_t chrono = 0;
    startChrono(&chrono);
    while (getElapsedTicks(chrono) < kDemoPageTicks) {
        if (isQuitRequested())
            return Step::Close;
        waitNextFrame();
        if (key != 0 || Click != 0)
            open.closeMarked = true;
    }
    // Tested before page is raised, since no start exists beyond the last page.
    if (last)
        return Step::Close;
    ++page;
    playPageTurnSound();
    return open.closeMarked ? Step::Close : Step::Show;
}

// A document's page: the player's keys, the action or a click.
Step runReaderPage(OpenBook& open, int& page, bool last) {
    // Without this the press that opened the book or turned the last page would count again here.
    waitForMenuInputRelease();
    while (!isQuitRequested()) {
        waitNextFrame();
        startQueuedSample();
        if (gameId == VELD3)
            playNextBookSample(open);
        lastKey = key;
        lastJoyD = JoyD;
        lastClick = Click;
        // Blocked input stops the player's commands only; queued and sequence samples above keep
        // going.
        if (isGameInputBlocked())
            continue;
        const MenuMouse mouse = readMenuMouse();
        float gameX = 0, gameY = 0;
        if (mouse.clicked && mouseGamePoint(mouse, &gameX, &gameY) && gameX >= 0) {
            std::printf("[MAIN] Book: closed by mouse click on page %d\n", page);
            return Step::Close;
        }
        // Tested ahead of the turning keys, so closing wins when both are pressed.
        if (key == kKeyCancel || Click != 0) {
            std::printf("[MAIN] Book: closed by %s on page %d\n", key == kKeyCancel ? "ESC" : "action key", page);
            return Step::Close;
        }
        if (open.demoMode == 2 && key == kKeyConfirm)
            return Step::Close;
        int next = page;
        if ((JoyD & (kJoyDown | kJoyRight)) != 0 || key == kKeyConfirm) {
            std::printf("[MAIN] Book: next page requested (key=0x%02X JoyD=0x%02X Click=%d)\n", key, JoyD, 0);
            // Enter closes on the last page, while down and right do nothing there, so holding a
            // direction cannot leave the book.
            if (last && key == kKeyConfirm) {
                std::printf("[MAIN] Book: closed by Enter on the last page %d\n", page);
                return Step::Close;
            }
            if (!last)
                next = page + 1;
        } else if ((JoyD & (kJoyUp | kJoyLeft)) != 0) {
            std::printf("[MAIN] Book: previous page requested (key=0x%02X JoyD=0x%02X Click=%d)\n", key, JoyD, 0);
            if (page > 0)
                next = page - 1;
        } else {
            continue;
        }
        if (next == page) { // nothing to turn to: one request per press
            waitForMenuInputRelease();
            continue;
        }
        if (open.demoMode == 2 || open.book >= 0 || gameId == VELD3)
            playPageTurnSound();
        page = next;
        // A mark set by showPage closes the book at any turn, backward ones included.
        return open.closeMarked ? Step::Close : Step::Show;
    }
    return Step::Close;
}

} // namespace

// Runs the book from loading to closing and returns only when it is closed or the program is
// quitting. The caller must have put the paper in cameraPictureBuffer, since each page is drawn
// over a copy of it.
void showBook(int text, int left, int top, int right, int bottom, int demoMode, int colour, int shadowColour, int book) {
    // Leaves before the screen depth is changed, so that change stays paired with the one at the
    // end.
    if (!cameraPictureBuffer || !auxScreenBuffer) {
        std::printf("[MAIN] Book: no screen buffers yet: text %d not shown\n", text);
        return;
    }
    changeMenuScreenDepth(true);
    std::printf("[MAIN] Book: reading text %d (demoMode %d)\n", text, demoMode);
    // Needed before the first showPage, which measures words before it sets the font itself.
    useFont(gameFont, colour);
    if (demoMode != 1)
        setScreenFadeLevel(0.0f); // the first page fades in

    OpenBook open;
    open.text = text;
    open.demoMode = demoMode;
    open.colour = colour;
    open.shadowColour = shadowColour;
    open.book = book;
    const bool fifth = gameId == ORVANE;
    open.rules = {left, top, right, bottom, fifth ? 8 : 3, fifth ? 9 : 4, messageLineHeight, fifth ? " \t" : "    "};
    int size = 0;
    uint8_t* entry = loadPakOrExit(gameLanguage.c_str(), text, &size);
    open.size = size_t(size > 0 ? size : 0);
    // The copy lets the loaded entry be freed at once. The vector must not change from here on,
    // because the page starts are addresses inside it.
    open.bytes.assign(entry, entry + open.size);
    std::free(entry);
    initBookLines(pageStarts, nullptr);
    pageStarts[0] = open.bytes.data();
    // Pages left from an earlier book must not appear in this one's first turn.
    previousPagePicture.clear();
    previousPageOverlay.clear();

    int page = 0, shown = -1;
    while (!isQuitRequested()) {
        const bool last = showPage(open, page, shown);
        shown = page;
        const Step step = demoMode == 1 ? runDemoPage(open, page, last) : runReaderPage(open, page, last);
        if (step == Step::Close)
            break;
    }

    // Keeps the press that closed the book from acting on whatever reads input next.
    waitForMenuInputRelease();
    if (book >= 0) {
        stopVoice();
        clearVoiceCache();
    }
    std::printf("[MAIN] Book: text %d closed\n", text);
    // open.bytes is freed on return, so no start may still point into it.
    initBookLines(pageStarts, nullptr);
    changeMenuScreenDepth(false);
}

// Sweeps a fold across the screen, with the page being turned left of it and the page underneath
// on the right. Going back runs the same motion in reverse with the two pages swapped. Both
// buffers must hold the finished new page on entry and hold it again on return.
void turnBookPage(bool forward) {
    if (previousPagePicture.size() != size_t(screenBytes) || previousPageOverlay.size() != size_t(screenBytes)) {
        uploadPage();
        return;
    }
    // Copies are needed because each step composes its picture in the very buffers that hold the
    // new page.
    const std::vector<uint8_t> newPicture(auxScreenBuffer, auxScreenBuffer + screenBytes);
    const std::vector<uint8_t> newOverlay(screenBuffer, screenBuffer + screenBytes);
    constexpr int kPositions = 55;
    const std::vector<uint8_t>& awayPicture = forward ? previousPagePicture : newPicture;
    const std::vector<uint8_t>& awayOverlay = forward ? previousPageOverlay : newOverlay;
    const std::vector<uint8_t>& shownPicture = forward ? newPicture : previousPagePicture;
    const std::vector<uint8_t>& shownOverlay = forward ? newOverlay : previousPageOverlay;
    int32_t chrono = 0;
    startChrono(&chrono);
    for (;;) {
        // The position follows the clock, not the frame count, so a slow machine skips positions
        // and the turn takes the same time.
        const int tick = getElapsedTicks(chrono);
        if (tick >= kPositions || tick < 0 || isQuitRequested())
            break;
        // Forward, the fold's left edge runs from 260 at tick 0 to -280 at tick 54; backward it
        // runs from -280 to 260.
        const int x = 260 - 10 * (forward ? tick : kPositions - 1 - tick);
        // The flap ends halfway between the fold and column 280: 270 for x = 260, and 0 for x =
        // -280.
        const int flapEdge = 280 - (280 - x) / 2;
        uint8_t band[screenWidth] = {};
        int from = x + 1;
        for (int b = 0; b < 6; ++b) {
            // Each band takes half of what is left and the sixth takes the rest, so the shading
            // tightens toward the flap's edge. For x = 260 the bands are 261-265, 266-267, 268,
            // 269, an empty one and 270.
            const int to = b == 5 ? flapEdge : from + (flapEdge - from + 1) / 2 - 1;
            for (int j = from < 0 ? 0 : from; j <= to && j < screenWidth; ++j)
                band[j] = uint8_t(19 + b);
            from = to + 1;
        }
        for (int row = 0; row < screenHeight; ++row) {
            uint8_t* picture = auxScreenBuffer + row * screenWidth;
            uint8_t* overlay = screenBuffer + row * screenWidth;
            const size_t at = size_t(row) * screenWidth;
            for (int j = 0; j < screenWidth; ++j) {
                if (j < x) {
                    picture[j] = awayPicture[at + size_t(j)];
                    overlay[j] = awayOverlay[at + size_t(j)];
                } else if (j == x) {
                    picture[j] = 16;
                    // The fold line and the flap clear the overlay, so nothing from either page
                    // shows on top of them.
                    overlay[j] = 0;
                } else if (j <= flapEdge) {
                    picture[j] = band[j];
                    overlay[j] = 0;
                } else {
                    picture[j] = shownPicture[at + size_t(j)];
                    overlay[j] = shownOverlay[at + size_t(j)];
                }
            }
        }
        uploadPage();
        waitNextFrame();
        submitBackgroundLayer();
    }
    // The last step still shows part of the flap, and a quit can stop the sweep anywhere, so the
    // whole new page is put back.
    std::memcpy(auxScreenBuffer, newPicture.data(), screenBytes);
    std::memcpy(screenBuffer, newOverlay.data(), screenBytes);
    uploadPage();
}
