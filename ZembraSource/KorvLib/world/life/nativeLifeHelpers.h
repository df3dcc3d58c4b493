// The statement groups of the translated scripts that act on another world object: the scope
// that makes the object's actor the current actor, and the three macros around the two forms.
#pragma once
#include <cstdint>

struct Actor;

// While it lives, the actor of a world object is the current actor (when the object has one);
// the current actor is given back on every way out.
struct LifeTargetScope {
    int32_t savedIndex;
    Actor* savedActor;
    int32_t target;
    bool known; // the number names a world object
    bool found; // and that object has an actor
    explicit LifeTargetScope(int32_t object);
    ~LifeTargetScope();
    LifeTargetScope(const LifeTargetScope&) = delete;
    LifeTargetScope& operator=(const LifeTargetScope&) = delete;
};

// The actor form runs when the object has an actor, the world-object form when it has none;
// a number that names no object runs neither, as in the interpreter.
#define LIFE_TARGET_BEGIN(object)                                                                                                \
    {                                                                                                                            \
        LifeTargetScope lifeTarget_(object);                                                                                     \
        if (lifeTarget_.found) {
#define LIFE_TARGET_ELSE                                                                                                         \
    }                                                                                                                            \
    else if (lifeTarget_.known) {
#define LIFE_TARGET_END                                                                                                          \
    }                                                                                                                            \
    }

// At every label: a native loop spends the run's instruction budget as the interpreter's does.
#define LIFE_LOOP_STEP()                                                                                                         \
    if (!life_Step())                                                                                                            \
    return
