// The LIFE-to-source translator. A script becomes one function: labels and gotos for its jumps, a
// local for SWITCH, and one run-time call per other opcode. The text must do what the interpreter
// does with the same bytecode, so: the operands of one statement are evaluated into locals in
// bytecode order when more than one of them calls something, GAME_OVER and WAIT_GAME_OVER end the
// function, a jump out of the script ends it, and a script that jumps into the middle of an
// instruction is not translated at all.
#include "world/life/nativeLifeTranslator.h"
#include "world/world.h"

#include "data/data.h"
#include "platform/platform.h"
#include "world/gameData.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeOpcodes.h"
#include "world/life/lifeScriptDump.h"
#include "world/life/nativeLife.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

FILE* nativeSourceFile = nullptr;
std::string* nativeSourceCapture = nullptr;
int translatorGame = 0;

const char* const kGeneratedFileName = "nativeLifeScripts_generated.cpp";
constexpr int kTranslateInstructionLimit = 10000;
constexpr int kMaxTranslationDepth = 64;
constexpr int kHighestTranslatedOpcode = 107;

std::string lifeWordText() { return std::to_string(int(readLifeWord())); }

// Getters of the tests without the object prefix, by test type (first game's numbering).
const char* const getterNames[40] = {
    nullptr,         "COL",      "HARD_DEC",    "HARD_COL",  "HIT",           "HIT_BY",
    "ANIM",          "END_ANIM", "FRAME",       "END_FRAME", "BODY",          "MARK",
    "NUM_TRACK",     "CHRONO",   "ROOM_CHRONO", "DIST",      "COL_BY",        "FOUND",
    "ACTION",        "POSREL",   "KEYBOARD",    "BUTTON",    "COL_OR_COL_BY", "ALPHA",
    "BETA",          "GAMMA",    "IN_HAND",     "HIT_FORCE", "CAMERA",        "RANDOM",
    "FALLING",       "ROOM",     "LIFE",        "OBJ_FOUND", "ROOM_Y",        "TEST_ZV_END_ANIM",
    "CURRENT_MUSIC", "CVAR",     "STAGE",       "THROWN",
};

const char* getterName(int game, int type) {
    if (type < 1 || type > 39 || (game != 0 && type > 33))
        return nullptr;
    return getterNames[type];
}

std::string expression(int depth);

// The test's own operands after its head word (and object word), as argument texts.
std::vector<std::string> testOperands(int type, int depth) {
    const int kind = type < 64 ? lifeTestOperands[translatorGame][size_t(type)] : 0;
    std::vector<std::string> items;
    if (kind == 3) {
        if (depth >= kMaxTranslationDepth) {
            lifeRunFault = true;
            items.push_back("0");
        } else {
            items.push_back(expression(depth + 1));
        }
    } else {
        for (int i = 0; i < kind; ++i)
            items.push_back(lifeWordText());
    }
    return items;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i ? ", " : "") + items[i];
    return text;
}

std::string expression(int depth) {
    const int16_t head = readLifeWord();
    if (head == -1)
        return lifeWordText();
    if (head == 0)
        return "life_GetVar(" + lifeWordText() + ")";
    const int type = head & 0x7FFF;
    if (head & 0x8000) {
        const std::string object = lifeWordText();
        std::string text = "life_ObjGetField(" + object + ", " + formatHexByte(type - 1);
        for (const std::string& operand : testOperands(type, depth))
            text += ", " + operand;
        return text + ")";
    }
    const std::vector<std::string> operands = testOperands(type, depth);
    if (const char* name = getterName(translatorGame, type))
        return std::string("life_Get") + name + "(" + joined(operands) + ")";
    return "/* UNKNOWN_FIELD_" + formatHexByte(type - 1) + " */ 0";
}

// One instruction as read: where it stands, what it is, its operands and its jump.
struct Operand {
    char kind;        // 'W' word, 'E' expression, 'V' case values, 'P' sequence pairs
    std::string text; // for 'V' and 'P' the items joined by ", "
    int count = 0;    // items of 'V' and 'P'
};

struct Instruction {
    int offset = 0; // bytes from the script's start
    int raw = 0;
    int canonical = -1;
    int target = -1; // world object of the target prefix
    bool hasTarget = false;
    bool cutShort = false;
    bool unhandled = false;
    int jump = -1; // byte offset a jump goes to
    bool hasJump = false;
    std::vector<Operand> operands;
};

const char* translatedOperandLayout(int canonical) {
    if (const char* layout = getLifeOperandFormat(translatorGame, canonical))
        return layout;
    return "";
}

void readOperands(Instruction& in) {
    for (const char* letter = translatedOperandLayout(in.canonical); *letter && !lifeRunFault; ++letter) {
        switch (*letter) {
        case 'W': in.operands.push_back({'W', lifeWordText()}); break;
        case 'E': in.operands.push_back({'E', lifeExprToNative()}); break;
        case 'J': {
            const int at = lifeCursorOffset();
            const int16_t offset = readLifeWord();
            in.jump = 2 * (at + 1 + offset);
            in.hasJump = true;
            break;
        }
        case 'C': {
            const int count = readLifeWord();
            Operand values{'V', ""};
            for (int i = 0; i < count && !lifeRunFault; ++i) {
                values.text += (i ? " && switchVal != " : "switchVal != ") + lifeWordText();
                ++values.count;
            }
            in.operands.push_back(values);
            const int at = lifeCursorOffset();
            const int16_t offset = readLifeWord();
            in.jump = 2 * (at + 1 + offset);
            in.hasJump = true;
            break;
        }
        case 'P': {
            const int count = uint16_t(readLifeWord());
            Operand pairs{'P', ""};
            for (int i = 0; i < count && !lifeRunFault; ++i) {
                const std::string frame = lifeWordText();
                pairs.text += (i ? ", " : " ") + frame + ", " + lifeWordText();
                ++pairs.count;
            }
            in.operands.push_back(pairs);
            break;
        }
        default: // a list of expressions: no statement translates it
            in.unhandled = true;
            skipLifeOperands(letter, translatorGame);
            return;
        }
    }
}

// Every instruction of a script, read in the running game's layout; the walk ends at the end of
// the entry, at a cut-short instruction or after the instruction limit.
std::vector<Instruction> walkScript(const int16_t* words, int32_t byteSize) {
    std::vector<Instruction> out;
    LifeCursorScope keep;
    setLifeScript(words, size_t(byteSize > 0 ? byteSize : 0) / 2);
    int count = 0;
    while (lifeCursor < lifeScriptEnd) {
        Instruction in;
        in.offset = 2 * lifeCursorOffset();
        // A final zero word is run as what it is, DO_MOVE, as the interpreter runs it.
        const int16_t opcode = readLifeWord();
        in.raw = opcode & 0x7FFF;
        if (opcode & 0x8000) {
            in.hasTarget = true;
            in.target = readLifeWord();
        }
        in.canonical = remapLifeOpcode(translatorGame, in.raw);
        if (in.canonical < 0 || in.canonical > kHighestTranslatedOpcode) {
            in.unhandled = true;
            if (in.canonical > kHighestTranslatedOpcode) // later games: keep the walk on the instructions
                skipLifeOperands(translatedOperandLayout(in.canonical), translatorGame);
        } else {
            readOperands(in);
        }
        in.cutShort = lifeRunFault;
        out.push_back(in);
        if (lifeRunFault || ++count > kTranslateInstructionLimit)
            break;
    }
    return out;
}

struct ScriptText {
    std::set<int> starts; // offsets of the instructions
    std::set<int> labels; // offsets jumped to inside the script
    bool faithful = true; // no jump lands inside an instruction, no target prefix names -1
    int32_t byteSize = 0;
};

ScriptText analyse(const std::vector<Instruction>& code, std::set<int> labels, int32_t byteSize) {
    ScriptText text;
    text.byteSize = byteSize;
    text.labels = std::move(labels);
    for (const Instruction& in : code)
        text.starts.insert(in.offset);
    for (const Instruction& in : code)
        // The interpreter reads no operand after a target word -1: what follows is another walk.
        if (in.hasTarget && in.target == -1)
            text.faithful = false;
    for (int label : text.labels)
        if (!text.starts.count(label))
            text.faithful = false;
    return text;
}

// "L_" and a byte offset in at least four upper-case hexadecimal digits.
std::string labelOf(int offset) {
    char text[16];
    std::snprintf(text, sizeof text, "L_%04X", offset);
    return text;
}

// A jump: to its label, or, out of the script, the end of the run (the interpreter stops there).
std::string jumpTo(const Instruction& in, const ScriptText& text) {
    if (in.jump >= 0 && in.jump < text.byteSize)
        return "goto " + labelOf(in.jump) + ";";
    return "return;";
}

// The argument texts of a statement. When more than one expression calls something, C++ would
// leave their order open: they are then evaluated into locals first, in bytecode order.
struct Arguments {
    std::vector<std::string> setup; // declarations of the locals
    std::vector<std::string> items;
};

Arguments arguments(const Instruction& in) {
    Arguments out;
    int calls = 0;
    for (const Operand& operand : in.operands)
        if (operand.kind == 'E' && operand.text.find('(') != std::string::npos)
            ++calls;
    int local = 0;
    for (const Operand& operand : in.operands) {
        if (operand.kind == 'E' && calls > 1) {
            const std::string name = "_e" + std::to_string(local++);
            out.setup.push_back("const int " + name + " = " + operand.text + ";");
            out.items.push_back(name);
        } else {
            out.items.push_back(operand.text);
        }
    }
    return out;
}

std::string item(const Arguments& args, size_t i, const char* missing = "0") {
    return i < args.items.size() ? args.items[i] : missing;
}

// The run-time function of an opcode that is a plain call; null for the others.
const char* callName(int canonical) {
    static const std::map<int, const char*> names = {
        {0, "DoMove"},
        {1, "AnimOnce"},
        {2, "AnimAllOnce"},
        {3, "Body"},
        {13, "AnimRepeat"},
        {14, "AnimMove"},
        {15, "Move"},
        {16, "Hit"},
        {17, "Message"},
        {18, "MessageValue"},
        {24, "LifeMode"},
        {27, "Camera"},
        {28, "StartChrono"},
        {30, "Found"},
        {31, "SetLife"},
        {32, "Delete"},
        {33, "Take"},
        {34, "InHand"},
        {35, "Read"},
        {36, "AnimSample"},
        {37, "Special"},
        {38, "DoRealZv"},
        {39, "Sample"},
        {40, "Type"},
        {41, "GameOver"},
        {42, "ManualRot"},
        {43, "RndFreq"},
        {44, "Music"},
        {45, "SetBeta"},
        {46, "DoRotZv"},
        {47, "Stage"},
        {48, "FoundName"},
        {49, "FoundFlag"},
        {50, "FoundLife"},
        {51, "CameraTarget"},
        {52, "Drop"},
        {53, "Fire"},
        {54, "TestCol"},
        {55, "FoundBody"},
        {56, "SetAlpha"},
        {57, "StopBeta"},
        {58, "DoMaxZv"},
        {59, "Put"},
        {61, "DoNormalZv"},
        {62, "DoCarreZv"},
        {63, "SampleThen"},
        {64, "Light"},
        {65, "Shaking"},
        {66, "Inventory"},
        {67, "FoundWeight"},
        {68, "UpCoorY"},
        {69, "Speed"},
        {70, "PutAt"},
        {71, "DefZv"},
        {72, "HitObject"},
        {73, "GetHardClip"},
        {74, "Angle"},
        {75, "RepSample"},
        {76, "Throw"},
        {77, "Water"},
        {78, "Picture"},
        {79, "StopSample"},
        {80, "NextMusic"},
        {81, "FadeMusic"},
        {82, "StopHitObject"},
        {83, "CopyAngle"},
        {84, "EndSequence"},
        {85, "SampleThenRepeat"},
        {86, "WaitGameOver"},
        {87, "GetMatrice"},
        {88, "StageLife"},
        {89, "ContinueTrack"},
        {90, "AnimReset"},
        {91, "ResetMoveManual"},
        {92, "Pluie"},
        {93, "AnimHybrideOnce"},
        {94, "AnimHybrideRepeat"},
        {96, "CallInventory"},
        {97, "BodyReset"},
        {98, "DelInventory"},
        {99, "SetInventory"},
        {100, "PlaySequence"},
        {101, "2dAnimSample"},
        {102, "SetGround"},
        {103, "Nop"},
        {104, "DefAbsZv"},
        {106, "ReadOnPicture"},
        {107, "FireUpDown"},
        {19, "Var"},
        {20, "Inc"},
        {21, "Dec"},
        {22, "Add"},
        {23, "Sub"},
        {60, "CVar"},
        {95, "CVar"},
    };
    auto found = names.find(canonical);
    return found == names.end() ? nullptr : found->second;
}

// The opcodes whose target world object without actor has its record written (the others do
// nothing there, as in the interpreter).
const char* objectFormName(int canonical) {
    switch (canonical) {
    case 1: return "AnimOnce";
    case 2: return "AnimAllOnce";
    case 3: return "Body";
    case 13: return "AnimRepeat";
    case 15: return "Move";
    case 24: return "LifeMode";
    case 31: return "Life";
    case 40: return "Type";
    case 47: return "Stage";
    case 48: return "FoundName";
    case 49: return "FoundFlag";
    case 54: return "TestCol";
    case 55: return "FoundBody";
    case 67: return "FoundWeight";
    case 74: return "Angle";
    case 90: return "AnimReset";
    case 97: return "BodyReset";
    default: return nullptr;
    }
}

std::vector<std::string> block(const Arguments& args, const std::string& statement) {
    if (args.setup.empty())
        return {statement};
    std::string line = "{";
    for (const std::string& setup : args.setup)
        line += " " + setup;
    return {line + " " + statement + " }"};
}

// The statement lines of an instruction for the current actor (without indentation).
std::vector<std::string> statement(const Instruction& in, const ScriptText& text) {
    const int c = in.canonical;
    Arguments args = arguments(in);
    switch (c) {
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: {
        static const char* const negated[6] = {"!=", "==", "<", "<=", ">", ">="};
        return block(args, "if (" + item(args, 0) + " " + negated[c - 4] + " " + item(args, 1) + ") " + jumpTo(in, text));
    }
    case 10: return {jumpTo(in, text)};
    case 11:
    case 12: return {"return;"};
    case 25: return {"switchVal = " + item(args, 0) + ";"};
    case 26: return {"if (switchVal != " + item(args, 0) + ") " + jumpTo(in, text)};
    case 29: {
        const Operand& values = in.operands.front();
        if (values.count == 0)
            return {jumpTo(in, text)};
        return {"if (" + values.text + ") " + jumpTo(in, text)};
    }
    case 105: {
        const Operand& pairs = in.operands.front();
        if (pairs.count == 0)
            return {"life_DefSequenceSample(0, nullptr);"};
        return {"{ int _seqPairs[] = {" + pairs.text + " };",
                "    life_DefSequenceSample(" + std::to_string(pairs.count) + ", _seqPairs); }"};
    }
    case 35:
        while (args.items.size() < 3)
            args.items.push_back("-1");
        break;
    case 106:
        while (args.items.size() < 9)
            args.items.push_back("-1");
        break;
    default: break;
    }
    const char* name = callName(c);
    if (!name)
        return {std::string("/* UNHANDLED: ") + getNativeOpcodeName(c) + " (opcode=" + formatHexByte(in.raw) + ") */"};
    std::vector<std::string> lines = block(args, std::string("life_") + name + "(" + joined(args.items) + ");");
    if (c == 41 || c == 86) // the interpreter ends the run with the game
        lines.push_back("return;");
    return lines;
}

std::vector<std::string> objectStatement(const Instruction& in) {
    const char* name = objectFormName(in.canonical);
    if (!name)
        return {"// nothing for an object without actor"};
    Arguments args = arguments(in);
    std::vector<std::string> items = {std::to_string(in.target)};
    items.insert(items.end(), args.items.begin(), args.items.end());
    return block(args, std::string("life_WorldObj_") + name + "(" + joined(items) + ");");
}

void printLines(const std::vector<std::string>& lines, const char* indent) {
    for (const std::string& line : lines)
        printNativeSource("%s%s\n", indent, line.c_str());
}

void writeInstruction(const Instruction& in, const ScriptText& text) {
    if (in.unhandled) {
        printNativeSource("    /* UNHANDLED: %s (opcode=0x%02X) */\n", getNativeOpcodeName(in.canonical), in.raw);
        return;
    }
    if (in.cutShort) {
        printNativeSource("    /* %s cut short by the end of the script */\n    return;\n", getNativeOpcodeName(in.canonical));
        return;
    }
    if (!in.hasTarget) {
        printLines(statement(in, text), "    ");
        return;
    }
    printNativeSource("    LIFE_TARGET_BEGIN(%d)\n", in.target);
    printLines(statement(in, text), "        ");
    printNativeSource("    LIFE_TARGET_ELSE\n");
    printLines(objectStatement(in), "        ");
    printNativeSource("    LIFE_TARGET_END\n");
}

// Writes a script's function; false (nothing written) when a jump lands inside an instruction.
bool writeFunction(const LifeScriptSource& script) {
    // A cut-short script is logged under its own number.
    const int32_t keepLifeNumber = currentLifeNumber;
    currentLifeNumber = script.lifeNumber;
    std::set<int> labels = collectLifeJumpTargets(script.words, script.byteSize);
    const std::vector<Instruction> code = walkScript(script.words, script.byteSize);
    currentLifeNumber = keepLifeNumber;
    const ScriptText text = analyse(code, std::move(labels), script.byteSize);
    if (!text.faithful) {
        std::printf("[LIFE] Life %d: a jump lands inside an instruction or a target word is -1, script left to "
                    "the interpreter\n",
                    script.lifeNumber);
        printNativeSource("// Life script %d cannot be translated faithfully: left to the interpreter\n\n", script.lifeNumber);
        return false;
    }
    printNativeSource("// Life script %d - auto-generated from bytecode\n", script.lifeNumber);
    printNativeSource("static void nativeLife_%d(int lifeNum, bool callFoundLife)\n{\n", script.lifeNumber);
    printNativeSource("    int switchVal = 0;\n    (void)switchVal; (void)lifeNum; (void)callFoundLife;\n\n");
    for (const Instruction& in : code) {
        if (text.labels.count(in.offset))
            printNativeSource("L_%04X: LIFE_LOOP_STEP();\n", in.offset);
        writeInstruction(in, text);
    }
    printNativeSource("}\n\n");
    return true;
}

void writePreamble() {
    const std::string slashes(79, '/');
    printNativeSource("%s\n", slashes.c_str());
    printNativeSource("// Auto-generated native life scripts (label-based control flow)\n");
    printNativeSource("// Generated by VELD Gloamrest native life script system\n");
    printNativeSource("// DO NOT EDIT - this file is regenerated from LISTLIFE bytecode\n");
    printNativeSource("%s\n\n", slashes.c_str());
    printNativeSource("#include \"world/world.h\"\n#include \"world/life/nativeLifeRuntime.h\"\n\n");
}

struct Registration {
    int32_t lifeNumber;
    LifeBytecodeStamp stamp;
};

void writeRegistrar(const char* registrar, const std::vector<Registration>& written) {
    printNativeSource("void %s()\n{\n", registrar);
    for (const Registration& r : written)
        printNativeSource("    registerNativeLifeScriptIfSafe(%d, nativeLife_%d, {%d, 0x%08Xu});\n", r.lifeNumber, r.lifeNumber,
                          r.stamp.byteSize, r.stamp.crc);
    printNativeSource("}\n");
}

LifeBytecodeStamp stampOf(const LifeScriptSource& script) {
    return {script.byteSize, crc32Update(0, reinterpret_cast<const uint8_t*>(script.words), size_t(script.byteSize))};
}

// The scripts written so far into the file or the capture, registered at its end.
std::vector<Registration> writtenScripts;

void writeScript(const LifeScriptSource& script) {
    if (writeFunction(script))
        writtenScripts.push_back({script.lifeNumber, stampOf(script)});
    if (nativeSourceFile)
        std::fflush(nativeSourceFile);
}

int writeSource(const std::vector<LifeScriptSource>& scripts, const char* registrar) {
    writtenScripts.clear();
    writePreamble();
    for (const LifeScriptSource& script : scripts)
        writeScript(script);
    writeRegistrar(registrar, writtenScripts);
    return int(writtenScripts.size());
}

// Sends what printNativeSource writes into a string while it lives.
struct CaptureScope {
    std::string text;
    FILE* file = nativeSourceFile;
    std::string* capture = nativeSourceCapture;
    int game = translatorGame;
    explicit CaptureScope(int runningGame) {
        nativeSourceFile = nullptr;
        nativeSourceCapture = &text;
        translatorGame = runningGame;
    }
    ~CaptureScope() {
        nativeSourceFile = file;
        nativeSourceCapture = capture;
        translatorGame = game;
    }
};

} // namespace

std::string formatHexByte(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

void printNativeSource(const char* format, ...) {
    if (!nativeSourceFile && !nativeSourceCapture)
        return;
    char buffer[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (nativeSourceFile)
        std::fputs(buffer, nativeSourceFile);
    if (nativeSourceCapture)
        *nativeSourceCapture += buffer;
}

std::string lifeExprToNative() { return expression(0); }

std::set<int> collectLifeJumpTargets(const int16_t* words, int32_t byteSize) {
    std::set<int> targets;
    for (const Instruction& in : walkScript(words, byteSize))
        if (in.hasJump && in.jump >= 0 && in.jump < byteSize)
            targets.insert(in.jump);
    return targets;
}

void generateNativeLifeFunction(int32_t lifeNumber) {
    const uint8_t* entry = listLife ? listLife->get(lifeNumber) : nullptr;
    const int32_t size = entry ? listLife->sizeOf(lifeNumber) : 0;
    if (size <= 0)
        return;
    // A copy: translating the script may load another entry into the cache and evict this one.
    std::vector<int16_t> words(size_t(size + 1) / 2, int16_t(0));
    std::memcpy(words.data(), entry, size_t(size));
    writeScript({lifeNumber, words.data(), size});
}

void generateNativeLifeScripts() {
    nativeSourceFile = std::fopen(kGeneratedFileName, "w");
    if (!nativeSourceFile) {
        std::printf("[LIFE] Could not open %s\n", kGeneratedFileName);
        return;
    }
    translatorGame = int(gameId);
    writtenScripts.clear();
    writePreamble();
    for (int32_t life = 0; life < 1000; ++life)
        if (getPakSize("LISTLIFE", life) > 0)
            generateNativeLifeFunction(life);
    writeRegistrar("registerGeneratedNativeLifeScripts", writtenScripts);
    std::fclose(nativeSourceFile);
    nativeSourceFile = nullptr;
    std::printf("[LIFE] Generated %s to %s\n",
                countedWords(static_cast<long long>(writtenScripts.size()), "native life script", "native life scripts").c_str(),
                kGeneratedFileName);
}

std::string captureNativeLifeSource(const std::vector<LifeScriptSource>& scripts, int game, const char* registrar) {
    CaptureScope capture(game);
    writeSource(scripts, registrar);
    return capture.text;
}

std::string captureNativeLifeFunction(const LifeScriptSource& script, int game) {
    CaptureScope capture(game);
    writeFunction(script);
    return capture.text;
}
