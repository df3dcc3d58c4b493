// A pointer that rests where a menu opens chooses nothing: each menu of the first four games, opened
// under a pointer resting over another row, and opened again after the pointer went elsewhere
// between the two openings, starts on its own first choice, which Enter then takes.
#include "menuKit.h"

#include "support/scratchFolder.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace menuKit;

namespace {

// What Enter did in the pause menu: 0 resume, 1 a save asked for, 9 quit.
int restingPauseChoice = 0;
int32_t restingPauseSave() {
    restingPauseChoice = 1;
    return 1;
}
int32_t restingPauseLoad(bool) { return 0; }
void restingPauseQuit() {}
void restingPauseSound(const char*) {}

int pauseMenuChoice() {
    restingPauseChoice = 0;
    gameOver = 0;
    runPauseMenu();
    const int choice = gameOver ? 9 : restingPauseChoice;
    gameOver = 0;
    return choice;
}

// The window position over the middle of a row whose top is `top` in game units, at game x `x`.
std::pair<float, float> overRow(float x, float top) { return {windowX(x), windowY(top + 5)}; }

class RestingPointer : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        savedServices = pauseMenuServices;
        pauseMenuServices = {restingPauseSave, restingPauseLoad, restingPauseQuit, restingPauseSound};
        menuKeyLatch = false;
        gameOver = 0;
        std::vector<uint8_t> picture(size_t(screenBytes) + 768, 30);
        writeResources({{17, picture}});
    }
    void TearDown() override {
        pauseMenuServices = savedServices;
        menuKeyLatch = false;
        gameOver = 0;
        MenuTest::TearDown();
    }

    ScratchFolder user; // the pause menu writes the options file, the slot screen sweeps the saves folder
    CurrentDirectory inUser{user.path()};

private:
    PauseMenuServices savedServices{};
};

TEST_F(RestingPointer, EveryMenuOpensOnItsFirstChoiceUnderARestingPointer) {
    struct Case {
        const char* name;
        GameId game;
        int (*open)();
        std::pair<float, float> first, second; // where the pointer rests at each opening
        Inputs afterEnter;                      // what the chosen entry's own screens need, ending on a held key
        int expected;                           // the first choice, at both openings
    };
    const auto hero = [] { return selectHero(); };
    const auto mainMenu = [] { return runMainMenu(); };
    const auto slots = [] { return int(runSaveSlotScreen(1)); };
    const Inputs enterHeld = repeat(hold(kEnter), 2); // let go where the next input puts the pointer
    const std::vector<Case> cases = {
        {"the pause menu: Resume, not Quit or Save", VELD1, pauseMenuChoice, overRow(160, 140), overRow(160, 60), {}, 0},
        {"the hero choice: the left hero, not the right one", VELD1, hero, overRow(240, 50), overRow(250, 120),
         settle() + enterHeld, 0},
        {"the main menu: New game, not Quit or Load", VELD1, mainMenu, overRow(160, 76 + 2 * 16), overRow(160, 76 + 16), {},
         0},
        {"the slot screen: slot 0, not slots 5 or 3", VELD1, slots, overRow(100, 30 + 5 * 16), overRow(100, 30 + 3 * 16), {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useGame(c.game);
        menuLineHeight = 16;
        const Input restFirst = mouseAt(c.first.first, c.first.second);
        const Input restSecond = mouseAt(c.second.first, c.second.second);
        // The pointer rests as the menu opens; Enter; as Enter is let go the pointer goes elsewhere
        // (the menu closes) and rests there as the menu opens again; Enter.
        const Inputs inputs = repeat(restFirst, 30) + enterHeld + c.afterEnter + repeat(restSecond, 60) + enterHeld +
                              c.afterEnter + repeat(restSecond, 30);
        int firstChoice = -2, secondChoice = -2;
        play(inputs, [&] {
            firstChoice = c.open();
            secondChoice = c.open();
            return 0;
        });
        EXPECT_EQ(firstChoice, c.expected) << "first opening";
        EXPECT_EQ(secondChoice, c.expected) << "second opening";
        EXPECT_FALSE(ranOutOfInput);
    }
}

} // namespace
