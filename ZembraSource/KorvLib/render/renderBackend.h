// The rendering back end: the 320 x 200 paletted drawing model turned into draws of the gpu
// library. Colours stay palette indices up to the fragment shaders.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

namespace gpu {
struct VertexLayout;
}

struct QuadVertex {
    float x, y, z, u, v;
};
struct ShadedVertex {
    float x, y, z, shade, ramp;
};
struct ExtendedVertex {
    float x, y, z, shade, ramp;
    float p0, p1, p2, p3;
};
struct TexturedVertex {
    float x, y, z, u, v, shadeRow, colour;
};

template <class Vertex, int Capacity> struct FixedBatch {
    static constexpr int capacity = Capacity;
    Vertex vertices[Capacity];
    int count = 0;
};

struct MaskTexture {
    uint16_t texture = 0xFFFF;
    uint16_t quad = 0xFFFF;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // x2 and y2 exclusive
};

struct BatchBounds {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
};

// Batches, bounds, flags and depth state (module state, read by tests and the post effects).
extern FixedBatch<ShadedVertex, 15000> flatBatch;
extern FixedBatch<ExtendedVertex, 6000> noiseBatch;
extern FixedBatch<ShadedVertex, 2000> glassBatch;
extern FixedBatch<ShadedVertex, 9000> rampBatch;
extern FixedBatch<ExtendedVertex, 9000> sphereBatch;
extern std::vector<ShadedVertex> lineBatch;
extern std::map<int, std::vector<TexturedVertex>> texturedBatches;
extern std::vector<ShadedVertex> glassVertices;
extern BatchBounds batchBounds, previousBatchBounds;
extern std::vector<std::vector<MaskTexture>> maskTextures;
extern float depthSliceParams[4];
extern bool depthSlicesOn, primitivesDrawn, darknessDrawn;
extern uint16_t gameViewId;
extern uint16_t backgroundTexture, textLayerTexture, paletteTexture, shadeTableTexture;
extern uint8_t backgroundStaging[64000];
extern uint8_t paletteStaging[768];

void drawGlassPass();
// The layout of QuadVertex (position, one texture coordinate): the back end's quads and the
// post effects' passes.
const gpu::VertexLayout& quadLayout();

// Background (uploadBackgroundRect and submitBackgroundLayer are in render.h), masks, sprites, darkness.
void submitWithBackgroundProgram(uint16_t view);
void buildMaskTexture(const uint8_t* bitmap, int roomView, int mask, int x1, int y1, int x2, int y2);
void submitMaskLayer(int roomView, int mask);
// That mask cut to a box in 320 x 200 pixels; the scissor belongs to this draw alone and reaches no
// later draw of any view (also when the mask has nothing to draw).
void submitMaskLayerInBox(int roomView, int mask, int x1, int y1, int x2, int y2);
// Destroys every mask texture (a new camera's masks follow).
void clearMaskTextures();
void drawSpriteLayer(const uint16_t* cells, const uint16_t* referenceCells, int width, int height);
void drawDarkRoomOverlay(bool lamp, float x, float y);

// Primitives, already projected to 320 x 200 with depth.
void drawPolygonPrimitive(const float* points, int count, int colour, int material, const float* params);
void drawTexturedPolygon(const float* points, int count, int textureId, const uint8_t* texels, int rows, const float* uvs,
                         const float* shadeRows, int colour);
void queueLine(float x1, float y1, float z1, float x2, float y2, float z2, int colour);
void queueSphere(float x, float y, float z, int colour, int material, float radius);
void releaseTexturedPolygonTexture(int textureId);
void setShadeTable(const uint8_t* bytes);

// State.
void setDepthSlice(int n);
void setStencilRef(int32_t ref);
void setDepthSliceUniform();
bool depthSlicesUsed();
bool getBatchBounds(float out[4]);
void setScissorFromGameRect(int x1, int y1, int x2, int y2);

// Programs, loaded on first use and kept.
uint16_t getFlatProgram();
uint16_t getImageBackgroundProgram();
uint16_t getMaskBackgroundProgram();
// fragmentDefines: lines put after the fragment shader's version line (its variant), or none.
uint16_t loadShaderProgram(const char* vsName, const char* fsName, const char* fragmentDefines = nullptr);
// Tests: forget every handle, batch and cache (after the library was shut down).
void resetRenderBackendForTests();
