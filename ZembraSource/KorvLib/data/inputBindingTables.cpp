// Tables of the binding texts: the default bindings of the actions and the names by which the
// options file knows keys and buttons that our windowing library names differently or not at all.
#include "data/data.h"
#include "data/inputBindingTables.h"

const char* const controlActionNames[GAME_ACTION_COUNT] = {
    "up", "down", "left", "right", "action", "confirm", "cancel", "run", "map", "lookUp", "lookDown", "options",
};

namespace {
constexpr InputBinding key(int32_t scancode) { return {BINDING_KEY, scancode, true}; }
constexpr InputBinding button(int32_t number) { return {BINDING_PAD_BUTTON, number, true}; }
constexpr InputBinding axis(int32_t number, bool positive) { return {BINDING_PAD_AXIS, number, positive}; }
} // namespace

// Keys first, then the controller, in list order.
const std::vector<InputBinding> defaultActionBindings[GAME_ACTION_COUNT] = {
    {key(82), key(26), button(11), axis(1, false)}, // up: Up, W, D-pad up, left stick up
    {key(81), key(22), button(12), axis(1, true)},  // down: Down, S, D-pad down, left stick down
    {key(80), key(4), button(13), axis(0, false)},  // left: Left, A, D-pad left, left stick left
    {key(79), key(7), button(14), axis(0, true)},   // right: Right, D, D-pad right, left stick right
    {key(44), button(0)},                           // action: Space, south button
    {key(40), button(6)},                           // confirm: Return, Start
    {key(41), button(1)},                           // cancel: Escape, east button
    {key(225), axis(5, true)},                      // run: Left Shift, right trigger
    {},                                             // map: nothing
    {key(75), axis(3, false)},                      // lookUp: Page Up, right stick up
    {key(78), axis(3, true)},                       // lookDown: Page Down, right stick down
    {key(58), key(74), button(4)},                  // options: F1, Home, Back
};

// Media keys that the newer generation renamed: the file carries the new name, so that both
// generations read it; the old name is still accepted on reading.
const KeyName renamedKeys[] = {
    {258, "MediaTrackNext"}, {259, "MediaTrackPrevious"}, {260, "MediaStop"},
    {261, "MediaPlay"},      {285, "MediaRewind"},        {286, "MediaFastForward"},
};
const int renamedKeyCount = int(sizeof renamedKeys / sizeof renamedKeys[0]);

// Keys only the newer generation knows, by its scancode; we keep them at firstForeignScancode +
// that scancode, which no keyboard of ours reports, so that a file naming them keeps them.
const KeyName foreignKeys[] = {
    {259, "Wake"},           {260, "ChannelUp"}, {261, "ChannelDown"},   {263, "MediaPause"}, {264, "MediaRecord"},
    {271, "MediaPlayPause"}, {273, "AC New"},    {274, "AC Open"},       {275, "AC Close"},   {276, "AC Exit"},
    {277, "AC Save"},        {278, "AC Print"},  {279, "AC Properties"},
};
const int foreignKeyCount = int(sizeof foreignKeys / sizeof foreignKeys[0]);

// Gamepad buttons after the touchpad (21 to 25) that only the newer generation names.
const KeyName extraPadButtons[] = {
    {21, "misc2"}, {22, "misc3"}, {23, "misc4"}, {24, "misc5"}, {25, "misc6"},
};
const int extraPadButtonCount = int(sizeof extraPadButtons / sizeof extraPadButtons[0]);
