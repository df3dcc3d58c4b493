// The first game's title: what ends it, and what it answers.
#include "menuKit.h"

#include "support/logCapture.h"

#include <gtest/gtest.h>

using namespace menuKit;

namespace {

class TitleScreen : public MenuTest {};

TEST_F(TitleScreen, ItAnswersWhetherThePlayerPressedSomething) {
    struct Case {
        const char* name;
        Inputs inputs;
        int result;
        int minFrames, maxFrames;
    };
    // At 15 ticks a frame the picture stands alone for 13 frames (180 ticks), then the body flies
    // for 10 (its distance grows by 50 a tick from 8920 past 16000).
    // Every case starts with the title's fade-in; the fade-out at the end takes up to 3 frames more.
    constexpr int in = kTitleFadeInFrames, out = 3;
    const std::vector<Case> cases = {
        {"Enter at once", titleFadeIn() + repeat(hold(kEnter), 3) + repeat(nothing(), 40), 1, in + 1, in + 8 + out},
        {"the action button at once", titleFadeIn() + repeat(hold(0, 0, 1), 3) + repeat(nothing(), 40), 1, in + 1, in + 8 + out},
        {"nothing: it runs out", repeat(nothing(), 70), 0, in + 20, in + 30 + out},
        {"a direction counts only once the body flies", titleFadeIn() + repeat(hold(0, kLeft), 60), 1, in + 13, in + 16 + out},
        {"a key during the flight", titleFadeIn() + repeat(nothing(), 16) + repeat(hold(kEnter), 3) + repeat(nothing(), 40), 1,
         in + 16, in + 22 + out},
    };
    useGame(VELD1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(play(c.inputs, [] { return showTitleScreen(); }), c.result);
        const std::string text = log.text();
        EXPECT_FALSE(ranOutOfInput);
        EXPECT_GE(framesUsed, c.minFrames);
        EXPECT_LE(framesUsed, c.maxFrames);
        EXPECT_EQ(countOf(text, c.result ? "[MENU] Title: the player pressed\n" : "[MENU] Title: ran out untouched\n"), 1)
            << text;
    }
}

} // namespace
