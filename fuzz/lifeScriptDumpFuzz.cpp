// Random LIFE bytecode through the check that admits native scripts and through the script dump, in
// every game's numbering: input [game][script bytes].
#include "world/life/lifeScriptDump.h"
#include "world/life/nativeLifeScripts.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int game = data[0] % 5;
    // The script as an entry cache holds it: its own aligned buffer of exactly its bytes.
    std::vector<int16_t> words(size / 2);
    if (size > 1)
        std::memcpy(words.data(), data + 1, size - 1);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(words.data());
    isLifeBytecodeSafe(bytes, size - 1, game);
    const std::string text = captureLifeBytecodeDump(0, words.data(), int32_t(size - 1), game);
    if (text.find("[LIFE] ========== END LIFE SCRIPT 0 (") == std::string::npos)
        __builtin_trap();
    return 0;
}
