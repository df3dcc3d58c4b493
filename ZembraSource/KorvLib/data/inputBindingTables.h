// The data tables behind the binding texts (see inputBindingTables.cpp).
#pragma once
#include "data/inputBinding.h"

struct KeyName {
    int32_t code;
    const char* name;
};

extern const std::vector<InputBinding> defaultActionBindings[GAME_ACTION_COUNT];
extern const KeyName renamedKeys[];
extern const int renamedKeyCount;
extern const KeyName foreignKeys[];
extern const int foreignKeyCount;
struct KeyCodePair {
    int32_t newer; // the newer generation's scancode
    int32_t ours;
};
extern const KeyCodePair newerScancodes[];
extern const int newerScancodeCount;
extern const KeyName extraPadButtons[];
extern const int extraPadButtonCount;
