// The fifth game's save and load menu: a drum with eight faces, one a slot with its number and the
// preview stored in its save, turned to a slot and chosen. The same screen saves (in game) and
// loads (at the start and in game).
#include "frontend/nearestColour.h"
#include "frontend/orvaneScreens.h"

#include "data/data.h"
#include "frontend/menuInput.h"
#include "frontend/saveSlots.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <optional>

// Runs the drum on which a save slot is picked and passes the pick on to be written or loaded.
// listOrvaneSaves first paints the previews and numbers into one texture strip, with slotRows
// giving the strip row where each slot's preview begins, and mapDrumTextures points the parsed
// drum's faces at it. The loop in runOrvaneSaveMenu then redraws, steps the angle towards the
// selected slot with turnDrumOneTick and reads input until a slot, a cancel or a quit ends it.
// Only a failed write brings up showSaveFailure.
const int slotRows[kOrvaneSlots] = {7, 104, 204, 299, 395, 492, 587, 680};

namespace {

// Angles count 1024 to the full turn, so eight slots of 128 fill it exactly. Turning by one slot
// takes six ticks: five of 24 and a last one of 8.
constexpr int kTurn = 1024, kSlotAngle = 128, kDrumStep = 24;
constexpr int kStartSample = 55, kStopSample = 56;
// Digits 1 to 8 in a 3 x 5 font, rows top to bottom, 4 the left column.
constexpr uint8_t kDigits[8][5] = {{2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
                                   {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}};

// An x past the width would land in the next row, so columns are tested on their own. The bottom
// edge comes from the strip's real size, so an empty or short strip simply drops the pixel.
void setStripPixel(std::vector<uint8_t>& strip, int x, int y, uint8_t colour) {
    if (x < 0 || x >= kSlotStripWidth || y < 0)
        return;
    const size_t at = size_t(y) * kSlotStripWidth + size_t(x);
    if (at < strip.size())
        strip[at] = colour;
}

// A save that could not be written, told over the save screen's picture until the player presses
// something and lets it go: the slot as its face shows it (1 to 8) and that it was not saved.
void showSaveFailure(const std::vector<uint8_t>& background, int slot) {
    const CoveringScreen covering;
    // The palette follows the picture directly in the background's bytes, so both colours are
    // picked from the ones on show.
    const uint8_t* palette = background.data() + screenBytes;
    const uint8_t box = nearestPaletteEntry(palette, 0, 255, 30, 20, 10);
    const uint8_t ink = nearestPaletteEntry(palette, 0, 255, 235, 215, 160);
    const SaveFailureTexts& texts = saveFailureTexts();
    char first[48];
    std::snprintf(first, sizeof first, texts.slot, slot + 1);
    showUntilPressed([&] {
        std::memcpy(auxScreenBuffer, background.data(), size_t(screenBytes));
        // The box spans columns 50 to 269, centred on 160 like the two text lines inside it.
        for (int y = 78; y < 122; ++y)
            std::memset(auxScreenBuffer + y * screenWidth + 50, box, 220);
        std::memset(screenBuffer, 0, sizeof screenBuffer);
        useFont(gameFont, ink);
        drawGameText(160 - measureTextWidth(first) / 2, 86, first);
        drawGameText(160 - measureTextWidth(texts.notSaved) / 2, 102, texts.notSaved);
        presentOrvaneScreen();
        waitNextFrame();
    });
    std::memset(screenBuffer, 0, sizeof screenBuffer); // the lines do not stay over the menu
}

// The drum's faces are texture 4096 (the primitives whose texture is the body's marker value: the
// y of its last point) and 4097 (every other textured primitive).
void mapDrumTextures(Body& body) {
    // One point gives 6 and two give 12, so a body needs at least two points here; back() below is
    // never called on an empty list.
    if (body.points.size() * 6 < 10)
        return;
    // The texture numbers compared with the marker are overwritten, so this is meant for a freshly
    // parsed body, once. Negative textures are left as they are.
    const int16_t marker = body.points.back().y;
    for (BodyPrimitive& primitive : body.primitives)
        if (primitive.texture >= 0)
            primitive.texture = primitive.texture == marker ? 0x1000 : 0x1001;
}

} // namespace

// Paints a 10 x 14 box into the slot's part of the strip and the digit slot + 1 over it, each font
// pixel doubled to 2 x 2. For slot 0, whose row is 7, the box covers rows 6 to 19 and the ink rows
// 8 to 17.
void drawSlotNumber(std::vector<uint8_t>& strip, int slot, uint8_t ink, uint8_t box) {
    if (slot < 0 || slot >= kOrvaneSlots)
        return;
    const int row = slotRows[slot];
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 10; ++x)
            setStripPixel(strip, 48 + x, row - 1 + y, box);
    // Bits 4, 2 and 1 are the columns from left to right: the 6 in the second row of digit 1 inks
    // strip columns 50 to 53 on rows 10 and 11.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            if (kDigits[slot][r] & (4 >> c))
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        setStripPixel(strip, 50 + 2 * c + dx, row + 1 + 2 * r + dy, ink);
}

OrvaneSlotList listOrvaneSaves(const uint8_t* menuPalette) {
    OrvaneSlotList list;
    list.strip = readPakEntry(57, "OBR_RESS");
    std::vector<uint8_t> thumbnail(kThumbnailBytes);
    uint8_t palette[768];
    for (int slot = 0; slot < kOrvaneSlots; ++slot) {
        // A slot without a readable save stays invalid and its face keeps the strip's own picture,
        // with only the number added.
        if (!orvaneScreenCalls.readSaveHeader(slot, thumbnail.data(), palette))
            continue;
        list.valid[size_t(slot)] = true;
        // Each preview has its own palette, while the strip is shown with the menu's, so every
        // colour is translated once here and then looked up per pixel.
        uint8_t mapped[256];
        for (int c = 0; c < 256; ++c)
            mapped[c] = nearestPaletteEntry(menuPalette, 0, 255, palette[3 * c], palette[3 * c + 1], palette[3 * c + 2]);
        // Only the middle 80 of the 100 preview rows are used: for slot 0, preview rows 10 to 89
        // go to strip rows 7 to 86, columns 44 to 203.
        for (int row = 10; row < 90; ++row) {
            const size_t at = size_t(slotRows[slot] + row - 10) * kSlotStripWidth + 44;
            if (at + 160 > list.strip.size())
                break;
            for (int x = 0; x < 160; ++x)
                list.strip[at + size_t(x)] = mapped[thumbnail[size_t(row * 160 + x)]];
        }
    }
    const uint8_t ink = nearestPaletteEntry(menuPalette, 0, 255, 235, 215, 160);
    const uint8_t box = nearestPaletteEntry(menuPalette, 0, 255, 30, 20, 10);
    // Drawn after the previews, which would otherwise cover the numbers.
    for (int slot = 0; slot < kOrvaneSlots; ++slot)
        drawSlotNumber(list.strip, slot, ink, box);
    return list;
}

// Moves the angle one tick along the shorter way and stops exactly on the target, which must lie
// in 0 to 1023 for the two to become equal. From 0 to 896 the way ahead is 896, so it turns back
// instead: 0 - 24 + 1024 = 1000.
int turnDrumOneTick(int angle, int target) {
    // The remainder of a negative difference is negative, so a turn is added and the remainder
    // taken again, giving 0 to 1023.
    const int ahead = ((target - angle) % kTurn + kTurn) % kTurn;
    if (ahead == 0)
        return angle;
    if (ahead < kTurn / 2)
        return (angle + std::min(kDrumStep, ahead)) % kTurn;
    return (angle - std::min(kDrumStep, kTurn - ahead) + kTurn) % kTurn;
}

bool runOrvaneSaveMenu(bool saving) {
    const int backgroundEntry = saving ? 4 : 3;
    const std::vector<uint8_t> background = readOrvaneBackground(backgroundEntry);
    const std::vector<uint8_t> drum = readPakEntry(52, "OBR_RESS");
    if (background.empty() || drum.empty()) {
        std::printf("[MAIN] Orvane save menu: %s missing\n", background.empty() ? "its background is" : "the drum is");
        return false;
    }
    std::unique_ptr<Body> body = parseBody(drum.data(), drum.size(), ORVANE);
    if (!body) {
        std::printf("[MAIN] Orvane save menu: the drum (entry 52) cannot be read\n");
        return false;
    }
    std::optional<CoveringScreen> covering; // until the save is written or read
    covering.emplace();
    showOrvaneBackgroundPalette(backgroundEntry, background);
    removeLeftoverSaveTemporaries(-1);
    const OrvaneSlotList slots = listOrvaneSaves(background.data() + screenBytes);
    replaceBodyTexture(0x1000, slots.strip);
    replaceBodyTexture(0x1001, readPakEntry(58, "OBR_RESS"));
    mapDrumTextures(*body);

    // A result of -2 keeps the loop going, -1 leaves without a choice, and 0 to 7 is the chosen
    // slot.
    int selected = 0, angle = 0, result = -2;
    // Starts true so that a press still held from before the menu opened does not choose a slot at
    // once.
    bool stopSoundPending = false, waitRelease = true;
    int32_t lastTick = gameTimer;
    while (result == -2) {
        if (isQuitRequested()) {
            result = -1;
            break;
        }
        std::memcpy(auxScreenBuffer, background.data(), size_t(screenBytes));
        uploadBackgroundRect(auxScreenBuffer, 0, 0, screenWidth, screenHeight);
        waitNextFrame();
        submitBackgroundLayer();

        const int target = selected * kSlotAngle;
        // Makes one step for each timer tick since the last pass, so the drum's speed does not
        // depend on the frame rate.
        for (int32_t tick = 0, ticks = gameTimer - lastTick; tick < ticks && angle != target; ++tick)
            angle = turnDrumOneTick(angle, target);
        lastTick = gameTimer;
        if (stopSoundPending && angle == target) {
            stopSoundPending = false;
            orvaneScreenCalls.playSample(kStopSample);
        }
        setProjectionParameters(160, 100, 128, 500, 490);
        orientCamera(0, 0, 0);
        placeCamera(0, 0, -8000);
        setObjectLight(-1, 0, 0, 0);
        drawBodyModel(-430, 0, -1520, angle, 0, 0, body.get());

        const MenuMouse mouse = readMenuMouse();
        const float wheel = isGameInputBlocked() ? 0.0f : mouse.wheel; // the options window takes it
        // The wheel's step is taken even while a release is awaited; a direction press below
        // replaces it.
        int step = wheel > 0 ? 1 : wheel < 0 ? -1 : 0;
        if (waitRelease) {
            waitRelease = isMenuInputHeld();
        } else if (key == 27) {
            result = -1;
        } else if (JoyD & 0x06) {
            step = -1;
        } else if (JoyD & 0x09) {
            step = 1;
        } else if (key == 28 || Click || (mouse.clicked && !isGameInputBlocked())) {
            // Loading refuses a slot without a valid save and stays in the menu, while saving
            // accepts any slot. The selected slot counts even if the drum is still turning towards
            // it.
            if (!saving && !slots.valid[size_t(selected)])
                orvaneScreenCalls.playSample(kStopSample);
            else
                result = selected;
            waitRelease = true;
        }
        if (step != 0 && result == -2) {
            selected = wrapStep(selected, step, kOrvaneSlots);
            // One press makes one step, as the input must be let go before the next; the stop
            // sound waits until the drum arrives.
            stopSoundPending = waitRelease = true;
            orvaneScreenCalls.playSample(kStartSample);
        }
    }
    waitOrvaneRelease(false);
    covering.reset();
    if (result < 0)
        return false;
    std::printf("[MAIN] Orvane: %s save %d\n", saving ? "writing" : "loading", result);
    if (!saving)
        return orvaneScreenCalls.loadSave(result);
    if (orvaneScreenCalls.writeSave(result))
        return true;
    showSaveFailure(background, result); // the menu comes back as after a save: the player must know
    return false;
}
