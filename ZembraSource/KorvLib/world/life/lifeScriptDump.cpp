// The LIFE script dump. Every line is fixed to the character: validation compares a fresh dump of
// a script with the block an earlier run wrote, so any change of the bytes must change the text.
// Operands are read in the running game's layout, so the cursor stays on the instructions of every
// game; the lines show the first game's operands, and an opcode that another game encodes
// otherwise prints its operands in order.
#include "world/life/lifeScriptDump.h"
#include "world/world.h"

#include "data/data.h"
#include "platform/platform.h"
#include "world/gameData.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeOpcodes.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Set only while dumpAllLifeScripts runs; when null, printLifeDump skips the file.
FILE* lifeDumpFile = nullptr;
// Set only inside captured(), where it points to a local string. While it is set, dump text stays
// off stdout.
std::string* lifeDumpCapture = nullptr;

// Tested after an instruction's line is printed, so a runaway walk ends once 10,001 instructions
// are out.
constexpr int kDumpInstructionLimit = 10000;
// Deeper nesting of FOUND is damage; the text stops there and the walk ends.
constexpr int kMaxDumpDepth = 64;

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// The result is cut at 255 characters, so it suits short pieces; text of open length, such as
// operand lists, is joined as strings instead.
std::string format(const char* pattern, ...) {
    char buffer[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// Consumes one word and prints it as signed decimal: 0xFFFF becomes -1. Each call moves the
// cursor, so callers must fix the order of their calls.
std::string word() { return std::to_string(int(readLifeWord())); }

// Tests of an expression: their name and whether the object prefix ("self." or "worldObj[n].")
// stands before it.
struct TestName {
    // Null marks a type without a known name; expression() then prints UNKNOWN_FIELD with a
    // number.
    const char* name;
    bool prefixed;
};

// Indexed directly by test type, which starts at 1. Entry 0 is a placeholder, because a head word
// of 0 means a variable and testName never looks it up.
const TestName sharedTests[34] = {
    {nullptr, false},    {"COL", true},      {"HARD_DEC", true},      {"HARD_COL", true},   {"HIT", true},
    {"HIT_BY", true},    {"ANIM", true},     {"END_ANIM", true},      {"FRAME", true},      {"END_FRAME", true},
    {"BODY", true},      {"MARK", true},     {"NUM_TRACK", true},     {"CHRONO", true},     {"ROOM_CHRONO", true},
    {"DIST", true},      {"COL_BY", true},   {"FOUND", false},        {"ACTION", false},    {"POSREL", true},
    {"KEYBOARD", false}, {"BUTTON", false},  {"COL_OR_COL_BY", true}, {"ALPHA", true},      {"BETA", true},
    {"GAMMA", true},     {"IN_HAND", false}, {"HIT_FORCE", true},     {"CAMERA", false},    {"RANDOM", false},
    {"FALLING", true},   {"ROOM", true},     {"LIFE", true},          {"OBJ_FOUND", false},
};
const TestName firstGameTestNames[6] = {
    {"ROOM_Y", true}, {"TEST_ZV_END_ANIM", false}, {"CURRENT_MUSIC", false}, {"CVars", false}, {"STAGE", true}, {"THROWN", false},
};
const TestName laterGameTestNames[4] = {{"CURRENT_MUSIC", false}, {"CVars", false}, {"STAGE", true}, {"THROWN", false}};

// Types 1 to 33 are common to the games; from 34 on the numbering splits. Type 34 is ROOM_Y in
// game 0 but CURRENT_MUSIC elsewhere, and game 0 has CURRENT_MUSIC at 36.
TestName testName(int game, int type) {
    if (type >= 1 && type <= 33)
        return sharedTests[type];
    if (game == 0 && type >= 34 && type <= 39)
        return firstGameTestNames[type - 34];
    if (game != 0 && type >= 34 && type <= 37)
        return laterGameTestNames[type - 34];
    // An unknown test keeps the object prefix, so the line still shows which object it was asked
    // of.
    return {nullptr, true};
}

// Decodes one expression recursively from its head word: -1 is followed by a constant, 0 by a
// variable number, and anything else is a test with its operands. It must consume exactly the
// words of the expression, or every later instruction of the dump is misread.
std::string expression(int game, int depth) {
    const int16_t head = readLifeWord();
    // Has to come before the test of the top bit, which -1 also has set; otherwise a constant
    // would be taken for a test on another object.
    if (head == -1)
        return word();
    if (head == 0)
        return "vars[" + word() + "]";
    std::string prefix = "self.";
    // The top bit says that an object number follows, before the test's own operands. Head 0x8001
    // and then 3 starts the text "worldObj[3].COL". The number is consumed even if the test shows
    // no prefix.
    if (head & 0x8000)
        prefix = "worldObj[" + word() + "].";
    const int type = head & 0x7FFF;
    const TestName test = testName(game, type);
    std::string text = test.prefixed ? prefix : std::string();
    // The number shown is the type less one: type 40 prints UNKNOWN_FIELD_0x27.
    text += test.name ? test.name : format("UNKNOWN_FIELD_0x%02X", type - 1);
    // The code from the table is 1 or 2 for that many plain words and 3 for a nested expression. A
    // game or type outside the table counts as having no operands, which also keeps the index in
    // bounds.
    const int operands = game >= 0 && game < kLifeGames && type < 64 ? lifeTestOperands[game][size_t(type)] : 0;
    const bool cvars = test.name && std::strcmp(test.name, "CVars") == 0;
    switch (operands) {
    case 1:
        text += cvars ? '[' : '(';
        text += word();
        text += cvars ? ']' : ')';
        break;
    case 2: {
        // Read in a statement of its own, because C++ does not fix which side of a + is evaluated
        // first and two reads in one sum could swap the operands.
        const std::string first = word();
        text += "(" + first + ", " + word() + ")";
        break;
    }
    case 3:
        if (depth >= kMaxDumpDepth) {
            // Printed with printf rather than printLifeDump, so the message stays out of the dump
            // file and captured text; an earlier fault suppresses it.
            if (!lifeRunFault)
                std::printf("[LIFE] Script %d: expressions nested deeper than %d, dump stopped\n", currentLifeNumber,
                            kMaxDumpDepth);
            // Raising the fault stops the operand loops and the main loop of dumpLifeBytecode, so
            // the damaged script ends after the current line.
            lifeRunFault = true;
            return text + "(...)";
        }
        text += '(';
        text += expression(game, depth + 1);
        text += ')';
        break;
    default: break;
    }
    return text;
}

// One instruction's operands as text, in the order of a game's layout.
struct Operands {
    // Items follow layout letters, not words: C adds two, its value list and its jump, while the
    // other known letters add one each.
    std::vector<std::string> items;
    // An operand a cut-short instruction lacks reads as 0, as the cursor gives it.
    std::string item(size_t i) const { return i < items.size() ? items[i] : "0"; }
    std::string joined() const {
        std::string text;
        for (size_t i = 0; i < items.size(); ++i)
            text += (i ? ", " : "") + items[i];
        return text;
    }
};

// Walks the layout letter by letter and turns the words at the cursor into text. A null layout
// reads nothing, and a fault ends the walk early, which leaves fewer items than letters.
Operands readOperands(const char* layout, int game) {
    Operands out;
    for (const char* letter = layout; letter && *letter && !lifeRunFault; ++letter) {
        switch (*letter) {
        case 'W':
        case 'J': out.items.push_back(word()); break;
        case 'E': out.items.push_back(lifeExprToPseudoC(game)); break;
        // A count, that many values, then the jump. The words 2, 5, 7, 12 give the items "5, 7"
        // and "12". With a count of zero or less the list is empty and the jump is still read.
        case 'C': {
            const int count = readLifeWord();
            std::string values;
            for (int i = 0; i < count && !lifeRunFault; ++i)
                values += (i ? ", " : "") + word();
            out.items.push_back(values);
            out.items.push_back(word());
            break;
        }
        // A count followed by that many full expressions, gathered in braces as a single item.
        case 'L': {
            const int count = readLifeWord();
            std::string list;
            for (int i = 0; i < count && !lifeRunFault; ++i)
                list += (i ? ", " : "") + lifeExprToPseudoC(game);
            out.items.push_back("{" + list + "}");
            break;
        }
        case 'P': {
            // Taken as unsigned, so a count with its top bit set stays a large positive number;
            // the loop then relies on lifeRunFault to end early.
            const int count = uint16_t(readLifeWord());
            std::string pairs;
            for (int i = 0; i < count && !lifeRunFault; ++i) {
                // The frame is read before the format call, since the order in which function
                // arguments are evaluated is not fixed.
                const std::string frame = word();
                pairs += format("%s{frame=%s, sample=%s}", i ? ", " : "", frame.c_str(), word().c_str());
            }
            out.items.push_back(pairs);
            break;
        }
        default: break;
        }
    }
    return out;
}

// The line of an opcode whose operands follow the first game's layout: `%` marks each operand in
// order; `prefixed` lines carry the target prefix.
struct DumpLine {
    // The layout the pattern was written for. dumpLifeBytecode compares it with the running game's
    // layout before it trusts the pattern's labels.
    const char* layout;
    // `#` stands for the opcode's name. Null means that dumpLine has no line for the opcode.
    const char* pattern;
    bool prefixed;
};

// Keyed by canonical number, so one table serves the games. When a layout here changes, the number
// of `%` marks must change with it: C would need two marks, the other letters one.
DumpLine dumpLine(int canonical) {
    switch (canonical) {
    case 0:
    case 27:
    case 28:
    case 38:
    case 41:
    case 42:
    case 46:
    case 57:
    case 58:
    case 61:
    case 62:
    case 68:
    case 73:
    case 79:
    case 82:
    case 84:
    case 86:
    case 89:
    case 91:
    case 96:
    case 103: return {"", "#();", false};
    case 17:
    case 30:
    case 32:
    case 33:
    case 34:
    case 37:
    case 43:
    case 44:
    case 51:
    case 64:
    case 65:
    case 66:
    case 77:
    case 80:
    case 81:
    case 83:
    case 88:
    case 92:
    case 98:
    case 99:
    case 102: return {"W", "#(%);", false};
    case 13:
    case 24:
    case 31:
    case 48:
    case 50:
    case 54:
    case 55:
    case 67: return {"W", "#(%);", true};
    case 1:
    case 2:
    case 15:
    case 90: return {"WW", "#(%, %);", true};
    case 18:
    case 45:
    case 56:
    case 70:
    case 72:
    case 93:
    case 94: return {"WW", "#(%, %);", false};
    case 74: return {"WWW", "#(%, %, %);", true};
    case 47: return {"WWWWW", "#(%, %, %, %, %);", true};
    case 100: return {"WWW", "#(%, %, %);", false};
    case 71:
    case 104: return {"WWWWWW", "#(%, %, %, %, %, %);", false};
    case 76: return {"WWWWWWW", "#(%, %, %, %, %, %, %);", false};
    case 14: return {"WWWWWWW", "#(stand=%, walk=%, run=%, stop=%, back=%, turnR=%, turnL=%);", false};
    case 16: return {"WWWWEW", "#(anim=%, frame=%, group=%, hitbox=%, force=%, next=%);", false};
    case 53: return {"WWWWWW", "#(anim=%, frame=%, emit=%, zv=%, force=%, next=%);", false};
    case 59: return {"WWWWWWWWW", "#(%, x=%, y=%, z=%, room=%, stage=%, a=%, b=%, g=%);", false};
    // The voc operand is missing from some layouts; dumpLifeBytecode then supplies -1 for it, here
    // and for 106.
    case 35: return {"WWW", "#(type=%, index=%, voc=%);", false};
    case 106: return {"WWWWWWWWW", "#(%, %, %, %, %, %, %, %, voc=%);", false};
    case 78: return {"WWW", "#(%, delay=%, sample=%);", false};
    case 3: return {"E", "#(%);", true};
    case 97: return {"EE", "#(%, %);", true};
    case 39:
    case 69: return {"E", "#(%);", false};
    case 63:
    case 85: return {"EE", "#(%, %);", false};
    case 52: return {"EW", "#(%, %);", false};
    case 75: return {"EW", "#(%, freq=%);", false};
    case 36: return {"EWW", "#(%, anim=%, frame=%);", false};
    case 101: return {"EWW", "#(%, %, %);", false};
    case 19: return {"WE", "vars[%] = %;", false};
    case 20: return {"W", "vars[%]++;", false};
    case 21: return {"W", "vars[%]--;", false};
    case 22: return {"WE", "vars[%] += %;", false};
    case 23: return {"WE", "vars[%] -= %;", false};
    case 60:
    case 95: return {"WE", "CVars[%] = %;", false};
    // Reached by opcodes that dumpLifeBytecode writes itself, such as 4 to 9, and by unknown ones,
    // which end up as UNHANDLED.
    default: return {nullptr, nullptr, false};
    }
}

// Only the pattern is scanned, never the inserted text, so an operand containing `#` or `%` would
// come out unchanged. "vars[%] += %;" with the items 3 and 5 gives "vars[3] += 5;".
std::string fill(const char* pattern, const char* name, const Operands& operands) {
    std::string text;
    size_t next = 0;
    for (const char* c = pattern; *c; ++c) {
        if (*c == '#')
            text += name;
        else if (*c == '%')
            text += operands.item(next++);
        else
            text += *c;
    }
    return text;
}

// Indexed by canonical opcode less 4: opcode 4 is "==" and opcode 9 is "<". The order must follow
// the opcode numbers.
const char* const comparisons[6] = {"==", "!=", ">=", ">", "<=", "<"};

} // namespace

// Formats once, then sends the text to each active target. One call carries at most 4,095
// characters; anything longer is cut, its closing newline included.
void printLifeDump(const char* pattern, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    if (!lifeDumpCapture)
        std::fputs(buffer, stdout);
    // An open dump file receives the text even during a capture. Both get it without escape
    // sequences, while stdout keeps them.
    if (lifeDumpFile || lifeDumpCapture) {
        const std::string plain = stripAnsiCodes(buffer);
        if (lifeDumpFile)
            std::fputs(plain.c_str(), lifeDumpFile);
        if (lifeDumpCapture)
            *lifeDumpCapture += plain;
    }
}

std::string stripAnsiCodes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\x1B') {
            out += text[i];
            continue;
        }
        // A sequence runs from the escape character to the next 'm', so "\x1B[31mred" becomes
        // "red". If no 'm' follows, the rest of the text is dropped.
        const size_t m = text.find('m', i);
        if (m == std::string::npos)
            break;
        i = m;
    }
    return out;
}

// The range test guards the name lookup, as remapLifeOpcode can give a negative number for an
// opcode the game does not have.
const char* getNativeOpcodeName(int canonical) {
    return canonical >= 0 && canonical <= 107 ? getLifeOpcodeName(canonical) : "UNKNOWN";
}

std::string lifeExprToPseudoC(int game) { return expression(game, 0); }

// Walks the script once from start to end, without following jumps, and prints a line for each
// instruction. Each branch must consume all operands of its opcode, because the next word is taken
// as the next opcode. Nesting is only estimated from the opcodes met, for the indentation.
void dumpLifeBytecode(int32_t lifeNumber, const int16_t* words, int32_t byteSize, int game) {
    LifeCursorScope keep;
    // Messages printed during the walk name currentLifeNumber, so it is switched to the dumped
    // script and put back at the end for whoever was running.
    const int32_t keepLifeNumber = currentLifeNumber;
    currentLifeNumber = lifeNumber;
    // Bytes become whole words: 7 bytes give 3 words. A size of zero or less gives an empty
    // script, whose block has only its heading and closing lines.
    setLifeScript(words, byteSize > 0 ? size_t(byteSize) / 2 : 0);

    printLifeDump("\n");
    printLifeDump("[LIFE] ========== LIFE SCRIPT %d (size: %s) ==========\n", lifeNumber,
                  countedWords(byteSize, "byte", "bytes").c_str());
    printLifeDump("// Decompiled from LISTLIFE entry %d\n", lifeNumber);
    printLifeDump("// void life_%d(int lifeNum, bool callFoundLife)\n\n", lifeNumber);

    int depth = 0;
    int count = 0;
    while (lifeCursor < lifeScriptEnd && !lifeRunFault) {
        // Byte offset of the instruction, taken before its opcode is read: the third word prints
        // as 0004.
        const int offset = int(lifeCursor - lifeScriptStart) * 2;
        // Built before the opcode changes the depth, so a line that opens a block stands at the
        // outer level and its body one step, four spaces, further in.
        std::string indent(size_t(depth) * 4, ' ');
        const int16_t opcode = readLifeWord();
        // A zero as the very last word is neither printed nor counted. Anywhere else it is treated
        // as opcode 0.
        if (opcode == 0 && lifeCursor == lifeScriptEnd)
            break;
        std::string prefix;
        // The target object's number sits between the opcode and its operands. It must be read
        // here even for lines that do not show the prefix.
        if (opcode & 0x8000)
            prefix = "worldObj[" + word() + "].";
        const int raw = opcode & 0x7FFF;
        const int canonical = remapLifeOpcode(game, raw);
        // A negative canonical number gets no layout, so the instruction falls through to
        // UNHANDLED and none of its operands are consumed.
        const char* layout = canonical >= 0 ? getLifeOperandFormat(game, canonical) : nullptr;
        const char* name = getNativeOpcodeName(canonical);

        std::string line;
        if (canonical >= 4 && canonical <= 9) {
            // Two expressions and a jump: items 0 and 1 are the sides of the comparison, item 2 is
            // the distance taken when it fails.
            const Operands o = readOperands(layout, game);
            line = "if (" + o.item(0) + " " + comparisons[canonical - 4] + " " + o.item(1) + ") { // else jump +" + o.item(2);
            ++depth;
        } else if (canonical == LM_GOTO) {
            const int jump = readLifeWord();
            // A forward jump leaves the nesting alone. A backward one is shown as the end of a
            // block, so the indent is rebuilt one level further out for this same line.
            if (jump >= 0) {
                line = format("goto +%d;", jump);
            } else {
                depth = depth > 0 ? depth - 1 : 0;
                indent.assign(size_t(depth) * 4, ' ');
                line = format("} // end-if (goto %d)", jump);
            }
        } else if (canonical == LM_RETURN || canonical == LM_END) {
            line = canonical == LM_RETURN ? "return;" : "end;";
            // The return itself keeps its indent; the lines after it move out. Stopping at 0 keeps
            // the conversion to size_t from turning a negative depth into a huge indent.
            depth = depth > 0 ? depth - 1 : 0;
        } else if (canonical == LM_SWITCH) {
            line = "switch (" + lifeExprToPseudoC(game) + ") {";
            ++depth;
        } else if (canonical == LM_CASE) {
            // The value precedes the jump in the script, so it is read first, in its own
            // statement.
            const std::string value = word();
            line = "case " + value + ": // else jump +" + word();
            ++depth;
        } else if (canonical == LM_MULTI_CASE) {
            const Operands o = readOperands("C", game);
            line = "case " + o.item(0) + ": // else jump +" + o.item(1);
            ++depth;
        } else if (canonical == LM_TYPE && layout && std::strcmp(layout, "W") == 0) {
            // Only the low nine bits are shown: 0x0E01 prints as 0x1, and -1 as 0x1FF.
            line = prefix + format("TYPE(0x%X);", unsigned(uint16_t(readLifeWord())) & 0x1FFu);
        } else if (canonical == LM_FOUND_FLAG && layout && std::strcmp(layout, "W") == 0) {
            // The word is widened with its sign, so -1 prints as 0xFFFFFFFF rather than 0xFFFF.
            line = prefix + format("FOUND_FLAG(0x%X);", unsigned(int32_t(readLifeWord())));
        } else if (canonical == 105 && layout) {
            // This opcode has no pattern in dumpLine; its operands are simply listed in the order
            // of the game's layout.
            line = std::string(name) + "(" + readOperands(layout, game).joined() + ");";
        } else if (const DumpLine shape = dumpLine(canonical); shape.pattern && layout) {
            Operands o = readOperands(layout, game);
            // These two layouts are one word short of the pattern's. Adding -1 lets the pattern
            // still be used: opcode 35 with the words 1 and 4 ends in "(type=1, index=4,
            // voc=-1);".
            const bool lacksVoc =
                (canonical == 35 && std::strcmp(layout, "WW") == 0) || (canonical == 106 && std::strcmp(layout, "WWWWWWWW") == 0);
            if (lacksVoc)
                o.items.push_back("-1");
            if (lacksVoc || std::strcmp(layout, shape.layout) == 0)
                line = (shape.prefixed ? prefix : std::string()) + fill(shape.pattern, name, o);
            else // this game encodes the opcode otherwise: its operands in order
                line = (shape.prefixed ? prefix : std::string()) + name + "(" + o.joined() + ");";
        } else {
            // The operands are read only to move the cursor on, and their text is dropped. The
            // line shows the raw opcode number, not the canonical one.
            readOperands(layout, game);
            line = format("%s(opcode=0x%02X); // UNHANDLED", name, raw);
        }
        printLifeDump("%s/* %04X */ %s\n", indent.c_str(), offset, line.c_str());

        if (++count > kDumpInstructionLimit) {
            printLifeDump("[LIFE] Decompiler safety limit reached for Life %d\n", lifeNumber);
            break;
        }
    }
    // Printed however the loop ended. captureLifeScriptBlock and readLifeDumpBlocks look for this
    // wording to find the end of a block, so all three must change together.
    printLifeDump("[LIFE] ========== END LIFE SCRIPT %d (%s) ==========\n\n", lifeNumber,
                  countedWords(count, "instruction", "instructions").c_str());
    currentLifeNumber = keepLifeNumber;
}

void dumpLifeScript(int32_t lifeNumber) {
    // A missing list or entry yields one message and no heading or closing line, so no block can
    // be cut from it.
    const uint8_t* entry = listLife ? listLife->get(lifeNumber) : nullptr;
    if (!entry) {
        printLifeDump("[LIFE] Life script %d not found in LISTLIFE\n", lifeNumber);
        return;
    }
    const int32_t size = getPakSize("LISTLIFE", lifeNumber);
    // The cache holds the entry's bytes; the walk never reads past what it holds.
    const int32_t held = listLife->sizeOf(lifeNumber);
    dumpLifeBytecode(lifeNumber, reinterpret_cast<const int16_t*>(entry), size < held ? size : held, int(gameId));
}

// Opens the file, dumps the entries through printLifeDump, then closes it. If the file cannot be
// opened, the dump still goes to the log.
void dumpAllLifeScripts() {
    lifeDumpFile = std::fopen("LISTLIFE_dump.txt", "w");
    if (!lifeDumpFile)
        std::printf("[LIFE] Could not open LISTLIFE_dump.txt for writing\n");
    printLifeDump("// LISTLIFE Bytecode Dump - Decompiled to pseudo-C\n");
    printLifeDump("// Auto-generated by VELD Gloamrest native life script system\n\n");
    int count = 0;
    const int entries = getPakNumFiles("LISTLIFE");
    for (int i = 0; i < entries; ++i) {
        // Empty entries are skipped without renumbering, so a script's number remains its index
        // and the total can be lower than the number of entries.
        if (getPakSize("LISTLIFE", i) <= 0)
            continue;
        dumpLifeScript(i);
        ++count;
    }
    printLifeDump("\n");
    printLifeDump("// Total: %s dumped\n", countedWords(count, "life script", "life scripts").c_str());
    if (lifeDumpFile) {
        std::fclose(lifeDumpFile);
        // Cleared after closing so that later dumps do not write to a closed file.
        lifeDumpFile = nullptr;
        std::printf("[LIFE] Dumped %s to LISTLIFE_dump.txt\n", countedWords(count, "life script", "life scripts").c_str());
    }
}

namespace {
// Redirects printLifeDump into a local string while `dump` runs, and clears the pointer before
// that string goes away. Captures must not be nested: an inner one would leave the outer without a
// target.
template <typename Dump> std::string captured(Dump dump) {
    std::string text;
    lifeDumpCapture = &text;
    dump();
    lifeDumpCapture = nullptr;
    return text;
}
} // namespace

std::string captureLifeScriptDump(int32_t lifeNumber) {
    return captured([&] { dumpLifeScript(lifeNumber); });
}

std::string captureLifeBytecodeDump(int32_t lifeNumber, const int16_t* words, int32_t byteSize, int game) {
    return captured([&] { dumpLifeBytecode(lifeNumber, words, byteSize, game); });
}

std::string captureLifeScriptBlock(int32_t lifeNumber) {
    std::string text = captureLifeScriptDump(lifeNumber);
    // Skips the blank line that dumpLifeBytecode prints ahead of the heading.
    const size_t start = text.find("[LIFE]");
    if (text.size() < 6 || start == std::string::npos)
        return text;
    text.erase(0, start);
    // The bracket after the number keeps script 1 from matching the closing line of script 12.
    const std::string closing = format("[LIFE] ========== END LIFE SCRIPT %d (", lifeNumber);
    const size_t close = text.find(closing);
    if (close != std::string::npos) {
        const size_t lineEnd = text.find('\n', close);
        // Keeps the closing line's own newline and drops the blank line after it, which makes the
        // text comparable with a block collected by readLifeDumpBlocks.
        if (lineEnd != std::string::npos)
            text.erase(lineEnd + 1);
    }
    return text;
}

// Collects the text between matching heading and closing lines. When the file cannot be opened the
// map is empty and `opened` stays false, which tells this apart from a file without blocks.
LifeDumpBlocks readLifeDumpBlocks(const char* path) {
    LifeDumpBlocks blocks;
    FILE* file = std::fopen(path, "r");
    if (!file)
        return blocks;
    blocks.opened = true;
    // Larger than the buffer of printLifeDump, so a line written by one call is read whole.
    char line[8192];
    bool open = false;
    int32_t number = 0;
    std::string text;
    while (std::fgets(line, sizeof line, file)) {
        int found = 0;
        // A closing line cannot match here, because it has END before LIFE. A heading met inside
        // an open block starts afresh and discards the unfinished text.
        if (std::sscanf(line, "[LIFE] ========== LIFE SCRIPT %d", &found) == 1) {
            open = true;
            number = found;
            text = line;
            continue;
        }
        if (!open)
            continue;
        text += line;
        // The block is stored only when the closing number equals the heading's, so one cut off by
        // the end of the file is left out.
        if (std::sscanf(line, "[LIFE] ========== END LIFE SCRIPT %d", &found) == 1 && found == number) {
            blocks.byLife[number] = text;
            text.clear();
            open = false;
        }
    }
    std::fclose(file);
    return blocks;
}
