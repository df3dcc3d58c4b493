// The LIFE script dump: every script as readable pseudo-code, one line per instruction, written to
// the log and "LISTLIFE_dump.txt"; the same text, captured in memory, fingerprints a script.
#pragma once
#include <cstdint>
#include <map>
#include <string>

// Prints the block of one script of listLife.
void dumpLifeScript(int32_t lifeNumber);
// The block of a script held in memory (words of the entry, its size in bytes) in a game's layout.
void dumpLifeBytecode(int32_t lifeNumber, const int16_t* words, int32_t byteSize, int game);
// Dumps every script of LISTLIFE to the log and to "LISTLIFE_dump.txt".
void dumpAllLifeScripts();
// The expression at lifeCursor as pseudo-code, in a game's numbering of tests; advances past it.
std::string lifeExprToPseudoC(int game);
// printf-style dump text to the log, the dump file and the capture target.
void printLifeDump(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text without its terminal escape sequences.
std::string stripAnsiCodes(const std::string& text);
// Name of a canonical opcode for the dump; "UNKNOWN" outside 0-107.
const char* getNativeOpcodeName(int canonical);

// What dumpLifeScript prints for a script, collected in memory instead of printed.
std::string captureLifeScriptDump(int32_t lifeNumber);
// What dumpLifeBytecode prints, collected in memory.
std::string captureLifeBytecodeDump(int32_t lifeNumber, const int16_t* words, int32_t byteSize, int game);
// The same cut to the lines from the opening line through the closing line, as a block of the
// dump file spans them.
std::string captureLifeScriptBlock(int32_t lifeNumber);

// The blocks of a dump file by life number (a later block of a number replaces an earlier one).
struct LifeDumpBlocks {
    bool opened = false;
    std::map<int32_t, std::string> byLife;
};
LifeDumpBlocks readLifeDumpBlocks(const char* path);
