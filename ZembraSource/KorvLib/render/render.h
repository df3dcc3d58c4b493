// Renderer: what the renderer offers the other subsystems.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class FrameTurn; // platform/engineHooks.h

// The 320 x 200 screens of 8-bit palette indices, rows of 320 bytes, top row first.
constexpr int screenWidth = 320;
constexpr int screenHeight = 200;
constexpr int screenBytes = screenWidth * screenHeight;

extern uint8_t screenBuffer[screenBytes];            // the 2D layer: texts, menus, frames; index 0 shows through
extern uint8_t* auxScreenBuffer;                     // the front end's copy of its picture (64 800 bytes)
extern uint8_t* cameraPictureBuffer;                 // a loaded picture, its palette at offset 64 000
extern uint8_t* secondPictureBuffer;                 // a second picture buffer of the same size, for the screens
extern uint8_t* backgroundBuffer;                    // the clean picture of the current camera
extern uint8_t currentPalette[768];                  // the palette in use, 8-bit components
extern float paletteFadeLevel;                       // level of the last faded palette, 0..1
extern int clipLeft, clipTop, clipRight, clipBottom; // clip box of 2D drawing, inclusive pixels
extern uint8_t* screenSources[2];                    // set by setScreenPointers
extern uint8_t* screenDestinations[3];
// Left, top, right, bottom of the screen box of the last drawn body, special object, hybrid or
// message block; the actors take their screen rectangle from it.
extern int32_t lastDrawnBox[4];

// Sets the 64 000 picture bytes of screenBuffer and auxScreenBuffer to 0.
void clearScreenBuffers();
// Allocates auxScreenBuffer once (at the start of a game).
void allocateAuxScreenBuffer();
// Fills an inclusive box, clamped to the screen, in screenBuffer and auxScreenBuffer.
void fillScreenRect(int x1, int y1, int x2, int y2, uint8_t colour);
// Stores the clip box.
void setScreenClip(int left, int top, int right, int bottom);
// The front end's picture copies: two sources and three destinations.
void setScreenPointers(uint8_t* source, uint8_t* destination);
// A game palette of 6-bit components to 8-bit, in place, by game (the second game's fixed colours).
void convertGamePalette(uint8_t* palette);
// A picture's game palette (6-bit components) made the one in use: copied into currentPalette,
// converted there and applied.
void useGamePalette(const uint8_t* gamePalette);
// A copy of the palette faded to level 0 (black) .. 256 (unchanged); sets paletteFadeLevel.
void makeFadedPalette(const uint8_t* source, uint8_t* destination, int level);
// Copy 768 palette bytes.
void copyPaletteEntries(const uint8_t* source, uint8_t* destination);
void copyPaletteBlock(const uint8_t* source, uint8_t* destination);
// All 256 entries one colour given in 6-bit components (doubled, as the games did).
void fillPalette(uint8_t* palette, int r, int g, int b);
// Makes the palette the one the frame is drawn with.
void applyPalette(const uint8_t* palette);

// Width in pixels of a zero-terminated text in the current font.
int32_t measureTextWidth(const char* text);

// ---- Start of a game (game thread, in the order of the game program's start-of-game loading) ----
extern uint8_t* frameSpriteBank; // the sprite bank of the front end's frames and pictograms
extern int32_t frameSpriteBankSize;
// Allocates cameraPictureBuffer and backgroundBuffer once (fatal when they cannot be) and points
// the front end's screen pointers at them.
void allocatePictureBuffers();
// Loads the game font (and the fifth game's shade table) and makes it the current font.
void loadGameFont();
// Loads frameSpriteBank.
void loadFrameSpriteBank();
// Reads the start palette into currentPalette (a picture too large for the buffer leaves it).
void loadGamePalette();

#include "render/messages.h"
#include "render/spriteAnimationRecords.h"

// ---- Bodies ----
struct Body;
struct BodyPoint;
// The skeleton pose of the last animated body, relative to its position: transformedPointCount
// points (the real collision box and the action point read them).
extern BodyPoint transformedPoints[];
extern int32_t transformedPointCount;
// The transform without drawing: for an animated body the box, transformedPoints and count; a
// body without bones gets only its points turned by the angles.
void prepareBodyTransform(int x, int y, int z, int alpha, int beta, int gamma, Body* body);
// The transform without drawing; leaves the body's screen box in lastDrawnBox.
void computeBodyScreenBox(int x, int y, int z, int alpha, int beta, int gamma, Body* body);
// A world point on the screen; false when it is 50 or less in front of the camera.
bool projectToScreen(float x, float y, float z, float* screenX, float* screenY);
// Scale factors x, y, z (1 unchanged) and per axis an anchor: positive about the smallest
// coordinate, negative about the largest, 0 about 0.
void setBodyScale(const float scale[6]);
// Parts of bodies lower in the world than the level are cut away while enabled.
void setCutLevel(bool enabled, int level);

// ---- Body drawing ----
// Draws a body at a position and three angles as the current camera sees it, queued in the back
// end's batches and flushed: 0 drawn, 1 nothing left to draw (all cut away or touching the camera),
// 2 no body, a kind not drawn here, a damaged body or no primitives. lastDrawnBox holds its box.
int drawBodyModel(int x, int y, int z, int alpha, int beta, int gamma, Body* body);
// The body number about to be drawn (-1 none); body 11 is drawn even where it touches the camera.
void setDrawnBodyNumber(int body);
// The light of the current camera's view of a room, moved by the object's room offset; none when
// the view has no light.
void setObjectLight(int room, int dx, int dy, int dz);
// New pixels (rows of 256 bytes) for a texture number of textured polygons.
void replaceBodyTexture(int number, const std::vector<uint8_t>& pixels);

// ---- Backgrounds and masks ----
// Loads camera N of the current floor (its special or second picture where the game state asks for
// one) into cameraPictureBuffer, takes its palette and calls cameraPictureLoadedHook. An entry
// larger than the buffer or shorter than a picture (and its palette) is refused with a "[MAIN]"
// line and leaves the previous picture: false then. An entry of an unknown method copies nothing
// (a "[MAIN]" line, false) but takes the palette and calls the hook as a loaded one does. A
// picture that cannot be read at all ends the program.
bool loadCameraPicture(int camera);
// Fifth game: whether camera N of the current floor shows its second picture (a game constant
// says so); false for the other games.
bool hasSecondCameraPicture(int camera);
// First game: the masks of the current camera, drawn from the polygons of its record.
void buildCameraMasks();
// Games 1 to 4: the current camera's run-length masks (camera N of the floor); the fifth game's
// through readWindowsEditionMasks.
void readCameraMasks(int camera);
void readWindowsEditionMasks(int camera);
// Whether a pixel of mask `mask` of room view `view` of the current camera is covered; false for
// any index or position outside.
bool isMaskPixelSet(int view, int mask, int x, int y);
// Fifth game, Windows edition: a camera's entries in its camera archive (-1 or 0 where absent).
struct WindowsEditionCamera {
    int32_t picture = -1, light = -1, firstMask = -1, maskCount = 0, extra = -1; // entries of the archive
};
// The records of a camera archive (read once per archive name; any thread).
std::vector<WindowsEditionCamera> getWindowsEditionCameras(const char* archive);
// The number of records, or the archive's entry count when it has none.
int getCameraCount(const char* archive);
// True, with the record, when the camera has one with a picture entry.
bool findWindowsEditionCamera(const char* archive, int camera, WindowsEditionCamera& record);
// The camera's picture entry in the archive: its record's, else the camera number.
int mapCameraEntry(const char* archive, int camera);
// Where the fifth game's masks of a camera picture lie: in the Windows edition, entries of the camera
// archive from the record's first mask; else every entry of the camera's mask archive (none when
// that archive is missing). Any thread.
struct CameraMaskEntries {
    std::string archive;
    int32_t first = 0, count = 0;
};
CameraMaskEntries findCameraMaskEntries(const char* cameraArchive, const char* maskArchive, int camera);
// Whether CAMERA00 has a record for its first camera.
bool hasWindowsEditionCameras();
// Tests: forget the tables read so far (the next look-up reads the archives again).
void forgetWindowsEditionCameras();

// ---- Camera 2D animations and the masks over drawn objects ----
struct Actor;
struct FloorCamera;
// Camera set-up: no animation runs any more.
void clearCameraAnimations();
// Camera set-up (games 1 to 4): the 2D animations of camera N of the current floor (ANIM%02d; the
// fifth game's Windows edition also its 640 x 400 forms). Stops the running ones.
void loadCameraAnimations(int camera);
// Starts sequence n of the camera's animations (the k-th started belongs to the k-th zone list).
void startCameraAnimation(int n);
// Each frame, after the draw list is sorted: advances the running animations and inserts each
// into the draw list (0x8000 + k) in front of the nearest actor standing in its zones, or first.
// Entries pushed past the list's 50 are dropped with one "[ANIM]" line per camera.
void updateCameraAnimations();
// Game loop, games 2 to 4, for the current actor when it is a hybrid: the next frame of its 2D
// animation when the current one has lasted its time.
void advanceHybridFrame();
// Each actor slot's place in this frame's draw list, -1 when not drawn (filled by frame drawing).
extern int32_t drawPositions[50];
// Whether this frame writes the "[DRAW]" lines.
extern bool drawLogActive;
// Right after an actor's body: its screen rectangle from lastDrawnBox, and the masks of its room
// view whose zones hold it, cut to that box (the stencil value in force limits them to the body).
void drawObjectMasks(Actor& actor);
// Second and third game: the masks over still objects drawn after this one, cut to its box.
void drawStillObjectMasks(Actor& actor, const FloorCamera& camera);

// ---- Messages ----
// Message `number` of the message table centred on x: its shadow one pixel lower in the shadow
// colour, then the text at y in the colour; or only the shadow line.
void drawCentredMessage(int x, int y, int number, int colour, int shadowColour);
void drawCentredMessageShadow(int x, int y, int number, int colour);
extern MessageSlot messageSlots[messageSlotCount]; // the on-screen messages of the scripts
// Frees every slot (when a game's data is loaded).
void clearGameMessages();

// ---- Cameras ----
// The camera's three angles.
void orientCamera(int alpha, int beta, int gamma);
// The camera's position in the world.
void placeCamera(int x, int y, int z);
// The camera at a distance from a target point along three angles, turned toward it.
void placeCameraAroundTarget(int x, int y, int z, int alpha, int beta, int gamma, int distance);
// The projection: screen centre, distance and focal lengths.
void setProjectionParameters(int centreX, int centreY, int distance, int focalX, int focalY);
// The camera of the current picture as projections read it: its position and projection.
struct CameraView {
    int32_t x, y, z;
    int32_t centreX, centreY, distance, focalX, focalY;
};
CameraView getCameraView();
// Turns a point given relative to the camera position into camera space by the camera's angles
// (whole units, the games' integer steps).
void rotateByCamera(float* x, float* y, float* z);
// Rebuilds the room list from the current room's links and the current camera's room views.
void buildCameraRoomList();
// Whether a room is seen by the current camera (in its room list).
int isRoomInCameraView(int room);

// ---- Mask raster ----
// The buffer the mask line, span and polygon fillers write into (320 x 200 bytes); null: nothing
// drawn. The screens point it at a screen buffer to draw lines into it. One per thread: the mask
// export fills polygons on a thread of its own while the game thread may draw.
extern thread_local uint8_t* maskRasterTarget;
// A line of one byte value into maskRasterTarget; every pixel outside 0..319 x 0..199 is skipped.
void drawMaskLine(int x1, int y1, int x2, int y2, uint8_t value);
// points: count (x, y) pairs into maskRasterTarget. From three points a scan-line fill with the
// games' crossing rules (tip rows and horizontal edges filled).
void fillMaskPolygon(const int16_t* points, int count, uint8_t value);

// ---- Game font ----
// A font block as it comes out of its entry: the bytes and how many there are, which bound every
// look-up into it.
struct FontBlock {
    uint8_t* bytes = nullptr;
    int32_t size = 0;
};
// The game's font, a loaded resource entry (malloc'd); empty until loaded.
extern FontBlock gameFont;
// Draws a text with its top-left corner at (x, y) into screenBuffer, or into a given 320 x 200
// picture, in the current font and colour.
void drawGameText(int x, int y, const char* text);
void drawGameText(int x, int y, uint8_t* picture, const char* text);
// Makes a font block current with a text colour. An empty block leaves no font current: texts then
// measure by the space width and draw nothing.
void useFont(const FontBlock& font, int colour);
// The current font colour (palette index).
int currentFontColour();

// A picture (width x height RGBA texels, copied now) as a texture for the UI's image calls, drawn
// with alpha blending; its UI texture id, 0 when no renderer runs or the texture cannot be made.
uint64_t createUiTexture(const uint8_t* rgba, int width, int height);
// Game thread: replaces the UI font texture after fonts were added to the atlas; returns its handle.
uint16_t rebuildImGuiFontTexture();

// ---- Back end ----
extern int32_t stencilRef; // the stencil value the next masked drawing writes
// ---- Display layer: the game thread's frame ----
// Starts the rendering library for the window, the UI renderer and the post effects, then runs
// graphicsReadyHook; returns 1.
int initGraphics(int argc, char** argv);
// The frame's start: the window's size (viewport, render size), the UI frame, the scene target and
// view 0 cleared; then the custom pictures' step (updateCustomPictures).
void beginDisplayFrame();
// The frame's end: touch controls and options window into the UI frame, the UI pass, the glass and
// the post effects, the submission, then the frame limit.
void endDisplayFrame();
// The game program's frame (drawFrameHook): at each turn the game view's end and endDisplayFrame,
// the hand-over, then beginDisplayFrame and the game view's start; returns the hand-over's ticks.
uint32_t drawFrame(FrameTurn turn);
// Passes the display options down to the platform's window and display maths as values (at start-up
// and before each hand-over).
void passDisplayOptions();
// After a hand-over: takes back into the options what the main thread changed of the display
// options (a stretched aspect a window cannot show, in memory only; the full-screen wish, saved to
// the options file).
void takeBackDisplayOptions();
// Opens the frame's game picture in view 0, which beginDisplayFrame has pointed at the scene target.
void beginGameView();
// The game view's textures and its background's program, made ahead of its first frame.
void prepareGameView();
// Those, and the background's draw into the window rehearsed (see gpu::submitResources), so that
// the driver has made its code for it before the first frame.
void rehearseGameView();
// Draws what the primitive batches hold.
void flushPrimitiveBatches();
// Uploads the 320 x 200 text layer and draws it over the scene.
void drawTextsView();
// Makes a 768-byte palette the one the frame is drawn with.
void uploadPaletteTexture(const uint8_t* palette);

// ---- Post effects ----
// Creates the post effects for a render size (initGraphics; tests that draw without it).
void startScreenEffects(int renderWidth, int renderHeight);
// The scene target and its copy for the glass pass (made when missing); false before the post
// effects exist.
bool getGlassTargets(uint16_t* sceneFrameBuffer, uint16_t* sceneColour, uint16_t* sceneCopy);
// Whether the post effects exist.
bool hasScreenEffects();
// The size of the game picture before the post effects (the render size); false before the post
// effects exist or before a frame has drawn it.
bool getScenePictureSize(int* width, int* height);
// Copies this frame's game picture before the post effects (from the scene target, or from the
// window where it was drawn straight there) into an RGBA8 texture of that size, in a view after the
// game's.
void copyScenePicture(uint16_t view, uint16_t texture);
// The composite's brightness, 0 black to 1 full (1 without post effects).
float getScreenFadeLevel();
void setScreenFadeLevel(float level);
// In the zoomed aspect modes the fade level (texts are drawn after the composite), else 1.
float getZoomedTextFadeLevel();
// The cigar smoke of this frame, in 320 x 200 units.
void setSmokeArea(float centreX, float centreY, float halfWidth, float halfHeight);
// on: one more reason to switch bloom, grain, scanlines, occlusion and antialiasing off; off: one less.
void suspendScreenEffects(bool on);
// Whether something (a book or document shown) holds the post effects suspended.
bool screenEffectsSuspended();
// The wide custom picture that fills the side bars, with the part of it the picture covers (0xFFFF: none).
void setSidePicture(uint16_t texture, float cropLeft, float cropRight);
// Menu-like screens opening (true) and closing: the zoomed view stops following meanwhile.
void changeMenuScreenDepth(bool open);
// The rows (0..199) of the followed actor and of all drawn actors (-1: none) and the view key
// (floor x 1000 + camera), once per game frame.
void setZoomedViewExtents(int followTop, int followBottom, int allTop, int allBottom, int viewKey);

// ---- High-resolution text overlay ----
// Points the text hooks at the overlay, which redraws the game's texts smoothly at the window's
// resolution while graphics.enhancedText is on.
void installTextOverlayHooks();

// ---- Draw order and special objects ----
struct Actor;
struct CameraMask;
struct Rect;
// Puts the draw list (visibleActors, actor slots only) in painter's order: an actor that stands in
// front of another as seen from the camera comes after it.
void sortDrawList();
// Advances a special object (an actor slot with flag 0x20) by the frame's ticks and draws it; ends
// it when its time is over. Leaves its screen box in lastDrawnBox.
void drawSpecialObject(int slot);
// Second game: whether an object standing in another room is hidden behind a wall of the room seen
// through the current camera (its screen centre falls on a mask that concerns it).
bool isHiddenBehindRoomWall(Actor& actor, int x, int y, int z, int alpha, int beta, int gamma, Body* body);
// Whether a mask of a room view concerns an object, by the mask's zones.
bool objectInMaskZones(const Actor& actor, const CameraMask& mask);
// Second and third games, an object outside the current room: whether its position lies in a zone.
bool objectPointInZone(const Actor& actor, const Rect& zone);

// ---- 2D animations ----
class HqrCache;
// Frames of sequence `sequence` of sprite animation `animation` in a cache of them (a hybrid
// actor's animation); 0 when the entry or the sequence is missing.
int getSpriteSequenceFrameCount(HqrCache& cache, int animation, int sequence);
// Fills a new animation from a resource of size bytes; every read stays inside those bytes.
SpriteAnimation* parseSpriteAnimation(SpriteAnimation* out, const uint8_t* resource, int size);
// Draws one part with its bottom at row y into a width x height buffer of cells (low byte the
// colour index, high byte 1 when drawn); a part number outside the list draws nothing.
void blitSpriteRows(int part, int x, int y, uint16_t* buffer, const std::vector<SpritePart>& parts, int width, int height);
// The part that a kind-1 item draws: its third byte, with the fourth as the high byte.
inline int spritePartNumber(const SpriteItem& item) { return item.third | item.fourth << 8; }

// ---- Script messages ----
// Shows message `number` of the message table in a free slot (restarting it when it is shown).
void showGameMessage(int number);

// ---- Full-screen pictures ----
// Bytes of cameraPictureBuffer (and of every picture buffer of its kind): a 320 x 200 picture and
// its palette at offset 64 000, with room to spare.
constexpr int pictureBufferBytes = 65068;
// The screen in which screens and scripts compose a full picture before it is uploaded.
extern uint8_t composeBuffer[screenBytes];
// Copies a rectangle (x2, y2 exclusive) of a 320 x 200 picture into the background, and draws the
// background layer into the game view.
void uploadBackgroundRect(const uint8_t* pixels, int x1, int y1, int x2, int y2);
void submitBackgroundLayer();

// ---- Frame drawing ----
// The argument of the next drawScene: 0 a normal frame, 1 the picture changed (full redraw), 2 a
// full redraw followed by a fade-in. The camera set-up sets it; drawScene puts it back to 0.
extern int32_t redrawMode;
// Set by the camera set-up when it loaded a new camera picture; drawScene uploads it and clears it.
extern bool newCameraPicture;
// First game: the screen centre of the lamp carrier this frame ((4000, -2000), off the picture,
// when it is not drawn), and the lamp object last reported by a "[LIGHT]" line (-1 none).
extern int32_t litCircleCentre[2];
extern int32_t litCircleObject;
// Game tick of the last frame that wrote the "[DRAW]" lines.
extern uint32_t lastDrawLogTick;
// Draws one game frame: the camera picture, the draw list far to near (each entry in its depth
// slice, each body with the masks in front of it right after it), the darkness, the messages and
// the zoomed view's rows; a fade-in after a full redraw that asks for one. Game loop, once per pass,
// after the draw list was built, sorted and given the camera's 2D animations.
void drawScene(int redrawMode);
// An RGBA texture (a copy of a rendered frame: rows as the back end stores them) over the whole
// game picture at depth 1000, upright, red, green and blue only, multiplied by paletteFadeLevel.
void drawImageBackground(uint16_t texture);
// ---- Smoke effect ----
// Counts the requests for the smoke effect up (true) or down (false, not below 0).
void enableSmokeEffect(bool on);
