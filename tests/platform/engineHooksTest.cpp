/*
 * Checks two kinds of starting state in the platform layer: hook pointers that must be null while
 * nothing has installed them, and colour constants that must match their packed bytes.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

TEST(EngineHooks, EveryHookIsNullUntilItsFeatureInstallsIt) {
    // The hooks have differing function types, so they are cast to plain pointers to share one
    // array; their values are read here, when the test runs.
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
    // A failure gives the position in the array, counted from 0: hook 0 is graphicsReadyHook.
    for (size_t i = 0; i < std::size(hooks); ++i)
        EXPECT_EQ(hooks[i], nullptr) << "hook " << i;
}

TEST(StaticDefaults, OptionsColoursComeFromTheirBytes) {
    // Packed as the UI packs a colour: alpha in the top byte, then blue, green, red in the low byte.
    const struct {
        const char* use;
        const ColourF& colour;
        uint32_t packed;
    } colours[] = {{"titles and status lines", optionsTitleColour, 0xff70a0f6u},
                   {"section headings", optionsHeadingColour, 0xff2860e2u}};
    for (const auto& c : colours) {
        EXPECT_NEAR(c.colour.r, (c.packed & 0xFF) / 255.0f, 1e-6f) << c.use;
        EXPECT_NEAR(c.colour.g, (c.packed >> 8 & 0xFF) / 255.0f, 1e-6f) << c.use;
        EXPECT_NEAR(c.colour.b, (c.packed >> 16 & 0xFF) / 255.0f, 1e-6f) << c.use;
        EXPECT_EQ(c.colour.a, 1.0f) << c.use;
    }
    // Red is the low byte, 0xf6 = 246, and 246 / 255 = 0.9647; reading the bytes in the opposite
    // order would give 0x70 / 255 = 0.4392.
    EXPECT_NEAR(optionsTitleColour.r, 0.9647f, 1e-4f);
}
