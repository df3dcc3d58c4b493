// The third game's difficulty menu: the row under the mouse, stepping and wrapping the settings,
// the presets, and the ways out.
#include "menuKit.h"

#include "support/logCapture.h"

#include <gtest/gtest.h>

#include <array>

using namespace menuKit;

namespace {

using Levels = std::array<int16_t, 3>;

// Copies the three globals into one array, in the order life, hero hits, villain hits, so that a
// single comparison checks them all.
Levels levels() { return {difficultySettings[0], difficultySettings[1], difficultySettings[2]}; }

// The mouse over a difficulty row (tops 48, 62, 76, 92, 106, 120, 134).
Input mouseOnRow(int row, bool clicked) {
    // Rows are 14 units apart, except that the step from row 2 to row 3 is 16, which leaves a gap
    // from 90 to 92 belonging to no row.
    const int tops[7] = {48, 62, 76, 92, 106, 120, 134};
    // Four units below the top is well inside a row: row 2 gives y 80, between 76 and 90.
    return mouseAt(windowX(160), windowY(float(tops[row]) + 4), clicked);
}

class DifficultyMenu : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        useGame(VELD3);
    }
    // The capture has to exist before the menu starts, so that the returned text holds what it
    // logged while the inputs played.
    std::string run(const Inputs& inputs) {
        LogCapture log;
        play(inputs, [] {
            runDifficultyMenu();
            return 0;
        });
        return log.text();
    }
};

TEST_F(DifficultyMenu, RowUnderTheMouse) {
    struct Case {
        float gameX, gameY;
        int row;
    };
    // Tops are inclusive and bottoms exclusive: 61.5 is still row 0 and 62 is row 1. Sideways, 8
    // and 311 both hit, while half a unit further out misses.
    const std::vector<Case> cases = {
        {160, 47.5f, -1}, {160, 48, 0},     {160, 61.5f, 0}, {160, 62, 1},      {160, 89.5f, 2},
        {160, 90, -1},    {160, 91.5f, -1}, {160, 92, 3},    {160, 147.5f, 6},  {160, 148, -1},
        {8, 100, 3},      {7.5f, 100, -1},  {311, 100, 3},   {311.5f, 100, -1}, {-20, 100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gameX << ", " << c.gameY);
        // The 640 by 400 window shows game coordinates at twice their size, so game (160, 48) is
        // window (320, 96).
        testMouse = {true, c.gameX * 2, c.gameY * 2, false};
        EXPECT_EQ(hitTestMenuRow(), c.row);
    }
    // This point hits row 3, and each check below spoils one condition and restores it before the
    // next, so a -1 has a single cause.
    testMouse = {true, 320, 200, false};
    ASSERT_EQ(hitTestMenuRow(), 3);
    viewport = {0, 0, 0, 0};
    EXPECT_EQ(hitTestMenuRow(), -1) << "no viewport";
    viewport = {0, 0, 640, 400};
    backBufferSize = {0, 0};
    EXPECT_EQ(hitTestMenuRow(), -1) << "no display size";
    backBufferSize = {640, 400};
    testMouse.valid = false;
    EXPECT_EQ(hitTestMenuRow(), -1) << "the mouse is off the window";
}

TEST_F(DifficultyMenu, StepsWrapsPresetsAndLeaves) {
    struct Case {
        const char* name;
        Levels before;
        Inputs inputs;
        Levels after;
    };
    // The menu starts on row 0 and up wraps to row 6, so four ups pass 6, 5 and 4 to reach row 3,
    // the first preset.
    const std::vector<Case> cases = {
        {"right steps life up and wraps from 2 to 0", {1, 1, 1}, press(0, kRight) + press(0, kRight) + press(kEsc), {0, 1, 1}},
        {"left wraps from 0 to 2", {1, 0, 1}, press(0, kDown) + press(0, kLeft) + press(kEsc), {1, 2, 1}},
        {"Enter on a settings row stays in the menu", {1, 1, 1}, press(kEnter) + press(0, kRight) + press(kEsc), {2, 1, 1}},
        {"the first preset",
         {1, 1, 1},
         press(0, kUp) + press(0, kUp) + press(0, kUp) + press(0, kUp) + press(kEnter) + press(kEsc),
         {2, 2, 0}},
        {"the second preset", {0, 2, 0}, press(0, kUp) + press(0, kUp) + press(0, kUp) + press(kEnter) + press(kEsc), {1, 1, 1}},
        {"the third preset by the action button",
         {1, 1, 1},
         press(0, kUp) + press(0, kUp) + press(0, 0, 1) + press(kEsc),
         {0, 0, 2}},
        {"left and right do nothing on a preset row",
         {1, 1, 1},
         press(0, kUp) + press(0, kUp) + press(0, kRight) + press(kEsc),
         {1, 1, 1}},
        {"the last row leaves", {1, 1, 1}, press(0, kUp) + press(kEnter), {1, 1, 1}},
        {"a click on a settings row steps it up", {1, 1, 2}, Inputs{mouseOnRow(2, true)} + press(kEsc), {1, 1, 0}},
        {"a click on a preset row takes it", {1, 1, 1}, Inputs{mouseOnRow(5, true)} + press(kEsc), {0, 0, 2}},
        {"a click on the last row leaves", {0, 0, 0}, Inputs{mouseOnRow(6, true)}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are globals that outlive a run, so each case sets its own start.
        for (int i = 0; i < 3; ++i)
            difficultySettings[i] = c.before[size_t(i)];
        const std::string log = run(settle() + c.inputs);
        EXPECT_EQ(levels(), c.after);
        // Cases without Escape rely on this check to prove that the chosen row itself ended the
        // menu.
        EXPECT_FALSE(ranOutOfInput) << "the menu did not end";
        char line[96];
        // The line is expected exactly once per visit, even when no setting changed.
        std::snprintf(line, sizeof line, "[MENU] Difficulty: life %d, hero hits %d, villain hits %d\n", c.after[0], c.after[1],
                      c.after[2]);
        EXPECT_EQ(countOf(log, line), 1) << log;
    }
}

} // namespace
