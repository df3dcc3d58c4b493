// Random LIFE bytecode through the check that admits native scripts, the script dump and the
// translator, in every game's numbering: input [game][script bytes]. The translation must stay one
// whole function (or the line that leaves the script to the interpreter), with every label that a
// goto names.
#include "world/life/lifeScriptDump.h"
#include "world/life/nativeLifeScripts.h"
#include "world/life/nativeLifeTranslator.h"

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
    const std::string source = captureNativeLifeFunction({0, words.data(), int32_t(size - 1)}, game);
    if (source.find("// Life script 0 ") != 0)
        __builtin_trap();
    if (source.find("static void nativeLife_0(") != std::string::npos && source.substr(source.size() - 3) != "}\n\n")
        __builtin_trap();
    for (size_t at = source.find("goto L_"); at != std::string::npos; at = source.find("goto L_", at + 1))
    {
        std::string label = "\n";
        label.append(source, at + 5, source.find(';', at) - at - 5).append(": ");
        if (source.find(label) == std::string::npos)
            __builtin_trap();
    }
    return 0;
}
