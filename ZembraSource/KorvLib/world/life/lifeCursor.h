// The reading position of the running LIFE script, bounded by the script's entry.
#pragma once
#include <cstddef>
#include <cstdint>

extern const int16_t* lifeCursor;      // next word of the running script
extern const int16_t* lifeScriptStart; // first word of the running script's entry
extern const int16_t* lifeScriptEnd;   // one past its last whole word
extern bool lifeRunFault;              // a read or a jump left the entry: the run stops

// The faults of a script's run that the log tells once: a damaged script runs every frame and
// would repeat its lines. Each kind of fault is told once per script and subject (the variable,
// object or opcode the line names), until the scripts are loaded again.
enum class LifeFault : uint8_t {
    missingScript,
    readPastEnd,
    jumpOutside,
    nestedTooDeep,
    instructionLimit,
    unknownOpcode,
    targetMinusOne,
    objectOutOfBounds,
    variableOutOfBounds,
    constantOutOfBounds,
    variableWriteOutOfBounds,
    constantWriteOutOfBounds,
    unhandledTest,
    testWithoutActor,
};
// Whether the fault is the first of its kind and subject in script `script` (the running one by
// default) since the scripts were loaded: the caller logs it then. `what` tells apart the lines of
// one kind that name their opcode.
bool isNewLifeFault(LifeFault kind, int subject = 0, const char* what = nullptr, int script = -2);
// The scripts were loaded again: their faults are told again, once.
void forgetToldLifeFaults();

// Binds the cursor to a script of wordCount words (a null script has none) and clears the fault.
void setLifeScript(const int16_t* words, size_t wordCount);
// The word at the cursor, advancing it; 0 with a "[LIFE]" line and the fault set past the entry.
int16_t readLifeWord();
// Moves the cursor to offset words after the word that follows the offset word; a target outside
// the entry stops the run with a "[LIFE]" line.
void takeLifeJump(const int16_t* offsetWord, int32_t offset);
// Reads an offset word and takes the jump when asked, else steps past it.
void readLifeJump(bool take);
// Word position of the cursor in its script.
int32_t lifeCursorOffset();

// Skipping: the operands of a raw opcode of the later games' numbering as the fifth game reads them.
void skipLifeInstruction(int raw);
// The operands of an operand-letter list in a game's layout.
void skipLifeOperands(const char* format, int game);
// One expression, in the fifth game's test numbering.
void skipLifeExpressionAtCursor();
// One expression, in a game's test numbering.
void skipLifeExpression(int game);
// The own operands of test type t (after its object word), in a game's numbering.
void skipLifeTestOperands(int game, int type);

// Keeps the cursor of a script run while another script is walked with it (the safety check and
// the dump), and gives it back on leaving.
struct LifeCursorScope {
    const int16_t* cursor = lifeCursor;
    const int16_t* start = lifeScriptStart;
    const int16_t* end = lifeScriptEnd;
    bool fault = lifeRunFault;
    ~LifeCursorScope() {
        lifeCursor = cursor;
        lifeScriptStart = start;
        lifeScriptEnd = end;
        lifeRunFault = fault;
    }
};
