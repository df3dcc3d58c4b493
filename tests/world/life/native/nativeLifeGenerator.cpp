// Writes the translation of the fixture scripts, as the program writes its generated file, with a
// table of the functions by life number for the tests that call them directly.
#include "nativeLifeFixtures.h"
#include "world/life/nativeLifeTranslator.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nativeLifeGenerator OUTPUT.cpp\n");
        return 2;
    }
    const std::vector<NativeLifeFixture> fixtures = nativeLifeFixtures();
    std::vector<std::vector<int16_t>> words;
    for (const NativeLifeFixture& fixture : fixtures)
        words.push_back(fixture.script.words());
    std::vector<LifeScriptSource> scripts;
    // Each source only points into words, which is therefore filled first and kept until the
    // translation is done. Sizes are in bytes, two for each word.
    for (size_t i = 0; i < words.size(); ++i)
        scripts.push_back({int32_t(i), words[i].data(), int32_t(words[i].size() * 2)});
    std::string text = captureNativeLifeSource(scripts, 0, "registerFixtureNativeLifeScripts");
    text += "\n// Each translated fixture by life number (null where it was left to the interpreter).\n";
    // A const at namespace scope is local to its file in C++ unless declared extern first; without
    // these two lines the tests could not link to the table and its count.
    text += "extern const NativeLifeScript fixtureNativeLifeScripts[];\n";
    text += "extern const int fixtureNativeLifeScriptCount;\n";
    text += "const NativeLifeScript fixtureNativeLifeScripts[] = {\n";
    for (const LifeScriptSource& script : scripts) {
        // The translator's text shows whether it wrote a function or refused the script. The
        // bracket in the search keeps nativeLife_1 from matching nativeLife_10.
        const std::string name = "nativeLife_" + std::to_string(script.lifeNumber);
        const bool written = text.find("static void " + name + "(") != std::string::npos;
        text += "    " + (written ? name : std::string("nullptr")) + ",\n";
    }
    text += "};\nconst int fixtureNativeLifeScriptCount = " + std::to_string(scripts.size()) + ";\n";
    std::ofstream out(argv[1], std::ios::binary);
    out << text;
    return out ? 0 : 1;
}
