// The parts of the controller picture and the helpers that edit the binding lists through them.
#include "data/data.h"
#include "options/controlsEditor.h"

namespace {

// Keeps the fixed table of controller parts with their places on the picture, and edits the
// binding lists when a part is given an action. A list's index is its action number, and the
// lookups and edits compare bindings through sameBinding, so they agree on what counts as the same
// input. findActionOfBinding and isPadGroupMoving read what a part does now; assignPadPart changes
// it. Labels come from the part itself, from the options texts, or from the names printed on the
// connected kind of controller.
constexpr InputBinding button(int32_t number) { return {BINDING_PAD_BUTTON, number, true}; }
constexpr InputBinding axis(int32_t number, bool positive) { return {BINDING_PAD_AXIS, number, positive}; }

PadPart single(const char* label, int32_t labelRow, InputBinding binding, float x, float y, float radius, bool clickable = true) {
    return PadPart{labelRow, label, false, binding, {}, x, y, radius, clickable};
}

// The order up, down, left, right is fixed: groupBindings[i] is stored in and looked up from
// lists[i], so swapping two arguments would swap two directions of movement.
PadPart group(int32_t labelRow, InputBinding up, InputBinding down, InputBinding left, InputBinding right, float x, float y,
              float radius) {
    return PadPart{labelRow, "", true, {}, {up, down, left, right}, x, y, radius, true};
}

// The direction counts only for an axis: axis 1 negative and axis 1 positive are the up and down
// of one stick and must stay apart, while a button matches on its number alone.
bool sameBinding(const InputBinding& a, const InputBinding& b) {
    return a.kind == b.kind && a.code == b.code && (a.kind != BINDING_PAD_AXIS || a.positive == b.positive);
}

bool listHolds(const std::vector<InputBinding>& list, const InputBinding& binding) {
    for (const InputBinding& b : list)
        if (sameBinding(b, binding))
            return true;
    return false;
}

// An empty result means there is no special name, and getPadPartLabel then falls back to the
// part's own text. Buttons 7 and 8 take that way.
std::string playStationLabel(const PadPart& part, int language, int32_t controllerType) {
    const InputBinding& b = part.binding;
    if (b.kind == BINDING_PAD_AXIS)
        return b.code == 4 ? "L2" : "R2";
    switch (b.code) {
    case 0: return optionsText(117, language);
    case 1: return optionsText(118, language);
    case 2: return optionsText(119, language);
    case 3: return optionsText(120, language);
    case 4: return controllerType == 7 ? "Create" : "Share"; // 7: the PS5's type
    case 6: return "Options";
    case 9: return "L1";
    case 10: return "R1";
    default: return "";
    }
}

// Codes follow the button's position, not its print: button 0, the lowest of the four, is "A" in
// the table but reads "B" here, and 2 and 3 swap X and Y likewise.
std::string nintendoLabel(const PadPart& part) {
    const InputBinding& b = part.binding;
    if (b.kind == BINDING_PAD_AXIS)
        return b.code == 4 ? "ZL" : "ZR";
    switch (b.code) {
    case 0: return "B";
    case 1: return "A";
    case 2: return "Y";
    case 3: return "X";
    case 4: return "-";
    case 6: return "+";
    case 9: return "L";
    case 10: return "R";
    default: return "";
    }
}

} // namespace

// The -1 is the "no action" choice: findActionOfBinding returns it for an unbound part, and
// assignPadPart then only removes the binding.
const int padChoices[kPadChoiceCount] = {ACTION_ACTION, ACTION_CONFIRM, ACTION_CANCEL, ACTION_RUN, ACTION_OPTIONS, -1};

// The two parts that are not clickable, buttons 7 and 8, share their centre with a stick group and
// lie inside its larger circle.
const PadPart* getPadParts() {
    static const PadPart parts[kPadPartCount] = {
        single("LT", kRowNotUsed, axis(4, true), 0.196f, 0.073f, 0.040f),
        single("LB", kRowNotUsed, button(9), 0.219f, 0.202f, 0.045f),
        group(110, axis(1, false), axis(1, true), axis(0, false), axis(0, true), 0.208f, 0.518f, 0.064f),
        single("", 111, button(7), 0.208f, 0.518f, 0.040f, false),
        single("", 115, button(4), 0.418f, 0.513f, 0.024f),
        group(114, button(11), button(12), button(13), button(14), 0.358f, 0.720f, 0.073f),
        single("RT", kRowNotUsed, axis(5, true), 0.790f, 0.073f, 0.040f),
        single("RB", kRowNotUsed, button(10), 0.773f, 0.202f, 0.045f),
        single("Y", kRowNotUsed, button(3), 0.790f, 0.404f, 0.036f),
        single("B", kRowNotUsed, button(1), 0.862f, 0.503f, 0.036f),
        single("X", kRowNotUsed, button(2), 0.710f, 0.507f, 0.036f),
        single("A", kRowNotUsed, button(0), 0.783f, 0.610f, 0.036f),
        single("", 116, button(6), 0.581f, 0.513f, 0.024f),
        group(112, axis(3, false), axis(3, true), axis(2, false), axis(2, true), 0.642f, 0.774f, 0.064f),
        single("", 113, button(8), 0.642f, 0.774f, 0.040f, false),
    };
    return parts;
}

PadStyle padStyleOfType(int32_t controllerType) {
    switch (controllerType) {
    case 3: case 4: case 7: return PadStyle::PlayStation;          // PS3, PS4, PS5
    case 5: case 11: case 12: case 13: return PadStyle::Nintendo;  // Switch Pro, Joy-Con left, right, pair
    default: return PadStyle::Standard;
    }
}

// The four direction texts lie in a row in action order, so renumbering those actions would change
// which text each one gets. An action without a text gives kRowNotUsed, which is no row to look
// up.
int getControllerActionRow(int action) {
    switch (action) {
    case ACTION_UP: case ACTION_DOWN: case ACTION_LEFT: case ACTION_RIGHT: return 72 + action;
    case ACTION_ACTION: return 106;
    case ACTION_CONFIRM: return 107;
    case ACTION_CANCEL: return 108;
    case ACTION_RUN: return 79;
    case ACTION_OPTIONS: return 109;
    default: return kRowNotUsed;
    }
}

// Only keys have names here; a controller binding, or a key without a name, reads "?".
std::string getBindingLabel(const InputBinding& binding) {
    const std::string name = binding.kind == BINDING_KEY ? scancodeName(binding.code) : "";
    return name.empty() ? "?" : name;
}

// With a binding in several lists the lowest action wins. ACTION_MAP is passed over, so a part
// bound to nothing else counts as unbound.
int findActionOfBinding(const BindingLists& lists, const InputBinding& binding) {
    for (int action = 0; action < GAME_ACTION_COUNT && size_t(action) < lists.size(); ++action)
        if (action != ACTION_MAP && listHolds(lists[size_t(action)], binding))
            return action;
    return -1;
}

// True only if all four directions sit in their own lists; one missing or swapped gives false.
// Other bindings in those lists don't matter.
bool isPadGroupMoving(const BindingLists& lists, const PadPart& part) {
    if (!part.group || lists.size() < 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (!listHolds(lists[size_t(i)], part.groupBindings[i]))
            return false;
    return true;
}

void removeBindingEverywhere(BindingLists& lists, const InputBinding& binding) {
    for (std::vector<InputBinding>& list : lists)
        std::erase_if(list, [&](const InputBinding& b) { return sameBinding(b, binding); });
}

// Moves the part instead of adding a second use. Any action outside the valid range just unbinds
// it.
void assignPadPart(BindingLists& lists, const PadPart& part, int action) {
    const bool give = action >= 0 && action < GAME_ACTION_COUNT;
    // Must come before the indexing below, as the lists passed in may be fewer than the actions;
    // the added ones start empty.
    if (lists.size() < size_t(GAME_ACTION_COUNT))
        lists.resize(GAME_ACTION_COUNT);
    if (!part.group) {
        // Removing first keeps the binding in one list, once, even when it is given the action it
        // already had.
        removeBindingEverywhere(lists, part.binding);
        if (give)
            lists[size_t(action)].push_back(part.binding);
        return;
    }
    // For a group the action only says whether it moves: any valid one puts the four bindings into
    // lists 0 to 3.
    for (int i = 0; i < 4; ++i) {
        removeBindingEverywhere(lists, part.groupBindings[i]);
        if (give)
            lists[size_t(i)].push_back(part.groupBindings[i]);
    }
}

std::string getPadPartLabel(const PadPart& part, int language, PadStyle style, int32_t controllerType) {
    std::string named;
    if (!part.group && style == PadStyle::PlayStation)
        named = playStationLabel(part, language, controllerType);
    else if (!part.group && style == PadStyle::Nintendo)
        named = nintendoLabel(part);
    if (!named.empty())
        return named;
    return part.labelRow == kRowNotUsed ? part.label : optionsText(part.labelRow, language);
}
