// The demo's world: its objects, floors, scripts, sounds, texts and constants, and the resource
// archive the start screens read.
#include "demoKit.h"
#include "support/adlibSongWriter.h"
#include "support/implodeEncoder.h"
#include "support/lifeAssembler.h"
#include "support/pakWriter.h"
#include "support/sampleBytes.h"
#include "support/worldDataWriter.h"

#include <cmath>

namespace demo {

namespace {

constexpr int kGame = 0; // the first game's formats

// The script instructions the demo uses, by their numbers in the first game.
enum Opcode {
    opDoMove = 0,
    opIfEqual = 4,
    opAnimMove = 14,
    opMessage = 17,
    opInc = 20,
    opSample = 39,
    opGameOver = 41,
    opMusic = 44,
    opCameraTarget = 51
};
constexpr int kHero = 0, kLantern = 1, kNarrator = 2;
constexpr int kLanternName = 30, kLanternLook = 31, kOpeningText = 60, kHintText = 61; // 41 to 49: the pause menu's
constexpr int kHeroScript = 0, kLanternScript = 1, kOpeningScript = 2;
enum Test { testAction = 18 };
constexpr int kLookAction = 1; // the inventory's first action, "Look at it"
constexpr int kFirstPass = 0, kOpeningShown = 1, kOpeningPasses = 2; // variables

// Every picture and larger entry is imploded, as the first game kept them; small ones are stored.
void addEntry(PakWriter& pak, const Bytes& bytes) {
    if (bytes.size() < 1024) {
        pak.addStored(bytes);
        return;
    }
    PakWriterEntry entry;
    entry.method = 1;
    entry.info = 2; // 8 KB dictionary, no literal tree
    entry.data = implode(bytes, entry.info);
    entry.unpackedSize = uint32_t(bytes.size());
    pak.add(entry);
}

Bytes pakOf(const std::vector<Bytes>& entries) {
    PakWriter pak;
    for (const Bytes& e : entries)
        addEntry(pak, e);
    return pak.bytes();
}

// The hero: steered by the player, animated by its speed and turn; on its first pass it takes the
// camera, starts the music and shows the hint.
Bytes heroScript() {
    LifeAssembler s(kGame);
    s.op(opIfEqual).var(kFirstPass).lit(0).jump("play");
    s.op(opCameraTarget).word(kHero);
    s.op(opMusic).word(4); // the first game's music 4 is the first AdLib piece
    s.op(opMessage).word(kHintText);
    s.setVar(kFirstPass, 1);
    s.label("play");
    s.op(opDoMove);
    s.op(opAnimMove).word(0).word(1).word(2).word(3).word(4).word(5).word(6);
    s.end();
    return s.bytes();
}

// The lantern's found life, run when it is taken and when an action is chosen for it in the
// inventory: looked at, it says what it is. (Without one of its own it ran script 0, the hero's,
// on a stand-in actor that has no movement mode.)
Bytes lanternScript() {
    LifeAssembler s(kGame);
    s.op(opIfEqual).test(testAction).lit(kLookAction).jump("end");
    s.op(opMessage).word(kLanternLook);
    s.label("end");
    s.end();
    return s.bytes();
}

// The opening: a line of text and a chime, then the game ends after 150 passes (Enter skips it).
Bytes openingScript() {
    LifeAssembler s(kGame);
    s.op(opIfEqual).var(kOpeningShown).lit(0).jump("count");
    s.op(opMessage).word(kOpeningText);
    s.op(opSample).lit(0);
    s.setVar(kOpeningShown, 1);
    s.label("count");
    s.op(opInc).word(kOpeningPasses);
    s.op(opIfEqual).var(kOpeningPasses).lit(150).jump("end");
    s.op(opGameOver);
    s.label("end");
    s.end();
    return s.bytes();
}

std::vector<int16_t> heroObject() {
    std::vector<int16_t> w = objectWords(kGame, 0, 0, 1500, 0, 3000);
    w[1] = 0;                        // body
    w[2] = 0x0001 | 0x0008 | 0x0040; // animated, drawn, crosses scene zones
    w[12] = 768;                     // facing east (+x), toward the door
    w[17] = kHeroScript;
    w[19] = 0; // idle
    w[23] = 1; // steered by the player
    return w;
}

std::vector<int16_t> lanternObject() {
    std::vector<int16_t> w = objectWords(kGame, 0, 1, 4800, 0, 3000);
    w[1] = 1;
    w[2] = 0x0008 | 0x0080; // drawn, found by touch
    w[4] = 1;               // its body in the inventory
    w[5] = kLanternName;
    w[6] = 0x0001; // one action: look at it
    w[7] = kLanternScript;
    w[25] = 1;     // weight
    return w;
}

std::vector<int16_t> narratorObject() {
    std::vector<int16_t> w = objectWords(kGame, 7, 1, 4000, 0, 3000);
    w[17] = kOpeningScript;
    return w;
}

FixtureRoom roomRecord(const DemoRoom& r, int firstCamera, int cameras, int linkTo) {
    FixtureRoom room;
    room.world = r.world;
    for (int c = 0; c < cameras; ++c)
        room.cameras.push_back(uint16_t(firstCamera + c));
    const int t = 400; // walls are boxes behind the room's faces
    const int doorX1 = r.doorWall > 0 ? r.sizeX : -t, doorX2 = doorX1 + t;
    const int otherX1 = r.doorWall > 0 ? -t : r.sizeX;
    room.hard = {
        {-t, r.sizeX + t, -r.height, 0, -t, 0, 0, 0},                // south
        {-t, r.sizeX + t, -r.height, 0, r.sizeZ, r.sizeZ + t, 0, 0}, // north
        {otherX1, otherX1 + t, -r.height, 0, 0, r.sizeZ, 0, 0},      // the wall without a door
        {doorX1, doorX2, -r.height, 0, 0, r.doorZ1, 0, 0},           // the door wall, both sides
        {doorX1, doorX2, -r.height, 0, r.doorZ2, r.sizeZ, 0, 0},
    };
    for (const Box& b : r.props)
        room.hard.push_back({b.x1, b.x2, b.y1, b.y2, b.z1, b.z2, 0, 0});
    if (linkTo >= 0) { // the doorway beyond the wall's face leads to the other room
        const int x1 = r.doorWall > 0 ? r.sizeX + 1 : -t, x2 = r.doorWall > 0 ? r.sizeX + t : -1;
        room.zones = {{x1, x2, -r.height, 100, r.doorZ1, r.doorZ2, linkTo, 0}};
    }
    return room;
}

FixtureCamera cameraRecord(const DemoCamera& c) {
    const DemoRoom& r = demoRooms()[size_t(c.room)];
    FixtureCamera camera;
    camera.values = c.values;
    FixtureView view;
    view.room = int16_t(c.room);
    const int16_t x1 = int16_t(c.zoneX1 / 10 - 50), x2 = int16_t(c.zoneX2 / 10 + 50); // overlapping: a camera stays a while
    const int16_t z1 = -50, z2 = int16_t(r.sizeZ / 10 + 50);
    view.polygons = {{{x1, z1}, {x2, z1}, {x2, z2}, {x1, z2}}};
    view.polygonMasks = cameraMasks(c);
    camera.views = {view};
    return camera;
}

} // namespace

Bytes chimeSample() {
    std::vector<uint8_t> s(3600);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / 8000, decay = std::exp(-t * 6);
        s[i] = uint8_t(128 + 90 * decay * (0.6 * std::sin(t * 2 * 3.14159265 * 880) + 0.4 * std::sin(t * 2 * 3.14159265 * 1320)));
    }
    return rawSample(131, s); // 8000 samples a second
}

Bytes doorSample() {
    std::vector<uint8_t> s(2400);
    uint32_t noise = 12345;
    for (size_t i = 0; i < s.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        const double t = double(i) / 8000, decay = std::exp(-t * 14);
        s[i] = uint8_t(128 + decay * (70 * std::sin(t * 2 * 3.14159265 * 90) + int((noise >> 16) & 31) - 16));
    }
    return rawSample(131, s);
}

Bytes demoSong() {
    AdlibSongWriter song;
    song.addInstrument(sineInstrument());
    // A slow tune in A minor on one channel, a drone an octave and a half below on another.
    const int tune[][2] = {{9, 4}, {0, 5}, {4, 5}, {2, 5},  {0, 5}, {11, 4}, {9, 4}, {4, 4},
                           {5, 4}, {9, 4}, {0, 5}, {11, 4}, {9, 4}, {7, 4},  {9, 4}, {9, 4}};
    song.instrument(0, 0);
    song.instrument(1, 0);
    for (const auto& n : tune) {
        song.step(0, 40);
        song.note(0, n[0], n[1]);
    }
    for (int bar = 0; bar < 4; ++bar) {
        song.step(1, 160);
        song.note(1, bar == 2 ? 5 : 9, 2);
    }
    song.end(0);
    song.end(1);
    return song.bytes();
}

std::string messages() {
    return "@10:You cannot carry that.\r\n"
           "@11:New game\r\n"
           "@12:Load a game\r\n"
           "@13:Quit\r\n"
           "@20:You found\r\n"
           "@21:Leave it\r\n"
           "@22:Take it\r\n"
           "@23:Look at it\r\n"
           "@30:a brass lantern\r\n"
           "@31:A brass lantern, cold, its glass whole.\r\n"
           "@41:Music on\r\n"
           "@42:Music off\r\n"
           "@43:Sound off\r\n"
           "@44:Sound on\r\n"
           "@45:Save\r\n"
           "@46:Load\r\n"
           "@47:Quit\r\n"
           "@48:Resume\r\n"
           "@49:Details\r\n"
           "@60:Long ago, a lantern was left in the far room.\r\n"
           "@61:Walk through the green door and find the lantern.\r\n";
}

// The books' texts: entries 1 to 3 of the language archive, each ending with its end byte.
std::vector<std::string> bookTexts() {
    return {"This is a small demo scene made for the Zembra engine. It is not one of the games: its rooms, hero, "
            "lantern, texts and tune were all made from scratch. This page closes by itself in a few seconds.\x1a",
            "The right hero wears green and walks with a steady step.\x1a", "The left hero wears blue and is just as brave.\x1a"};
}

Bytes gameConstants() {
    std::vector<int16_t> c(45, 0);
    c[0] = 0;   // the intro's sample
    c[2] = 100; // weight the hero may carry
    c[3] = 0;   // the intro's text, less one
    c[4] = 1;   // the title's sample
    c[5] = 1;   // the right hero's description, less one
    c[6] = 2;   // the left hero's
    Bytes out;
    for (int16_t v : c) { // stored most significant byte first
        out.push_back(uint8_t(uint16_t(v) >> 8));
        out.push_back(uint8_t(v & 0xFF));
    }
    return out;
}

std::map<std::string, Bytes> worldFiles() {
    WorldDataSpec spec;
    spec.game = kGame;
    spec.hasObjects = spec.hasVars = spec.hasDefines = true;
    spec.objects.resize(3);
    spec.objects[kHero] = heroObject();
    spec.objects[kLantern] = lanternObject();
    spec.objects[kNarrator] = narratorObject();
    spec.vars = std::vector<int16_t>(16, 0);
    const std::vector<DemoRoom>& rooms = demoRooms();
    const std::vector<DemoCamera>& cameras = demoCameras();

    FixtureFloor play; // floor 0: both rooms, two cameras each
    play.number = 0;
    play.rooms = {roomRecord(rooms[0], 0, 2, 1), roomRecord(rooms[1], 2, 2, 0)};
    for (const DemoCamera& c : cameras)
        play.cameras.push_back(cameraRecord(c));
    FixtureFloor opening; // floor 7: the same rooms, one camera each, no way between them
    opening.number = 7;
    opening.rooms = {roomRecord(rooms[0], 0, 1, -1), roomRecord(rooms[1], 1, 1, -1)};
    opening.cameras = {cameraRecord(cameras[0]), cameraRecord(cameras[2])};
    spec.floors = {play, opening};
    std::map<std::string, Bytes> files = worldDataFiles(spec);
    files["DEFINES.OBR"] = gameConstants();

    std::vector<Bytes> pictures;
    for (const DemoCamera& c : cameras)
        pictures.push_back(renderCamera(c));
    files["CAMERA00.PAK"] = pakOf(pictures);
    files["CAMERA07.PAK"] = pakOf({pictures[0], pictures[2]});

    const std::vector<Bytes> animations = heroAnimations();
    // The right hero's archives (LISTBODY, LISTANIM) and the left hero's (LISTBOD2, LISTANI2).
    files["LISTBODY.PAK"] = pakOf({heroBody(rampDoor), lanternBody(1)});
    files["LISTBOD2.PAK"] = pakOf({heroBody(rampCloth), lanternBody(1)});
    files["LISTANIM.PAK"] = pakOf(animations);
    files["LISTANI2.PAK"] = pakOf(animations);
    files["LISTLIFE.PAK"] = pakOf({heroScript(), lanternScript(), openingScript()});
    files["LISTTRAK.PAK"] = pakOf({LifeAssembler(kGame).word(2).bytes()}); // one track: its end
    files["LISTSAMP.PAK"] = pakOf({chimeSample(), doorSample()});
    files["LISTMUS.PAK"] = pakOf({demoSong()});
    files["PRIORITY.OBR"] = {5, 5};
    return files;
}

std::map<std::string, Bytes> resourceFiles() {
    const Bytes spare = {0};
    const std::vector<Bytes> entries = {
        lanternBody(4),      // 0 the body over the title
        palette(),           // 1 the title's palette
        titlePicture(),      // 2
        palette(),           // 3 the game's palette
        interfaceSprites(),  // 4
        fontBytes(),         // 5
        spare,               // 6
        paperPicture(),      // 7 behind the intro's text
        spare,               // 8
        spare,               // 9
        heroChoicePicture(), // 10
        spare,               // 11
        spare,               // 12
        introPicture(),      // 13
        leatherPicture(),    // 14 behind a hero's description
    };
    const std::string text = messages();
    std::vector<Bytes> language = {Bytes(text.begin(), text.end())};
    for (const std::string& book : bookTexts())
        language.push_back(Bytes(book.begin(), book.end()));
    return {{"OBR_RESS.PAK", pakOf(entries)}, {"ENGLISH.PAK", pakOf(language)}};
}

} // namespace demo
