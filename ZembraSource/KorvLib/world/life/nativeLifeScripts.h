// Registered native scripts: compiled functions that run in place of interpreting a script, the
// check that admits them and the validation against a reference dump of the bytecode.
#pragma once
#include <cstddef>
#include <cstdint>

#include "world/life/nativeLife.h"
#include "world/world.h"

// The function registered for a life number; null when none.
NativeLifeScript findNativeLifeScript(int32_t lifeNumber);
// Registers (or, with null, removes) the function of a life number with the stamp of its source.
void registerNativeLifeScript(int32_t lifeNumber, NativeLifeScript function, LifeBytecodeStamp source = {});
// Empties the registry.
void clearNativeLifeScripts();
// Number of registered scripts.
int getNativeLifeScriptCount();

// Whether the LISTLIFE entry of a life number exists and holds no unsafe opcode.
bool isLifeScriptSafe(int32_t lifeNumber);
// The same check over bytecode in memory, in a game's numbering and operand layout; a script whose
// last instruction is cut short is refused.
bool isLifeBytecodeSafe(const uint8_t* bytes, size_t byteCount, int game);
// Whether a canonical opcode is one that only the interpreter may run.
bool isUnsafeLifeOpcode(int canonical);
// The stamp of the current LISTLIFE entry of a life number (size 0 when there is none).
LifeBytecodeStamp stampLifeScript(int32_t lifeNumber);

// Registers the translated scripts, then validates them against "LISTLIFE_dump.txt".
void loadNativeLifeScripts();
// Drops every registered script whose entry no longer matches its stamp, and, when the reference
// dump file opens, every script whose block there is missing or differs from its fresh dump.
void validateNativeLifeScripts(const char* path);
