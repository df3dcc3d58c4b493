// The screen opcodes that return at once: light, shaking, water, ground level, the messages, the
// documents and the sequences (their screens are the front end's), and the opcodes that only read.
#include "lifeWorld.h"

#include "frontend/frontend.h"
#include "render/render.h"
#include "support/mainSide.h"
#include "world/floor.h"
#include "world/life/lifeOpcodes.h"

#include <functional>

namespace {

// The refresh request is zeroed after the reset, so that a value found in it later comes from the
// script under test. The destructor resets the game state again, which keeps one case's changes
// from reaching the next.
struct ScreenWorld : LifeWorld {
    explicit ScreenWorld(int game) : LifeWorld(game) {
        addActor(0, 3);
        resetGameState();
        needCameraRefresh = 0;
    }
    ~ScreenWorld() { resetGameState(); }
};

// The operand is the light and the state is the darkness, so they run opposite ways: word 0 gives
// darkness 2, word 1 gives 0. A word that asks for the present state must leave the flag, the log
// and the list of dark rooms untouched.
TEST(LifeScreenOpcodes, LightDarkensAndLightsTheRoomOnceEach) {
    struct Case {
        const char* what;
        int game;
        int16_t darkBefore, lightLocked;
        int16_t word;
        int16_t darkAfter;
        const char* log; // "" nothing logged
    };
    const Case cases[] = {
        {"a lit room goes dark", 2, 0, 0, 0, 2, "[LIFE] LIGHT: the room is dark (script 0)\n"},
        {"a dark room is lit", 4, 2, 0, 1, 0, "[LIFE] LIGHT: the room is lit (script 0)\n"},
        {"the state it has already", 3, 2, 0, 0, 2, ""},
        {"first game, unlocked", 0, 0, 0, 0, 2, "[LIFE] LIGHT: the room is dark (script 0)\n"},
        {"first game, locked by its constant", 0, 0, 1, 0, 0, ""},
        {"the constant locks only the first game", 1, 0, 1, 0, 2, "[LIFE] LIGHT: the room is dark (script 0)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenWorld world(c.game);
        // A constant's place in this table is its index in CVars: 12 stands at index 1, so the
        // lock of the case goes into CVars[1]. The array is static because a global pointer refers
        // to it.
        static const int32_t ids[] = {3, 12, 5, -1};
        const int32_t* savedIds = cvarIdTable;
        CVars.assign(4, 0);
        cvarIdTable = ids;
        CVars[1] = c.lightLocked;
        roomDarkness = c.darkBefore;
        lightChanged = 0;
        currentFloor = 3, currentRoom = 7;
        const std::string log = world.runScript([&](LifeAssembler& a) { a.op(LM_LIGHT).word(c.word); });
        // The table pointer is global and outlives the world, so the earlier one is put back
        // before the next case.
        cvarIdTable = savedIds;
        EXPECT_TRUE(world.ranToTheEnd());
        EXPECT_EQ(roomDarkness, c.darkAfter);
        EXPECT_EQ(lightChanged, c.darkAfter != c.darkBefore ? 1 : 0);
        if (*c.log) {
            EXPECT_TRUE(contains(log, c.log)) << log;
        } else {
            EXPECT_FALSE(contains(log, "LIGHT")) << log;
        }
        // A dark room is kept as floor times 1000 plus room: floor 3, room 7 gives 3007. Only a
        // change to dark enters it; a room that was dark from the start of the case leaves the
        // list empty.
        EXPECT_EQ(darkRooms, c.darkAfter != c.darkBefore && c.darkAfter ? std::vector<int32_t>{3007} : std::vector<int32_t>{});
    }
}

// The scripts run in one world, so the amplitude of one is what the next compares with: the second
// 5 is silent, while the 0 is a change and is logged.
TEST(LifeScreenOpcodes, ShakingLogsOnlyAChangeAndZeroStops) {
    ScreenWorld world(2);
    std::string log = world.runScript([](LifeAssembler& a) { a.op(LM_SHAKING).word(5); });
    EXPECT_EQ(shakeAmplitude, 5);
    EXPECT_TRUE(contains(log, "[LIFE] LM_SHAKING set to amplitude 5\n")) << log;
    log = world.runScript([](LifeAssembler& a) { a.op(LM_SHAKING).word(5); });
    EXPECT_FALSE(contains(log, "LM_SHAKING")) << log;
    // An offset is planted by hand to show that amplitude 0 also clears the displacement already
    // applied, not just the amplitude.
    shakeOffsetX = 3.0f;
    log = world.runScript([](LifeAssembler& a) { a.op(LM_SHAKING).word(0); });
    EXPECT_EQ(shakeAmplitude, 0);
    EXPECT_EQ(shakeOffsetX, 0.0f); // stopped
    EXPECT_TRUE(contains(log, "[LIFE] LM_SHAKING set to amplitude 0\n")) << log;
}

// Opcodes that only read are checked through their operand size: reading a word too many or too
// few would put the script out of step before its end. DO_ROT_CLUT therefore gets three words and
// STOP_CLUT none.
TEST(LifeScreenOpcodes, WaterGroundAndTheReadOnlyOpcodes) {
    struct Case {
        const char* what;
        int game;
        std::function<void(LifeAssembler&)> code;
        const char* log;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"WATER sets the water mode", 0, [](LifeAssembler& a) { a.op(LM_WATER_MODE).word(3); }, "[LIFE] LM_WATER set to 3\n",
         [] { EXPECT_EQ(LM_WATER, 3); }},
        {"WATER logs every call", 3, [](LifeAssembler& a) { a.op(LM_WATER_MODE).word(0); }, "[LIFE] LM_WATER set to 0\n",
         [] { EXPECT_EQ(LM_WATER, 0); }},
        {"fifth game: WATER has no operand", 4, [](LifeAssembler& a) { a.op(LM_WATER_MODE); }, "",
         [] { EXPECT_EQ(LM_WATER, 0); }},
        {"SET_GROUND", 2, [](LifeAssembler& a) { a.op(LM_SET_GROUND).word(-250); }, "[LIFE] SET_GROUND -250\n",
         [] { EXPECT_EQ(groundLevel, -250); }},
        {"PLUIE reads a word", 1, [](LifeAssembler& a) { a.op(LM_PLUIE).word(5); }, "", [] {}},
        {"fifth game: PLUIE has no operand", 4, [](LifeAssembler& a) { a.op(LM_PLUIE); }, "", [] {}},
        {"DO_ROT_CLUT and STOP_CLUT", 3, [](LifeAssembler& a) { a.op(LM_DO_ROT_CLUT).word(1).word(2).word(3).op(LM_STOP_CLUT); },
         "", [] { EXPECT_EQ(groundLevel, 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameServer frames; // READ fades the picture out
        ScreenWorld world(c.game);
        const std::string log = world.runScript(c.code);
        EXPECT_TRUE(world.ranToTheEnd()) << log;
        // An empty log here means that nothing is checked, unlike the LIGHT cases, where it
        // demands silence.
        if (*c.log) {
            EXPECT_TRUE(contains(log, c.log)) << log;
        }
        c.check();
    }
}

TEST(LifeScreenOpcodes, MessagesTakeASlotAndTheThirdGamesLatchChangesOne) {
    const std::string text = "@107:old\r\n@1026:new\r\n@9:nine\r\n";
    // The table is built once for the whole loop, so it has to survive the making and resetting of
    // each world.
    ASSERT_GT(buildTextTable(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0);
    struct Case {
        const char* what;
        int game;
        bool latch;
        int canonical;
        const char* shown;
    };
    const Case cases[] = {
        {"MESSAGE", 2, false, LM_MESSAGE, "nine"},
        {"the first game's MESSAGE_VALUE ignores its value", 0, false, LM_MESSAGE_VALUE, "nine"},
        {"message 107 without the latch", 3, false, LM_MESSAGE, "old"},
        {"message 107 with the latch", 3, true, LM_MESSAGE, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenWorld world(c.game);
        world.variables.assign(400, 0);
        vars = world.variables.data();
        // The size is in bytes: 400 variables of two bytes make 800.
        varsSize = 800;
        world.variables[319] = 12;
        // The comparison is made through std::string, so it is by content and not by address.
        // "nine" selects message 9; "old" and "new" both come from message 107.
        const int message = c.shown == std::string("nine") ? 9 : 107;
        world.runScript(
            [&](LifeAssembler& a) {
                // Variable 319 starts at 12, so writing 10 is a real change. Each case runs as
                // script 734, but without this write message 107 keeps its own text; with it, the
                // text of 1026 appears.
                if (c.latch)
                    a.setVar(319, 10); // game 3's correction of script 734 sets the latch
                a.op(c.canonical).word(message);
                // This opcode carries a second word. The script has to supply it, or the reader
                // would take the following opcode as the value.
                if (c.canonical == LM_MESSAGE_VALUE)
                    a.word(1234);
            },
            734);
        EXPECT_TRUE(world.ranToTheEnd());
        ASSERT_NE(messageSlots[0].entry, nullptr);
        EXPECT_STREQ(messageSlots[0].entry->text, c.shown);
        EXPECT_EQ(messageSlots[1].entry, nullptr);
    }
    clearGameMessages();
}

TEST(LifeScreenOpcodes, ReadAndSequencesHoldTheScriptAndGiveTheClockBack) {
    // The log parts are looked for one by one, so their order is not checked; refresh is the value
    // needCameraRefresh must hold after the script. READ's second word is one less than the text
    // it opens: 40 gives text 41.
    struct Case {
        const char* what;
        int game;
        std::function<void(LifeAssembler&)> code;
        std::vector<std::string> log;
        int refresh;
    };
    const Case cases[] = {
        {"first game: READ with a voice",
         0,
         [](LifeAssembler& a) { a.op(LM_READ).word(2).word(40).word(7); },
         {"[LIFE] READ: text 41, type 2 (script 0)\n", "[MAIN] Book: text 41 closed\n", "[LIFE] READ: done, back to the game\n"},
         2},
        {"READ of the later games",
         4,
         [](LifeAssembler& a) { a.op(LM_READ).word(1).word(40); },
         {"[LIFE] READ: text 41, type 1 (script 0)\n", "[LIFE] READ: done, back to the game\n"},
         2},
        {"spin-off: PLAY_SEQUENCE of one word", 1, [](LifeAssembler& a) { a.op(LM_PLAY_SEQUENCE).word(3); }, {}, 0},
        {"PLAY_SEQUENCE with fades and times",
         3,
         [](LifeAssembler& a) { a.op(LM_PLAY_SEQUENCE).word(3).word(6).word(2); },
         {"[SEQ] Playing sequence: AN3 (fade 6, times 2)\n"},
         2},
        {"fifth game: PLAY_SEQUENCE plays a video",
         4,
         [](LifeAssembler& a) { a.op(LM_PLAY_SEQUENCE).word(3).word(0).word(1); },
         {},
         2},
        {"first game: END_SEQUENCE", 0, [](LifeAssembler& a) { a.op(LM_END_SEQUENCE); }, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameServer frames; // READ fades the picture out
        ScreenWorld world(c.game);
        // The first game's document: its text in the language archive, closed with Esc.
        world.writeLanguageTexts(42);
        allocateAuxScreenBuffer();
        allocatePictureBuffers();
        // The hook is a lambda without captures, so its counter has to be static. It keeps its
        // value between cases and is set back to 0 for each one.
        static int framesSeen;
        framesSeen = 0;
        // Esc is down on frame 40 alone and up again on frame 41, so a screen that waits for the
        // release can also end.
        betweenFramesHook = [] { key = ++framesSeen == 40 ? 27 : 0; };
        const std::string log = world.runScript(c.code);
        betweenFramesHook = nullptr;
        key = 0;
        EXPECT_TRUE(world.ranToTheEnd()) << log;
        for (const std::string& part : c.log)
            EXPECT_TRUE(contains(log, part)) << part << "\n" << log;
        EXPECT_EQ(needCameraRefresh, c.refresh);
        EXPECT_EQ(getGameClockFreezeDepth(), 0);
        EXPECT_EQ(gameTimer, 1000);
    }
}

} // namespace
