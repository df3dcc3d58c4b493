// Binding texts and the live binding table of the twelve actions.
#include "data/data.h"
#include "data/inputBinding.h"
#include "data/inputBindingTables.h"

#include <SDL.h>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Linear search that ignores case; the first matching row wins, and null means that no row has the
// name.
const KeyName* findByName(const KeyName* table, int count, const std::string& name) {
    for (int i = 0; i < count; ++i)
        if (equalsNoCase(table[i].name, name))
            return &table[i];
    return nullptr;
}

// When several rows share a code, the first one decides which name is written for it.
const KeyName* findByCode(const KeyName* table, int count, int32_t code) {
    for (int i = 0; i < count; ++i)
        if (table[i].code == code)
            return &table[i];
    return nullptr;
}

// Every key name in lower case, with its code: SDL's names (the first code of a shared name wins,
// as with SDL_GetScancodeFromName), then the other generation's. Built once; a binding list is
// read without walking SDL's whole table for every piece.
const std::unordered_map<std::string, int32_t>& keyNameTable() {
    // The lambda runs on the first call only, and the language makes other threads wait for it.
    // The map is const afterwards, so lookups need no lock.
    static const std::unordered_map<std::string, int32_t> table = [] {
        std::unordered_map<std::string, int32_t> names;
        // Starts after SDL_SCANCODE_UNKNOWN because 0 is what the lookups return for "no such
        // key".
        for (int code = SDL_SCANCODE_UNKNOWN + 1; code < SDL_NUM_SCANCODES; ++code) {
            const char* name = SDL_GetScancodeName(SDL_Scancode(code));
            if (name && *name)
                names.emplace(toLowerAscii(name), code);
        }
        // emplace leaves an existing entry alone, so these names add spellings but never take one
        // over from SDL.
        for (int i = 0; i < renamedKeyCount; ++i)
            names.emplace(toLowerAscii(renamedKeys[i].name), renamedKeys[i].code);
        // The table's codes are shifted up by 512: a row with code 5 is stored as 517.
        // scancodeName takes the same offset off again.
        for (int i = 0; i < foreignKeyCount; ++i)
            names.emplace(toLowerAscii(foreignKeys[i].name), firstForeignScancode + foreignKeys[i].code);
        return names;
    }();
    return table;
}

int32_t scancodeFromName(const std::string& name) {
    const auto& table = keyNameTable();
    auto found = table.find(toLowerAscii(name));
    return found == table.end() ? 0 : found->second;
}

// "key:<number>": the newer generation's scancode number, as a file written there may hold it.
int32_t scancodeFromNumber(const std::string& text) {
    // Digits only, four at most, so std::stoi can neither throw nor overflow: "9999" passes, while
    // "10000", "-5" and "" give 0.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return scancodeFromNewerGeneration(std::stoi(text));
}

// Failure is -1 here, not 0 as for keys, because 0 is a valid button.
int32_t padButtonFromName(const std::string& name) {
    SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
    if (b != SDL_CONTROLLER_BUTTON_INVALID)
        return b;
    if (const KeyName* k = findByName(extraPadButtons, extraPadButtonCount, name))
        return k->code;
    return -1;
}

// An empty result means that neither SDL nor the extra table names the code; formatBinding then
// writes the number.
std::string padButtonName(int32_t code) {
    if (code >= 0 && code < SDL_CONTROLLER_BUTTON_MAX) {
        const char* name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(code));
        if (name && *name)
            return name;
    }
    const KeyName* k = findByCode(extraPadButtons, extraPadButtonCount, code);
    return k ? k->name : "";
}

std::string padAxisName(int32_t code) {
    if (code < 0 || code >= SDL_CONTROLLER_AXIS_MAX)
        return "";
    const char* name = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(code));
    return name ? name : "";
}

// Whether a piece of a binding list, with the comma after it, is the text of a key.
bool commaEndsKeyName(std::string_view piece) {
    // Pieces after the first usually begin with the space that formatBindingList writes after each
    // comma.
    piece = trimStart(piece);
    if (piece.substr(0, 4) != "key:")
        return false;
    // The comma is put back before the look-up: "key:" becomes "," and "key:Keypad " becomes
    // "Keypad ,", both keys. "key:A" becomes "A,", which is no key, so that comma separates two
    // bindings.
    return scancodeFromName(std::string(piece.substr(4)) + ",") != 0;
}

} // namespace

std::string scancodeName(int32_t code) {
    // Asked before SDL, so a renamed key is written under the name in this table even where SDL
    // has its own. keyNameTable holds both names, so either can be read.
    if (const KeyName* k = findByCode(renamedKeys, renamedKeyCount, code))
        return k->name;
    if (code >= firstForeignScancode) {
        const KeyName* k = findByCode(foreignKeys, foreignKeyCount, code - firstForeignScancode);
        return k ? k->name : "";
    }
    if (code <= SDL_SCANCODE_UNKNOWN || code >= SDL_NUM_SCANCODES)
        return "";
    const char* name = SDL_GetScancodeName(SDL_Scancode(code));
    return name ? name : "";
}

int32_t scancodeFromNewerGeneration(int32_t newerCode) {
    // 256 comes back unchanged; 257 and up must be in the table, or the result is 0.
    if (newerCode > SDL_SCANCODE_UNKNOWN && newerCode < 257)
        return newerCode; // the two generations agree below 257
    for (int i = 0; i < newerScancodeCount; ++i)
        if (newerScancodes[i].newer == newerCode)
            return newerScancodes[i].ours;
    return 0;
}

int findControlAction(const std::string& name) {
    for (int i = 0; i < GAME_ACTION_COUNT; ++i)
        if (name == controlActionNames[i])
            return i;
    return -1;
}

// The binding is written only on success; on false the caller's value is untouched. The type
// before the first colon must match in case, while key names need not.
bool parseBinding(const std::string& text, InputBinding& binding) {
    std::string_view t = trimText(text);
    size_t colon = t.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string_view type = t.substr(0, colon);
    std::string name(t.substr(colon + 1));
    if (type == "key") {
        // The name is tried before the number, so "key:5" is the key labelled 5 and not scancode
        // 5. Only text that names no key is read as a number.
        int32_t code = scancodeFromName(name);
        if (code == 0)
            code = scancodeFromNumber(name);
        if (code == 0)
            return false;
        binding = {BINDING_KEY, code, true};
        return true;
    }
    if (type == "pad") {
        int32_t code = padButtonFromName(name);
        if (code < 0)
            return false;
        binding = {BINDING_PAD_BUTTON, code, true};
        return true;
    }
    if (type == "axis") {
        if (name.empty())
            return false;
        // The sign is optional and must come off before SDL sees the name: "axis:leftx" and
        // "axis:leftx+" are the same binding, "axis:leftx-" the opposite direction.
        bool positive = true;
        if (name.back() == '+') {
            name.pop_back();
        } else if (name.back() == '-') {
            name.pop_back();
            positive = false;
        }
        SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
        if (axis == SDL_CONTROLLER_AXIS_INVALID)
            return false;
        binding = {BINDING_PAD_AXIS, int32_t(axis), positive};
        return true;
    }
    return false;
}

std::string formatBinding(const InputBinding& binding) {
    switch (binding.kind) {
    case BINDING_KEY: {
        std::string name = scancodeName(binding.code);
        return "key:" + (name.empty() ? std::to_string(binding.code) : name);
    }
    case BINDING_PAD_BUTTON: {
        std::string name = padButtonName(binding.code);
        return "pad:" + (name.empty() ? std::to_string(binding.code) : name);
    }
    case BINDING_PAD_AXIS: {
        std::string name = padAxisName(binding.code);
        // The direction is always written out, even the positive one that parseBinding would
        // assume.
        return "axis:" + (name.empty() ? std::to_string(binding.code) : name) + (binding.positive ? "+" : "-");
    }
    default: return "";
    }
}

std::string formatBindingList(const std::vector<InputBinding>& bindings) {
    std::string text;
    for (const InputBinding& b : bindings) {
        if (!text.empty())
            text += ", ";
        text += formatBinding(b);
    }
    return text;
}

// Pieces that cannot be parsed are dropped and the others keep their order. Empty text gives one
// empty piece and so an empty list.
std::vector<InputBinding> parseBindingList(const std::string& text) {
    std::vector<InputBinding> list;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        // Two keys have a comma in their name ("key:," and "key:Keypad ,"): a comma that ends
        // such a name belongs to it and does not separate the bindings.
        while (comma != std::string::npos && commaEndsKeyName(std::string_view(text).substr(start, comma - start)))
            comma = text.find(',', comma + 1);
        // With "key:,, key:A" the comma at 4 belongs to the name and the one at 5 separates, so
        // the pieces are "key:," and " key:A".
        std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        InputBinding b;
        if (parseBinding(piece, b))
            list.push_back(b);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return list;
}

std::vector<InputBinding> makeDefaultActionBindings(int action) {
    if (action < 0 || action >= GAME_ACTION_COUNT)
        return {};
    return defaultActionBindings[action];
}

namespace {
// The live set, replaced whole under the lock and never changed in place: a reader holding it
// (the main thread's input pass) cannot see a list reallocated under it.
std::mutex bindingTableLock;
std::shared_ptr<const ActionBindingSet> bindingTable; // the defaults on first use

std::shared_ptr<const ActionBindingSet> makeDefaultSet() {
    auto set = std::make_shared<ActionBindingSet>(GAME_ACTION_COUNT);
    for (int i = 0; i < GAME_ACTION_COUNT; ++i)
        (*set)[i] = makeDefaultActionBindings(i);
    return set;
}

// Inside the lock.
const std::shared_ptr<const ActionBindingSet>& liveSet() {
    // The returned reference is to the shared pointer itself, so callers must copy it or what it
    // points to before they let go of the lock.
    if (!bindingTable)
        bindingTable = makeDefaultSet();
    return bindingTable;
}
} // namespace

std::shared_ptr<const ActionBindingSet> getActionBindingSet() {
    std::lock_guard<std::mutex> hold(bindingTableLock);
    // The pointer is copied into the return value before the lock is released; the caller's copy
    // then keeps that set alive after a replacement.
    return liveSet();
}

std::vector<std::vector<InputBinding>> getActionBindings() { return *getActionBindingSet(); }

std::vector<InputBinding> getActionBindingList(int action) {
    if (action < 0 || action >= GAME_ACTION_COUNT)
        return {};
    // The index is in range because every way of setting the table leaves it with
    // GAME_ACTION_COUNT lists.
    return (*getActionBindingSet())[action];
}

void setActionBindings(int action, const std::vector<InputBinding>& bindings) {
    if (action < 0 || action >= GAME_ACTION_COUNT)
        return;
    std::lock_guard<std::mutex> hold(bindingTableLock);
    // The copy is made under the same lock as the swap; otherwise two threads changing different
    // actions could each start from the old set and one change would be lost.
    auto set = std::make_shared<ActionBindingSet>(*liveSet());
    (*set)[action] = bindings;
    bindingTable = std::move(set);
}

void setAllActionBindings(const ActionBindingSet& lists) {
    auto set = std::make_shared<ActionBindingSet>(lists);
    // Missing lists become empty, which leaves those actions unbound instead of giving them their
    // defaults; surplus lists are cut off.
    set->resize(GAME_ACTION_COUNT);
    std::lock_guard<std::mutex> hold(bindingTableLock);
    bindingTable = std::move(set);
}

void resetActionBindings() {
    // Built before the lock is taken, so readers wait only for the pointer swap.
    auto set = makeDefaultSet();
    std::lock_guard<std::mutex> hold(bindingTableLock);
    bindingTable = std::move(set);
}

// One instance, created on the first call and changed in place through the reference, unlike the
// binding sets.
ControllerSettings& getControllerSettings() {
    static ControllerSettings settings;
    return settings;
}

bool parseBindings(const std::string& text, ActionBinding& binding) { return parseBinding(text, binding); }
