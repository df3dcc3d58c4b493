// The render primitives a body turns into, and the functions that queue them in the back end.
#pragma once
#include "render/bodyCutClip.h"

#include <cstdint>
#include <map>
#include <vector>

struct Body;

// One primitive of the body being drawn, projected and ready for the back end.
struct RenderPrimitive {
    uint8_t material = 0;
    uint8_t colour = 0;
    int16_t size = 0; // spheres
    uint16_t vertexCount = 0;
    int32_t kind = 0;
    float vertices[bodyPrimitiveVertexCapacity][3];    // screen x, screen y, depth
    float modelPoints[bodyPrimitiveVertexCapacity][4]; // x, y, z, depth / focal x
    int16_t texture = -1;
    float textureCoordinates[6];
    float shades[bodyPrimitiveVertexCapacity];
};

extern RenderPrimitive primitiveBuffer[bodyPrimitiveCapacity];
extern int primitiveCount; // records in use
extern int32_t drawnBodyNumber;

// The object light of the fifth game, in camera space (setObjectLight).
extern bool lightActive;
extern int32_t lightFactors[3];
extern int32_t lightOrigin[3];

using BodyPrimitiveDrawer = void (*)(const RenderPrimitive& primitive);
constexpr int bodyPrimitiveKinds = 11;
extern const BodyPrimitiveDrawer bodyPrimitiveTable[bodyPrimitiveKinds];

// Texture number -> rows of 256 bytes from the "TEXTURES" archive; an empty slot was missing or short.
extern std::map<int, std::vector<uint8_t>> bodyTexturePixels;
// The pixels of a texture number, loaded on first use.
const std::vector<uint8_t>& bodyTexture(int number);

// Fills primitiveBuffer from a transformed body: 0 records ready, 1 nothing accepted, -1 a kind
// that is not a primitive was met (logged once per body; the buffer is left empty).
int buildBodyPrimitives(const Body& body);

// True the first time it is asked about a body: what is wrong with a body is logged once.
bool firstLogFor(const Body& body);
// Logs "[RNDR] Damaged body not drawn: <what>" once per body.
void logDamagedBody(const Body& body, const char* what);
