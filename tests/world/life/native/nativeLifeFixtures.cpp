/*
 * Builds the ordered list of LIFE scripts that the generator translates and the differential tests
 * load and run. Two helpers assemble the long scripts that store test results in variables;
 * nativeLifeFixtures() puts the others together in place and gives each a name and a compared
 * flag. The compared scripts count on the starting values of NativeWorld, where variable i holds i
 * * 3 - 20 and objects 0 to 3 have actors. Both programs use the position in the list as the life
 * number, so the order matters as much as the content.
 */
#include "nativeLifeFixtures.h"

namespace {

LifeAssembler a() { return LifeAssembler(0); }

// Every test type of the first game, unprefixed, each stored in variable 10 + type.
LifeAssembler everyTest() {
    LifeAssembler s(0);
    for (int type = 1; type <= 45; ++type) {
        // Op 19 stores the expression after it in the variable its word names, so types 1 to 45
        // fill variables 11 to 55.
        s.op(19).word(10 + type % 50);
        switch (type) {
        // These types take one object number. The remainder keeps it within the eight objects: 15
        // and 39 ask about object 7, which has no actor, 19 about object 3 and 33 about object 1,
        // which have one.
        case 15:
        case 19:
        case 33:
        case 39: s.test(type, {type % 8}); break;
        // Type 17 takes a whole expression rather than a plain word, so its operand is a literal,
        // here 1.
        case 17: s.test(17).lit(type % 8); break;
        case 29: s.test(29, {7}); break;
        case 35: s.test(35, {0, 10}); break;
        case 37: s.test(37, {3}); break;
        // The literal stands in for the test because op 19 still needs a value to store.
        case 28: s.lit(28); break; // CAMERA needs a floor
        // Type 45 is not a test the translator knows; it writes a 0 in its place.
        default: s.test(type);
        }
    }
    return s.end();
}

// Every test type read on objects with and without actor and on one that does not exist.
LifeAssembler everyTestOnObjects() {
    LifeAssembler s(0);
    int variable = 0;
    // Object 1 has an actor, 5 exists without one and 9 is past the last object, so each type is
    // read in all three situations.
    for (int object : {1, 5, 9}) {
        for (int type = 1; type <= 41; ++type) {
            if (type == 28 || type == 35)
                continue; // the camera and the ground need a floor
            s.op(19).word(variable++ % 60);
            // The object prefix does not replace a test's own operands. Left out, the words of the
            // next instruction would be taken for them.
            if (type == 15 || type == 19 || type == 33 || type == 39)
                s.testOn(object, type, {2});
            else if (type == 17)
                s.testOn(object, 17).lit(2);
            else if (type == 29)
                s.testOn(object, 29, {5});
            else if (type == 37)
                s.testOn(object, 37, {1});
            else
                s.testOn(object, type);
        }
    }
    return s.end();
}

} // namespace

// The generator calls this when it writes the translations and the tests call it again when they
// run, so both must get the same list. Fifteen entries are marked compared, exactly the minimum
// the differential test asks for; clearing one flag makes that test fail.
std::vector<NativeLifeFixture> nativeLifeFixtures() {
    std::vector<NativeLifeFixture> f;
    // Variable 1 becomes 5, then 6; variable 2 goes from -14 to -15, and variable 3 from -11 to -5
    // by adding variable 1. Variable 5 takes an animation number and has 32000 taken off twice,
    // which leaves the 16-bit range, so both runs must treat the overflow alike. Numbers 500, -3
    // and 700 try an out-of-range write, increment and read.
    f.push_back({"variables",
                 a().setVar(1, 5)
                     .op(20)
                     .word(1)
                     .op(21)
                     .word(2)
                     .op(22)
                     .word(3)
                     .var(1)
                     .op(23)
                     .word(4)
                     .test(24)
                     .op(19)
                     .word(5)
                     .test(6)
                     .op(22)
                     .word(5)
                     .lit(-32000)
                     .op(22)
                     .word(5)
                     .lit(-32000)
                     .op(19)
                     .word(500)
                     .lit(9) // out of range: ignored
                     .op(20)
                     .word(-3)
                     .op(19)
                     .word(6)
                     .var(700)
                     .end(),
                 true});
    {
        LifeAssembler s(0);
        const int compare[6] = {4, 5, 6, 7, 8, 9};
        int variable = 20;
        // Six comparisons of 2 with 1, 2 and 3 give 18 cases in variables 20 to 37. A comparison
        // that fails jumps over its assignment, so a 1 marks those that held. Op 4, equality, sets
        // variable 21, while 20 and 22 keep 40 and 46. None of these variables starts at 1.
        for (int c : compare)
            for (int right : {1, 2, 3}) {
                // Every case needs a label of its own, so the variable number is part of the name.
                const std::string skip = "skip" + std::to_string(variable);
                s.op(c).lit(2).lit(right).jump(skip).setVar(variable, 1).label(skip);
                ++variable;
            }
        f.push_back({"every comparison both ways", s.end(), true});
    }
    // Op 7 jumps out once variable 1 is no longer above 0. Counting down from 6 takes six rounds,
    // which raise variable 2 from -14 to -8.
    f.push_back({"a loop counting down",
                 a().setVar(1, 6)
                     .label("top")
                     .op(21)
                     .word(1)
                     .op(20)
                     .word(2)
                     .op(7)
                     .var(1)
                     .lit(0)
                     .jump("out")
                     .gotoLabel("top")
                     .label("out")
                     .end(),
                 true});
    // Op 26 tests one value; op 29 starts with the number of values that follow. Variable 1 is
    // still -17, so every case jumps on to the next and variable 2 ends as -1.
    f.push_back({"switch, case and multi-case",
                 a().op(25)
                     .var(1)
                     .op(26)
                     .word(0)
                     .jump("notZero")
                     .setVar(2, 10)
                     .gotoLabel("done")
                     .label("notZero")
                     .op(29)
                     .word(1)
                     .word(5)
                     .jump("notFive")
                     .setVar(2, 5)
                     .gotoLabel("done")
                     .label("notFive")
                     .op(29)
                     .word(3)
                     .word(7)
                     .word(8)
                     .word(9)
                     .jump("none")
                     .setVar(2, 789)
                     .gotoLabel("done")
                     .label("none")
                     .setVar(2, -1)
                     .label("done")
                     .end(),
                 true});
    // C++ does not fix the order in which two operands of a comparison are evaluated, so the
    // translation must draw them into locals one after the other. Drawn the other way round, the
    // limits 50 and 1000 would meet different random numbers. This entry must stay at index 4,
    // where a test calls it directly.
    f.push_back({"random draws in bytecode order",
                 a().op(19)
                     .word(1)
                     .test(29, {1000})
                     .op(4)
                     .test(29, {50})
                     .test(29, {1000})
                     .jump("a")
                     .setVar(2, 1)
                     .label("a")
                     .op(22)
                     .word(3)
                     .test(29, {300})
                     .op(19)
                     .word(4)
                     .test(29, {7})
                     .op(8)
                     .test(29, {100})
                     .test(29, {100})
                     .jump("b")
                     .setVar(5, 1)
                     .label("b")
                     .end(),
                 true});
    f.push_back({"every test on the running actor", everyTest(), true});
    f.push_back({"every test on other objects", everyTestOnObjects(), true});
    {
        LifeAssembler s(0);
        // One object with an actor, one without and one that does not exist, so the statements
        // meet each kind of target.
        for (int object : {2, 6, 11}) {
            s.opOn(object, 24).word(3);      // LIFE_MODE
            // Words are signed, so this arrives as -1.
            s.opOn(object, 40).word(0xFFFF); // TYPE
            s.opOn(object, 48).word(17);     // FOUND_NAME
            s.opOn(object, 49).word(0x0123); // FOUND_FLAG
            s.opOn(object, 54).word(1);      // TEST_COL
            s.opOn(object, 55).word(12);     // FOUND_BODY
            s.opOn(object, 67).word(30);     // FOUND_WEIGHT
            s.opOn(object, 31).word(-1);     // LIFE
            s.opOn(object, 28);              // START_CHRONO, outside the target table
            // Object 6 has no actor: there the first game takes no operand of the other opcodes and
            // reads them as instructions, which no translation follows.
            if (object == 6)
                continue;
            s.opOn(object, 50).word(4);          // FOUND_LIFE
            s.opOn(object, 19).word(7).test(32); // VAR on another object: a test reads the script's actor
            s.opOn(object, 20).word(8);
        }
        f.push_back({"statements on other objects", s.end(), true});
    }
    // Constant 1 goes from 2 to 9, and variable 1 reads it back after the write. Number 99 is past
    // the 45 constants of the world, so that read must also come out alike.
    f.push_back({"constants",
                 a().op(60)
                     .word(1)
                     .lit(9)
                     .op(60)
                     .word(40)
                     .lit(9) // out of range
                     .op(19)
                     .word(1)
                     .test(37, {1})
                     .op(19)
                     .word(2)
                     .test(37, {99})
                     .end(),
                 true});
    // Op 31 changes the running actor's own life to -1 in mid-run. Op 28 comes after it, so both
    // runs must agree on what still happens once the life has changed.
    f.push_back({"inventory and objects",
                 a().op(66).word(1).op(34).word(5).op(32).word(6).op(30).word(7).op(31).word(-1).op(28).end(), true});
    // Execution jumps over the END of op 12, sets variable 1 and goes back to set variable 2. A
    // translator that stopped at the first END would lose the label it needs.
    f.push_back(
        {"code after END reached by a jump",
         a().gotoLabel("late").label("back").setVar(2, 2).op(11).setVar(3, 3).op(12).label("late").setVar(1, 1).gotoLabel("back"),
         true});
    // Variable 1 shows that the run got as far as the game over, and variable 2 must keep its -14
    // after it.
    f.push_back({"game over ends the run", a().setVar(1, 1).op(41).setVar(2, 1).end(), true});
    f.push_back({"wait for game over ends the run", a().setVar(1, 1).op(86).setVar(2, 1).end(), true});
    // Opcode 95 is followed by an assignment to variable 1, which shows whether the run goes on
    // past it. The unknown test is tried both plain and with an object prefix.
    f.push_back({"an unknown opcode and an unknown test",
                 a().rawOp(86 + 9).setVar(1, 4).op(19).word(2).test(60).op(19).word(3).testOn(1, 60).end(), true});
    // Variable 1 is -17, so the comparison with 0 fails and jumps to the zero word. As a jump
    // reaches it, that word counts as an instruction, op 0, and not as padding. The other label
    // lies just past the last word, where a jump amounts to a return.
    f.push_back({"a jump to the script's end and a final zero word at a jump target",
                 a().op(4).var(1).lit(0).jump("last").setVar(2, 1).gotoLabel("end").label("last").word(0).label("end"), true});
    // Translated only: the opcodes that need a floor, models, sound or frames.
    f.push_back({"animations and bodies",
                 a().op(1)
                     .word(1)
                     .word(2)
                     .opOn(2, 1)
                     .word(3)
                     .word(4)
                     .opOn(5, 2)
                     .word(3)
                     .word(4)
                     .op(3)
                     .test(29, {4})
                     .opOn(5, 3)
                     .lit(2)
                     .op(13)
                     .word(2)
                     .opOn(6, 13)
                     .word(2)
                     .op(14)
                     .word(1)
                     .word(2)
                     .word(3)
                     .word(4)
                     .word(5)
                     .word(6)
                     .word(7)
                     .op(15)
                     .word(1)
                     .word(2)
                     .opOn(6, 15)
                     .word(1)
                     .word(2)
                     .opOn(6, 47)
                     .word(1)
                     .word(2)
                     .word(3)
                     .word(4)
                     .word(5)
                     .opOn(6, 74)
                     .word(1)
                     .word(2)
                     .word(3)
                     .op(45)
                     .word(100)
                     .word(5)
                     .op(56)
                     .word(100)
                     .word(5)
                     .op(0)
                     .op(38)
                     .op(42)
                     .op(46)
                     .op(57)
                     .op(58)
                     .op(61)
                     .op(62)
                     .op(68)
                     .op(73)
                     .end(),
                 false});
    // Operand shapes matter here: op 16 has an expression between its fourth and fifth word, and
    // op 52 has one before its only word. The translator has to walk through the expression to
    // find what follows, or every later instruction would be read from the wrong place.
    f.push_back({"actions and objects",
                 a().op(16)
                     .word(1)
                     .word(2)
                     .word(3)
                     .word(4)
                     .test(29, {3})
                     .word(5)
                     .op(53)
                     .word(1)
                     .word(2)
                     .word(3)
                     .word(4)
                     .word(5)
                     .word(6)
                     .op(59)
                     .word(1)
                     .word(2)
                     .word(3)
                     .word(4)
                     .word(5)
                     .word(6)
                     .word(7)
                     .word(8)
                     .word(9)
                     .op(52)
                     .test(29, {3})
                     .word(1)
                     .op(70)
                     .word(1)
                     .word(2)
                     .op(71)
                     .word(1)
                     .word(2)
                     .word(3)
                     .word(4)
                     .word(5)
                     .word(6)
                     .op(72)
                     .word(1)
                     .word(2)
                     .op(76)
                     .word(1)
                     .word(2)
                     .word(3)
                     .word(4)
                     .word(5)
                     .word(6)
                     .word(7)
                     .op(37)
                     .word(1)
                     .op(82)
                     .op(83)
                     .word(1)
                     .op(51)
                     .word(2)
                     .op(33)
                     .word(3)
                     .op(18)
                     .word(1)
                     .word(2)
                     .op(17)
                     .word(3)
                     .end(),
                 false});
    // Ops 63 and 85 take two expressions, and with two draws op 63 needs locals to keep their
    // order. The last statement puts op 39 on object 3; as it is outside the target table, its
    // translation does nothing for an object without an actor.
    f.push_back({"sound, music, screen",
                 a().op(39)
                     .test(29, {3})
                     .op(63)
                     .test(29, {3})
                     .test(29, {4})
                     .op(85)
                     .var(1)
                     .lit(2)
                     .op(75)
                     .test(29, {3})
                     .word(9)
                     .op(36)
                     .var(2)
                     .word(1)
                     .word(2)
                     .op(79)
                     .op(43)
                     .word(1)
                     .op(44)
                     .word(2)
                     .op(80)
                     .word(3)
                     .op(81)
                     .word(4)
                     .op(64)
                     .word(1)
                     .op(65)
                     .word(2)
                     .op(77)
                     .word(1)
                     .op(27)
                     .op(84)
                     .op(35)
                     .word(1)
                     .word(2)
                     .word(3)
                     .op(78)
                     .word(1)
                     .word(2)
                     .word(3)
                     .opOn(3, 39)
                     .lit(5)
                     .end(),
                 false});
    // Op 19 names its variable, but the script ends before the value. The translation keeps the
    // first assignment and returns at this point.
    f.push_back({"a cut-short last instruction", a().setVar(1, 1).op(19).word(2), false});
    // The jump lands among the words of the following assignment, where no label can stand. The
    // whole script is refused and its table entry is null.
    f.push_back({"a jump into an instruction", a().op(10).word(1).setVar(1, 1).end(), false});
    // A test looks this entry up by its exact text and runs only the translation, to see the
    // instruction budget end it.
    f.push_back({"an endless loop", a().label("top").op(20).word(1).gotoLabel("top"), false});
    // Each 17 takes the next one as its operand, down to variable 2, so the translator has to nest
    // three calls.
    f.push_back({"nested FOUND", a().op(19).word(1).test(17).test(17).test(17).var(2).end(), false});
    return f;
}
