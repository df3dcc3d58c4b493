// What the game program installs for the platform's mechanisms: the display follows the options
// and saves them, quitting stops what runs.
#include "data/data.h"
#include "game/game.h"
#include "platform/platform.h"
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
        mainPassHook = eventPumpHook = betweenFramesHook = quitHook = touchControlsHook = nullptr;
        frameOpenedHook = frameClosingHook = nullptr;
        gamepadActiveHook = nullptr;
        uiGamepadHook = nullptr;
    }
    DisplayOptions savedDisplay;
    Options savedOptions;
};

TEST_F(ProgramHooks, TheDisplayReadsTheOptionsInPlace) {
    options.aspect = 3;
    EXPECT_TRUE(isZoomedAspect());
    options.aspect = 0;
    EXPECT_FALSE(isZoomedAspect());
    options.vsync = true;
    EXPECT_TRUE(*displayOptions.vsync);
    std::strcpy(options.renderer, "vulkan");
    EXPECT_STREQ(displayOptions.renderer, "vulkan");
    EXPECT_EQ(betweenFramesHook, runBetweenFrames);
    EXPECT_EQ(quitHook, stopForQuit);
}

TEST_F(ProgramHooks, TheFullScreenWishIsTheOptionAndIsSavedToTheOptionsFile) {
    ScratchFolder folder;
    CurrentDirectory inFolder(folder.path()); // the options file is saved here
    loadOptionsFile();
    options.fullscreen = false;
    *displayOptions.fullscreen = true; // what the full-screen toggle writes
    EXPECT_TRUE(options.fullscreen);
    ASSERT_NE(displayOptions.save, nullptr);
    LogCapture capture;
    EXPECT_TRUE(displayOptions.save());
    capture.text();
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "veld_remaster.cfg"));
    options.fullscreen = false;
    loadOptionsFile();
    EXPECT_TRUE(options.fullscreen);
}

} // namespace
