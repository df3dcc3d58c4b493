// The backdrop of the zoomed wide modes: one picture of the game blurred down to 40 x 30 and dimmed.
#pragma once
#include <cstdint>
#include <vector>

constexpr int backdropWidth = 40, backdropHeight = 30;

// The picture the backdrop is made from: RGBA pixels and the aspect to draw it with.
struct BackdropSource {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    float aspect = 4.0f / 3.0f;
};

// The entry of OBR_RESS that game `game` takes its backdrop from; -1 for none.
int backdropPictureEntry(int game);
// The game's own picture of that entry with its palette; false when the entry is under 64 000
// bytes, it or the palette is missing (no backdrop then).
bool readBackdropGamePicture(int game, BackdropSource& out);
// The replacement picture ("OBR_RESS_%03d" of the entry) while custom backgrounds are on; false
// when there is none or it cannot be read (the game's picture is taken then).
bool readBackdropReplacement(int entry, BackdropSource& out);
// Box averages over a 40 x 30 grid of the picture, each channel x 45 / 100; A 255. 4800 bytes.
std::vector<uint8_t> blurBackdrop(const uint8_t* rgba, int width, int height);
// Builds the backdrop texture for the current game and option.
void buildBackdropPicture();
// For tests that start the renderer again: no backdrop built, its texture forgotten.
void resetBackdropForTests();
