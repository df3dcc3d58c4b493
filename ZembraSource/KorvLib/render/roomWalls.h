// The steps of the wall test, shared by its file and its tests.
#pragma once

struct Actor;
struct Body;
struct CameraMask;

// Second game: whether the object needs the wall test at all (in another room, not the camera's
// target, a room the current camera sees, a body with a screen box); if so the room view and the
// centre of the body's screen box.
bool findWallTestPoint(Actor& actor, int x, int y, int z, int alpha, int beta, int gamma, Body* body, int& view, int& centreX,
                       int& centreY);
// Whether a mask stands in front of the object: by its zones, or a zone holding its position.
bool maskConcernsObject(const Actor& actor, const CameraMask& mask);
