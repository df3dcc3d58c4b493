// The message slots: order, restarts, the fade through sixteen colours and the box they cover.
#include "data/data.h"
#include "platform/engineHooks.h"
#include "platform/platform.h"
#include "render/gameFont.h"
#include "render/messages.h"
#include "render/render.h"
#include "support/fontKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One call of the text hook, with the string copied so it can be compared after the draw returns.
struct Drawn {
    int x, y, colour;
    std::string text;
};
// At namespace scope because the hook's lambda captures nothing and can reach only such a
// variable.
std::vector<Drawn> drawn;

// Runs each test on a seven-message table and a font built in memory, with the text hook recording
// draws in place of looking at pixels.
class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousGame = gameId;
        gameId = VELD1;
        font = solidBitmapFont();
        gameFont = {font.data(), int32_t(font.size())};
        // The font and spacing are set before the table is built, since the table is given
        // measureTextWidth and the expected widths depend on both.
        useFont(gameFont, 14);
        setTextSpacing(2, 0);
        const std::string text = "@1:AB\r\n@2:WiC\r\n@3:A\r\n@4:B\r\n@5:C\r\n@6:CC\r\n@7:i\r\n";
        ASSERT_GT(buildTextTable(reinterpret_cast<const uint8_t*>(text.data()), text.size(), measureTextWidth), 0);
        clearGameMessages();
        drawn.clear();
        textDrawnHook = [](int x, int y, const char* t, int colour) { drawn.push_back({x, y, colour, t}); };
    }
    // gameFont points into the fixture's own bytes, so it and the font in use are emptied before
    // those bytes go.
    void TearDown() override {
        textDrawnHook = nullptr;
        clearGameMessages();
        gameFont = {};
        useFont({}, 0);
        gameId = previousGame;
        frameTicks = 0;
    }
    // One frame of `ticks`; the colours drawn in it.
    std::vector<Drawn> frame(int ticks) {
        drawn.clear();
        frameTicks = ticks;
        drawGameMessages();
        return drawn;
    }
    std::vector<uint8_t> font;
    GameId previousGame = VELD1;
};

TEST_F(MessagesTest, OneMessageFadesThroughItsColoursAndEnds) {
    showGameMessage(1);
    const int width = findTextEntry(1)->width;
    ASSERT_EQ(width, 11);
    // Integer halving: 11 / 2 is 5, so the text starts at 155 and its box ends at 166.
    const int x = 160 - width / 2;
    struct Step {
        int ticks;  // ticks after this frame
        int colour; // -1: nothing drawn
    };
    // The colour holds at 16 up to tick 87, then rises by one every two ticks: (88 - 86) / 2 gives
    // 17, (100 - 86) / 2 gives 23, (116 - 86) / 2 gives 31. Tick 117 frees the slot.
    const Step steps[] = {{1, 16}, {87, 16}, {88, 17}, {100, 23}, {116, 31}, {117, -1}};
    int now = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ticks);
        // The table holds running totals while a frame takes elapsed ticks, so the difference is
        // passed: 87 - 1 = 86 for the second step.
        const auto frameDrawn = frame(step.ticks - now);
        now = step.ticks;
        if (step.colour < 0) {
            EXPECT_TRUE(frameDrawn.empty());
            EXPECT_EQ(messageSlots[0].entry, nullptr);
        } else {
            ASSERT_EQ(frameDrawn.size(), 1u);
            EXPECT_EQ(frameDrawn[0].colour, step.colour);
            EXPECT_EQ(frameDrawn[0].x, x);
            EXPECT_EQ(frameDrawn[0].y, 184);
        }
        // Checked on the ending frame too: the box still covers the place where the text last
        // stood.
        EXPECT_EQ(lastDrawnBox[0], x);
        EXPECT_EQ(lastDrawnBox[1], 167);
        EXPECT_EQ(lastDrawnBox[2], x + width);
        EXPECT_EQ(lastDrawnBox[3], 199);
    }
    EXPECT_FALSE(drawGameMessages());
}

TEST_F(MessagesTest, SlotsStackFromTheBottomAndRestartOrDrop) {
    showGameMessage(1);
    showGameMessage(2);
    showGameMessage(3);
    // The gap shows that height follows the messages held, not the slot number: slot 2 draws
    // second, 16 rows up at 168.
    messageSlots[1] = {}; // slots 0 and 2 hold messages
    auto frameDrawn = frame(1);
    ASSERT_EQ(frameDrawn.size(), 2u);
    EXPECT_EQ(frameDrawn[0].y, 184);
    EXPECT_EQ(frameDrawn[1].y, 168);
    EXPECT_EQ(lastDrawnBox[1], 151);

    // Moves the ticks off zero, so the restart below can be seen.
    frame(50);
    showGameMessage(1); // shown again: the same slot starts over
    EXPECT_EQ(messageSlots[0].ticks, 0);
    int held = 0;
    for (const MessageSlot& slot : messageSlots)
        held += slot.entry == findTextEntry(1);
    EXPECT_EQ(held, 1);

    for (int number : {4, 5, 6, 7}) // fills slot 1, 3 and 4; the sixth is dropped
        showGameMessage(number);
    EXPECT_EQ(messageSlots[1].entry, findTextEntry(4));
    EXPECT_EQ(messageSlots[4].entry, findTextEntry(6));
    for (const MessageSlot& slot : messageSlots)
        EXPECT_NE(slot.entry, findTextEntry(7));
    showGameMessage(999); // not in the table
    EXPECT_TRUE(drawGameMessages());
}

TEST_F(MessagesTest, ColourRangesByGame) {
    for (auto [game, first, last, fadeAt] : {std::tuple{ORVANE, 80, 95, 86}, std::tuple{VELD3, 16, 31, 116}}) {
        SCOPED_TRACE(game);
        gameId = game;
        clearGameMessages();
        showGameMessage(3);
        // For VELD3, 115 ticks still give colour 16, 31 more reach 31 at tick 146, and one more
        // ends the message.
        EXPECT_EQ(frame(fadeAt - 1)[0].colour, first);
        EXPECT_EQ(frame(31)[0].colour, last);
        EXPECT_TRUE(frame(1).empty());
    }
}

// The shadow sits one row lower and comes first, so the text is drawn over it.
TEST_F(MessagesTest, CentredMessagesDrawShadowThenText) {
    drawCentredMessage(100, 50, 1, 15, 3);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].y, 51);
    EXPECT_EQ(drawn[0].colour, 3);
    EXPECT_EQ(drawn[1].y, 50);
    EXPECT_EQ(drawn[1].colour, 15);
    EXPECT_EQ(drawn[1].x, 100 - 11 / 2);
    drawn.clear();
    drawCentredMessageShadow(100, 50, 1, 7);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].y, 51);
    drawn.clear();
    drawCentredMessage(100, 50, 999, 15, 3);
    EXPECT_TRUE(drawn.empty());
}

} // namespace
