// The demo data set's generator: a small original scene in the first game's formats. Everything it
// writes is made here from numbers: colours, letters, rooms, bodies, sounds and scripts.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FixturePolygonMask;
using Bytes = std::vector<uint8_t>;

namespace demo {

constexpr int kWidth = 320, kHeight = 200, kPixels = kWidth * kHeight;
constexpr int kPictureHead = 770; // the title's and the intro's pictures: a head the program skips, then the pixels

// Colour ramps of the palette (32 shades each, dark to light).
enum Ramp { rampStone = 32, rampFloor = 64, rampCloth = 128, rampSkin = 160, rampGold = 192, rampDoor = 224 };
constexpr int kRampShades = 32;
// The second demo's shorter ramps of the door's green, the gold and the skin among colours 16 to 143,
// the only ones a save's preview is drawn in (each to the next's start, the last to fifthRampsEnd).
enum FifthGameRamp { fifthGreen = 96, fifthGold = 108, fifthSkin = 118, fifthRampsEnd = 128 };

// Named colours of the interface.
constexpr uint8_t kBlack = 0, kShadow = 4, kPaperInk = 26, kWhite = 15, kYellow = 14, kFrameLight = 9, kFrameDark = 8;

Bytes palette();
// The palette of the second demo (the fifth game's formats), and a picture's pixels followed by it.
Bytes fifthGamePalette();
Bytes withFifthGamePalette(Bytes pixels);
// The font: codes 32 to 126, 7 rows, in the bitmap layout the program reads.
Bytes fontBytes();
// The same letters in the fifth game's font layout, their pixels in colour `ink`.
Bytes fifthFontBytes(uint8_t ink);
// Width in pixels of a text in the font (one column between letters), and the text drawn into a
// picture at (x, y) in a colour, each font pixel `scale` x `scale` pixels.
int textWidth(const std::string& text, int scale = 1);
void drawText(Bytes& pixels, int x, int y, const std::string& text, uint8_t colour, int scale = 1);

// The interface sprites: frame corners and edges, the bottom ornament and the two list arrows.
Bytes interfaceSprites();

// Rooms and their cameras, shared by the pictures and the floor records.
struct Box {
    int x1, x2, y1, y2, z1, z2; // room units; y grows downward, the floor is y 0
};
struct DemoCamera {
    int room;
    int zoneX1, zoneX2;            // the part of the room (x, room units) it shows the player in
    std::array<int16_t, 9> values; // alpha, beta, gamma, x, y, z, distance, focal x, focal y
};
struct DemoRoom {
    std::array<int16_t, 3> world; // in tens of room units
    int sizeX, sizeZ, height;
    int doorWall; // +1 the east wall (x = sizeX), -1 the west wall (x = 0)
    int doorZ1, doorZ2, doorHeight;
    std::vector<Box> props; // furniture: drawn in the pictures and solid
};
const std::vector<DemoRoom>& demoRooms();
const std::vector<DemoCamera>& demoCameras();
// The 320 x 200 background of a camera, rendered from the room's boxes with the program's projection.
Bytes renderCamera(const DemoCamera& camera);
// The same for a room given with its furniture, at `scale` times the size (640 x 400 at 2).
Bytes renderCamera(const DemoCamera& camera, const DemoRoom& room, int scale);
// A box's outline on the 320 x 200 screen of a camera: the convex hull of its corners, screen x, y.
std::vector<std::array<double, 2>> boxOutline(const DemoCamera& camera, const Box& box);
// The camera's masks: each piece of furniture's outline on the screen, over actors behind it.
std::vector<FixturePolygonMask> cameraMasks(const DemoCamera& camera);

// Full-screen pictures. The title and the intro are read past a head (`resourcePicture`); the paper,
// the leather behind a hero's description (written in white) and the hero choice are read as bare
// pixels, 320 x 200.
Bytes titlePicture();
Bytes paperPicture();
Bytes leatherPicture();
Bytes heroChoicePicture();
Bytes introPicture();
Bytes resourcePicture(const Bytes& pixels);

// Bodies and animations.
// The hero, facing +z; facing back, mirrored to face -z (for the walk back animation, forward).
Bytes heroBody(int clothRamp, bool facingBack = false);
Bytes lanternBody(int scale);
Bytes keyBody(int scale);
// The fifth game's save drum: eight faces round its turning axis, each showing a slot's band of the
// slot strip, and wood at its ends.
Bytes drumBody();
// The hero's animations: 0 idle, 1 walk, 2 run, 3 stop, 4 walk back, 5 turn right, 6 turn left.
std::vector<Bytes> heroAnimations();

// Sounds.
Bytes chimeSample();
Bytes doorSample();
Bytes demoSong();

// The English message table and the game constants.
std::string messages();
Bytes gameConstants();

// Every file of the demo by name.
std::map<std::string, Bytes> worldFiles();
std::map<std::string, Bytes> resourceFiles();
// Every file of the second demo, in the fifth game's formats, by its path in the data folder.
std::map<std::string, Bytes> orvaneFiles();
// The second demo's rooms: the first demo's with a stone post in each camera's view, between the
// camera and the hero's way through the doors, which the masks draw again over him.
const std::vector<DemoRoom>& orvaneRooms();
// The Windows edition's camera archives of the second demo's floor, their entries in order: CAMERA00
// (the camera table, then each camera's picture, light and masks) and CAMERX00 (its table, then the
// 640 x 400 picture, light and masks of one camera, `kHighCamera`).
constexpr int kHighCamera = 2;
std::vector<Bytes> orvaneCameraEntries();
std::vector<Bytes> orvaneHighCameraEntries();
// The zones of a camera's masks, one list a mask: the actors behind the furniture.
std::vector<std::vector<std::array<int16_t, 4>>> orvaneMaskZones(const DemoCamera& camera);

} // namespace demo
