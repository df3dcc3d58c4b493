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
extern const KeyName extraPadButtons[];
extern const int extraPadButtonCount;
