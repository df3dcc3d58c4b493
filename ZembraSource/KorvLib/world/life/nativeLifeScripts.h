// Registered native scripts: compiled functions that run in place of interpreting a script.
#pragma once
#include <cstdint>

using NativeLifeScript = void (*)(int32_t lifeNumber, bool callFoundLife);

// The function registered for a life number; null when none.
NativeLifeScript findNativeLifeScript(int32_t lifeNumber);
// Registers (or, with null, removes) the function of a life number.
void registerNativeLifeScript(int32_t lifeNumber, NativeLifeScript function);
// Empties the registry.
void clearNativeLifeScripts();
