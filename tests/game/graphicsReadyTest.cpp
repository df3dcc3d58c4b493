// What the game program plugs into the engine once the renderer runs: the options action opens the
// options window, which takes the game's input and holds the game still until it closes.
#include "data/data.h"
#include "game/game.h"
#include "options/options.h"
#include "platform/platform.h"
#include "support/logCapture.h"
#include "support/mainSide.h"
#include "support/scratchFolder.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Run in a scratch folder as the current one, as the program runs in its game's folder by then: the
// folder of the player's custom pictures is made there.
class GraphicsReady : public testing::Test {
protected:
    void SetUp() override {
        gameId = VELD1;
        const std::string log = captureLog(onGraphicsReady);
        EXPECT_NE(log.find("[MAIN] Object fixes: 1 for this game\n"), std::string::npos) << log;
        EXPECT_TRUE(std::filesystem::is_directory(gameFolder.path() / getBackgroundsFolder()));
    }
    void TearDown() override {
        if (isOptionsWindowOpen())
            toggleOptionsWindow();
        optionsWindowHook = frameBeginHook = nullptr;
        keyDownHook = nullptr;
        optionsActionHook = nullptr;
        uiInputCaptureHook = optionsLoopHook = nullptr;
        textDrawnHook = nullptr;
        textOverlayCaptureHook = nullptr;
        textOverlayDrawHook = nullptr;
        objectDrawHook = nullptr;
        betweenFramesHook = nullptr;
    }

    const ScratchFolder gameFolder;
    const CurrentDirectory inGameFolder{gameFolder.path()};
};

TEST_F(GraphicsReady, TheOptionsActionTogglesTheWindowThatTakesTheInput) {
    // The frame reaches the options window and the custom pictures through these two.
    EXPECT_EQ(optionsWindowHook, drawOptionsUi);
    EXPECT_EQ(frameBeginHook, beginOptionsUiFrame);
    ASSERT_NE(keyDownHook, nullptr);
    keyDownHook(58); // F1's scancode: keys reach the window through the options action, not here
    EXPECT_NE(textDrawnHook, nullptr);
    EXPECT_NE(textOverlayCaptureHook, nullptr);
    EXPECT_NE(textOverlayDrawHook, nullptr);
    EXPECT_EQ(objectDrawHook, applyObjectVisualFix);
    ASSERT_FALSE(isOptionsWindowOpen());
    for (bool open : {true, false}) {
        SCOPED_TRACE(open);
        optionsActionHook();
        EXPECT_EQ(isOptionsWindowOpen(), open);
        EXPECT_EQ(uiInputCaptureHook(), open);
        EXPECT_EQ(optionsLoopHook(), open);
    }
}

TEST_F(GraphicsReady, TheGameStandsStillWhileTheWindowIsOpenAndGoesOnOnceItCloses) {
    restartFrameHandOver();
    betweenFramesHook = runBetweenFrames;
    // No frame entry in this test: the window's frames are handed over undrawn.
    auto press = [] { optionsActionHook(); }; // the main thread's event pass, on F1
    auto nothing = [] {};
    LogCapture capture;
    PlayerSide player(50 * mainSideMs, {nothing, press, nothing, nothing, press, nothing});
    beginGameFrame();
    waitNextFrame(); // three ticks, then the window's own frames until the second press
    const int framesInWindow = player.framesStarted() - 2;
    const int32_t clockAfterWindow = gameTimer;
    waitNextFrame();
    const int32_t clockAfterNextFrame = gameTimer;
    player.finish();
    const std::string log = capture.text();
    EXPECT_EQ(framesInWindow, 3);
    EXPECT_EQ(clockAfterWindow, 3) << "the window's frames cost no game time";
    EXPECT_EQ(clockAfterNextFrame, 6);
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
    EXPECT_NE(log.find("[MLOOP] Options window opened (F1)\n[MLOOP] Options window closed\n"), std::string::npos) << log;
}

} // namespace
