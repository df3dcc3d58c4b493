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

// Scancodes of 257 and above differ between the two generations; below 257 they agree. A file that
// names a key by its number ("key:282") gives the newer generation's number: each row is {newer
// number, our code}, our code being firstForeignScancode + the newer number for the keys that
// only the newer generation knows (as in foreignKeys).
const KeyCodePair newerScancodes[] = {
    {257, 257},                        // Mode
    {258, 282},                        // Sleep
    {259, firstForeignScancode + 259}, // Wake
    {260, firstForeignScancode + 260}, // ChannelUp
    {261, firstForeignScancode + 261}, // ChannelDown
    {262, 261},                        // MediaPlay
    {263, firstForeignScancode + 263}, // MediaPause
    {264, firstForeignScancode + 264}, // MediaRecord
    {265, 286},                        // MediaFastForward
    {266, 285},                        // MediaRewind
    {267, 258},                        // MediaTrackNext
    {268, 259},                        // MediaTrackPrevious
    {269, 260},                        // MediaStop
    {270, 281},                        // Eject
    {271, firstForeignScancode + 271}, // MediaPlayPause
    {272, 263},                        // MediaSelect
    {273, firstForeignScancode + 273}, // AC New
    {274, firstForeignScancode + 274}, // AC Open
    {275, firstForeignScancode + 275}, // AC Close
    {276, firstForeignScancode + 276}, // AC Exit
    {277, firstForeignScancode + 277}, // AC Save
    {278, firstForeignScancode + 278}, // AC Print
    {279, firstForeignScancode + 279}, // AC Properties
    {280, 268},                        // AC Search
    {281, 269},                        // AC Home
    {282, 270},                        // AC Back
    {283, 271},                        // AC Forward
    {284, 272},                        // AC Stop
    {285, 273},                        // AC Refresh
    {286, 274},                        // AC Bookmarks
    {287, 287},                        // SoftLeft
    {288, 288},                        // SoftRight
    {289, 289},                        // Call
    {290, 290},                        // EndCall
};
const int newerScancodeCount = int(sizeof newerScancodes / sizeof newerScancodes[0]);

// Gamepad buttons after the touchpad (21 to 25) that only the newer generation names.
const KeyName extraPadButtons[] = {
    {21, "misc2"}, {22, "misc3"}, {23, "misc4"}, {24, "misc5"}, {25, "misc6"},
};
const int extraPadButtonCount = int(sizeof extraPadButtons / sizeof extraPadButtons[0]);
