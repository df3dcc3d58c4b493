#include "platform/platform.h"

#include <gtest/gtest.h>

TEST(EngineHooks, EveryHookIsNullUntilItsFeatureInstallsIt) {
    const void* hooks[] = {
        (void*)graphicsReadyHook,
        (void*)optionsWindowHook,
        (void*)keyDownHook,
        (void*)optionsActionHook,
        (void*)uiInputCaptureHook,
        (void*)optionsLoopHook,
        (void*)frameBeginHook,
        (void*)customBackgroundHook,
        (void*)customMaskHook,
        (void*)backgroundCopyHook,
        (void*)backdropTextureHook,
        (void*)maskLoadedHook,
        (void*)cameraPictureLoadedHook,
        (void*)fullScreenPictureHook,
        (void*)sequenceFrameHook,
        (void*)pictureAtOwnSizeHook,
        (void*)controllerHelpHook,
        (void*)textDrawnHook,
        (void*)textOverlayCaptureHook,
        (void*)textOverlayDrawHook,
        (void*)objectDrawHook,
        (void*)mainPassHook,
        (void*)betweenFramesHook,
        (void*)quitHook,
        (void*)drawFrameHook,
    };
    for (size_t i = 0; i < std::size(hooks); ++i)
        EXPECT_EQ(hooks[i], nullptr) << "hook " << i;
}

TEST(StaticDefaults, OptionsColoursComeFromTheirBytes) {
    EXPECT_EQ(optionsHeadingColour.a, 1.0f);
    EXPECT_NEAR(optionsHeadingColour.r, 0.9647f, 1e-4f);
    EXPECT_NEAR(optionsHeadingColour.g, 160 / 255.0f, 1e-6f);
    EXPECT_NEAR(optionsHeadingColour.b, 112 / 255.0f, 1e-6f);
    EXPECT_NEAR(optionsSectionColour.r, 226 / 255.0f, 1e-6f);
    EXPECT_NEAR(optionsSectionColour.g, 96 / 255.0f, 1e-6f);
    EXPECT_NEAR(optionsSectionColour.b, 40 / 255.0f, 1e-6f);
    EXPECT_EQ(optionsSectionColour.a, 1.0f);
}
