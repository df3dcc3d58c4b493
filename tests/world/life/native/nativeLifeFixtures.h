// LIFE scripts of the first game for the translator's tests: scripts that the interpreter and
// their translation both run (compared), and scripts that only have to translate into source that
// builds (every other opcode family, target forms, cut-short and odd scripts).
#pragma once
#include "support/lifeAssembler.h"

#include <vector>

struct NativeLifeFixture {
    const char* what;
    LifeAssembler script;
    bool compared; // run interpreted and native, and the outcomes compared
};

// Life number i is fixture i.
std::vector<NativeLifeFixture> nativeLifeFixtures();

// World objects of the fixtures' world: 0-3 have actors in slots 0-3, 4-7 have none, 8 and up
// do not exist.
constexpr int kFixtureObjectsWithActor = 4;
constexpr int kFixtureObjects = 8;
