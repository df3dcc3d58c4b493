// The second demo: the same two stone rooms in the fifth game's formats, as its Windows edition keeps
// them. Its resource archive holds the picture-button menu (and its 640 x 400 form), its floor keeps
// rooms and cameras in their own archives (the camera pictures, lights and masks in orvaneEdition.cpp),
// its scripts use the fifth game's numbering and its sounds are WAVE files.
#include "demoKit.h"
#include "support/lifeAssembler.h"
#include "support/littleEndian.h"
#include "support/pakWriter.h"
#include "support/rawDeflate.h"
#include "support/spriteAnimationWriter.h"
#include "support/wayMapWriter.h"
#include "support/worldDataWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace demo {

namespace {

constexpr int kGame = 4;       // the fifth game's formats
constexpr int kFirstRoom = 5;  // a new game starts in room 5 of floor 0
// The objects, by their numbers (their places in the list of objects).
constexpr int kHero = 0, kLantern = 1, kKey = 2, kChaser = 3, kLamp = 4;
constexpr int kHeroScript = 0, kChaserScript = 1, kKeyScript = 2;
constexpr int kChase = 2; // variable: 1 once the hero is in the second room
// The key lies in the room at twice its size and is shown on the found screen and in the inventory
// at four times, to be seen there.
constexpr int kHeroBody = 0, kLanternBody = 1, kKeyBody = 2, kChaserBody = 3, kLampBody = 4, kShownKeyBody = 5;
// The script instructions and tests the demo uses, by their canonical numbers (written in the fifth
// game's).
enum Opcode {
    opDoMove = 0,
    opIfEqual = 4,
    opAnimMove = 14,
    opVar = 19,
    opTake = 33,
    opSample = 39,
    opMusic = 44,
    opCameraTarget = 51,
    opPlaySequence = 100
};
enum Test { testAction = 18, testRoom = 31 };
constexpr int kUseBit = 1;        // the key's one action: "use" (the inventory's second button)
constexpr int kScriptVideo = 2;   // ANIM2D/AN2.SMK
constexpr int kBell = 0, kKnock = 1; // SAMPLES entries
constexpr int kFirstPass = 0, kLampLit = 1; // variables (with kChase)

// Larger entries are deflated, as the fifth game keeps them; small ones are stored.
Bytes pakOf(const std::vector<Bytes>& entries) {
    PakWriter pak;
    for (const Bytes& e : entries) {
        if (e.size() < 256) {
            pak.addStored(e);
            continue;
        }
        PakWriterEntry entry;
        entry.method = 4;
        entry.data = rawDeflate(e);
        entry.unpackedSize = uint32_t(e.size());
        pak.add(entry);
    }
    return pak.bytes();
}

Bytes bellSound();
Bytes knockSound();

// ---- Pictures of the menus ----

struct Picture {
    int width, height;
    Bytes pixels;
    Picture(int w, int h, uint8_t fill) : width(w), height(h), pixels(size_t(w * h), fill) {}
    void fill(int x1, int y1, int x2, int y2, uint8_t colour) {
        for (int y = std::max(y1, 0); y <= std::min(y2, height - 1); ++y)
            for (int x = std::max(x1, 0); x <= std::min(x2, width - 1); ++x)
                pixels[size_t(y * width + x)] = colour;
    }
    // A text in the demo's letters, each font pixel scale x scale.
    void text(int x, int y, const std::string& t, uint8_t colour, int scale) {
        Bytes screen(size_t(kPixels), 0);
        drawText(screen, 0, 0, t, 1, 1);
        for (int sy = 0; sy < 7; ++sy)
            for (int sx = 0; sx < textWidth(t); ++sx)
                if (screen[size_t(sy * kWidth + sx)])
                    fill(x + sx * scale, y + sy * scale, x + sx * scale + scale - 1, y + sy * scale + scale - 1, colour);
    }
    void centredText(int y, const std::string& t, uint8_t colour, int scale) {
        text((width - textWidth(t) * scale) / 2, y, t, colour, scale);
    }
};

// A dark stone wall; at 640 x 400 the same drawing at twice the size with finer stones.
Picture stoneWall(int scale) {
    Picture p(kWidth * scale, kHeight * scale, 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const int row = y / (12 * scale), brick = (x / scale + (row % 2) * 12) / (24);
            const bool mortar = (y % (12 * scale)) < scale || ((x / scale + (row % 2) * 12) % 24) < 1;
            const int shade = mortar ? 4 : 8 + (row * 7 + brick * 5) % 6;
            p.pixels[size_t(y * p.width + x)] = uint8_t(rampStone + shade);
        }
    return p;
}

// The menu's background: the wall, a lit arch in the middle, the demo's name and what it is.
Bytes menuBackground(int scale) {
    Picture p = stoneWall(scale);
    const int cx = p.width / 2, cy = 96 * scale, r = 44 * scale;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double d = std::hypot(x - cx, y - cy) / r;
            if (d < 1)
                p.pixels[size_t(y * p.width + x)] = uint8_t(rampGold + int(6 + 20 * (1 - d)));
        }
    p.centredText(78 * scale, "ZEMBRA", uint8_t(rampFloor + 2), 3 * scale);
    p.centredText(104 * scale, "second demo", uint8_t(rampFloor + 4), scale);
    p.centredText(190 * scale, "not one of the games: made from scratch", kWhite, scale);
    return withFifthGamePalette(p.pixels);
}

// A picture as a 2D animation of one frame: one part, each row one span of its pixels (colour 0 left
// out), its top-left corner at the frame's origin (a part's point is the row below its bottom).
Bytes spriteOf(const Picture& p) {
    spriteKit::Part part;
    for (int y = 0; y < p.height; ++y) {
        spriteKit::Row row;
        int x = 0;
        while (x < p.width) {
            int skip = 0;
            while (x < p.width && p.pixels[size_t(y * p.width + x)] == 0 && skip < 255)
                ++x, ++skip;
            spriteKit::Span span{uint8_t(skip), {}};
            while (x < p.width && p.pixels[size_t(y * p.width + x)] != 0 && span.pixels.size() < 1000)
                span.pixels.push_back(p.pixels[size_t(y * p.width + x++)]);
            if (!span.pixels.empty() || x >= p.width)
                row.push_back(span);
        }
        part.rows.push_back(row);
    }
    const spriteKit::Frame frame = {spriteKit::Item{1, 0, {{0, int16_t(p.height - 1)}}}};
    return spriteKit::resource({frame}, {part}, true);
}

// A menu button, 52 x 46 (104 x 92 at 640 x 400): a framed plate with its word, gold when chosen. The
// chosen one's word is the stone's darkest shade: colour 0 is left out of the picture.
Bytes menuButton(const char* word, bool highlighted, int scale) {
    Picture p(52 * scale, 46 * scale, 0);
    const int ramp = highlighted ? rampGold : rampStone;
    p.fill(0, 0, p.width - 1, p.height - 1, uint8_t(ramp + (highlighted ? 10 : 6)));
    p.fill(2 * scale, 2 * scale, p.width - 1 - 2 * scale, p.height - 1 - 2 * scale, uint8_t(ramp + (highlighted ? 24 : 16)));
    p.fill(scale * 6, scale * 8, p.width - 1 - scale * 6, scale * 30, uint8_t(rampCloth + (highlighted ? 20 : 8)));
    p.text((p.width - textWidth(word) * scale) / 2, 35 * scale, word, highlighted ? uint8_t(rampStone) : kWhite, scale);
    return spriteOf(p);
}

// The button words by the menu's rows: new game, save, load, sound setup, volume, intro, difficulty, quit.
struct ButtonEntries {
    int highlighted, normal;
    const char* word;
};
constexpr ButtonEntries kButtons[8] = {{102, 103, "New"},    {111, 110, "Save"},  {93, 92, "Load"},
                                       {113, 112, "Sound"},  {115, 114, "Volume"}, {109, 108, "Intro"},
                                       {95, 94, "Level"},    {107, 106, "Quit"}};
// The archive reaches the soundfont menu's background, its last entry.
constexpr int kResourceEntries = 124;

// The wall with a screen's name at its top (none where the name is empty): the screens' and the
// setting menus' backgrounds start from it.
Picture namedWall(const std::string& name) {
    Picture p = stoneWall(1);
    p.centredText(12, name, kWhite, 2);
    return p;
}

// A screen's background: the stone wall, a dark window in the middle and the screen's name above it
// (none for the inventory, whose own plate names it). Nothing else is written on it: the inventory
// writes its object's name below the window.
Bytes screenBackground(const std::string& name) {
    Picture p = namedWall(name);
    p.fill(90, 30, 229, 159, uint8_t(rampStone + 1));
    p.fill(92, 32, 227, 157, kBlack);
    return withFifthGamePalette(p.pixels);
}

// A small plate with a word, as the inventory's buttons and arrows; the word in the stone's darkest
// shade (colour 0 is left out of the picture).
Bytes plate(const std::string& word, int ramp, int width, int height) {
    Picture p(width, height, uint8_t(ramp + 8));
    p.fill(1, 1, width - 2, height - 2, uint8_t(ramp + 20));
    p.text((width - textWidth(word)) / 2, (height - 7) / 2, word, uint8_t(rampStone), 1);
    return spriteOf(p);
}

// The save drum's faces: a strip 256 wide with a slot's place every 96 to 100 rows, and the wood
// of the other faces.
Bytes slotStrip() {
    Bytes strip(256 * 780);
    for (size_t i = 0; i < strip.size(); ++i)
        strip[i] = uint8_t(rampFloor + 10 + int(i / 256 / 8 + i % 256 / 16) % 6);
    return strip;
}

Bytes woodTexture() {
    Bytes wood(256 * 256);
    for (size_t i = 0; i < wood.size(); ++i)
        wood[i] = uint8_t(rampFloor + 6 + int((i % 256) / 6 + (i / 256) / 40) % 8);
    return wood;
}

// The extra screens of the 320 x 200 set: the load and save drums' backgrounds, the inventory's (each
// its pixels, then its palette), the drum, its sounds and faces, and the inventory's buttons and arrows.
void addScreens(std::vector<Bytes>& entries) {
    entries[3] = screenBackground("Load a game");
    entries[4] = screenBackground("Save the game");
    entries[5] = screenBackground("");
    // The inventory writes its object's name in colour 64 on the wall below the window: in this
    // screen's palette a light one, which no picture of the screen uses.
    const uint8_t nameColour[3] = {236, 226, 196};
    std::copy(nameColour, nameColour + 3, entries[5].begin() + kPixels + 64 * 3);
    entries[52] = drumBody();
    entries[55] = bellSound();
    entries[56] = knockSound();
    entries[57] = slotStrip();
    entries[58] = woodTexture();
    entries[37] = plate("Look", rampGold, 40, 16); // action 0: available, highlighted, not available
    entries[38] = plate("Look", rampStone, 40, 16);
    entries[39] = plate("Look", rampFloor, 40, 16);
    entries[25] = plate("Use", rampGold, 40, 16); // action 1
    entries[26] = plate("Use", rampStone, 40, 16);
    entries[27] = plate("Use", rampFloor, 40, 16);
    entries[40] = plate(">", rampStone, 14, 14);
    entries[41] = plate("<", rampStone, 14, 14);
    entries[42] = plate("Inventory", rampGold, 56, 14);
}

// The difficulty menu: its name, then three plates drawn over the wall (72 x 120 at y 37), each with its
// word and one to three gems for how hard it is; gold when highlighted.
Bytes difficultyPlate(const char* word, int gems, bool highlighted) {
    const int ramp = highlighted ? rampGold : rampStone;
    Picture p(72, 120, uint8_t(ramp + (highlighted ? 10 : 6)));
    p.fill(2, 2, 69, 117, uint8_t(ramp + (highlighted ? 24 : 16)));
    p.fill(8, 10, 63, 70, uint8_t(rampCloth + (highlighted ? 20 : 8)));
    for (int g = 0; g < gems; ++g) {
        const int x = 36 - gems * 7 + g * 14 + 2;
        p.fill(x, 34, x + 9, 45, uint8_t(rampGold + (highlighted ? 28 : 22)));
    }
    p.text((72 - textWidth(word)) / 2, 92, word, highlighted ? uint8_t(rampStone) : kWhite, 1);
    return spriteOf(p);
}

// The volume menu: two bars (their 158 x 8 rows at y 64 and 118 the program clears and marks), each in a
// dark frame under its name, and the cancel and confirm plates in the corners, which the program draws
// gold (entries 91 and 105) while they are pointed at or pressed.
constexpr int kVolumeRows[2] = {64, 118};
Picture volumePlate(const char* word, bool highlighted) {
    const int ramp = highlighted ? rampGold : rampStone;
    Picture p(50, 46, uint8_t(ramp + (highlighted ? 10 : 8)));
    p.fill(2, 2, 47, 43, uint8_t(ramp + 24));
    p.text((50 - textWidth(word)) / 2, 20, word, uint8_t(rampStone), 1);
    return p;
}
Bytes volumeBackground() {
    Picture p = namedWall("Volume");
    const char* names[2] = {"Music", "Sounds"};
    for (int bar = 0; bar < 2; ++bar) {
        const int y = kVolumeRows[bar];
        p.fill(74, y - 20, 245, y + 11, uint8_t(rampStone + 1));
        p.fill(79, y - 2, 240, y + 9, uint8_t(rampStone + 6));
        p.text(81, y - 15, names[bar], kWhite, 1);
    }
    const struct {
        const char* word;
        int x;
    } buttons[2] = {{"Cancel", 1}, {"OK", 270}};
    for (const auto& b : buttons) {
        const Picture plate = volumePlate(b.word, false);
        for (int y = 0; y < plate.height; ++y)
            for (int x = 0; x < plate.width; ++x)
                p.pixels[size_t((154 + y) * kWidth + b.x + x)] = plate.pixels[size_t(y * plate.width + x)];
    }
    // The program marks the selected bar's value in colour 240 and the other's in 234, on black: here a
    // light gold and a grey, which the bars' place in the door's green ramp would leave dim.
    Bytes picture = withFifthGamePalette(p.pixels);
    const uint8_t marks[2][3] = {{250, 225, 130}, {150, 150, 150}};
    std::copy(marks[0], marks[0] + 3, picture.begin() + kPixels + 240 * 3);
    std::copy(marks[1], marks[1] + 3, picture.begin() + kPixels + 234 * 3);
    return picture;
}
Bytes volumeButton(const char* word) { return spriteOf(volumePlate(word, true)); }

// The soundfont menu's background: the wall round the panel the program draws over its middle. The
// program takes the panel's colours from this palette, the nearest to those it asks for: colours 64 to
// 69, which the wall does not use, are those (frame, fill, bar, title, entries, footer), so that the
// footer's grey stands out from the fill as well as the rest.
Bytes soundFontBackground() {
    Bytes picture = withFifthGamePalette(namedWall("").pixels);
    const uint8_t panel[6][3] = {{170, 140, 80}, {24, 24, 28}, {95, 62, 30}, {245, 205, 95}, {205, 205, 205}, {130, 130, 130}};
    for (int c = 0; c < 6; ++c)
        std::copy(panel[c], panel[c] + 3, picture.begin() + kPixels + (rampFloor + c) * 3);
    return picture;
}

// The menus the main menu's sound setup, volume and difficulty open: their backgrounds and pictures.
void addSettingMenus(std::vector<Bytes>& entries) {
    entries[116] = withFifthGamePalette(namedWall("Difficulty").pixels);
    const struct {
        const char* word;
        int normal, highlighted;
    } levels[3] = {{"Easy", 96, 97}, {"Normal", 98, 99}, {"Hard", 100, 101}};
    for (int level = 0; level < 3; ++level) {
        entries[size_t(levels[level].normal)] = difficultyPlate(levels[level].word, level + 1, false);
        entries[size_t(levels[level].highlighted)] = difficultyPlate(levels[level].word, level + 1, true);
    }
    entries[117] = volumeBackground();
    entries[91] = volumeButton("Cancel");
    entries[105] = volumeButton("OK");
    entries[123] = soundFontBackground();
}

std::vector<Bytes> resourceEntries(int scale) {
    std::vector<Bytes> entries(kResourceEntries, Bytes{0});
    entries[1] = menuBackground(scale);
    for (const ButtonEntries& b : kButtons) {
        entries[size_t(b.highlighted)] = menuButton(b.word, true, scale);
        entries[size_t(b.normal)] = menuButton(b.word, false, scale);
    }
    return entries;
}

// A shading table: 64 levels of the 256 colours, each colour darkened along its ramp (32 colours
// long, the short ones of 96 to 127 apart).
Bytes shadeTable() {
    const auto rampStart = [](int c) {
        for (int start : {fifthSkin, fifthGold, fifthGreen})
            if (c >= start && c < fifthRampsEnd)
                return start;
        return c & ~31;
    };
    Bytes table(16384);
    for (int level = 0; level < 64; ++level)
        for (int c = 0; c < 256; ++c) {
            const int ramp = rampStart(c), shade = c - ramp;
            table[size_t(level * 256 + c)] = c < 32 ? uint8_t(c) : uint8_t(ramp + shade * (64 - level) / 64);
        }
    return table;
}

// ---- Sounds ----

// A WAVE file of 8-bit mono PCM samples: its 44-byte head, then the samples.
Bytes waveOf(const std::vector<uint8_t>& pcm, uint32_t rate) {
    Bytes w;
    w.reserve(44 + pcm.size());
    const auto tag = [&w](const char* four) { w.insert(w.end(), four, four + 4); };
    tag("RIFF");
    put32(w, uint32_t(36 + pcm.size()));
    tag("WAVE");
    tag("fmt ");
    put32(w, 16);   // the format chunk's size
    put16(w, 1);    // PCM
    put16(w, 1);    // mono
    put32(w, rate); // samples a second
    put32(w, rate); // bytes a second
    put16(w, 1);    // bytes a sample
    put16(w, 8);    // bits a sample
    tag("data");
    put32(w, uint32_t(pcm.size()));
    w.insert(w.end(), pcm.begin(), pcm.end());
    return w;
}

// A bell: two partials dying away.
Bytes bellSound() {
    std::vector<uint8_t> s(6000);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / 11025, decay = std::exp(-t * 5);
        s[i] = uint8_t(128 + 90 * decay * (0.6 * std::sin(t * 2 * 3.14159265 * 660) + 0.4 * std::sin(t * 2 * 3.14159265 * 990)));
    }
    return waveOf(s, 11025);
}

// A low knock.
Bytes knockSound() {
    std::vector<uint8_t> s(3000);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / 11025, decay = std::exp(-t * 20);
        s[i] = uint8_t(128 + 100 * decay * std::sin(t * 2 * 3.14159265 * 110));
    }
    return waveOf(s, 11025);
}

// ---- The song ----

// A song in the fifth game's HMP form: a 904-byte head (the track count at 48, the tempo in beats a
// minute at 56), then a chunk a track (its length, head included, at 4 of its 12-byte head) of MIDI
// events each after its delta time (7 bits a byte, lowest first, the last byte's top bit set). A tune
// of notes 40 ticks long on an instrument (channel 0) over a drone on another (channel 1), a note
// every 160 ticks.
struct HmpTune {
    std::vector<int> notes;
    int instrument;
    std::vector<int> drone;
    int droneInstrument;
};
Bytes hmpSong(const HmpTune& tune) {
    const auto put32 = [](Bytes& out, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    const auto delta = [](Bytes& out, int ticks) {
        for (; ticks >= 128; ticks >>= 7)
            out.push_back(uint8_t(ticks & 127));
        out.push_back(uint8_t(0x80 | ticks));
    };
    std::vector<Bytes> tracks(2);
    Bytes& melody = tracks[0];
    delta(melody, 0);
    melody.insert(melody.end(), {0xC0, uint8_t(tune.instrument)});
    for (int note : tune.notes) {
        delta(melody, 0);
        melody.insert(melody.end(), {0x90, uint8_t(note), 90});
        delta(melody, 40);
        melody.insert(melody.end(), {0x90, uint8_t(note), 0});
    }
    Bytes& drone = tracks[1];
    delta(drone, 0);
    drone.insert(drone.end(), {0xC1, uint8_t(tune.droneInstrument)});
    for (int note : tune.drone) {
        delta(drone, 0);
        drone.insert(drone.end(), {0x91, uint8_t(note), 70});
        delta(drone, 160);
        drone.insert(drone.end(), {0x91, uint8_t(note), 0});
    }
    Bytes song(904, 0);
    std::memcpy(song.data(), "HMIMIDIP", 8);
    put32(song, 48, uint32_t(tracks.size()));
    put32(song, 56, 90);
    for (Bytes& t : tracks) {
        delta(t, 0);
        t.insert(t.end(), {0xFF, 0x2F, 0});
        const size_t at = song.size();
        song.resize(at + 12, 0);
        put32(song, at + 4, uint32_t(t.size() + 12));
        song.insert(song.end(), t.begin(), t.end());
    }
    return song;
}

// The game's song: a slow tune in A minor on a flute over a string drone.
Bytes demoHmpSong() {
    return hmpSong({{69, 72, 76, 74, 72, 71, 69, 64, 65, 69, 72, 71, 69, 67, 69, 69}, 73, {45, 45, 41, 45}, 48});
}

// Music 2, which the soundfont menu plays while a soundfont is chosen: a brighter tune in C on a piano
// over a cello, to hear the instruments by.
Bytes settingsHmpSong() {
    return hmpSong({{60, 64, 67, 72, 71, 67, 64, 65, 69, 72, 69, 65, 67, 71, 74, 72}, 0, {48, 53, 55, 48}, 42});
}

// ---- The world ----

// The walk's animations: 0 idle, 1 walk, 2 run, 3 stop, 4 walk back, 5 turn right, 6 turn left.
void moveAndAnimate(LifeAssembler& s) {
    s.op(opDoMove);
    s.op(opAnimMove).word(0).word(1).word(2).word(3).word(4).word(5).word(6);
}

// The hero: steered by the player. On its first pass it takes the camera and the lantern, starts the
// song and rings the bell; in the second room it sets the chaser going. The key it finds on its way.
Bytes heroScript() {
    LifeAssembler s(kGame);
    s.op(opIfEqual).var(kFirstPass).lit(0).jump("play");
    s.op(opCameraTarget).word(kHero);
    s.op(opTake).word(kLantern); // each taken object goes first in the list: the key, found later, is shown first
    s.op(opMusic).word(0).word(0);
    s.op(opSample).lit(kBell).word(0); // on channel 0
    s.setVar(kFirstPass, 1);
    s.label("play");
    s.op(opIfEqual).test(testRoom).lit(kFirstRoom + 1).jump("move");
    s.setVar(kChase, 1);
    s.label("move");
    moveAndAnimate(s);
    s.end();
    return s.bytes();
}

// The chaser: stands until the hero is in the second room, then follows the floor's ways to it, round
// the wall between the rooms and through the door. A follower goes where its heading points with -z
// forward: its body faces back and it walks with the hero's walk back, slowed to 6 units a tick so
// that it turns within about 400 units (it turns at a fixed rate) and finds the door.
Bytes chaserScript() {
    LifeAssembler s(kGame);
    s.op(opIfEqual).var(kChase).lit(1).jump("end");
    s.op(opDoMove);
    s.op(opAnimMove).word(0).word(7).word(7).word(0).word(1).word(5).word(6);
    s.label("end");
    s.end();
    return s.bytes();
}

// The key, used in the second room: the great lamp's video plays, a knock, and the lamp is lit.
Bytes keyScript() {
    LifeAssembler s(kGame);
    s.op(opIfEqual).test(testAction).lit(1 << kUseBit).jump("end");
    s.op(opIfEqual).testOn(kHero, testRoom).lit(kFirstRoom + 1).jump("end");
    s.op(opPlaySequence).word(kScriptVideo).word(0).word(1);
    s.op(opSample).lit(kKnock).word(0);
    s.setVar(kLampLit, 1);
    s.label("end");
    s.end();
    return s.bytes();
}

std::vector<int16_t> heroObject() {
    std::vector<int16_t> w = objectWords(kGame, 0, kFirstRoom, 1500, 0, 3000);
    w[1] = kHeroBody;
    w[2] = 0x0001 | 0x0008 | 0x0040; // animated, drawn, crosses scene zones
    w[12] = 768;                     // facing east (+x), toward the door
    w[17] = kHeroScript;
    w[19] = 0; // idle
    w[23] = 1; // steered by the player
    return w;
}

// An object carried from the start: its body and name in the inventory, its actions and found life.
std::vector<int16_t> carriedObject(int body, int name, int actions, int life) {
    std::vector<int16_t> w = objectWords(kGame, -1, -1, 0, 0, 0);
    w[4] = int16_t(body);
    w[5] = int16_t(name);
    w[6] = int16_t(actions);
    w[7] = int16_t(life);
    w[25] = 1; // weight
    return w;
}

// The key, lying in the first room on the way to the door, out of the first camera's view: the hero
// walks into it and takes it from the found screen.
std::vector<int16_t> keyObject() {
    std::vector<int16_t> w = objectWords(kGame, 0, kFirstRoom, 6500, 0, 3000);
    w[1] = kKeyBody;
    w[2] = 0x0008 | 0x0080; // drawn, found by touch
    w[4] = kShownKeyBody;   // found and in the inventory
    w[5] = 31;
    w[6] = 1 << kUseBit;
    w[7] = kKeyScript;
    w[25] = 1; // weight
    return w;
}

std::vector<int16_t> chaserObject() {
    std::vector<int16_t> w = objectWords(kGame, 0, kFirstRoom, 6500, 0, 1000); // south of the door, in the first room
    w[1] = kChaserBody;
    w[2] = 0x0001 | 0x0008 | 0x0040;
    w[12] = 0;
    w[17] = kChaserScript;
    w[19] = 0;
    w[23] = 5;     // follows the floor's ways
    w[24] = kHero; // to the hero
    return w;
}

// The great lamp in the second room, which the key lights.
std::vector<int16_t> lampObject() {
    std::vector<int16_t> w = objectWords(kGame, 0, kFirstRoom + 1, 4000, 0, 5000);
    w[1] = kLampBody;
    w[2] = 0x0008; // drawn
    return w;
}

// The floor's ways, in cells of 8 tens of room units (x east from the first room's west wall, z
// southward): an area a room, each as far as its walls, so that no way leaves the rooms; the wall
// between them as two thin boxes on its line, north and south of the door's middle; and every piece
// of furniture. The reader grows each box by 2 cells, less than a body's half width, so a body that
// stands in a room, out of the doorway, stands outside them. The wall's boxes reach 200 units into
// the doorway, so that a way past their corners keeps a body clear of the door's jambs, and their
// corners give the nodes of the way through the door, in the doorway's middle on both sides of it.
WayMapSpec floorWays() {
    const std::vector<DemoRoom>& rooms = orvaneRooms();
    const auto cellX = [](const DemoRoom& r, int x) { return int16_t((x / 10 + r.world[0]) >> 3); };
    const auto cellZ = [](const DemoRoom& r, int z) { return int16_t((r.world[2] - z / 10) >> 3); };
    const auto box = [&](const DemoRoom& r, int x1, int z1, int x2, int z2) {
        return std::array<int16_t, 4>{cellX(r, x1), cellZ(r, z2), cellX(r, x2), cellZ(r, z1)};
    };
    const DemoRoom& first = rooms[0];
    WayMapSpec ways;
    const int wall = first.sizeX, cell = 80, inDoor = 200;
    ways.obstacles = {box(first, wall - cell, 0, wall + cell - 1, first.doorZ1 + inDoor),
                      box(first, wall - cell, first.doorZ2 - inDoor, wall + cell - 1, first.sizeZ)};
    for (const DemoRoom& r : rooms) {
        for (const Box& b : r.props)
            ways.obstacles.push_back(box(r, b.x1, b.z1, b.x2, b.z2));
        ways.areas.push_back(box(r, 0, 0, r.sizeX - 1, r.sizeZ));
    }
    return ways;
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
        {-t, r.sizeX + t, -r.height, 0, -t, 0, 0, 0},
        {-t, r.sizeX + t, -r.height, 0, r.sizeZ, r.sizeZ + t, 0, 0},
        {otherX1, otherX1 + t, -r.height, 0, 0, r.sizeZ, 0, 0},
        {doorX1, doorX2, -r.height, 0, 0, r.doorZ1, 0, 0},
        {doorX1, doorX2, -r.height, 0, r.doorZ2, r.sizeZ, 0, 0},
    };
    for (const Box& b : r.props)
        room.hard.push_back({b.x1, b.x2, b.y1, b.y2, b.z1, b.z2, 0, 0});
    if (linkTo >= 0) {
        const int x1 = r.doorWall > 0 ? r.sizeX + 1 : -t, x2 = r.doorWall > 0 ? r.sizeX + t : -1;
        room.zones = {{x1, x2, -r.height, 100, r.doorZ1, r.doorZ2, linkTo, 0}};
    }
    return room;
}

FixtureCamera cameraRecord(const DemoCamera& c) {
    const DemoRoom& r = orvaneRooms()[size_t(c.room)];
    FixtureCamera camera;
    camera.values = c.values;
    FixtureView view;
    view.room = int16_t(kFirstRoom + c.room);
    view.masks = orvaneMaskZones(c);
    const int16_t x1 = int16_t(c.zoneX1 / 10 - 50), x2 = int16_t(c.zoneX2 / 10 + 50);
    const int16_t z1 = -50, z2 = int16_t(r.sizeZ / 10 + 50);
    view.polygons = {{{x1, z1}, {x2, z1}, {x2, z2}, {x1, z2}}};
    // The fifth game draws an actor other than the one the camera follows only where its room view
    // says it can be seen: here the whole room, so the chaser, the key and the lamp show wherever they
    // stand in it.
    view.visibility = {{0, 0, int16_t(r.sizeX), int16_t(r.sizeZ)}};
    camera.views = {view};
    return camera;
}

std::string orvaneMessages() {
    return "@10:You cannot carry that.\r\n"
           "@20:You found\r\n"
           "@21:Leave it\r\n"
           "@22:Take it\r\n"
           "@30:a brass lantern\r\n"
           "@31:an iron key\r\n"
           "@40:Choose a SoundFont\r\n";
}

Bytes orvaneConstants() {
    std::vector<int16_t> c(83, 0);
    c[2] = 100; // weight the hero may carry
    Bytes out;
    for (int16_t v : c) { // most significant byte first
        out.push_back(uint8_t(uint16_t(v) >> 8));
        out.push_back(uint8_t(v & 0xFF));
    }
    return out;
}

} // namespace

std::map<std::string, Bytes> orvaneFiles() {
    WorldDataSpec spec;
    spec.game = kGame;
    spec.hasObjects = spec.hasVars = true;
    spec.objects.resize(kLamp + 1);
    spec.objects[kHero] = heroObject();
    spec.objects[kLantern] = carriedObject(kLanternBody, 30, 1 << 0, -1);
    spec.objects[kKey] = keyObject();
    spec.objects[kChaser] = chaserObject();
    spec.objects[kLamp] = lampObject();
    spec.vars = std::vector<int16_t>(16, 0);
    const std::vector<DemoRoom>& rooms = orvaneRooms();
    const std::vector<DemoCamera>& cameras = demoCameras();

    FixtureFloor floor; // floor 0: five closed rooms before the two of play, as a new game starts in room 5
    floor.number = 0;
    floor.etage = false;
    for (int r = 0; r < kFirstRoom; ++r)
        floor.rooms.push_back(FixtureRoom{});
    floor.rooms.push_back(roomRecord(rooms[0], 0, 2, kFirstRoom + 1));
    floor.rooms.push_back(roomRecord(rooms[1], 2, 2, kFirstRoom));
    for (const DemoCamera& c : cameras)
        floor.cameras.push_back(cameraRecord(c));
    spec.floors = {floor};
    std::map<std::string, Bytes> files = worldDataFiles(spec);
    files["DEFINES.OBR"] = orvaneConstants();

    files["CAMERA00.PAK"] = pakOf(orvaneCameraEntries()); // the Windows edition's
    files["CAMERX00.PAK"] = pakOf(orvaneHighCameraEntries());
    files["ANIM00.PAK"] = pakOf(std::vector<Bytes>(cameras.size(), Bytes{0})); // no camera has 2D animations

    files["PURSUIT.PAK"] = pakOf({wayMapEntry(floorWays())});

    // The lantern, carried from the start, is seen only in the inventory: there at three times its size
    // in the first demo, to be seen in the screen's window as the key is.
    files["LISTBODY.PAK"] = pakOf({heroBody(rampDoor), lanternBody(3), keyBody(2), heroBody(rampSkin, true), lanternBody(3),
                                   keyBody(4)});
    files["LISTANIM.PAK"] = pakOf(heroAnimations());
    files["LISTLIFE.PAK"] = pakOf({heroScript(), chaserScript(), keyScript()});
    files["MUSIC.PAK"] = pakOf({demoHmpSong(), Bytes{0}, settingsHmpSong()}); // music 1: none
    files["LISTTRAK.PAK"] = pakOf({LifeAssembler(kGame).word(2).bytes()});
    files["SAMPLES.PAK"] = pakOf({bellSound(), knockSound()});
    files["PRIORITY.OBR"] = {5, 5};

    std::vector<Bytes> resources = resourceEntries(1);
    resources[0] = interfaceSprites();
    resources[2] = fifthFontBytes(kWhite);
    addScreens(resources);
    addSettingMenus(resources);
    resources[54] = shadeTable();
    files["OBR_RESS.PAK"] = pakOf(resources);
    files["640/OBR_RESS.PAK"] = pakOf(resourceEntries(2));
    const std::string text = orvaneMessages();
    files["FRANCAIS.PAK"] = pakOf({Bytes(text.begin(), text.end())});
    return files;
}

} // namespace demo
