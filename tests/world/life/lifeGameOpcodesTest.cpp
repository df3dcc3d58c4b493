// GAME_OVER, WAIT_GAME_OVER and CALL_INVENTORY: the end of the game waits frames of its own, which
// the tests hand over from a main side that plays the player; a quit ends every wait.
#include "lifeWorld.h"

#include "frontend/frontend.h"
#include "support/mainSide.h"
#include "world/life/lifeOpcodes.h"

namespace {

constexpr uint64_t kTickFrame = 16666667;         // one tick a frame
constexpr uint64_t kSlowFrame = 250 * mainSideMs; // 15 ticks a frame, the most one frame counts

struct GameOverWorld : LifeWorld {
    explicit GameOverWorld(int game) : LifeWorld(game) {
        restartFrameHandOver();
        addActor(0, 3);
        gameOver = 0;
        releaseKeys();
    }
    ~GameOverWorld() {
        gameOver = 0;
        releaseKeys();
        quitRequested.store(false);
    }
    static void releaseKeys() { key = 0, JoyD = 0, Click = 0; }
    // The opcode, then a VAR that runs only when the run goes on after it.
    void script(int canonical) {
        LifeAssembler a(gameId);
        a.op(canonical).setVar(9, 1).end();
        load({a});
    }
    // Runs the script on the game side of a hand-over whose main side plays `inputs`.
    std::string runWithPlayer(uint64_t step, std::vector<std::function<void()>> inputs) {
        PlayerSide side(step, std::move(inputs));
        beginGameFrame();
        const std::string log = run(0);
        framesUsed = side.framesStarted();
        quitAsked = side.askedToQuit();
        side.finish();
        return log;
    }
    int framesUsed = 0;
    bool quitAsked = false;
};

TEST(LifeGameOpcodes, GameOverWaitsTwoSecondsOfFramesThenEndsTheGameAndTheRun) {
    for (int game : {0, 4}) {
        SCOPED_TRACE(game);
        GameOverWorld world(game);
        world.script(LM_GAME_OVER);
        std::vector<std::function<void()>> inputs(12, [] {});
        world.runWithPlayer(kSlowFrame, inputs);
        EXPECT_FALSE(world.quitAsked);
        EXPECT_EQ(world.framesUsed, 1 + 8); // 120 ticks in frames of 15
        EXPECT_EQ(getElapsedTicks(musicFadeChrono), 120);
        EXPECT_EQ(gameOver, 1);
        EXPECT_EQ(world.variables[9], 0) << "the run stops at GAME_OVER";
    }
}

TEST(LifeGameOpcodes, WaitGameOverWantsAKeyLetGoAndPressedAgain) {
    const auto hold = [](uint8_t k, uint8_t joy, uint8_t click) { return [=] { key = k, JoyD = joy, Click = click; }; };
    const auto none = hold(0, 0, 0);
    struct Case {
        const char* name;
        std::vector<std::function<void()>> inputs; // frame 0 is the frame the script runs in
        int frames;
    };
    const std::vector<Case> cases = {
        {"nothing held, then a key", {none, none, hold(28, 0, 0)}, 3},
        {"a direction held from play, let go, then the action button",
         {hold(0, 0x01, 0), hold(0, 0x01, 0), none, none, hold(0, 0, 1)},
         5},
        {"the action held, let go, then a direction", {hold(0, 0, 1), none, hold(0, 0x08, 0)}, 3},
        {"a key held from play is not the answer", {hold(27, 0, 0), hold(27, 0, 0), none, hold(27, 0, 0)}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameOverWorld world(2);
        world.script(LM_WAIT_GAME_OVER);
        world.runWithPlayer(kTickFrame, c.inputs);
        EXPECT_FALSE(world.quitAsked);
        EXPECT_EQ(world.framesUsed, c.frames);
        EXPECT_EQ(gameOver, 1);
        EXPECT_EQ(world.variables[9], 0) << "the run stops at WAIT_GAME_OVER";
    }
}

TEST(LifeGameOpcodes, AQuitEndsBothWaits) {
    for (int canonical : {LM_GAME_OVER, LM_WAIT_GAME_OVER}) {
        SCOPED_TRACE(getLifeOpcodeName(canonical));
        // No key ever comes and the clock hardly moves: the main side runs out of input and quits.
        GameOverWorld waiting(3);
        waiting.script(canonical);
        waiting.runWithPlayer(kTickFrame, std::vector<std::function<void()>>(5, [] {}));
        EXPECT_TRUE(waiting.quitAsked);
        EXPECT_EQ(waiting.framesUsed, 6);
        EXPECT_EQ(gameOver, 1);
        EXPECT_EQ(waiting.variables[9], 0);

        // Quitting already: no frame is waited for at all (no main side runs here).
        GameOverWorld quitting(3);
        quitting.script(canonical);
        quitRequested.store(true);
        quitting.run(0);
        EXPECT_EQ(gameOver, 1);
        EXPECT_EQ(quitting.variables[9], 0);
    }
}

TEST(LifeGameOpcodes, TheRunGoesOnAfterCallInventory) {
    LifeWorld world(1);
    world.addActor(0, 3);
    LifeAssembler a(1);
    a.op(LM_CALL_INVENTORY).setVar(9, 1).end();
    world.load({a});
    world.run(0);
    EXPECT_EQ(world.variables[9], 1);
}

} // namespace
