// The inventory: objects offered on the found-object screen and taken or left, the inventory
// screen's list and actions driven by keys frame by frame, the found life of a chosen action, the
// limits of the found screen and damaged inventory data; the list screen's pixels against a golden.
#include "world/life/lifeWorld.h"

#include "frontend/frontend.h"
#include "platform/engineHooks.h"
#include "platform/mainThread.h"
#include "render/render.h"
#include "support/fontKit.h"
#include "support/mainSide.h"
#include "support/spriteBankWriter.h"
#include "world/floor.h"
#include "world/inventory.h"
#include "world/life/lifeOpcodes.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// World objects of the fixture: two that can be taken (the first with the actions "use" and
// "drop", bits 0 and 2), one without actions, and the place a dropped object goes to.
constexpr int kKey = 3, kLamp = 4, kStone = 5, kPlace = 6;
constexpr int kActionVariable = 5; // the found lives write the action they ran for here
// Bit 2 of foundFlag, value 4. It is the second action of the key and the lamp, whose flag 0x0005
// holds bits 0 and 2.
constexpr int kDropAction = 1 << 2;

// What the player holds down during one frame. All zeros means that nothing is pressed, which the
// screens need to see before they accept a key held since opening.
struct Input {
    uint8_t key = 0, joyD = 0, click = 0;
};
// Escape and confirm travel in the key field, directions in joyD as bits: 1 up, 2 down, 4 left, 8
// right. Left and right together are therefore 4 + 8 = 12.
constexpr Input none{}, confirm{28, 0, 0}, escape{27, 0, 0}, up{0, 1, 0}, down{0, 2, 0}, left{0, 4, 0}, right{0, 8, 0},
    leftAndRight{0, 12, 0}, button{0, 0, 1};

// What a test learns from a run besides the globals: the captured log, and whether the screen
// closed within the inputs it was given.
struct ScreenRun {
    std::string log;
    int frames = 0;      // frames started, the test's own first frame included
    bool ranOut = false; // the inputs ran out before the screen closed
};

// Runs a screen on the game thread's frames: the input of frame k is set before frame k starts
// (frame 0 is the one the screen opens in); once the inputs run out the program is asked to quit.
ScreenRun runOnFrames(const std::vector<Input>& frames, const std::function<void()>& screen) {
    restartFrameHandOver();
    std::vector<std::function<void()>> inputs;
    // The lambda copies its Input, so each frame sets all three globals and an empty Input
    // releases whatever the frame before held.
    for (const Input& in : frames)
        inputs.push_back([in] {
            key = in.key;
            JoyD = in.joyD;
            Click = in.click;
        });
    ScreenRun run;
    {
        // The inner block ends the player's side before the input globals are cleared below.
        PlayerSide side(tickPeriodNs, inputs);
        // Frame 0 starts here, before the screen is called, so the count is at least 1 even when
        // the screen returns at once. A count above 1 means the screen waited for a further frame.
        beginGameFrame();
        run.log = captureLog(screen);
        // The counts are read after the hand-over has finished, while side still exists.
        side.finish();
        run.frames = side.framesStarted();
        run.ranOut = side.askedToQuit();
    }
    // Without this the last input of a run would still be held when the next screen opens.
    key = JoyD = Click = 0;
    return run;
}

// The found life of an object: records the action it ran for, and drops the object at kPlace
// for the drop action.
LifeAssembler foundLife(int game, int object) {
    LifeAssembler a(game);
    // This write comes before the test for the drop, so the variable also shows runs for other
    // actions, such as the 0x800 of taking an object.
    a.op(LM_VAR).word(kActionVariable).test(EV_ACTION);
    // Any action other than 4 jumps to "end" and skips the drop. An object being taken (0x800) or
    // used (1) thus stays in the inventory.
    a.op(LM_IF_EGAL).test(EV_ACTION).lit(kDropAction).jump("end");
    a.op(LM_DROP).lit(object).word(kPlace);
    // The label stands directly before the end of the script, so both paths finish there.
    a.label("end").end();
    return a;
}

// A life world with empty inventories, known object flags and a found life for each of the three
// named objects. The state it sets up is mostly global, so a test builds a new one for each case
// to keep the results of one case out of the next.
struct InventoryWorld : LifeWorld {
    explicit InventoryWorld(int game) : LifeWorld(game) {
        clearInventories();
        recentlyFoundObjects.clear();
        inventoryView = InventoryView{};
        // Kept for the destructor: cvarIdTable is about to point into this object and must not do
        // so once the object is gone.
        previousCvarIds = cvarIdTable;
        CVars.assign(8, 0);
        // Entries 0 to 3 hold their own index, so an id and its position in CVars agree; -1 closes
        // the table.
        const int32_t ids[] = {0, 1, 2, 3, -1};
        std::memcpy(constantIds, ids, sizeof ids);
        cvarIdTable = constantIds;
        CVars[2] = 100; // the weight limit
        // Indexed by object number: object 3 is named by message 101, object 4 by 102 and object 5
        // by 103, the same numbers that ScreenTexts defines.
        const int names[] = {0, 0, 0, 101, 102, 103};
        for (int object : {kKey, kLamp, kStone}) {
            WorldObject& o = worldObjects[size_t(object)];
            o.foundName = int16_t(names[object]);
            // The number of the found life equals the object number, which is why the scripts
            // below are stored at the object's own index.
            o.foundLife = int16_t(object);
            o.room = 1;
            o.floor = 0;
        }
        worldObjects[kKey].foundFlag = 0x0005;
        worldObjects[kLamp].foundFlag = 0x0005;
        worldObjects[kStone].foundFlag = 0x0000;
        WorldObject& place = worldObjects[kPlace];
        // A dropped object takes over this position, room and floor. The values differ from the
        // room 1, floor 0 that the objects start with, so a test can tell that the drop happened.
        place.x = 100, place.y = -20, place.z = 300, place.room = 4, place.floor = 2;
        // Indices 0 to 5, so that object 5 has its slot. kPlace is 6 and has no script.
        std::vector<LifeAssembler> scripts(size_t(kStone) + 1, LifeAssembler(game));
        for (int object : {kKey, kLamp, kStone})
            scripts[size_t(object)] = foundLife(game, object);
        // The slots without a found life get a bare end, so every script that is loaded is
        // terminated.
        for (LifeAssembler& s : scripts)
            if (s.size() == 0)
                s.end();
        load(scripts);
        // Cleared so that a 1 found after a screen was set by that screen.
        needCameraRefresh = 0;
        currentAction = 0;
        // The second and third games' inventory pictures (all see-through) and sprite banks
        // (without sprites).
        PakWriter resources;
        // Entries 14 to 16 are full pictures of 320 x 200 = 64000 zero bytes; the others are two
        // zero bytes.
        for (int entry = 0; entry <= 20; ++entry)
            resources.addStored(entry >= 14 && entry <= 16 ? std::vector<uint8_t>(64000, 0) : std::vector<uint8_t>{0, 0});
        folder.writePak("OBR_RESS", resources);
    }
    // Puts the globals back to a neutral state and returns the constant table to its previous
    // owner, because constantIds goes away with this object.
    ~InventoryWorld() {
        clearInventories();
        recentlyFoundObjects.clear();
        cvarIdTable = previousCvarIds;
    }
    // Puts objects straight into inventory 0 without the found screen. They are appended, so the
    // list shows them in the order given, whereas foundObject puts a new object in front.
    void hold(std::initializer_list<int> objects) {
        for (int object : objects) {
            inventories[0][inventoryCounts[0]++] = int16_t(object);
            // The same mark that taking an object leaves in its flag; the low bits with the
            // actions stay as they are.
            worldObjects[size_t(object)].foundFlag |= 0x8000;
        }
    }
    // The objects in the order of the lines on the screen.
    std::vector<int> held() const { return std::vector<int>(inventories[0], inventories[0] + inventoryCounts[0]); }
    int32_t constantIds[5] = {};
    const int32_t* previousCvarIds = nullptr;
};

TEST(Inventory, ObjectsAreTakenSelectedUsedAndDroppedThroughTheKeys) {
    for (int game : {0, 1}) {
        SCOPED_TRACE(game);
        InventoryWorld world(game);
        // Two empty frames come first so that the confirm counts as a fresh press. It needs no
        // direction key, because the screen opens with taking already chosen.
        ScreenRun take = runOnFrames({none, none, confirm, none}, [] { foundObject(kKey, 1); });
        EXPECT_TRUE(contains(take.log, "[INV] Object 3 offered (mode 1): taken\n")) << take.log;
        ScreenRun takeToo = runOnFrames({none, none, confirm, none}, [] { foundObject(kLamp, 1); });
        EXPECT_TRUE(contains(takeToo.log, "[INV] Object 4 offered (mode 1): taken\n")) << takeToo.log;
        ASSERT_EQ(world.held(), (std::vector<int>{kLamp, kKey})); // newest first
        EXPECT_EQ(world.variables[kActionVariable], 0x800);       // taking ran the found life
        // A taken object leaves the world: its room goes from 1 to -1.
        EXPECT_EQ(worldObjects[kKey].room, -1);
        EXPECT_EQ(worldObjects[kKey].foundFlag & 0xC000, 0x8000);

        // The key is the second line; its second action is the drop.
        world.variables[kActionVariable] = 0;
        // Traced: the first down moves from the lamp to the key, confirm opens its actions, the
        // second down moves from action 1 to action 4, and the last confirm chooses it. The empty
        // frames between the presses matter because a key that stays held is handled once.
        ScreenRun use = runOnFrames({none, none, down, none, confirm, none, down, none, confirm, none}, [] { runInventory(); });
        EXPECT_FALSE(use.ranOut) << use.log;
        EXPECT_TRUE(contains(use.log, "[INV] Inventory closed: action chosen (object 3, action 0x4)\n")) << use.log;
        EXPECT_EQ(currentAction, kDropAction);
        // The choice shows in two places: currentAction holds it, and the key's found life ran
        // with it.
        EXPECT_EQ(world.variables[kActionVariable], kDropAction);
        // The found life took the key out of the list through its drop instruction; the lamp
        // stays.
        EXPECT_EQ(world.held(), (std::vector<int>{kLamp}));
        EXPECT_EQ(worldObjects[kKey].room, 4);
        EXPECT_EQ(worldObjects[kKey].floor, 2);
        EXPECT_EQ(worldObjects[kKey].x, 100);
        EXPECT_EQ(needCameraRefresh, 1);
        // Back at 0, so neither screen leaves the game clock frozen behind it.
        EXPECT_EQ(getGameClockFreezeDepth(), 0);
        // The press that closed the screen must not reach the game as movement or a click.
        EXPECT_EQ(frameJoyD, 0);
        EXPECT_EQ(frameClick, 0);
    }
}

TEST(Inventory, TheInventoryScreenFollowsTheKeys) {
    struct Case {
        const char* what;
        std::vector<int> held;
        std::vector<Input> frames;
        // The end of the closing log line. It names the object on the selected line even when
        // Escape left the screen without an action.
        const char* closing;
        int action; // the action variable after: 0 when no found life ran
    };
    // Objects are listed as in held. In "up at the first action goes back", up returns to the
    // list, so the next confirm only reopens the actions, and down then confirm choose action 4.
    // In "no actions", the confirms on the stone choose nothing; up leads back to the list, down
    // reaches the key, and two confirms open and choose action 1. In "a held key", three frames of
    // down move one line, to object 4 and not to object 5.
    const Case cases[] = {
        {"Escape in the list", {kKey}, {none, none, escape, none}, "no action (object 3, action 0x0)", 0},
        {"Escape in the actions", {kKey}, {none, confirm, none, escape, none}, "no action (object 3, action 0x0)", 0},
        {"the first action", {kKey}, {none, confirm, none, confirm, none}, "action chosen (object 3, action 0x1)", 1},
        {"the button opens and chooses", {kKey}, {none, button, none, button, none}, "action chosen (object 3, action 0x1)", 1},
        {"left and right together open the actions",
         {kKey},
         {none, leftAndRight, none, confirm, none},
         "action chosen (object 3, action 0x1)",
         1},
        {"left goes back to the list",
         {kKey},
         {none, confirm, none, left, none, escape, none},
         "no action (object 3, action 0x0)",
         0},
        {"up at the first action goes back",
         {kKey},
         {none, confirm, none, up, none, confirm, none, down, none, confirm, none},
         "action chosen (object 3, action 0x4)",
         kDropAction},
        {"down at the last action goes back",
         {kKey},
         {none, confirm, none, down, none, down, none, right, none, escape, none},
         "no action (object 3, action 0x0)",
         0},
        {"one object: up and down stay",
         {kKey},
         {none, up, none, down, none, escape, none},
         "no action (object 3, action 0x0)",
         0},
        {"down then up", {kKey, kLamp}, {none, down, none, up, none, escape, none}, "no action (object 3, action 0x0)", 0},
        {"down past the last stays",
         {kKey, kLamp},
         {none, down, none, down, none, escape, none},
         "no action (object 4, action 0x0)",
         0},
        {"no actions: confirm stays, up leads back",
         {kStone, kKey},
         {none, confirm, none, confirm, none, up, none, down, none, confirm, none, confirm, none},
         "action chosen (object 3, action 0x1)",
         1},
        {"a key held at opening waits for its release",
         {kKey},
         {confirm, confirm, confirm, none, escape, none},
         "no action (object 3, action 0x0)",
         0},
        {"a held key is handled once",
         {kKey, kLamp, kStone},
         {none, down, down, down, none, escape, none},
         "no action (object 4, action 0x0)",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InventoryWorld world(0);
        for (int object : c.held)
            world.hold({object});
        const ScreenRun run = runOnFrames(c.frames, [] { runInventory(); });
        EXPECT_FALSE(run.ranOut) << run.log;
        // Counted rather than just searched for, so a screen that closed twice would fail.
        EXPECT_EQ(countOf(run.log, "[INV] Inventory closed: "), 1) << run.log;
        EXPECT_TRUE(contains(run.log, std::string("[INV] Inventory closed: ") + c.closing + "\n")) << run.log;
        EXPECT_EQ(world.variables[kActionVariable], c.action);
        EXPECT_EQ(getGameClockFreezeDepth(), 0);
        // The camera view is asked for again even when the player chose nothing, since the screen
        // has drawn over it.
        EXPECT_EQ(needCameraRefresh, 1);
    }
}

TEST(Inventory, EachOlderGameChoosesAnActionOnItsScreen) {
    for (int game : {0, 1, 2, 3}) {
        SCOPED_TRACE(game);
        InventoryWorld world(game);
        // The stone without actions is the first line and the key the second, so the test must
        // move before it can choose.
        world.hold({kStone, kKey});
        roomDarkness = 0;
        // Down selects the key and confirm opens its actions; down and up go to action 4 and back,
        // so the last confirm chooses action 1.
        const ScreenRun run =
            runOnFrames({none, down, none, confirm, none, down, none, up, none, confirm, none}, [] { runInventory(); });
        EXPECT_FALSE(run.ranOut) << run.log;
        EXPECT_TRUE(contains(run.log, "[INV] Inventory closed: action chosen (object 3, action 0x1)\n")) << run.log;
        EXPECT_EQ(world.variables[kActionVariable], 1);
        EXPECT_EQ(getGameClockFreezeDepth(), 0);
        EXPECT_EQ(std::count(screenBuffer, screenBuffer + screenBytes, 0), screenBytes); // the screen is left clear
    }
}

TEST(Inventory, TheFoundScreenLetsThePlayerTakeOrLeave) {
    struct Case {
        // Names the case in the trace of a failure.
        const char* what;
        std::vector<Input> frames;
        const char* outcome;
        bool taken;
    };
    // Left chooses leaving and right goes back to taking. In the third-last position of the list,
    // left and right follow each other with no empty frame between them: a change of key counts as
    // a new press. In the last case, left arrives while the confirm from the opening has not been
    // released yet, so it is ignored; had it counted, the confirm would leave the object.
    const Case cases[] = {
        {"confirm takes", {none, confirm, none}, "taken", true},
        {"the button takes", {none, button, none}, "taken", true},
        {"left then confirm leaves", {none, left, none, confirm, none}, "left", false},
        {"left, right, confirm takes", {none, left, right, confirm, none}, "taken", true},
        {"Escape leaves", {none, escape, none}, "left", false},
        {"keys held at opening are not taken", {confirm, confirm, left, none, confirm, none}, "taken", true},
    };
    for (const Case& c : cases) {
        for (int game : {1, 4}) { // the fifth game's screen also waits for its dimmed backdrop
            SCOPED_TRACE(testing::Message() << c.what << ", game " << game);
            InventoryWorld world(game);
            const ScreenRun run = runOnFrames(c.frames, [] { foundObject(kKey, 1); });
            EXPECT_FALSE(run.ranOut) << run.log;
            EXPECT_TRUE(contains(run.log, std::string("[INV] Object 3 offered (mode 1): ") + c.outcome + "\n")) << run.log;
            EXPECT_EQ(world.held(), c.taken ? std::vector<int>{kKey} : std::vector<int>{});
            // A refusal is remembered with its tick, so the object is not offered again at once; a
            // taken object needs no such entry.
            EXPECT_EQ(recentlyFoundObjects.count(kKey), c.taken ? 0u : 1u);
            EXPECT_EQ(getGameClockFreezeDepth(), 0);
            EXPECT_EQ(needCameraRefresh, 1);
        }
    }
}

TEST(Inventory, ARefusedObjectIsOfferedAgainAfterSixtyTicks) {
    struct Case {
        int mode;
        int32_t after;
        bool shown;
        int32_t refusalTickAfter; // the refusal's tick once the offer is done
    };
    // The refusal stands at tick 1000. In mode 1, tick 1059 is too early and leaves it alone,
    // while at 1060 the object is offered, refused by Escape and noted again at 1060. In mode 0,
    // tick 1030 shows nothing but moves the refusal to 1030, so a player who stays in touch is not
    // asked again. Mode 2 at 1010 is held back without renewing it.
    const Case cases[] = {
        {1, 59, false, 1000}, {1, 60, true, 1060},  {0, 30, false, 1030}, // touching it again renews the refusal
        {0, 60, true, 1060},  {2, 10, false, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " after " << c.after);
        InventoryWorld world(2);
        recentlyFoundObjects[kKey] = 1000;
        const ScreenRun run = runOnFrames({none, escape, none}, [&] {
            // The clock is set after the first frame has begun and right before the offer, so
            // foundObject measures exactly c.after ticks since the refusal.
            setGameClock(1000 + c.after);
            foundObject(kKey, c.mode);
        });
        EXPECT_EQ(contains(run.log, "[INV] Object 3 offered"), c.shown) << run.log;
        // An offer that is held back returns within the first frame.
        EXPECT_EQ(run.frames > 1, c.shown);
        // Checked first because reading the map with [] would otherwise insert a missing entry.
        ASSERT_EQ(recentlyFoundObjects.count(kKey), 1u);
        EXPECT_EQ(recentlyFoundObjects[kKey], c.refusalTickAfter);
    }
}

TEST(Inventory, WhileTheProgramEndsTheScreensWaitForNoFrame) {
    // No main side serves frames here: a screen that waited for one would never return.
    InventoryWorld world(0);
    // The lamp is held and the key is not, so the two screens have different objects to report.
    world.hold({kLamp});
    // Both screens have to see the request by themselves. The offer then ends as a refusal and the
    // list closes with no action.
    quitRequested.store(true);
    const std::string found = captureLog([] { foundObject(kKey, 1); });
    const std::string inventory = captureLog([] { runInventory(); });
    // Cleared at once, since the flag is global and later tests need their screens to run.
    quitRequested.store(false);
    EXPECT_TRUE(contains(found, "[INV] Object 3 offered (mode 1): left\n")) << found;
    EXPECT_TRUE(contains(inventory, "[INV] Inventory closed: no action (object 4, action 0x0)\n")) << inventory;
    EXPECT_EQ(world.held(), std::vector<int>{kLamp});
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
}

TEST(Inventory, TheFoundScreenKeepsItsLimitsAndRefusesBadOffers) {
    struct Case {
        const char* what;
        int game;
        int heldCount;     // objects held before (kPlace repeated: the count is what matters)
        int weightCarried; // on kPlace, each
        int offered;
        int mode;
        const char* line; // the line logged ("" none)
        bool shown;
        bool taken;
    };
    // The weights are checked against the limit of 100 set by the fixture. Two objects of 50 and
    // the key of 2 make 102, too heavy; two of 49 and the key make exactly 100, which still fits.
    // In game 3 the same key goes on top of 1000. The counts work alike: with 28 held a 29th is
    // taken, with 29 held the next is refused, and game 3 moves that limit to 39.
    const Case cases[] = {
        {"a free place", 0, 28, 0, kKey, 1, "[INV] Object 3 offered (mode 1): taken\n", true, true},
        {"the first game's found screen is full at 29", 0, 29, 0, kKey, 1, "[INV] Object 3 offered (mode 1): cannot be taken\n",
         true, false},
        {"the second game's found screen too", 2, 29, 0, kKey, 1, "cannot be taken\n", true, false},
        {"the third game takes a 39th", 3, 38, 0, kKey, 1, "taken\n", true, true},
        {"the third game's screen is full at 39", 3, 39, 0, kKey, 1, "cannot be taken\n", true, false},
        {"too heavy", 0, 2, 50, kKey, 1, "cannot be taken\n", true, false},
        {"just heavy enough", 1, 2, 49, kKey, 1, "taken\n", true, true},
        {"the third game carries any weight", 3, 2, 500, kKey, 1, "taken\n", true, true},
        {"an unknown object", 0, 0, 0, 500, 1, "foundObject", false, false},
        {"a negative object", 0, 0, 0, -1, 1, "", false, false},
        {"a held object by a script", 2, 0, 0, kLamp, 1, "", false, false},
        {"the first game: a placed object by a script", 0, 0, 0, kStone, 1, "", false, false},
        {"by touch, held or not", 2, 0, 0, kLamp, 0, "[INV] Object 4 offered (mode 0): taken\n", true, true},
        {"from a found life", 2, 0, 0, kKey, 2, "[INV] foundObject with param == 2\n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InventoryWorld world(c.game);
        // For these objects trackPosition is the weight, so the key weighs 2.
        worldObjects[kKey].trackPosition = 2;
        // The lamp carries the mark of a held object without being in the list. An offer by a
        // script (mode 1) is dropped without a log line, but an offer by touch (mode 0) goes
        // through.
        worldObjects[kLamp].foundFlag |= 0x8000;
        // The mark of a placed object, which stops the offer by a script in game 0.
        worldObjects[kStone].foundFlag |= 0x4000;
        worldObjects[kPlace].trackPosition = int16_t(c.weightCarried);
        for (int i = 0; i < c.heldCount; ++i)
            inventories[0][inventoryCounts[0]++] = kPlace;
        // One set of inputs serves all cases: confirm takes what can be taken, and Escape is there
        // for a screen that is still open after it.
        const ScreenRun run = runOnFrames({none, confirm, none, escape, none}, [&] { foundObject(c.offered, c.mode); });
        // An empty line is found in any log, so for those cases the next check does the work:
        // nothing was offered.
        EXPECT_TRUE(contains(run.log, c.line)) << run.log;
        EXPECT_EQ(contains(run.log, "offered"), c.shown) << run.log;
        EXPECT_EQ(inventoryCounts[0], c.heldCount + (c.taken ? 1 : 0));
        if (c.taken) {
            // A new object goes to the front of the list and moves the others back.
            EXPECT_EQ(inventories[0][0], c.offered);
        }
        EXPECT_EQ(getGameClockFreezeDepth(), 0);
    }
}

TEST(Inventory, DamagedOrEmptyInventoriesAreSafe) {
    struct Case {
        const char* what;
        int16_t current;
        int16_t count;
        std::vector<int16_t> entries;
        std::vector<Input> frames;
        const char* line;
        // Whether the screen opened at all, judged by its closing line, which is logged only for
        // an opened screen.
        bool opened;
    };
    // A count of 70 is cut to the limit of 30 and the screen still opens, while 0 and -3 leave
    // nothing to show. Object numbers that do not exist, 500 and -7, keep their line but are
    // reported as object -1; confirm chooses nothing there and Escape closes the screen.
    const Case cases[] = {
        {"an empty list", 0, 0, {}, {none}, "", false},
        {"a negative count",
         0,
         -3,
         {},
         {none},
         "[INV] Inventory 0 holds -3 objects (at most 30): shown up to the limit\n",
         false},
        {"no such inventory", 5, 1, {kKey}, {none}, "[INV] No inventory 5: not opened\n", false},
        {"a count past the list",
         0,
         70,
         {kKey},
         {none, down, none, escape, none},
         "[INV] Inventory 0 holds 70 objects (at most 30): shown up to the limit\n",
         true},
        {"an unknown object: no actions to choose",
         0,
         2,
         {500, kKey},
         {none, confirm, none, confirm, none, escape, none},
         "[INV] Inventory closed: no action (object -1, action 0x0)\n",
         true},
        {"a negative object",
         0,
         1,
         {-7},
         {none, confirm, none, escape, none},
         "[INV] Inventory closed: no action (object -1",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InventoryWorld world(0);
        // Fills the whole list with a real object, so a count beyond the given entries meets valid
        // numbers up to the limit.
        for (int i = 0; i < kInventoryListSize; ++i)
            inventories[0][i] = kPlace;
        for (size_t i = 0; i < c.entries.size(); ++i)
            inventories[0][i] = c.entries[i];
        // Written directly, after the entries, because the damaged counts do not match the number
        // of entries.
        inventoryCounts[0] = c.count;
        currentInventory = c.current;
        const ScreenRun run = runOnFrames(c.frames, [] { runInventory(); });
        EXPECT_TRUE(contains(run.log, c.line)) << run.log;
        EXPECT_EQ(contains(run.log, "[INV] Inventory closed"), c.opened) << run.log;
        // For the cases with a single frame this also shows that a list which is not opened does
        // not wait for input.
        EXPECT_FALSE(run.ranOut) << run.log;
        EXPECT_EQ(getGameClockFreezeDepth(), 0);
    }
}

// Texts of the screens with a small font: every glyph solid.
struct ScreenTexts {
    // Holds the bytes that gameFont points to, so it must live as long as the font is in use. As a
    // member it is ready before the constructor's body runs.
    std::vector<uint8_t> font = solidBitmapFont();
    ScreenTexts() {
        gameFont = {font.data(), int32_t(font.size())}; // no letter spacing: the texts have no gaps
        // The font has to be selected before the text table is built, because the table measures
        // the width of its texts with it.
        useFont(gameFont, 1);
        // One message per line, as @number:text. 20 is the title of the found screen, 21 and 22
        // its two choices, 10 the text shown alone when an object cannot be taken, and 101 to 103
        // the object names.
        const std::string text =
            "@20:WAW\r\n@21:BiB\r\n@22:CA\r\n@10:iii\r\n@23:AC\r\n@25:CWi\r\n@101:ABC\r\n@102:WW\r\n@103:Ci\r\n";
        EXPECT_GT(buildTextTable(reinterpret_cast<const uint8_t*>(text.data()), text.size(), measureTextWidth), 0);
    }
    // Lets go of the font before its bytes are freed with the member.
    ~ScreenTexts() {
        gameFont = {};
        useFont({}, 0);
    }
};

std::string goldenPath(const std::string& name) {
    // The environment variable goes before the path built into the program, so the tests can run
    // against a source folder elsewhere.
    const char* root = std::getenv("ZEMBRA_SOURCE_DIR");
    return std::string(root ? root : ZEMBRA_SOURCE_DIR) + "/tests/world/golden/" + name + ".pgm";
}

// The screen as a binary PGM picture of its 320 x 200 colour indices.
std::string screenAsPgm() {
    // The header is 3 + 8 + 4 = 15 bytes long; the comparison below subtracts this 15 to get from
    // a byte to a pixel.
    std::string pgm = "P5\n320 200\n255\n";
    pgm.append(reinterpret_cast<const char*>(screenBuffer), sizeof screenBuffer);
    return pgm;
}

// Exact comparison of the screen's indices with a picture in tests/world/golden; run the test with
// ZEMBRA_WRITE_GOLDENS=1 to write the picture anew (then look at it and commit it).
void expectScreenMatchesGolden(const std::string& name) {
    const std::string path = goldenPath(name);
    if (std::getenv("ZEMBRA_WRITE_GOLDENS")) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when it is read back below. A writing run therefore compares the picture with itself.
        std::ofstream(path, std::ios::binary) << screenAsPgm();
    }
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    std::stringstream golden;
    golden << file.rdbuf();
    const std::string expected = golden.str(), actual = screenAsPgm();
    // The loop below reads both strings by the same index, so it needs equal sizes.
    ASSERT_EQ(expected.size(), actual.size()) << path;
    // All differing bytes are counted but only the first is remembered. A first difference at byte
    // 335 is pixel 320, reported as x 0, y 1.
    int differences = 0, first = -1;
    for (size_t i = 0; i < actual.size(); ++i)
        if (expected[i] != actual[i] && differences++ == 0)
            first = int(i) - 15;
    EXPECT_EQ(differences, 0) << "first at pixel " << first << " (x " << first % 320 << ", y " << first / 320 << ")";
}

TEST(Inventory, TheSecondGamesListScreenMatchesItsGolden) {
    InventoryWorld world(2);
    ScreenTexts texts;
    const int32_t previousHeight = messageLineHeight;
    // The line height is global and decides where the lines lie, so it is fixed for the golden and
    // put back at the end.
    messageLineHeight = 14;
    world.hold({kKey, kLamp, kStone});
    // A diagonal pattern of the colours 200 to 206. Pixels that drawing leaves alone keep it, so
    // the golden also shows where the backdrop must stay visible.
    for (int i = 0; i < screenBytes; ++i)
        screenBuffer[i] = uint8_t(200 + (i % 320 + i / 320) % 7); // the backdrop
    EXPECT_EQ(drawInventoryList(0, 1, 15), kLamp);
    // The lamp's flag is 0x8005 once held; its actions are bits 0 and 2, and the mark of a held
    // object is not one of them, hence 2. The list is stored in inventoryView before
    // drawActionList draws it.
    inventoryView.actionCount = listObjectActions(kLamp, inventoryView.actions);
    ASSERT_EQ(inventoryView.actionCount, 2);
    drawActionList(1);
    expectScreenMatchesGolden("inventoryListVeld2");
    messageLineHeight = previousHeight;
}

TEST(Inventory, TheFirstGamesHighlightPulsesAndSwellsAfterAMove) {
    struct Case {
        uint64_t nowMs;
        uint64_t movedMs; // 0: no move yet
        int colour, left, right;
    };
    // The colour is 100 plus the truncated pulse. At 2000 ms that is 8 x |sin(8)| = 7.91, so 107.
    // The move at 1875 is 125 ms old, half of the 250 ms swell and so its height; the move at 1700
    // is 300 ms old and has no effect. The bar without a swell runs from 10 to 309 and never goes
    // beyond 8 and 311.
    const Case cases[] = {
        {1, 0, 100, 10, 309},       // 8 x |sin(0.004)| truncates to 0; no move, no swell
        {393, 0, 107, 10, 309},     // the pulse at its height: 8 x 0.99999... truncates to 7
        {1000, 984, 106, 9, 310},   // 8 x |sin(4)| = 6.05; 16 ms after a move the swell is 1
        {2000, 1875, 107, 8, 311},  // the swell at its height, 6: both ends at their limits
        {2000, 1700, 107, 10, 309}, // more than 250 ms after the move: no swell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nowMs);
        InventoryWorld world(0);
        ScreenTexts texts;
        world.hold({kKey, kLamp});
        // Static, so that the lambda below can read it without a capture and still convert to the
        // plain function pointer of the clock.
        static uint64_t clockMs = 0;
        clockMs = c.nowMs;
        uint64_t (*previousClock)() = frameClockNs;
        // The hook answers in nanoseconds, the cases are in milliseconds.
        frameClockNs = [] { return clockMs * 1000000u; };
        inventoryView.listMoveMs = c.movedMs;
        // A cleared screen makes sure that a pulse colour found beside the bar was drawn there.
        std::memset(screenBuffer, 0, sizeof screenBuffer);
        drawInventoryList(0, 1, 15);
        // Restored right after drawing, before any check can fail.
        frameClockNs = previousClock;
        const int y = frameWindow[1] + 1 + messageLineHeight; // the second line's bar
        const uint8_t* row = screenBuffer + (y + 15) * screenWidth;
        const int expected = c.colour;
        EXPECT_EQ(row[c.left], expected);
        EXPECT_EQ(row[c.right], expected);
        // The pixel just outside tells the end of the bar from a bar that is too wide.
        EXPECT_NE(row[c.left - 1], expected);
        // Keeps the look at the right neighbour within the 320 pixels of the row.
        if (c.right < 319) {
            EXPECT_NE(row[c.right + 1], expected);
        }
    }
}

TEST(Inventory, TheFoundScreenShowsTheChoice) {
    struct Drawn {
        int x, y, colour;
        std::string text;
        // Lets EXPECT_EQ compare whole lists, so the order of the texts counts as well as their
        // places.
        bool operator==(const Drawn&) const = default;
    };
    // Static because the hook is a lambda without captures; it therefore has to be emptied before
    // each case.
    static std::vector<Drawn> drawn;
    struct Text {
        int centreX, y, colour, message;
    };
    struct Case {
        int game, choice;
        std::vector<Text> texts; // title, name, then the choice's texts (a chosen one: shadow first)
    };
    // A choice is drawn at its row in the shadow colour, and the chosen one again one row higher
    // in the bright colour: for choice 1 in game 0, message 22 appears at 150 in colour 4 and at
    // 149 in colour 1, while 21 appears once. Choice 2 stands for an object that cannot be taken
    // and shows message 10 alone in the middle.
    const Case cases[] = {
        {0, 1, {{160, 49, 1, 20}, {160, 65, 1, 101}, {130, 150, 4, 21}, {190, 150, 4, 22}, {190, 149, 1, 22}}},
        {2, 0, {{160, 49, 1, 20}, {160, 65, 1, 101}, {130, 150, 4, 21}, {130, 149, 1, 21}, {190, 150, 4, 22}}},
        {3, 2, {{160, 49, 1, 20}, {160, 65, 1, 101}, {160, 150, 4, 10}, {160, 149, 1, 10}}},
        {4, 1, {{160, 21, 16, 20}, {160, 35, 16, 101}, {100, 133, 53, 21}, {220, 133, 53, 22}, {220, 132, 16, 22}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        InventoryWorld world(c.game);
        ScreenTexts texts;
        // The inside of the found screen's frame. In the first three cases the title at 49 lies
        // one row below its top and the choices at 150 lie 15 rows above its bottom.
        const int32_t window[4] = {48, 48, 271, 165};
        std::copy(std::begin(window), std::end(window), frameWindow);
        drawn.clear();
        textDrawnHook = [](int x, int y, const char* t, int colour) { drawn.push_back({x, y, colour, t}); };
        drawFoundObjectScreen(c.choice, 101, 15000);
        textDrawnHook = nullptr;
        std::vector<Drawn> expected;
        for (const Text& t : c.texts) {
            const TextEntry* entry = findTextEntry(t.message);
            ASSERT_TRUE(entry);
            // The table gives centres; the drawn x is the centre minus half the measured width,
            // rounded as integer division does.
            expected.push_back({t.centreX - entry->width / 2, t.y, t.colour, entry->text});
        }
        EXPECT_EQ(drawn, expected);
    }
}

// The frame pieces of the first two games' and the second game's frames, piece n all of colour
// 200 + n, over a scene of colour 50: what the found-object and inventory screens send to the
// background shows each frame where its pieces lie and a black window inside.
std::vector<uint8_t> presentedScreen;
// Copies the picture, since the tests look at it after the screen has closed. Each call replaces
// the one before, so the last picture sent remains.
void recordPresentedScreen(const uint8_t* picture) { presentedScreen.assign(picture, picture + screenBytes); }

TEST(Inventory, TheFoundAndInventoryScreensShowTheirFrames) {
    std::vector<uint8_t> bank = writeSolidFrameBank(200);
    allocateAuxScreenBuffer();
    backgroundCopyHook = recordPresentedScreen;
    const auto at = [](int x, int y) { return int(presentedScreen[size_t(y * screenWidth + x)]); };
    // Counts pixels of the nine frame pieces, colours 200 to 208; the scene (50) and the black
    // window (0) fall outside that range.
    const auto framePixels = [] {
        return std::count_if(presentedScreen.begin(), presentedScreen.end(), [](uint8_t p) { return p >= 200 && p <= 208; });
    };
    struct Case {
        int game;
        // In games 0 to 2 both points lie in the corner piece. Game 3 shows two other colours
        // there, 8 and 4, which are not from the bank.
        int corner, edge; // the colours at the found frame's corner (40, 40) and at (41, 41)
    };
    for (const Case& c : {Case{0, 200, 200}, Case{1, 200, 200}, Case{2, 200, 200}, Case{3, 8, 4}}) {
        SCOPED_TRACE(c.game);
        InventoryWorld world(c.game);
        frameSpriteBank = bank.data();
        frameSpriteBankSize = int32_t(bank.size());
        std::memset(auxScreenBuffer, 50, screenBytes); // the scene the screen opens over
        presentedScreen.clear();
        // The empty frames let the screen show itself before Escape leaves it. The key is refused,
        // so it is not yet in the inventory when it is added below.
        runOnFrames({none, none, none, escape, none}, [] { foundObject(kKey, 1); });
        // The lambda at() reads by index, so a whole picture must have arrived first.
        ASSERT_EQ(presentedScreen.size(), size_t(screenBytes));
        // The frame (160, 100, 240, 120) spans 40..280 x 40..160; its window starts 8 (third
        // game: 3) pixels inside.
        EXPECT_EQ(at(40, 40), c.corner);
        EXPECT_EQ(at(41, 41), c.edge);
        EXPECT_EQ(at(52, 100), 0) << "the black window";
        EXPECT_EQ(at(39, 39), 50) << "the scene around the frame";
        EXPECT_EQ(at(281, 161), 50);
        if (c.game < 3) {
            EXPECT_GT(framePixels(), 2000);
        }
        if (c.game > 1)
            continue; // the later games' inventories show their pictures
        world.hold({kKey});
        // Emptied so that the found screen's picture cannot pass for the inventory's.
        presentedScreen.clear();
        runOnFrames({none, none, none, escape, none}, [] { runInventory(); });
        ASSERT_EQ(presentedScreen.size(), size_t(screenBytes));
        // The list's frame at the top, the model's at the bottom left, the actions' at the bottom right.
        EXPECT_EQ(at(0, 0), 200);
        EXPECT_EQ(at(0, 100), 200);
        EXPECT_EQ(at(160, 100), 200);
        EXPECT_EQ(at(319, 130), 200 + 7) << "the right edge of the actions' frame";
        EXPECT_EQ(at(80, 150), 0) << "the model's black box";
        EXPECT_GT(framePixels(), 10000);
    }
    // The hook and the bank pointer are global, and the bank's bytes are freed when this test
    // ends.
    backgroundCopyHook = nullptr;
    frameSpriteBank = nullptr;
    frameSpriteBankSize = 0;
}

TEST(Inventory, TheFifthGamesBackdropIsTheSnapshotInGreys) {
    struct Case {
        const char* what;
        int width, height;
        uint8_t r, g, b;
        bool built;
        uint8_t colour;
    };
    // The greys run from 16 for white to 31 for black, one step for 16 levels of brightness: 128 /
    // 16 = 8 and 31 - 8 = 23. Pure green gives 22 and not 16, since a single channel counts only
    // for its share of the brightness. A snapshot smaller than 320 x 200 in either direction is
    // refused.
    const Case cases[] = {
        {"white", 320, 200, 255, 255, 255, true, 16}, {"black", 320, 200, 0, 0, 0, true, 31},
        {"grey", 320, 200, 128, 128, 128, true, 23},  {"green", 640, 400, 0, 255, 0, true, 22},
        {"too narrow", 319, 200, 0, 0, 0, false, 99}, {"too low", 320, 199, 0, 0, 0, false, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> rgba(size_t(c.width) * size_t(c.height) * 4);
        for (size_t i = 0; i < rgba.size(); i += 4)
            rgba[i] = c.r, rgba[i + 1] = c.g, rgba[i + 2] = c.b, rgba[i + 3] = 255;
        // Filled with 99, a value outside the greys, so a refused snapshot can be seen to leave
        // the backdrop untouched.
        std::vector<uint8_t> backdrop(screenBytes, 99);
        EXPECT_EQ(buildDimmedBackdrop(rgba.data(), c.width, c.height, backdrop.data()), c.built);
        // The first and the last pixel together show that the picture was filled to its end.
        EXPECT_EQ(backdrop.front(), c.colour);
        EXPECT_EQ(backdrop.back(), c.colour);
    }
    // A larger snapshot is sampled at (x x width / 320, y x height / 200).
    std::vector<uint8_t> rgba(size_t(640) * 400 * 4, 0);
    // The source pixel (10, 14) for the backdrop's pixel (5, 7), four bytes per pixel. It is the
    // only white one in a black snapshot.
    uint8_t* sampled = &rgba[(size_t(2 * 7) * 640 + 2 * 5) * 4];
    sampled[0] = sampled[1] = sampled[2] = 255;
    std::vector<uint8_t> backdrop(screenBytes);
    ASSERT_TRUE(buildDimmedBackdrop(rgba.data(), 640, 400, backdrop.data()));
    // Full white, 16, shows that one source pixel is picked; an average with its black neighbours
    // would be darker.
    EXPECT_EQ(backdrop[7 * 320 + 5], 16);
    // The next pixel reads source x 12, which is black, so the white one does not spread.
    EXPECT_EQ(backdrop[7 * 320 + 6], 31);
}

} // namespace
