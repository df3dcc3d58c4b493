// The whole launcher on SDL's offscreen driver, read back from its renderer just before a frame
// is presented: the background at the window's corners and the folder row's validity dot.
#include "launcher/launcherColours.h"
#include "launcher/launcherFiles.h"
#include "launcher/launcherScreens.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::array<int, 3> at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // Whether a 3 x 3 block of exactly this colour lies in the rectangle.
    bool hasBlock(std::array<int, 3> colour, int x0, int y0, int x1, int y1) const {
        for (int y = std::max(y0, 1); y < std::min(y1, height - 1); ++y)
            for (int x = std::max(x0, 1); x < std::min(x1, width - 1); ++x) {
                bool all = true;
                for (int dy = -1; dy <= 1 && all; ++dy)
                    for (int dx = -1; dx <= 1 && all; ++dx)
                        all = at(x + dx, y + dy) == colour;
                if (all)
                    return true;
            }
        return false;
    }
};

Screenshot shot;
bool validFolder = false;
int frames = 0;

// The picture of the last frame drawn: a frame whose picture is the one shown draws nothing.
void takeShot(SDL_Renderer* renderer, LauncherState& state, bool drawn) {
    ++frames;
    if (validFolder) {
        state.dataFolderValid = true;
        state.settings.dataFolders[state.chosenGame] = "/games/Orvane";
    }
    if (drawn)
        readLauncherPixels(renderer, shot.width, shot.height, shot.rgba);
    if (frames == 4)
        state.quitRequested = true;
}

Screenshot runLauncher(bool valid) {
    ScratchFolder scratch;
    setLauncherFilesFolderForTests(scratch.path().string());
    shot = Screenshot{};
    validFolder = valid;
    frames = 0;
    setLauncherFrameProbe(takeShot);
    char name[] = "ZembraLauncher";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(launcherMain(1, argv), 0);
    setLauncherFrameProbe(nullptr);
    setLauncherFilesFolderForTests("");
    return shot;
}

constexpr std::array<int, 3> background{14, 10, 16}, error{240, 110, 90}, ok{96, 196, 116};

TEST(LauncherScreenshot, TheCornersShowTheBackgroundAndTheDotShowsTheFolder) {
    Screenshot none = runLauncher(false);
    ASSERT_GT(none.width, 0);
    EXPECT_EQ(none.at(0, 0), background);
    EXPECT_EQ(none.at(none.width - 1, none.height - 1), background);
    // The dot stands at the bar's left end, in the lowest quarter of a landscape window.
    const int left = 0, right = none.width / 10, top = none.height * 3 / 4;
    EXPECT_TRUE(none.hasBlock(error, left, top, right, none.height));
    EXPECT_FALSE(none.hasBlock(ok, left, top, right, none.height));

    Screenshot valid = runLauncher(true);
    ASSERT_GT(valid.width, 0);
    EXPECT_EQ(valid.at(0, 0), background);
    EXPECT_TRUE(valid.hasBlock(ok, left, top, right, valid.height));
    EXPECT_FALSE(valid.hasBlock(error, left, top, right, valid.height));
}

} // namespace
