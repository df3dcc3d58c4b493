// The fifth game's soundfont menu (which SoundFont plays the MIDI music, heard while choosing) and
// its volume menu (music and sound bars, dragged or stepped; cancel puts the old values back).
#include "frontend/nearestColour.h"
#include "frontend/orvaneScreens.h"

#include "audio/audio.h"
#include "data/data.h"
#include "frontend/menuInput.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Two modal menus, each a loop that draws into auxScreenBuffer, presents it, waits a frame and
// then handles input until the player leaves or a quit is requested. The soundfont menu applies
// and stores a choice the moment it is activated, so leaving has nothing to confirm. The volume
// menu edits the options directly while it is open and saves them only on confirm. In both,
// waitRelease starts true, so the key that opened the menu must be let go before it counts as
// input.
constexpr int kVisibleRows = 9, kSoundRowHeight = 14, kListTop = 39, kLabelWidth = 223;
constexpr const char* kDefaultSoundFont = "VeskGM6mb";

// A filled box of the screen picture, cut to the screen.
void fillBox(int x, int y, int width, int height, uint8_t colour) {
    for (int row = std::max(y, 0); row < std::min(y + height, screenHeight); ++row)
        for (int column = std::max(x, 0); column < std::min(x + width, screenWidth); ++column)
            auxScreenBuffer[row * screenWidth + column] = colour;
}

void drawCentredText(int y, const std::string& text, uint8_t colour) {
    useFont(gameFont, colour);
    drawGameText(160 - measureTextWidth(text.c_str()) / 2, y, text.c_str());
}

struct SoundFontColours {
    uint8_t frame, fill, bar, active, entry, footer;
};

// The colours are looked up over all 256 entries of the given palette, so the list keeps its look
// whatever palette the background brings.
SoundFontColours soundFontColours(const uint8_t* palette) {
    return {nearestPaletteEntry(palette, 0, 255, 170, 140, 80),  nearestPaletteEntry(palette, 0, 255, 24, 24, 28),
            nearestPaletteEntry(palette, 0, 255, 95, 62, 30),    nearestPaletteEntry(palette, 0, 255, 245, 205, 95),
            nearestPaletteEntry(palette, 0, 255, 205, 205, 205), nearestPaletteEntry(palette, 0, 255, 130, 130, 130)};
}

// The length is bounded by the array, so a name that fills it without a terminator is still read
// correctly.
std::string optionSoundFont() { return std::string(options.soundFont, strnlen(options.soundFont, sizeof options.soundFont)); }

} // namespace

std::string fitSoundFontLabel(const std::string& fileName) {
    // Drops the last four characters, so "Piano.sf2" becomes "Piano"; a name of four characters or
    // fewer gives an empty label.
    std::string label = fileName.substr(0, fileName.size() >= 4 ? fileName.size() - 4 : 0);
    for (char& c : label)
        if (uint8_t(c) >= 128)
            c = '?';
    if (measureTextWidth(label.c_str()) <= kLabelWidth)
        return label;
    // The dots are measured together with the text, so the returned label fits as a whole; the
    // empty check ends the loop even if the dots alone were too wide.
    while (!label.empty() && measureTextWidth((label + "...").c_str()) > kLabelWidth)
        label.pop_back();
    return label + "...";
}

void runOrvaneSoundFontMenu() {
    const std::vector<uint8_t> background = openOrvaneBackground(123);
    if (background.empty())
        return;
    const CoveringScreen covering;
    const SoundFontColours colour = soundFontColours(background.data() + screenBytes);

    // Entry 0 is the built-in default, stored as an empty name. names and labels share their
    // indexes, so both lists must be filled in the same order.
    std::vector<std::string> names = {""};
    for (int i = 0, count = listSoundFonts(); i < count; ++i)
        names.push_back(getSoundFontName(i));
    const int count = int(names.size());
    // Stays at the default when the stored name is empty or no longer among the listed files.
    int active = 0;
    const std::string chosen = optionSoundFont();
    for (int i = 1; i < count && !chosen.empty(); ++i)
        if (names[size_t(i)] == chosen)
            active = i;
    // fitSoundFontLabel measures text without choosing a font, so the list's font has to be set
    // before the labels are made.
    useFont(gameFont, colour.entry);
    std::vector<std::string> labels = {kDefaultSoundFont};
    for (int i = 1; i < count; ++i)
        labels.push_back(fitSoundFontLabel(names[size_t(i)]));

    // With no music playing, a piece is started so that a change can be heard; on the way out it
    // is stopped and currentMusic put back.
    const bool musicWasPlaying = isMidiPlaying();
    const int16_t keptMusic = currentMusic;
    if (!musicWasPlaying)
        playMusicRepeated(2);

    int selected = active, firstRow = 0;
    bool waitRelease = true;
    PointerMemory pointer;
    // Does nothing for the entry already in use. The soundfont is set first: if that fails, active
    // and the stored option keep their old values and nothing is saved.
    const auto activate = [&](int entry) {
        if (entry == active || !orvaneScreenCalls.setSoundFont(names[size_t(entry)]))
            return;
        active = entry;
        std::snprintf(options.soundFont, sizeof options.soundFont, "%s", names[size_t(entry)].c_str());
        orvaneScreenCalls.saveOptions();
    };
    for (bool leave = false; !leave && !isQuitRequested();) {
        // Scrolls just far enough to keep the selection visible: with nine rows and firstRow 0,
        // selecting entry 9 makes firstRow 1, and wrapping back to entry 0 makes it 0 again.
        if (selected < firstRow)
            firstRow = selected;
        else if (selected - firstRow >= kVisibleRows)
            firstRow = selected - (kVisibleRows - 1);
        std::memcpy(auxScreenBuffer, background.data(), size_t(screenBytes));
        fillBox(36, 12, 248, 176, colour.frame);
        fillBox(37, 13, 246, 174, colour.fill);
        fillBox(44, 35, 232, 1, colour.frame);
        std::memset(screenBuffer, 0, sizeof screenBuffer);
        drawCentredMessageShadow(160, 17, 40, colour.active);
        for (int k = 0; k < kVisibleRows && firstRow + k < count; ++k) {
            const int entry = firstRow + k;
            if (entry == selected)
                fillBox(42, kListTop + kSoundRowHeight * k, 236, 13, colour.bar);
            drawCentredText(40 + kSoundRowHeight * k, labels[size_t(entry)], entry == active ? colour.active : colour.entry);
        }
        drawCentredText(171, "SoundFonts   .sf2", colour.footer);
        presentOrvaneScreen();
        waitNextFrame();

        const MenuMouse mouse = readMenuMouse();
        const GamePoint point = orvaneMousePoint(mouse);
        int entryUnderMouse = -1;
        // The rows cover y from 39 up to, but not including, 165. At y 60 the offset 21 / 14 gives
        // visible row 1; rows below the end of a short list count as none.
        if (point.x >= 36 && point.x <= 283 && point.y >= kListTop && point.y - kListTop < kSoundRowHeight * kVisibleRows) {
            const int entry = firstRow + int(point.y - kListTop) / kSoundRowHeight;
            entryUnderMouse = entry < count ? entry : -1;
        }
        // Only a pointer that has moved selects, so a mouse resting on the list does not undo a
        // selection made with the keys.
        if (takePointerMove(pointer, mouse, true) && entryUnderMouse >= 0)
            selected = entryUnderMouse;
        const float wheel = isGameInputBlocked() ? 0.0f : mouse.wheel; // the options window takes it
        // The wheel stops at either end of the list, whereas the direction keys below wrap around.
        if (wheel > 0)
            selected = std::max(selected - 1, 0);
        else if (wheel < 0)
            selected = std::min(selected + 1, count - 1);
        if (mouse.clicked && !isGameInputBlocked() && entryUnderMouse >= 0) {
            selected = entryUnderMouse;
            activate(selected);
        }
        // After a key acts, nothing more is taken from the keys until all are released, so one
        // press gives one step or one activation.
        if (waitRelease) {
            waitRelease = isMenuInputHeld();
        } else if (key == 27) {
            leave = true;
        } else if (key == 28 || Click) {
            activate(selected);
            waitRelease = true;
        } else if (JoyD & 0x03) {
            selected = wrapStep(selected, (JoyD & 0x01) ? -1 : 1, count);
            waitRelease = true;
        }
    }
    // Waits for the mouse button as well, so that the input which closed this menu is not taken up
    // by the screen behind it.
    waitOrvaneRelease(true);
    std::memset(screenBuffer, 0, sizeof screenBuffer);
    if (!musicWasPlaying) {
        stopMusic();
        currentMusic = keptMusic;
    }
    std::printf("[MAIN] Orvane soundfont: %s\n",
                active == 0 ? kDefaultSoundFont : escapeControlCharacters(optionSoundFont()).c_str());
}

namespace {

constexpr int kBarRows[2] = {64, 118};
constexpr int kStepTicks = 5; // a held direction steps again when more than this has passed

// Returns a reference into options, so dragging and stepping change the live volumes at once.
int32_t& barValue(int bar) { return bar == 0 ? options.musicVolume : options.soundVolume; }

// The button under a point: 0 cancel, 1 confirm, -1 none.
int volumeButtonAt(float x, float y) {
    if (y < 154 || y > 200)
        return -1;
    if (x >= 1 && x <= 52)
        return 0;
    if (x >= 270 && x <= 321)
        return 1;
    return -1;
}

} // namespace

void runOrvaneVolumeMenu() {
    const std::vector<uint8_t> background = openOrvaneBackground(117);
    if (background.empty())
        return;
    const CoveringScreen covering;
    const SpriteAnimationHolder cancelPicture = loadSpriteAnimation(91, "OBR_RESS");
    const SpriteAnimationHolder confirmPicture = loadSpriteAnimation(105, "OBR_RESS");
    // Kept because the bars overwrite the options while the menu is open; every way out except
    // confirm writes these back.
    const int32_t keptMusic = options.musicVolume, keptSound = options.soundVolume;

    // pressed is the button being held, fired the one finally chosen (0 cancel, 1 confirm).
    // Setting fired ends the loop; a quit request ends it with fired still -1, which is treated as
    // cancel.
    int selected = 0, dragged = -1, pressed = -1, fired = -1;
    bool pressedByMouse = false, waitRelease = true, stepping = false;
    int32_t lastStepTick = 0;
    int hovered = -1;
    PointerMemory pointer;
    while (fired < 0 && !isQuitRequested()) {
        const MenuMouse mouse = readMenuMouse();
        if (takePointerMove(pointer, mouse, true)) { // not while the input is blocked or a key is held
            const GamePoint point = orvaneMousePoint(mouse);
            hovered = volumeButtonAt(point.x, point.y);
        }
        std::memcpy(auxScreenBuffer, background.data(), size_t(screenBytes));
        for (int bar = 0; bar < 2; ++bar) {
            fillBox(81, kBarRows[bar], 158, 8, 0);
            // Maps 0..100 to a knob position: 0 gives x 81, 50 gives 158 and 100 gives 236, where
            // the 3-pixel knob ends exactly at the bar's right edge.
            fillBox(81 + barValue(bar) * 155 / 100, kBarRows[bar], 3, 8, bar == selected ? 240 : 234);
        }
        if (hovered == 0 || pressed == 0)
            renderSpriteAnimationFrame(cancelPicture.get(), 1, 154, auxScreenBuffer, screenWidth, screenHeight);
        if (hovered == 1 || pressed == 1)
            renderSpriteAnimationFrame(confirmPicture.get(), 270, 154, auxScreenBuffer, screenWidth, screenHeight);
        presentOrvaneScreen();
        waitNextFrame();

        // Read again after the frame wait, so clicks and drags use the current mouse state and not
        // the one the picture was drawn from.
        const MenuMouse now = readMenuMouse();
        const GamePoint at = orvaneMousePoint(now);
        const int buttonUnderMouse = volumeButtonAt(at.x, at.y);
        if (now.clicked && !isGameInputBlocked()) {
            // The grab area reaches a few pixels beyond the bar on each side, which makes the thin
            // bar easier to catch.
            for (int bar = 0; bar < 2; ++bar)
                if (at.x >= 77 && at.x <= 240 && at.y >= kBarRows[bar] - 4 && at.y <= kBarRows[bar] + 12)
                    dragged = selected = bar;
            if (dragged < 0 && buttonUnderMouse >= 0) {
                pressed = buttonUnderMouse;
                pressedByMouse = true;
            }
        }
        float dragX = 0, dragY = 0;
        // The inverse of the knob position, rounded: x 158 gives 49.7 and so 50. Past the ends the
        // value is clamped, and when no game point can be had the drag goes on with its value
        // unchanged.
        if (dragged >= 0 && now.held && mouseGamePoint(now, &dragX, &dragY))
            barValue(dragged) = std::clamp(int32_t((dragX - 81) * 100 / 155 + 0.5f), 0, 100);
        else if (dragged >= 0 && !now.held)
            dragged = -1;

        if (pressed >= 0) {
            // A mouse press fires only when released over the same button; released elsewhere it
            // is dropped and the menu stays open.
            if (pressedByMouse && !now.held) {
                fired = buttonUnderMouse == pressed ? pressed : -1;
                pressed = fired >= 0 ? pressed : -1;
            } else if (!pressedByMouse && key != 27 && key != 28 && Click == 0) {
                fired = pressed;
            }
        } else if (waitRelease) {
            waitRelease = isMenuInputHeld();
        } else if (key == 27 || key == 28 || Click) {
            pressed = key == 27 ? 0 : 1;
            pressedByMouse = false;
        } else if (JoyD & 0x03) {
            // With two bars, up and down both mean the other one.
            selected ^= 1;
            waitRelease = true;
        } else if (JoyD & 0x0C) {
            // The first step is immediate and further ones wait for the timer. waitRelease is not
            // set here, since that would stop a held direction from repeating.
            if (!stepping || gameTimer - lastStepTick > kStepTicks) {
                barValue(selected) = std::clamp(barValue(selected) + ((JoyD & 0x04) ? -5 : 5), 0, 100);
                lastStepTick = gameTimer;
            }
            stepping = true;
        }
        // Letting go resets the repeat, so the next press steps at once.
        if (!(JoyD & 0x0C))
            stepping = false;
    }
    waitOrvaneRelease(false);
    if (fired == 1) {
        orvaneScreenCalls.saveOptions();
        std::printf("[MAIN] Orvane volumes: music %d, sound %d\n", int(options.musicVolume), int(options.soundVolume));
    } else {
        options.musicVolume = keptMusic;
        options.soundVolume = keptSound;
        std::printf("[MAIN] Orvane volumes: left unchanged\n");
    }
}
