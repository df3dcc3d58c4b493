// The body transform's tables and steps, shared by the body renderer's files and its tests.
#pragma once
#include <cstdint>

struct Body;
struct BodyPoint;

constexpr int bodyPointCapacity = 800;
constexpr int bodyPrimitiveCapacity = 500;
// One record for each bone number (a byte): a body of more is damaged, and its bones' walks could
// turn each record once for every record before it.
constexpr int bodyBoneCapacity = 256;
constexpr float notDrawable = -10000.0f;

struct FloatPoint {
    float x, y, z;
};

extern FloatPoint modelPoints[bodyPointCapacity];       // the body's own points, no pose
extern float pointHeights[bodyPointCapacity];           // world y of each transformed point
extern FloatPoint cameraSpacePoints[bodyPointCapacity]; // after the camera rotation
extern FloatPoint projectedPoints[bodyPointCapacity];   // screen x, screen y, depth
extern float bodyScale[6];                              // x, y, z factors, then one anchor per axis
extern float scalePivots[3];
extern bool cutEnabled; // set by setCutLevel; the primitives' clip reads them
extern float cutLevel;
// Bone records turned with a parent by the last animated transform (each walk from a turning bone
// turns a bone below it once).
extern int64_t childBoneTurns;

// Turns `count` points by three 1/1024-turn angles in the games' integer steps; an angle whose
// value is 0 skips its step.
void rotatePoints(BodyPoint* points, int count, int alpha, int beta, int gamma);
// The pivots of the scaling over the given points, by the anchors of bodyScale.
void computeScalePivots(const BodyPoint* points, int count);
// Whether every offset, count and index of the body lies inside it and inside the fixed tables;
// a damaged body logs once.
bool isBodyDrawable(const Body& body);
// The transforms of a body that passed isBodyDrawable: 1 done, 0 nothing to draw. Both grow
// lastDrawnBox.
int transformAnimatedBody(int x, int y, int z, int alpha, int beta, int gamma, Body& body);
int transformStaticBody(int x, int y, int z, int alpha, int beta, int gamma, const Body& body);
void resetDrawnBox();
// A world point on the screen: screen x, screen y and depth; false when it is 50 or less in front
// of the camera (projectToScreen without the depth).
bool projectPoint(float x, float y, float z, FloatPoint& screen);
// Widens lastDrawnBox to hold a screen point (truncated to whole units).
void growDrawnBox(float screenX, float screenY);
