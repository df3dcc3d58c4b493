// What the game program installs for the platform's mechanisms: the renderer's frame, the display
// following the options and saving the full-screen wish, quitting stopping what runs.
#include "data/data.h"
#include "game/game.h"
#include "platform/platform.h"
#include "render/render.h"
#include "support/logCapture.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ProgramHooks : public testing::Test {
protected:
    void SetUp() override {
        savedDisplay = displayOptions;
        savedOptions = options;
        installProgramHooks();
    }
    void TearDown() override {
        displayOptions = savedDisplay;
        options = savedOptions;
        mainPassHook = nullptr;
        betweenFramesHook = quitHook = nullptr;
        drawFrameHook = nullptr;
    }
    DisplayOptions savedDisplay;
    Options savedOptions;
};

TEST_F(ProgramHooks, TheFrameIsTheRenderersAndTheDisplayTakesTheOptionsAsValues) {
    EXPECT_EQ(drawFrameHook, drawFrame);
    EXPECT_EQ(mainPassHook, runMainPass);
    EXPECT_EQ(betweenFramesHook, runBetweenFrames);
    EXPECT_EQ(quitHook, stopForQuit);
    options.aspect = 3;
    passDisplayOptions();
    EXPECT_TRUE(isZoomedAspect());
    options.aspect = 0; // seen once passed down
    EXPECT_TRUE(isZoomedAspect());
    passDisplayOptions();
    EXPECT_FALSE(isZoomedAspect());
}

TEST_F(ProgramHooks, TheFullScreenWishComesBackIntoTheOptionsAndIsSavedToTheOptionsFile) {
    ScratchFolder folder;
    CurrentDirectory inFolder(folder.path()); // the options file is saved here
    loadOptionsFile();
    options.fullscreen = false;
    options.aspect = 2;
    passDisplayOptions();
    displayOptions.aspect = 0; // a window cannot show stretched: in memory only
    takeBackDisplayOptions();
    EXPECT_EQ(options.aspect, 0);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "veld_remaster.cfg")) << "nothing to save";

    displayOptions.fullscreen = true; // what the full-screen toggle writes
    LogCapture capture;
    takeBackDisplayOptions();
    capture.text();
    EXPECT_TRUE(options.fullscreen);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "veld_remaster.cfg"));
    options.fullscreen = false;
    loadOptionsFile();
    EXPECT_TRUE(options.fullscreen);
}

} // namespace
