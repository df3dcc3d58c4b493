// Binding texts: SDL2's own name functions are the reference for every key, button and axis.
#include "data/data.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// Keys and buttons have no direction, so these helpers set positive to true. Only an axis uses it,
// to tell its two halves apart.
InputBinding key(int code) { return {BINDING_KEY, code, true}; }
InputBinding button(int code) { return {BINDING_PAD_BUTTON, code, true}; }
InputBinding axis(int code, bool positive) { return {BINDING_PAD_AXIS, code, positive}; }

// Used in failure messages only: the kind, a slash, the code, then the sign, so code 4 with
// positive set ends in "/4+".
std::string describe(const InputBinding& b) {
    return std::to_string(b.kind) + "/" + std::to_string(b.code) + (b.positive ? "+" : "-");
}

} // namespace

TEST(BindingText, EveryNamedScancodeRoundTripsThroughSdlNames) {
    int named = 0;
    // The loop starts at 1 because SDL keeps scancode 0 for the unknown key, which has no name.
    for (int code = 1; code < SDL_NUM_SCANCODES; ++code) {
        std::string name = SDL_GetScancodeName(SDL_Scancode(code));
        // SDL's scancode range has gaps, and SDL returns an empty string for a code in one.
        if (name.empty())
            continue;
        ++named;
        // The code SDL gives back for the name (a few names are shared: the first code wins).
        int expected = SDL_GetScancodeFromName(name.c_str());
        InputBinding b;
        ASSERT_TRUE(parseBinding("key:" + name, b)) << name;
        EXPECT_EQ(b, key(expected)) << name;
        // The text is made from the code itself, but what is read back is compared with expected:
        // when two codes share a name, the text can only lead to the first of them.
        std::string text = formatBinding(key(code));
        InputBinding back;
        ASSERT_TRUE(parseBinding(text, back)) << text;
        EXPECT_EQ(back, key(expected)) << text;
        // The text is SDL's own name, but for the renamed media keys (see the next test).
        const bool renamed = (code >= 258 && code <= 261) || code == 285 || code == 286;
        if (!renamed) {
            EXPECT_EQ(text, "key:" + name);
        }
    }
    // Without this count the test would pass without checking anything if SDL returned no names,
    // since unnamed codes are skipped.
    EXPECT_GT(named, 200);
}

TEST(BindingText, EveryButtonAndAxisRoundTripsThroughSdlNames) {
    for (int code = 0; code < SDL_CONTROLLER_BUTTON_MAX; ++code) {
        // The loop must stay below SDL_CONTROLLER_BUTTON_MAX: SDL returns a null pointer for a
        // button outside its range, and a std::string must not be built from one.
        std::string name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(code));
        EXPECT_EQ(formatBinding(button(code)), "pad:" + name);
        InputBinding b;
        ASSERT_TRUE(parseBinding("pad:" + name, b)) << name;
        EXPECT_EQ(b, button(code));
    }
    for (int code = 0; code < SDL_CONTROLLER_AXIS_MAX; ++code) {
        std::string name = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(code));
        // Both halves of an axis are separate bindings. Formatting writes the sign even for the
        // positive half, although reading also accepts an axis name without one.
        for (bool positive : {true, false}) {
            std::string text = "axis:" + name + (positive ? "+" : "-");
            EXPECT_EQ(formatBinding(axis(code, positive)), text);
            InputBinding b;
            ASSERT_TRUE(parseBinding(text, b)) << text;
            EXPECT_EQ(b, axis(code, positive));
        }
    }
}

// Keys and buttons that the other library generation names differently or alone: a file written
// there reads the same here, and what we write reads the same there.
TEST(BindingText, NamesOfTheOtherGenerationAreTranslated) {
    // The text is parsed and must give the binding, which is then formatted and must give the
    // written form. The two texts differ where an alias or another letter case is read:
    // "key:AudioNext" comes back as "key:MediaTrackNext", and "pad:MISC6" as "pad:misc6".
    struct Case {
        const char* text;
        InputBinding binding;
        const char* written;
    };
    const Case cases[] = {
        {"key:MediaTrackNext", key(SDL_SCANCODE_AUDIONEXT), "key:MediaTrackNext"},
        {"key:AudioNext", key(SDL_SCANCODE_AUDIONEXT), "key:MediaTrackNext"},
        {"key:MediaPlay", key(SDL_SCANCODE_AUDIOPLAY), "key:MediaPlay"},
        {"key:MediaFastForward", key(SDL_SCANCODE_AUDIOFASTFORWARD), "key:MediaFastForward"},
        {"key:AC Back", key(SDL_SCANCODE_AC_BACK), "key:AC Back"},
        {"key:Sleep", key(SDL_SCANCODE_SLEEP), "key:Sleep"},
        {"key:MediaSelect", key(SDL_SCANCODE_MEDIASELECT), "key:MediaSelect"},
        {"key:AC New", key(firstForeignScancode + 273), "key:AC New"},
        {"key:wake", key(firstForeignScancode + 259), "key:Wake"},
        {"key:Calculator", key(SDL_SCANCODE_CALCULATOR), "key:Calculator"},
        {"pad:misc2", button(21), "pad:misc2"},
        {"pad:MISC6", button(25), "pad:misc6"},
        {"pad:paddle4", button(19), "pad:paddle4"},
    };
    for (const Case& c : cases) {
        InputBinding b;
        ASSERT_TRUE(parseBinding(c.text, b)) << c.text;
        EXPECT_EQ(b, c.binding) << c.text << " gave " << describe(b);
        EXPECT_EQ(formatBinding(b), c.written);
    }
}

TEST(BindingText, ParsesByTheRules) {
    // The binding counts only where ok is true, so the rows that must fail leave it empty.
    struct Case {
        const char* text;
        bool ok;
        InputBinding binding;
    };
    // A number is translated from the newer numbering, not taken as an SDL2 code: 282 is Sleep in
    // SDL2 but must give AC Back here, while 44 is Space in both. Names are tried first, so
    // "key:1" is the digit key and not code 1. Pad buttons and axes take no numbers at all:
    // "pad:3" and "axis:5+" fail.
    const Case cases[] = {
        {"key:Left Shift", true, key(225)},
        {" \tkey:Left Shift \t", true, key(225)},
        {"key:left shift", true, key(225)},
        {"key:1", true, key(SDL_SCANCODE_1)},
        {"key: Left Shift", false, {}}, // a blank after the ":" belongs to the name
        {"Key:A", false, {}},           // the type compares exactly
        {"key:", false, {}},
        {"key:300", false, {}}, // a number that no key of either generation has
        // Numbers are the newer generation's scancodes, as a file written there holds them.
        {"key:282", true, key(SDL_SCANCODE_AC_BACK)},
        {"key:258", true, key(SDL_SCANCODE_SLEEP)},
        {"key:267", true, key(SDL_SCANCODE_AUDIONEXT)},
        {"key:259", true, key(firstForeignScancode + 259)},
        {"key:44", true, key(SDL_SCANCODE_SPACE)},
        {"key:0", true, key(SDL_SCANCODE_0)}, // a name before a number
        {"key:00282", false, {}},
        {"key:NoSuchKey", false, {}},
        {"keyA", false, {}},
        {"", false, {}},
        {"mouse:left", false, {}},
        {"pad:dpup", true, button(11)},
        {"pad:A", true, button(0)},
        {"pad:3", false, {}},
        {"pad:", false, {}},
        {"axis:lefttrigger", true, axis(4, true)},
        {"axis:lefty-", true, axis(1, false)},
        {"axis:rightx+", true, axis(2, true)},
        {"axis:", false, {}},
        {"axis:-", false, {}},
        {"axis:5+", false, {}},
        {"axis:leftx--", false, {}},
    };
    for (const Case& c : cases) {
        // The binding starts with values that no row expects, so a parse that reports success
        // without filling in the code is noticed.
        InputBinding b{9, 9, false};
        EXPECT_EQ(parseBinding(c.text, b), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(b, c.binding) << c.text << " gave " << describe(b);
        }
    }
}

// Formatting a key, button or axis does not fail for want of a name: the plain number stands in,
// negative ones included, and an axis keeps its sign. A foreign key without a name is written with
// its offset, 513 and not 1. Only a kind that is none of the three gives an empty text.
TEST(BindingText, CodesWithoutANameAreWrittenAsNumbers) {
    EXPECT_EQ(formatBinding(key(0)), "key:0");
    EXPECT_EQ(formatBinding(key(9999)), "key:9999");
    EXPECT_EQ(formatBinding(key(-4)), "key:-4");
    EXPECT_EQ(formatBinding(key(firstForeignScancode + 1)), "key:513");
    EXPECT_EQ(formatBinding(button(26)), "pad:26");
    EXPECT_EQ(formatBinding(button(-1)), "pad:-1");
    EXPECT_EQ(formatBinding(axis(6, false)), "axis:6-");
    EXPECT_EQ(formatBinding({7, 1, true}), "");
}

TEST(BindingList, SplitsAtCommasButKeepsTheCommaKeys) {
    using List = std::vector<InputBinding>;
    EXPECT_EQ(parseBindingList(" key:Left Shift, pad:dpup"), (List{key(225), button(11)}));
    EXPECT_EQ(parseBindingList(""), List{});
    // Pieces that are empty or blank are dropped without ending the list.
    EXPECT_EQ(parseBindingList(",, ,"), List{});
    // A piece that does not parse is dropped too, and the good ones around it are kept.
    EXPECT_EQ(parseBindingList("key:Nothing, pad:b, axis:"), (List{button(1)}));
    // The first comma directly after "key:" is the key's name and the second is the separator. The
    // same holds after "Keypad " in the next check, so a plain split at each comma would lose both
    // keys.
    EXPECT_EQ(parseBindingList("key:,, pad:a"), (List{key(SDL_SCANCODE_COMMA), button(0)}));
    EXPECT_EQ(parseBindingList("key:Keypad ,, key:,"), (List{key(SDL_SCANCODE_KP_COMMA), key(SDL_SCANCODE_COMMA)}));
    EXPECT_EQ(parseBindingList("key:A,key:B"), (List{key(4), key(5)}));

    // Both comma keys stand before other entries here, so the joined text holds ",," twice and
    // must still read back as the same list.
    const List all = {key(SDL_SCANCODE_COMMA), key(SDL_SCANCODE_KP_COMMA), key(4), button(2), axis(3, false)};
    EXPECT_EQ(formatBindingList(all), "key:,, key:Keypad ,, key:A, pad:x, axis:righty-");
    EXPECT_EQ(parseBindingList(formatBindingList(all)), all);
}

TEST(ActionBindings, DefaultsResetAndReplace) {
    EXPECT_TRUE(makeDefaultActionBindings(ACTION_MAP).empty());
    EXPECT_TRUE(makeDefaultActionBindings(-1).empty());
    EXPECT_TRUE(makeDefaultActionBindings(12).empty());
    // The order is part of the result, because the vectors are compared element by element: the Up
    // arrow and W, then the pad's dpup, then the negative half of axis 1.
    EXPECT_EQ(makeDefaultActionBindings(ACTION_UP), (std::vector<InputBinding>{key(82), key(26), button(11), axis(1, false)}));
    EXPECT_EQ(makeDefaultActionBindings(ACTION_OPTIONS), (std::vector<InputBinding>{key(58), key(74), button(4)}));

    // The bindings are state shared by the whole program. The test starts from the defaults and
    // resets again below, so it neither depends on other tests nor leaves its change to them.
    resetActionBindings();
    setActionBindings(ACTION_RUN, {button(3)});
    EXPECT_EQ(getActionBindingList(ACTION_RUN), std::vector<InputBinding>{button(3)});
    setActionBindings(99, {button(3)}); // no such action: nothing
    // The call for action 99 must not have made the table longer.
    EXPECT_EQ(getActionBindings().size(), size_t(GAME_ACTION_COUNT));
    resetActionBindings();
    for (int i = 0; i < GAME_ACTION_COUNT; ++i)
        EXPECT_EQ(getActionBindingList(i), makeDefaultActionBindings(i)) << controlActionNames[i];
    // Action names compare exactly, unlike key and button names, and -1 means that no action
    // matched.
    EXPECT_EQ(findControlAction("lookDown"), ACTION_LOOK_DOWN);
    EXPECT_EQ(findControlAction("lookdown"), -1);
}
