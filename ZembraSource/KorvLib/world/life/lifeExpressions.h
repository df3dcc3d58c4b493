// LIFE expressions: literals, game variables and the tests on actors, objects, input and world.
#pragma once
#include <cstdint>

struct Actor;

// The expression at lifeCursor, advancing past it; the later games go through evalVar2.
int32_t evalVar();
// The evaluator of game ids 1 to 4.
int32_t evalVar2();
// Where other lies from self: 1, 2, 4 or 8 by the facing of self; 0 when they overlap (games 0-2).
int32_t getPosRel(const Actor& self, const Actor& other);
// Seeds the generator of the RANDOM test.
void seedLifeRandom(uint32_t seed);
