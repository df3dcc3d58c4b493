/*
 * Reads and skips the words of one LIFE script at a time through a shared cursor kept between a
 * start and an end pointer. setLifeScript has to bind a script first; readLifeWord and
 * takeLifeJump then check each move against those bounds. A move outside them, or expressions
 * nested too deep, sets lifeRunFault, which stays set until a script is bound again or a saved
 * state is restored, and the skipping loops stop on it. Skipping has to consume the same words as
 * evaluating, or an operand is later taken for an opcode.
 */
#include "world/life/lifeCursor.h"
#include "world/world.h"

#include "data/data.h"
#include "platform/platform.h"
#include "world/life/lifeOpcodes.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>
#include <tuple>

// These pointers borrow the script's words and don't own them, so the loaded script data must
// outlive the run.
const int16_t* lifeCursor = nullptr;
const int16_t* lifeScriptStart = nullptr;
const int16_t* lifeScriptEnd = nullptr;
bool lifeRunFault = false;
int32_t currentLifeNumber = -1;

namespace {

// Nested expressions deeper than this are damage, not script: the run stops before the stack does.
constexpr int kMaxExpressionDepth = 64;
// Counts the expressions now open in skipLifeExpression; the evaluator keeps its own count.
int skipDepth = 0;

int32_t scriptWords() { return int32_t(lifeScriptEnd - lifeScriptStart); }

// The faults told since the scripts were last loaded: bounded by the scripts' words, as each
// subject comes from one of them.
std::set<std::tuple<int, LifeFault, int, const char*>> toldLifeFaults;

} // namespace

// The insertion itself is the test: it succeeds only for a new combination. The default -2 means
// the running script, since -1 is already a value of currentLifeNumber. `what` is compared by
// address, not by text, so callers should pass the same literal each time.
bool isNewLifeFault(LifeFault kind, int subject, const char* what, int script) {
    return toldLifeFaults.emplace(script == -2 ? currentLifeNumber : script, kind, subject, what).second;
}

void forgetToldLifeFaults() { toldLifeFaults.clear(); }

// Leaves currentLifeNumber alone, so the caller must set it for the log lines to name the right
// script.
void setLifeScript(const int16_t* words, size_t wordCount) {
    lifeScriptStart = words;
    lifeScriptEnd = words ? words + wordCount : nullptr;
    lifeCursor = words;
    lifeRunFault = false;
}

int32_t lifeCursorOffset() { return int32_t(lifeCursor - lifeScriptStart); }

int16_t readLifeWord() {
    if (lifeCursor && lifeCursor >= lifeScriptStart && lifeCursor < lifeScriptEnd)
        return *lifeCursor++;
    // A run that has already failed logs nothing more here, as one bad read usually brings others.
    if (!lifeRunFault && isNewLifeFault(LifeFault::readPastEnd))
        std::printf("[LIFE] Script %d: read past the end of its %s, run stopped\n", currentLifeNumber,
                    countedWords(scriptWords(), "word", "words").c_str());
    lifeRunFault = true;
    // A 0 is also a valid word, so a caller that must tell them apart checks lifeRunFault.
    return 0;
}

void takeLifeJump(const int16_t* offsetWord, int32_t offset) {
    // With the offset word at position 10, an offset of 5 leads to word 16 and -11 to word 0. A
    // target equal to the word count is refused, as no word is there to run.
    const int64_t target = int64_t(offsetWord - lifeScriptStart) + 1 + offset;
    if (target < 0 || target >= scriptWords()) {
        if (!lifeRunFault && isNewLifeFault(LifeFault::jumpOutside, int(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX))))
            std::printf("[LIFE] Script %d: jump to word %lld, outside its %s, run stopped\n", currentLifeNumber,
                        static_cast<long long>(target), countedWords(scriptWords(), "word", "words").c_str());
        lifeRunFault = true;
        // Placed at the end so that later reads also fail instead of running on from the old
        // place.
        lifeCursor = lifeScriptEnd;
        return;
    }
    lifeCursor = lifeScriptStart + target;
}

void readLifeJump(bool take) {
    // Saved before the read moves the cursor, because the target is counted from the offset word.
    const int16_t* offsetWord = lifeCursor;
    const int16_t offset = readLifeWord();
    // After a failed read the offset is a made-up 0 and must not be followed.
    if (take && !lifeRunFault)
        takeLifeJump(offsetWord, offset);
}

void skipLifeTestOperands(int game, int type) {
    if (game < 0 || game >= kLifeGames || type < 0 || type >= 64)
        return;
    // The table gives a shape, not a word count: 1 is one word, 2 is two words and 3 is a whole
    // nested expression.
    switch (lifeTestOperands[game][size_t(type)]) {
    case 1: readLifeWord(); break;
    case 2:
        readLifeWord();
        readLifeWord();
        break;
    case 3: skipLifeExpression(game); break;
    default: break;
    }
}

void skipLifeExpression(int game) {
    if (lifeRunFault)
        return;
    const int16_t w = readLifeWord();
    // A literal (-1) and a variable (0) each have one more word. This has to come before the test
    // of the high bit, which -1 also has set.
    if (w == -1 || w == 0) {
        readLifeWord();
        return;
    }
    // The high bit announces an object word in front of the test's own operands: 0x8003 skips one
    // word, then the operands of test 3.
    if (w & 0x8000)
        readLifeWord();
    // This function and skipLifeTestOperands call each other, so damaged data could otherwise
    // recurse until the stack overflows.
    if (skipDepth >= kMaxExpressionDepth) {
        if (!lifeRunFault && isNewLifeFault(LifeFault::nestedTooDeep))
            std::printf("[LIFE] Script %d: expressions nested deeper than %d, run stopped\n", currentLifeNumber,
                        kMaxExpressionDepth);
        lifeRunFault = true;
        return;
    }
    ++skipDepth;
    skipLifeTestOperands(game, w & 0x7FFF);
    --skipDepth;
}

void skipLifeExpressionAtCursor() { skipLifeExpression(ORVANE); }

namespace {

// The operands of an operand-letter list, each expression skipped by skipExpression.
template <typename SkipExpression> void skipOperandLetters(const char* format, SkipExpression skipExpression) {
    // A null list stands for an opcode without operands to skip.
    if (!format)
        return;
    for (const char* letter = format; *letter && !lifeRunFault; ++letter) {
        switch (*letter) {
        case 'W':
        case 'J': readLifeWord(); break;
        case 'E': skipExpression(); break;
        // A count of 3 takes five words: the count, three values and the offset. A count of zero
        // or less still takes the offset.
        case 'C': { // count, values, offset
            const int16_t count = readLifeWord();
            for (int i = 0; i < count && !lifeRunFault; ++i)
                readLifeWord();
            readLifeWord();
            break;
        }
        case 'L': {
            const int16_t count = readLifeWord();
            for (int i = 0; i < count && !lifeRunFault; ++i)
                skipExpression();
            break;
        }
        // The count is of pairs and is unsigned: 2 skips four words after it, and 0xFFFF means
        // 65535 pairs, a loop that the fault ends at the script's end.
        case 'P': {
            const uint16_t count = uint16_t(readLifeWord());
            for (int i = 0; i < 2 * int(count) && !lifeRunFault; ++i)
                readLifeWord();
            break;
        }
        default: break;
        }
    }
}

} // namespace

void skipLifeOperands(const char* format, int game) {
    skipOperandLetters(format, [game] { skipLifeExpression(game); });
}

void skipLifeInstruction(int raw) {
    // A number outside the table moves nothing, so the cursor stays just after the opcode.
    if (raw < 0 || raw >= kLifeRawOpcodesLaterGames)
        return;
    skipOperandLetters(lifeOperandFormats[raw], skipLifeExpressionAtCursor);
}
