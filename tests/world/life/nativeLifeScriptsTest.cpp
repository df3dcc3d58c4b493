// The native script registry: which scripts are admitted, and the validation that drops a script
// whose bytecode is no longer the one it was translated from.
#include "lifeWorld.h"
#include "support/scratchFolder.h"

#include "world/life/lifeScriptDump.h"
#include "world/life/nativeLifeRuntime.h"
#include "world/life/nativeLifeScripts.h"

#include <fstream>
#include <sstream>

namespace {

// Exercises the registry that maps a script number to a native function, from admission through
// bytecode checks to set-up. The tests load small assembled scripts into a LifeWorld, register the
// two empty functions below under their numbers, and compare the pointers that lookup returns;
// having two functions shows which registration survived. The registry outlives a single test, so
// it is cleared before counts are taken. Validation depends on order: dump and stamp the original
// scripts, load the possibly edited ones, register, then validate.
void nativeA(int32_t, bool) {}
void nativeB(int32_t, bool) {}

// Binary mode keeps line endings as written, so offsets found in the text match the file. A file
// that cannot be opened gives an empty string.
std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// call reads it. Existing content is replaced.
void writeFile(const char* path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Scripts 0 and 1 are safe, 2 holds an opcode only the interpreter runs.
std::vector<LifeAssembler> scripts(int editedValue = 2) {
    // Only script 1 depends on editedValue; the default reproduces the original set exactly, so a
    // second call can stand for the loaded data.
    return {LifeAssembler(0).setVar(1, 2).end(), LifeAssembler(0).setVar(3, editedValue).end(),
            LifeAssembler(0).op(3).lit(4).end()};
}

} // namespace

TEST(NativeLifeSafety, UnsafeOpcodesAreFoundWhereverTheyStand) {
    struct Case {
        const char* what;
        LifeAssembler script;
        bool safe;
    };
    // The rows show that the check must step from instruction to instruction. The value 3 is
    // refused as an opcode but accepted as the operand of opcode 17, so a plain search for unsafe
    // values would fail. Input that ends inside an instruction is refused: 0x8000 | 20 announces a
    // target word that never comes. A lone zero word where an opcode is due is accepted.
    const Case cases[] = {
        {"variables and flow", LifeAssembler(0).op(4).var(1).lit(2).word(3).op(20).word(1).op(10).word(-6).end(), true},
        {"an expression with a nested FOUND", LifeAssembler(0).op(19).word(0).test(17).test(15, {3}).end(), true},
        {"BODY", LifeAssembler(0).op(3).lit(1).end(), false},
        {"BODY behind a target word", LifeAssembler(0).opOn(4, 3).lit(1).end(), false},
        {"unsafe opcode after operands",
         LifeAssembler(0).op(59).word(1).word(2).word(3).word(4).word(5).word(6).word(7).word(8).word(9).end(), false},
        {"a final zero word", LifeAssembler(0).op(20).word(1).word(0), true},
        {"a raw opcode beyond the table", LifeAssembler(0).rawOp(120).end(), true},
        {"a cut-short last instruction", LifeAssembler(0).op(19).word(1).word(-1), false},
        {"a cut-short target word", LifeAssembler(0).op(20).word(1).rawOp(0x8000 | 20), false},
        {"an operand word equal to an unsafe opcode", LifeAssembler(0).op(17).word(3).end(), true},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = c.script.bytes();
        EXPECT_EQ(isLifeBytecodeSafe(bytes.data(), bytes.size(), 0), c.safe) << c.what;
    }
    // The buffer holds a single byte, so reading a whole word before checking the size would run
    // past it.
    const uint8_t one = 0;
    EXPECT_FALSE(isLifeBytecodeSafe(&one, 1, 0)) << "less than one word";
    EXPECT_FALSE(isLifeBytecodeSafe(nullptr, 0, 0));
    // The range runs past both ends of the opcode table, so -1 and large values must be answered
    // too. The total notices an opcode added to or removed from the unsafe set, but not one
    // swapped for another.
    int unsafe = 0;
    for (int canonical = -1; canonical < 130; ++canonical)
        unsafe += isUnsafeLifeOpcode(canonical);
    EXPECT_EQ(unsafe, 49);
}

TEST(NativeLifeRegistry, OnlySafeScriptsAreRegisteredAndTheLastRegistrationWins) {
    LifeWorld world(0);
    world.load(scripts());
    clearNativeLifeScripts();
    // Script 2 is unsafe, 3 lies just past the loaded entries and -1 is negative; stamping and
    // registering must cope with all of them, leaving only 0 and 1.
    for (int life : {0, 1, 2, 3, -1})
        registerNativeLifeScriptIfSafe(life, nativeA, stampLifeScript(life));
    // Replaces the function of a script already registered, so the count below stays at 2 instead
    // of rising to 3.
    registerNativeLifeScriptIfSafe(1, nativeB, stampLifeScript(1));
    EXPECT_EQ(findNativeLifeScript(0), nativeA);
    EXPECT_EQ(findNativeLifeScript(1), nativeB);
    EXPECT_EQ(findNativeLifeScript(2), nullptr) << "unsafe";
    EXPECT_EQ(findNativeLifeScript(3), nullptr) << "no entry";
    EXPECT_EQ(findNativeLifeScript(-1), nullptr);
    EXPECT_EQ(findNativeLifeScript(100000), nullptr);
    EXPECT_EQ(getNativeLifeScriptCount(), 2);
    // Registering a null function empties the slot, which takes the count from 2 to 1.
    registerNativeLifeScript(0, nullptr);
    EXPECT_EQ(getNativeLifeScriptCount(), 1);
    clearNativeLifeScripts();
    EXPECT_EQ(getNativeLifeScriptCount(), 0);
}

TEST(NativeLifeRegistry, TheStampIsTheEntrysSizeAndCrc) {
    LifeWorld world(0);
    world.load(scripts());
    const std::vector<uint8_t> bytes = scripts()[1].bytes();
    // The standard CRC-32 of the same bytes, from Python's zlib.
    std::string hex;
    // Two digits a byte are required: 10 must become "0a", or fromhex would pair the digits
    // wrongly. The third char holds the terminator.
    for (uint8_t b : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex += pair;
    }
    const std::string command = "python3 -c \"import zlib;print(zlib.crc32(bytes.fromhex('" + hex + "')))\"";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    unsigned long crc = 0;
    // popen can succeed even when python3 is absent, because it only starts a shell; a missing
    // interpreter shows up here as no number read.
    ASSERT_EQ(std::fscanf(pipe, "%lu", &crc), 1);
    pclose(pipe);
    const LifeBytecodeStamp stamp = stampLifeScript(1);
    EXPECT_EQ(stamp.byteSize, int32_t(bytes.size()));
    EXPECT_EQ(stamp.crc, uint32_t(crc));
    // There is no entry 9, and its stamp reports size 0.
    EXPECT_EQ(stampLifeScript(9).byteSize, 0);
}

TEST(NativeLifeValidation, ScriptsStayOnlyWhileTheirBytecodeMatches) {
    // The dump file is written in the working folder: each test has its own, as tests run in parallel.
    ScratchFolder scratch;
    // Declared after the scratch folder, so it is destroyed first, while that folder object still
    // exists.
    CurrentDirectory inScratch(scratch.path());
    struct Case {
        const char* what;
        bool writeReference; // a reference dump of the original scripts
        int editedValue;     // script 1 in the game data now (2: unchanged)
        bool stampEdited;    // the translation was made from the edited script
        std::string (*editReference)(const std::string&);
        bool keepsOne;
        std::vector<std::string> lines;
    };
    // Cuts from the opening line of block 1 through the newline of its closing line, leaving the
    // other blocks untouched.
    auto dropBlockOne = [](const std::string& text) {
        const size_t from = text.find("[LIFE] ========== LIFE SCRIPT 1 ");
        const size_t to = text.find("[LIFE] ========== END LIFE SCRIPT 1 ");
        return text.substr(0, from) + text.substr(text.find('\n', to) + 1);
    };
    // Puts a spoiled copy of block 1 before the whole dump, so the first match is wrong and the
    // second right. The 12 is the length of "vars[3] = 2;".
    auto twiceWithLaterGood = [](const std::string& text) {
        const size_t from = text.find("[LIFE] ========== LIFE SCRIPT 1 ");
        const size_t to = text.find('\n', text.find("[LIFE] ========== END LIFE SCRIPT 1 ")) + 1;
        std::string bad = text.substr(from, to - from);
        bad.replace(bad.find("vars[3] = 2;"), 12, "vars[3] = 9;");
        return bad + text;
    };
    // Erases just the closing line with its newline; the body of block 1 stays, yet the block must
    // count as not found.
    auto noClosingLine = [](const std::string& text) {
        std::string out = text;
        const size_t close = out.find("[LIFE] ========== END LIFE SCRIPT 1 ");
        out.erase(close, out.find('\n', close) + 1 - close);
        return out;
    };
    // Two independent checks are covered. With the original stamp, changing 2 to 5 already fails
    // on the CRC, with or without a dump. With a stamp taken from the edit, the stamp agrees and
    // only the comparison with the original dump can disable the script. A missing dump by itself
    // disables nothing.
    const Case cases[] = {
        {"no reference file",
         false,
         2,
         false,
         nullptr,
         true,
         {"[LIFE] Cannot open 'LISTLIFE_dump.txt' - native scripts not validated against bytecode\n",
          "[LIFE] Native script validation: 2 verified, 0 disabled (bytecode mismatch)\n"}},
        {"matching reference file",
         true,
         2,
         false,
         nullptr,
         true,
         {"[LIFE] Native script validation: 2 verified, 0 disabled (bytecode mismatch)\n"}},
        {"edited script, no reference file",
         false,
         5,
         false,
         nullptr,
         false,
         {"[LIFE] Life 1: bytecode (10 bytes, CRC ", "disabling native script\n",
          "[LIFE] Native script validation: 1 verified, 1 disabled (bytecode mismatch)\n"}},
        {"edited script, reference file",
         true,
         5,
         false,
         nullptr,
         false,
         {"[LIFE] Native script validation: 1 verified, 1 disabled (bytecode mismatch)\n"}},
        {"translated from the edit, reference from the original",
         true,
         5,
         true,
         nullptr,
         false,
         {"[LIFE] Life 1: bytecode differs from dump, disabling native script\n",
          "[LIFE] Native script validation: 1 verified, 1 disabled (bytecode mismatch)\n"}},
        {"block missing",
         true,
         2,
         false,
         dropBlockOne,
         false,
         {"[LIFE] Life 1: not found in 'LISTLIFE_dump.txt', disabling native script\n"}},
        {"block twice, the later one good",
         true,
         2,
         false,
         twiceWithLaterGood,
         true,
         {"[LIFE] Native script validation: 2 verified, 0 disabled (bytecode mismatch)\n"}},
        {"block without its closing line",
         true,
         2,
         false,
         noClosingLine,
         false,
         {"[LIFE] Life 1: not found in 'LISTLIFE_dump.txt', disabling native script\n"}},
    };
    for (const Case& c : cases) {
        LifeWorld world(0);
        // A leftover dump would turn the rows without a reference file into rows with one.
        std::remove("LISTLIFE_dump.txt");
        world.load(scripts());
        if (c.writeReference) {
            // The dump has to be made while the original scripts are loaded; after the reload it
            // would describe the edit and agree with it.
            captureLog([] { dumpAllLifeScripts(); });
            if (c.editReference)
                writeFile("LISTLIFE_dump.txt", c.editReference(readFile("LISTLIFE_dump.txt")));
        }
        // Both stamps are taken before the reload, since stamping reads whatever is loaded at that
        // moment.
        const LifeBytecodeStamp original0 = stampLifeScript(0);
        const LifeBytecodeStamp original1 = stampLifeScript(1);
        world.load(scripts(c.editedValue));
        clearNativeLifeScripts();
        registerNativeLifeScriptIfSafe(0, nativeA, original0);
        registerNativeLifeScriptIfSafe(1, nativeB, c.stampEdited ? stampLifeScript(1) : original1);
        const std::string log = captureLog([] { validateNativeLifeScripts("LISTLIFE_dump.txt"); });
        // Script 0 is unchanged in every row, so disabling script 1 must not affect it.
        EXPECT_EQ(findNativeLifeScript(0), nativeA) << c.what;
        EXPECT_EQ(findNativeLifeScript(1) == nativeB, c.keepsOne) << c.what << "\n" << log;
        // Lines are matched as parts of the log, which lets a row leave out the CRC value between
        // two fragments.
        for (const std::string& line : c.lines)
            EXPECT_TRUE(contains(log, line)) << c.what << ": " << line << "\n" << log;
        clearNativeLifeScripts();
        std::remove("LISTLIFE_dump.txt");
    }
}

TEST(NativeLifeRegistry, SetUpFollowsTheOptionsAndTheGame) {
    // The dump file is written in the working folder: each test has its own, as tests run in parallel.
    ScratchFolder scratch;
    CurrentDirectory inScratch(scratch.path());
    LifeWorld world(1);
    world.load(scripts());
    options.enableNativeLifeScripts = true;
    options.dumpLifeScripts = false;
    // A leftover entry, registered without any stamp, proves that set-up empties the registry
    // first.
    registerNativeLifeScript(0, nativeA);
    std::string log = captureLog([] { initNativeLifeScripts(); });
    EXPECT_TRUE(contains(log, "[LIFE] Native life scripts initialized: 0 overrides registered\n")) << log;
    EXPECT_FALSE(contains(log, "Native Life scripts loaded")) << log;
    EXPECT_EQ(findNativeLifeScript(0), nullptr) << "emptied";

    // Removed beforehand so that the file read below can only come from this second set-up.
    std::remove("LISTLIFE_dump.txt");
    options.dumpLifeScripts = true;
    log = captureLog([] { initNativeLifeScripts(); });
    // All three scripts are dumped, including number 2, which the registry would refuse as unsafe.
    EXPECT_TRUE(contains(log, "[LIFE] Dumped 3 life scripts to LISTLIFE_dump.txt\n")) << log;
    EXPECT_TRUE(contains(readFile("LISTLIFE_dump.txt"), "// Total: 3 life scripts dumped\n"));
    std::remove("LISTLIFE_dump.txt");
}
