// What a translated script is and the stamp of the bytecode it was translated from.
#pragma once
#include <cstdint>

using NativeLifeScript = void (*)(int32_t lifeNumber, bool callFoundLife);

// The bytecode a native script was translated from: its entry's size in bytes and CRC-32.
struct LifeBytecodeStamp {
    int32_t byteSize = 0;
    uint32_t crc = 0;
};
