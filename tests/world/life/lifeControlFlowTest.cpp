// Control flow of scripts in every game's numbering: conditions, jumps both ways, switches.
#include "lifeWorld.h"
#include "world/world.h"
#include "world/life/lifeInterpreter.h"

namespace {

constexpr int kGames[] = {0, 1, 2, 3, 4};

// One comparison of a with b. The opcode is given in the common numbering, and the assembler is
// told the game it writes for.
struct Condition {
    int opcode;
    int a, b;
    bool holds;
};

// A condition that holds goes on into its body, and one that fails jumps over it. The pairs take
// the equal case as well, which separates 6 (at least) from 7 (greater) and 8 (at most) from 9
// (less).
TEST(LifeControlFlow, ConditionsRunTheirBodyOnlyWhenTheyHold) {
    const Condition cases[] = {
        {4, 3, 3, true}, {4, 3, 4, false}, {5, 3, 4, true}, {5, 3, 3, false}, {6, 4, 4, true},  {6, 3, 4, false},
        {7, 5, 4, true}, {7, 4, 4, false}, {8, 4, 4, true}, {8, 5, 4, false}, {9, -2, 4, true}, {9, 4, 4, false},
    };
    for (int game : kGames) {
        LifeWorld world(game);
        LifeAssembler a(game);
        for (size_t i = 0; i < std::size(cases); ++i) {
            // All cases share one script, so each needs a label of its own. A jump that landed
            // wrongly would also disturb the variables of later cases.
            const std::string skip = "skip" + std::to_string(i);
            a.op(cases[i].opcode).lit(cases[i].a).lit(cases[i].b).jump(skip).setVar(int(i), 1).label(skip);
        }
        world.load({a.end()});
        world.run(0);
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(vars[i], cases[i].holds ? 1 : 0) << "game " << game << " case " << i;
    }
}

// Both ends belong to the range: 110 runs its body for 1 in 1..9. 111 is the opposite and runs it
// only outside, so 10 passes and the end value 9 does not. The last case has negative bounds,
// which must be compared as signed numbers.
TEST(LifeControlFlow, RangeConditionsCompareSixteenBitValues) {
    struct Range {
        int opcode, value, low, high;
        bool runs;
    } cases[] = {{110, 5, 1, 9, true},  {110, 1, 1, 9, true},  {110, 10, 1, 9, false},
                 {111, 10, 1, 9, true}, {111, 9, 1, 9, false}, {110, -3, -5, -1, true}};
    for (int game : {1, 4}) {
        LifeWorld world(game);
        LifeAssembler a(game);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const std::string skip = "skip" + std::to_string(i);
            a.op(cases[i].opcode).lit(cases[i].value).lit(cases[i].low).lit(cases[i].high).jump(skip);
            a.setVar(int(i), 1).label(skip);
        }
        world.load({a.end()});
        world.run(0);
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(vars[i], cases[i].runs ? 1 : 0) << "game " << game << " case " << i;
    }
}

// The loop runs three times, with variable 1 at 1, 2 and 3; at 3 the condition fails and leaves.
// The next jump passes over the assignment of 9, so variable 2 stays 0.
TEST(LifeControlFlow, GotoJumpsForwardAndBackward) {
    for (int game : kGames) {
        LifeWorld world(game);
        LifeAssembler a(game);
        a.label("top").op(20).word(1);                      // INC var 1
        a.op(9).var(1).lit(3).jump("out").gotoLabel("top"); // loop while var 1 < 3
        a.label("out").gotoLabel("over").setVar(2, 9).label("over");
        a.op(10).jump("next").label("next").setVar(3, 4); // offset 0 goes on with the next word
        world.load({a.end()});
        const std::string log = world.run(0);
        EXPECT_EQ(vars[1], 3) << game;
        EXPECT_EQ(vars[2], 0) << game;
        EXPECT_EQ(vars[3], 4) << game;
        EXPECT_EQ(log, "") << game;
    }
}

// Each case is tested on its own and skips only its own body when it fails. A match does not end
// the switch: the value 2 runs both the one-value and the three-value body.
TEST(LifeControlFlow, SwitchCaseAndMultiCaseWithNoneOneAndThreeValues) {
    struct Case {
        int switchValue;
        int expected[4]; // what vars 10..13 hold afterwards
    } cases[] = {
        {7, {1, 0, 0, 0}}, // CASE 7
        {2, {0, 0, 1, 1}}, // MULTI_CASE {2} and {5, 2, 9}
        {5, {0, 0, 0, 1}}, // only in the three values
        {0, {0, 0, 0, 0}}, // nothing; MULTI_CASE with no values never runs its body
    };
    for (int game : kGames) {
        for (const Case& c : cases) {
            LifeWorld world(game);
            LifeAssembler a(game);
            a.op(25).lit(c.switchValue);
            a.op(26).word(7).jump("c1").setVar(10, 1).label("c1");
            // The first word of MULTI_CASE is the number of values that follow. With 0 the jump
            // offset comes next, so nothing may be read as a value.
            a.op(29).word(0).jump("c2").setVar(11, 1).label("c2");
            a.op(29).word(1).word(2).jump("c3").setVar(12, 1).label("c3");
            a.op(29).word(3).word(5).word(2).word(9).jump("c4").setVar(13, 1).label("c4");
            world.load({a.end()});
            world.run(0);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(vars[10 + i], c.expected[i]) << "game " << game << " switch " << c.switchValue << " " << i;
        }
    }
}

// The script tests CASE 0 before it sets the switch value to 4. If that 4 lived on into the second
// run, the case would fail there and variable 0 would end at 1 instead of 2.
TEST(LifeControlFlow, TheSwitchValueStartsAtZeroInEveryRun) {
    LifeWorld world(1);
    LifeAssembler a(1);
    a.op(26).word(0).jump("c").op(20).word(0).label("c"); // CASE 0: INC var 0
    a.op(25).lit(4).end();
    world.load({a});
    world.run(0);
    world.run(0);
    EXPECT_EQ(vars[0], 2);
}

// Opcodes 12 and 11 both stop the script before the assignment behind them: variable 0 stays 0 and
// variable 1 keeps the 1 given earlier. After a run no script is current, which currentLifeNumber
// shows as -1.
TEST(LifeControlFlow, EndAndReturnStopTheRun) {
    for (int game : kGames) {
        LifeWorld world(game);
        LifeAssembler first(game), second(game);
        first.op(12).setVar(0, 1).end();
        second.setVar(1, 1).op(11).setVar(1, 2).end();
        world.load({first, second});
        world.run(0);
        world.run(1);
        EXPECT_EQ(vars[0], 0);
        EXPECT_EQ(vars[1], 1);
        EXPECT_EQ(currentLifeNumber, -1);
    }
}

// Opcode 103 has no operands and no effect. The empty log shows that it is known, and the
// assignment that nothing after it was swallowed.
TEST(LifeControlFlow, TheEmptyOpcodeOfTheLaterGamesIsConsumed) {
    LifeWorld world(2);
    LifeAssembler a(2);
    a.op(103).setVar(0, 5).end();
    world.load({a});
    EXPECT_EQ(world.run(0), "");
    EXPECT_EQ(vars[0], 5);
}

// Variables are signed 16-bit values, so 32767 + 1 gives -32768 and -32768 - 1 gives 32767.
// Variable 2 goes from 10 to 15 and then to 0, as SUB reads its operand before it stores.
TEST(LifeControlFlow, VariablesWrapAtSixteenBits) {
    LifeWorld world(0);
    LifeAssembler a(0);
    a.setVar(0, 32767).op(20).word(0);     // INC past the top
    a.setVar(1, -32768).op(21).word(1);    // DEC past the bottom
    a.setVar(2, 10).op(22).word(2).lit(5); // ADD
    a.op(23).word(2).var(2);               // SUB itself
    world.load({a.end()});
    world.run(0);
    EXPECT_EQ(vars[0], -32768);
    EXPECT_EQ(vars[1], 32767);
    EXPECT_EQ(vars[2], 0);
}

} // namespace

namespace {

// An assignment of 10 to variable 319 is dropped only in game 3, in the listed scripts, and when
// the variable is already 10 or more. The latch then holds the script's number; otherwise it is
// -1. The other cases each change one of these conditions and expect a normal store.
TEST(LifeControlFlow, ThirdGameKeepsVariable319InItsChosenScripts) {
    struct Fix {
        int game, life, before, assigned;
        int16_t after;
        bool latched;
    } cases[] = {
        {3, 734, 12, 10, 12, true},  // kept, latched
        {3, 1220, 10, 10, 10, true}, // already 10: latched as well
        {3, 734, 9, 10, 10, false},  // below 10: stored
        {3, 734, 12, 11, 11, false}, // another value: stored
        {3, 735, 12, 10, 10, false}, // another script
        {2, 734, 12, 10, 10, false}, // another game
    };
    for (const Fix& f : cases) {
        LifeWorld world(f.game);
        world.addActor(0, 1);
        // A script is found by its position, so the list is filled with empty scripts up to the
        // number that is tested.
        std::vector<LifeAssembler> scripts(size_t(f.life) + 1, LifeAssembler(f.game).end());
        // The variable table is made large enough for index 319.
        world.variables.assign(400, 0);
        // The new table may lie elsewhere in memory, so the pointer the interpreter uses has to be
        // set again. The size is in bytes: 400 values of 2 bytes are 800.
        vars = world.variables.data();
        varsSize = 800;
        LifeAssembler fix(f.game);
        fix.setVar(319, f.assigned).end();
        scripts[size_t(f.life)] = fix;
        world.load(scripts);
        vars[319] = int16_t(f.before);
        world.run(f.life);
        EXPECT_EQ(vars[319], f.after) << f.game << " " << f.life;
        EXPECT_EQ(scriptFixLatch, f.latched ? f.life : -1) << f.game << " " << f.life;
        // Script 0 is an empty one, so only the start of the run can have cleared the latch.
        world.run(0);
        EXPECT_EQ(scriptFixLatch, -1) << "each run starts with the latch cleared";
    }
}

} // namespace

namespace {

// The distance is 30000 + 30000 = 60000. Cut to 16 bits it is 60000 - 65536 = -5536, which lies
// between -6000 and -5000, so the range condition holds. The plain comparison must not cut it:
// -5536 would fail against 32767, while 60000 passes.
TEST(LifeControlFlow, RangeConditionsTakeTheLowSixteenBitsOfWideValues) {
    LifeWorld world(1);
    world.addActor(0, 1).worldX = -30000;
    world.addActor(1, 2).worldX = 30000; // DIST 60000, read as -5536
    LifeAssembler a(1);
    a.op(110).test(15, {2}).lit(-6000).lit(-5000).jump("out").setVar(0, 1).label("out");
    a.op(6).test(15, {2}).lit(32767).jump("narrow").setVar(1, 1).label("narrow"); // IF_SUP_EGAL keeps 32 bits
    world.load({a.end()});
    world.run(0);
    EXPECT_EQ(vars[0], 1);
    EXPECT_EQ(vars[1], 1);
}

} // namespace
