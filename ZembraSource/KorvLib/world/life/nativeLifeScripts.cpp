// The registry of native scripts. Nothing is registered yet: the translated scripts and the safety
// check that admits them come later; until then every script is interpreted.
#include "world/life/nativeLifeScripts.h"
#include "world/world.h"

#include <unordered_map>

namespace {
std::unordered_map<int32_t, NativeLifeScript>& registry() {
    static std::unordered_map<int32_t, NativeLifeScript> scripts;
    return scripts;
}
} // namespace

NativeLifeScript findNativeLifeScript(int32_t lifeNumber) {
    auto& scripts = registry();
    if (scripts.empty())
        return nullptr;
    auto it = scripts.find(lifeNumber);
    return it == scripts.end() ? nullptr : it->second;
}

void registerNativeLifeScript(int32_t lifeNumber, NativeLifeScript function) {
    if (function)
        registry()[lifeNumber] = function;
    else
        registry().erase(lifeNumber);
}

void clearNativeLifeScripts() { registry().clear(); }
