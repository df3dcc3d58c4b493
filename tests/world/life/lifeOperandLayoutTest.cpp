// Every opcode of every game, and every expression test type with and without an object prefix,
// run by the interpreter on instructions built from the opcode layout table below (the operand
// lists as written there, parsed here, not made by the test assembler): each must take exactly the
// words its row gives, so that the instruction after it is the next one run.
#include "lifeWorld.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "render/render.h"
#include "support/mainSide.h"
#include "world/life/lifeOpcodes.h" // the counts of games and opcodes

#include <cstdlib>
#include <sstream>

namespace operandLayoutTable {

// Canonical number | name | raw number in the games after the first ("—" none; the first game's
// raw number is the canonical one, 0 to 86) | operands.
const char* const kOpcodeLayouts = R"(
| 0 | DO_MOVE | 0 | none |
| 1 | ANIM_ONCE | 1 | W `Anim`, W `Flags` (anim to chain after) |
| 2 | ANIM_ALL_ONCE | 2 | W `Anim`, W `Flags` |
| 3 | BODY | 3 | E body |
| 4 | IF_EGAL | 4 | E, E, J |
| 5 | IF_DIFFERENT | 5 | E, E, J |
| 6 | IF_SUP_EGAL | 6 | E, E, J |
| 7 | IF_SUP | 7 | E, E, J |
| 8 | IF_INF_EGAL | 8 | E, E, J |
| 9 | IF_INF | 9 | E, E, J |
| 10 | GOTO | 10 | J `Offset` |
| 11 | RETURN | 11 | none |
| 12 | END | 12 | none |
| 13 | ANIM_REPEAT | 13 | W `Anim` |
| 14 | ANIM_MOVE | 14 | W `animStand`, W `animWalk`, W `animRun`, W `animStop`, W `animWalkBackward`, W `animTurnRight`, W `animTurnLeft` |
| 15 | MOVE | 15 | W `TrackMode`, W `TrackNumber` |
| 16 | HIT | 16 | W `Anim`, W `StartFrame`, W `GroupNumber`, W `HitBoxSize`, E `HitForce`, W `NextAnim` |
| 17 | MESSAGE | 17 | W message |
| 18 | MESSAGE_VALUE | — | W message, W ignored |
| 19 | VAR | 18 | W `Index`, E `value` |
| 20 | INC | 19 | W index |
| 21 | DEC | 20 | W index |
| 22 | ADD | 21 | W index, E value |
| 23 | SUB | 22 | W index, E value |
| 24 | LIFE_MODE | 23 | W `lifeMode` |
| 25 | SWITCH | 24 | E `value` |
| 26 | CASE | 25 | W `Case`, J |
| 27 | CAMERA | — | none |
| 28 | START_CHRONO | 26 | none |
| 29 | MULTI_CASE | 27 | W n, n × W, J |
| 30 | FOUND | 28 | W `ObjectId` |
| 31 | LIFE | 29 | W `newLife` |
| 32 | DELETE | 30 | game ids 0-1: W `ObjectId`; 2-4: E |
| 33 | TAKE | 31 | W `ObjectId` |
| 34 | IN_HAND | 32 | game ids 0-1: W object; 2-4: E |
| 35 | READ | 33 | game id 0: W type, W text, W voice; 1-4: W type, W text |
| 36 | ANIM_SAMPLE | 34 | E sample, (game id 4: W channel), W anim, W frame |
| 37 | SPECIAL | 35 | W `type` |
| 38 | DO_REAL_ZV | 36 | none |
| 39 | SAMPLE | 37 | game id 4: E sample, W channel; 0-1: E; 2-3: W |
| 40 | TYPE | 38 | W `type` |
| 41 | GAME_OVER | 39 | none |
| 42 | MANUAL_ROT | 40 | none |
| 43 | RND_FREQ | 41 | W ignored |
| 44 | MUSIC | 42 | W music, (game id 4: W ignored) |
| 45 | SET_BETA | 43 | W `beta`, W `speed` |
| 46 | DO_ROT_ZV | 44 | none |
| 47 | STAGE | 45 | W `newStage`, W `newRoom`, W `X`, W `Y`, W `Z` |
| 48 | FOUND_NAME | 46 | W |
| 49 | FOUND_FLAG | 47 | W |
| 50 | FOUND_LIFE | 48 | W |
| 51 | CAMERA_TARGET | 49 | W `Target` |
| 52 | DROP | 50 | E object, W reference object |
| 53 | FIRE | 51 | game id 0: W `Anim`, W `Frame`, W `EmitPoint`, W `ZVSize`, W `Force`, W `NextAnim`; 1-4: E `Anim`, W `Frame`, W `EmitPoint`, W `EmitModel`, W `ZVSize`, W `Force`, E `NextAnim` |
| 54 | TEST_COL | 52 | W |
| 55 | FOUND_BODY | 53 | W |
| 56 | SET_ALPHA | 54 | W `alpha`, W `speed` |
| 57 | STOP_BETA | — | none |
| 58 | DO_MAX_ZV | 55 | none |
| 59 | PUT | 56 | W object, W x, W y, W z, W room, W floor, W alpha, W beta, W gamma |
| 60 | C_VAR | — | W index, E value |
| 61 | DO_NORMAL_ZV | 57 | none |
| 62 | DO_CARRE_ZV | 58 | none |
| 63 | SAMPLE_THEN | 59 | game id 0-1: E, E; 2-3: W, W; 4: E, W, E, W |
| 64 | LIGHT | 60 | W |
| 65 | SHAKING | 61 | W amplitude |
| 66 | INVENTORY | 62 | W |
| 67 | FOUND_WEIGHT | 63 | W |
| 68 | UP_COOR_Y | — | none |
| 69 | SPEED | — | none |
| 70 | PUT_AT | 64 | W object, then game id 4: E; 0-3: W |
| 71 | DEF_ZV | 65 | 6 × W |
| 72 | HIT_OBJECT | 66 | W `Flags`, W `Force` |
| 73 | GET_HARD_CLIP | — | none |
| 74 | ANGLE | 67 | W `alpha`, W `beta`, W `gamma` |
| 75 | REP_SAMPLE | 68 | game id 4: E sample, W channel; 0: E, W ignored; 1-3: W, W ignored |
| 76 | THROW | 69 | 7 × W |
| 77 | WATER | 70 | game id 4: none; 0-3: W |
| 78 | PICTURE | 71 | W `pictureIndex`, W `delay`, then game id 4: E `sampleId`, W ignored; 0-3: W `sampleId` |
| 79 | STOP_SAMPLE | 72 | game id 4: W channel; 0-3: none |
| 80 | NEXT_MUSIC | 73 | (game id 4: W ignored), W music, (game id 4: W ignored) |
| 81 | FADE_MUSIC | 74 | (game id 4: W ignored), W music, (game id 4: W ignored) |
| 82 | STOP_HIT_OBJECT | 75 | none |
| 83 | COPY_ANGLE | 76 | W `object` |
| 84 | END_SEQUENCE | — | none |
| 85 | SAMPLE_THEN_REPEAT | 77 | game id 4: E, W, E, W; 0-3: E, E |
| 86 | WAIT_GAME_OVER | 78 | none |
| 87 | GET_MATRICE | 79 | none |
| 88 | STAGE_LIFE | 80 | W `stageLife` |
| 89 | CONTINUE_TRACK | 81 | none |
| 90 | ANIM_RESET | 82 | W `Anim`, W `Flags` |
| 91 | RESET_MOVE_MANUAL | 83 | none |
| 92 | PLUIE | 84 | game id 4: none; 1-3: W ignored |
| 93 | ANIM_HYBRIDE_ONCE | 85 | W `Anim`, W `Body` |
| 94 | ANIM_HYBRIDE_REPEAT | 86 | W `Anim`, W `Body` |
| 95 | MODIF_C_VAR | 87 | W index, E value |
| 96 | CALL_INVENTORY | 88 | none |
| 97 | BODY_RESET | 89 | E `body`, E `anim` |
| 98 | DEL_INVENTORY | 90 | none |
| 99 | SET_INVENTORY | 91 | W |
| 100 | PLAY_SEQUENCE | 92 | game id 1: W sequence; 2-4: W sequence, W, W |
| 101 | 2D_ANIM_SAMPLE | 93 | E sample, W anim, W frame |
| 102 | SET_GROUND | 94 | W |
| 103 | — | 95 | none |
| 104 | DEF_ABS_ZV | 96 | 6 × W |
| 105 | DEF_SEQUENCE_SAMPLE | 97 | game id 4: W n, n × E; 1-3: W n, n × (W, W) |
| 106 | READ_ON_PICTURE | 98 | 8 × W |
| 107 | FIRE_UP_DOWN | 99 | E `Anim`, W `Frame`, W `EmitPoint`, W `EmitModel`, W `ZVSize`, W `Force`, W `Alpha`, E next anim, (game id 4: W, W ignored) |
| 108 | DO_ROT_CLUT | 100 | 3 × W ignored |
| 109 | STOP_CLUT | 101 | none |
| 110 | IF_IN | 102 | E, E, E, J |
| 111 | IF_OUT | 103 | E, E, E, J |
| 112 | SET_VOLUME_SAMPLE | 105 | W channel, W volume |
| 113 | FADE_IN_MUSIC | 108 | 3 × W ignored |
| 114 | SET_MUSIC_VOLUME | 109 | 2 × W ignored |
| 115 | MUSIC_AND_LOOP | 110 | W music, W ignored |
| 116 | MUSIC_THEN | 111 | W music, W next music, W ignored |
| 117 | MUSIC_THEN_LOOP | 112 | W music, W next music, W ignored |
| 118 | START_FADE_IN_MUSIC | 113 | W music, 4 × W ignored |
| 119 | START_FADE_IN_MUSIC_THEN | 114 | W music, 4 × W ignored, W next music |
| 120 | START_FADE_IN_MUSIC_LOOP | 115 | W music, 4 × W ignored |
| 121 | FADE_OUT_MUSIC_STOP | 116 | 2 × W ignored |
| 122 | MUSIC_ALTER_TEMPO | 117 | 2 × W ignored |
| 123 | REP_SAMPLE_N_TIME | 118 | none |
| 124 | REP_SEQUENCE_SAMPLE | 121 | W n, n × E |
| 125 | STOP_SEQUENCE_SAMPLE | 122 | none |
)";

// Test types whose operands follow the test word (and its object word): per kind of operand, the
// first game's types and the later games' types.
const char* const kTestOperands = R"(
| one word | 15 DIST, 19 POSREL, 29 RANDOM, 33 OBJ_FOUND, 37 CVars, 39 THROWN | 15 DIST, 19 POSREL (game ids 1-3), 29 RANDOM, 33 OBJ_FOUND, 34 CURRENT_MUSIC (game id 4 only), 35 CVars, 37 THROWN |
| two words | 35 TEST_ZV_END_ANIM | 38 MATRIX |
| one nested expression | 17 FOUND | 17 FOUND, 19 POSREL (game id 4), 42 (game id 4) |
| nothing | all other types | all other types |
)";
constexpr int kTestTypesFirstGame = 39, kTestTypesLaterGames = 43;

// Splits at `separator` outside parentheses.
std::vector<std::string> splitTop(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    int depth = 0;
    for (char c : text) {
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (c == separator && depth == 0)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    for (std::string& part : parts)
        part = std::string(trimText(part, " "));
    return parts;
}

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> parts = splitTop(line, '|');
    return std::vector<std::string>(parts.begin() + 1, parts.end() - 1);
}

// "4", "0-1", "1-4".
bool inRange(const std::string& range, int game) {
    int low = 0, high = 0;
    if (std::sscanf(range.c_str(), "%d-%d", &low, &high) == 2)
        return game >= low && game <= high;
    return std::atoi(range.c_str()) == game;
}

// How many of the items a count word "W n" announces, in the instructions built here.
constexpr int kListLength = 2;

// The operands of one game as letters: W a word, N the count word of a list, E an expression, J a
// jump offset; '?' where the text is not understood; false when no variant names the game.
bool operandLetters(const std::string& text, int game, std::string& letters) {
    const std::string t(trimText(text, " "));
    if (t == "none")
        return true;
    if (t.starts_with("game id")) { // variants by game: "game ids 0-1: ...; 2-4: ..."
        const std::string body = t.substr(t.starts_with("game ids ") ? 9 : 8);
        for (const std::string& variant : splitTop(body, ';')) {
            const size_t colon = variant.find(':');
            if (colon != std::string::npos && inRange(variant.substr(0, colon), game))
                return operandLetters(variant.substr(colon + 1), game, letters);
        }
        return false;
    }
    const size_t then = t.find(", then ");
    if (then != std::string::npos)
        return operandLetters(t.substr(0, then), game, letters) && operandLetters(t.substr(then + 7), game, letters);
    for (const std::string& item : splitTop(t, ',')) {
        int times = 0;
        char rest[64] = {};
        if (item.front() == '(') { // an operand of some games only
            std::string inner;
            if (operandLetters(item.substr(1, item.size() - 2), game, inner))
                letters += inner;
        } else if (item == "W n") {
            letters += 'N';
        } else if (item.starts_with("n × ")) {
            std::string one = item.substr(std::string("n × ").size());
            if (one.front() == '(')
                one = one.substr(1, one.size() - 2);
            std::string each;
            if (!operandLetters(one, game, each))
                return false;
            for (int i = 0; i < kListLength; ++i)
                letters += each;
        } else if (std::sscanf(item.c_str(), "%d × %63[^\n]", &times, rest) == 2) {
            std::string each;
            if (!operandLetters(rest, game, each))
                return false;
            for (int i = 0; i < times; ++i)
                letters += each;
        } else if (item == "none") {
        } else if (item.front() == 'W' || item.front() == 'E' || item.front() == 'J') {
            letters += item.front();
        } else {
            letters += '?';
        }
    }
    return true;
}

struct OpcodeRow {
    int canonical = 0;
    std::string name;
    int laterRaw = -1; // -1: the later games lack it
    std::string operands;
};

std::vector<OpcodeRow> opcodeRows() {
    std::vector<OpcodeRow> rows;
    std::istringstream lines(kOpcodeLayouts);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            continue;
        const std::vector<std::string> c = cells(line);
        OpcodeRow row;
        row.canonical = std::atoi(c[0].c_str());
        row.name = c[1];
        row.laterRaw = c[2] == "—" ? -1 : std::atoi(c[2].c_str());
        row.operands = c[3];
        rows.push_back(row);
    }
    return rows;
}

enum class TestOperands { Nothing, OneWord, TwoWords, Nested };

// The operands of each test type of a game, from the table.
std::vector<TestOperands> testOperandKinds(int game) {
    std::vector<TestOperands> kinds(size_t(game == 0 ? kTestTypesFirstGame : kTestTypesLaterGames) + 1, TestOperands::Nothing);
    std::istringstream lines(kTestOperands);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            continue;
        const std::vector<std::string> c = cells(line);
        const TestOperands kind = c[0] == "one word"                ? TestOperands::OneWord
                                  : c[0] == "two words"             ? TestOperands::TwoWords
                                  : c[0] == "one nested expression" ? TestOperands::Nested
                                                                    : TestOperands::Nothing;
        for (const std::string& entry : splitTop(c[game == 0 ? 1 : 2], ',')) {
            const int type = std::atoi(entry.c_str());
            if (type <= 0)
                continue;
            const size_t open = entry.find('(');
            bool applies = true;
            if (open != std::string::npos) {
                const std::string games = entry.substr(open + 1, entry.find(')') - open - 1); // "game ids 1-3", "game id 4 only"
                std::string range = games.substr(games.starts_with("game ids ") ? 9 : 8);
                range = range.substr(0, range.find(' '));
                applies = inRange(range, game);
            }
            if (applies)
                kinds[size_t(type)] = kind;
        }
    }
    return kinds;
}

} // namespace operandLayoutTable

namespace {

using namespace operandLayoutTable;

constexpr int kWordOperand = 5;  // every word operand, and every list's values
constexpr int kMarkVariable = 1; // the instruction after the one tested sets it to 77

// What an instruction is laid out as, written word by word.
struct Built {
    std::vector<int16_t> words;
    void word(int value) { words.push_back(int16_t(value)); }
    void literal(int value) { word(-1), word(value); }
    // After the instruction tested: VAR kMarkVariable = 77 and END, in the game's raw numbers; the
    // script's bytes.
    std::vector<uint8_t> finish(int varRaw, int endRaw) {
        word(varRaw), word(kMarkVariable), literal(77);
        word(endRaw);
        std::vector<uint8_t> bytes;
        for (int16_t w : words)
            bytes.push_back(uint8_t(w)), bytes.push_back(uint8_t(uint16_t(w) >> 8));
        return bytes;
    }
};

void buildOperands(Built& out, const std::string& letters) {
    for (char letter : letters) {
        switch (letter) {
        case 'W': out.word(kWordOperand); break;
        case 'N': out.word(kListLength); break;
        case 'E': out.literal(kWordOperand); break;
        case 'J': out.word(0); break; // to the next instruction, taken or not
        default: ADD_FAILURE() << "operand letter " << letter;
        }
    }
}

// The raw number of the opcode in a game's numbering; -1 when the game lacks it.
int rawOpcode(const OpcodeRow& row, int game) {
    if (game == 0)
        return row.canonical <= 86 ? row.canonical : -1;
    return row.laterRaw;
}

int rawOf(const std::vector<OpcodeRow>& rows, const std::string& name, int game) {
    for (const OpcodeRow& row : rows)
        if (row.name == name)
            return rawOpcode(row, game);
    return -1;
}

// A world for one game: self in slot 0, another object with an actor in slot 6, the language
// archive a document reads, the screens' buffers; the scripts are LISTLIFE's entries.
struct LayoutWorld : LifeWorld {
    explicit LayoutWorld(int game) : LifeWorld(game) {
        resetGameState();
        writeLanguageTexts(8);
        allocateAuxScreenBuffer();
        allocatePictureBuffers();
    }
    ~LayoutWorld() { resetGameState(); }
    void resetObjects() {
        for (WorldObject& object : worldObjects) {
            object = WorldObject{};
            object.foundLife = -1;
        }
        for (Actor& actor : actors)
            actor = Actor{};
        addActor(0, kSelf);
        addActor(6, kOther);
        std::fill(variables.begin(), variables.end(), 0);
        CVars.assign(8, 0);
    }
    // Runs script `life`, logging each instruction; the names of the instructions run, in order,
    // and the word the cursor stopped at.
    std::vector<std::string> runLogged(int life, int& stoppedAt) {
        resetObjects();
        options.logLifeScripts = true;
        const std::string log = run(life);
        options.logLifeScripts = false;
        stoppedAt = int(lifeCursor - lifeScriptStart);
        std::vector<std::string> names;
        std::istringstream lines(log);
        const std::string head = "[LIFE] Actor ", ours = " | Life " + std::to_string(life) + " | Opcode ";
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(head) && line.find(ours) != std::string::npos)
                names.push_back(line.substr(line.find("-> ") + 3));
        lastLog = log;
        return names;
    }
    std::string lastLog;
};

// Runs the scripts of one game while a main side serves frames and asks to quit at once, so that
// every screen an opcode opens (documents, pictures, the inventory, the end of the game) returns.
template <class Body> void withQuittingPlayer(Body body) {
    restartFrameHandOver();
    PlayerSide side(tickPeriodNs, {});
    beginGameFrame();
    body();
    side.finish();
    key = JoyD = Click = 0;
}

// Writes the scripts as LISTLIFE's entries and runs each in turn with a quitting player; `check`
// gets the script's number, the names of the instructions run and the word the cursor stopped at.
template <class Check> void runEachScript(LayoutWorld& world, const std::vector<std::vector<uint8_t>>& entries, Check check) {
    ASSERT_TRUE(writeLifeArchive(world.folder.file("LISTLIFE.PAK"), entries));
    listLife = createHqrCache("LISTLIFE", 65000);
    withQuittingPlayer([&] {
        for (size_t life = 0; life < entries.size(); ++life) {
            int stoppedAt = 0;
            std::vector<std::string> names = world.runLogged(int(life), stoppedAt);
            check(life, names, stoppedAt);
        }
    });
}

} // namespace

TEST(LifeOperandLayouts, EveryOpcodeOfEveryGameTakesTheWordsOfItsRow) {
    const std::vector<OpcodeRow> rows = opcodeRows();
    ASSERT_EQ(rows.size(), size_t(kLifeCanonicalOpcodes));
    for (int game = 0; game < kLifeGames; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        LayoutWorld world(game);
        const int varRaw = rawOf(rows, "VAR", game), endRaw = rawOf(rows, "END", game);
        struct Case {
            const OpcodeRow* row;
            int words; // the instruction's
        };
        std::vector<Case> cases;
        std::vector<std::vector<uint8_t>> entries;
        for (const OpcodeRow& row : rows) {
            const int raw = rawOpcode(row, game);
            if (raw < 0)
                continue;
            std::string letters;
            ASSERT_TRUE(operandLetters(row.operands, game, letters)) << row.name << ": no variant for the game";
            ASSERT_EQ(letters.find('?'), std::string::npos) << row.name << ": " << row.operands;
            Built script;
            script.word(raw);
            buildOperands(script, letters);
            cases.push_back({&row, int(script.words.size())});
            entries.push_back(script.finish(varRaw, endRaw));
        }
        runEachScript(world, entries, [&](size_t life, std::vector<std::string>& names, int stoppedAt) {
            const Case& c = cases[life];
            SCOPED_TRACE(c.row->name + " (" + c.row->operands + ")");
            if (c.row->name == "—" && !names.empty())
                names.front() = "—"; // a row without a name: the log's name for it is not the point here
            // These end the run (a picture only when its key ends the game's introduction).
            const std::string& name = c.row->name;
            const bool stops = name == "END" || name == "RETURN" || name == "GAME_OVER" || name == "WAIT_GAME_OVER" ||
                               (name == "PICTURE" && names.size() == 1);
            if (stops) {
                EXPECT_EQ(names, std::vector<std::string>{c.row->name}) << world.lastLog;
                EXPECT_EQ(stoppedAt, c.words) << world.lastLog;
            } else {
                EXPECT_EQ(names, (std::vector<std::string>{c.row->name, "VAR", "END"})) << world.lastLog;
                EXPECT_EQ(stoppedAt, c.words + 5) << world.lastLog;
                EXPECT_EQ(world.variables[kMarkVariable], 77) << world.lastLog;
            }
        });
    }
}

TEST(LifeOperandLayouts, EveryTestTypeTakesItsOperandsWithAndWithoutAnObjectPrefix) {
    const std::vector<OpcodeRow> rows = opcodeRows();
    for (int game = 0; game < kLifeGames; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        LayoutWorld world(game);
        const std::vector<TestOperands> kinds = testOperandKinds(game);
        const int varRaw = rawOf(rows, "VAR", game), endRaw = rawOf(rows, "END", game);
        struct Case {
            int type;
            bool prefixed;
            int words;
        };
        std::vector<Case> cases;
        std::vector<std::vector<uint8_t>> entries;
        for (int type = 1; type < int(kinds.size()); ++type) {
            for (bool prefixed : {false, true}) {
                Built script;
                script.word(varRaw), script.word(2);
                script.word(prefixed ? 0x8000 | type : type);
                if (prefixed)
                    script.word(kOther);
                switch (kinds[size_t(type)]) {
                case TestOperands::Nothing: break;
                case TestOperands::OneWord: script.word(kOther); break;
                case TestOperands::TwoWords: script.word(kOther), script.word(kOther); break;
                case TestOperands::Nested: script.literal(kOther); break;
                }
                cases.push_back({type, prefixed, int(script.words.size())});
                entries.push_back(script.finish(varRaw, endRaw));
            }
        }
        runEachScript(world, entries, [&](size_t life, std::vector<std::string>& names, int stoppedAt) {
            const Case& c = cases[life];
            SCOPED_TRACE("test type " + std::to_string(c.type) + (c.prefixed ? " on an object" : ""));
            EXPECT_EQ(names, (std::vector<std::string>{"VAR", "VAR", "END"})) << world.lastLog;
            EXPECT_EQ(stoppedAt, c.words + 5) << world.lastLog;
            EXPECT_EQ(world.variables[kMarkVariable], 77) << world.lastLog;
        });
    }
}
