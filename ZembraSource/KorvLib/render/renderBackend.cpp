/*
 * Turns the game's 320 x 200 drawing calls (background, primitives, masks, sprites, darkness,
 * texts) into GPU draws. Polygon, line and sphere calls only append vertices to batches by
 * material; flushPrimitiveBatches draws what is queued with the stencil value, depth slice and
 * shake in force at that moment, so a caller flushes before changing them. beginGameView resets
 * the frame's state and submits the background into a view that keeps submission order. Glass
 * queued inside a depth slice is put aside for drawGlassPass, which draws it in a second view that
 * reads a copy of the scene. Handles of 0xFFFF mean "not made yet" throughout, and the staging
 * arrays keep the picture and palette on the CPU side so textures can be filled from them later.
 */
#include "render/renderBackend.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "gpu/gpu.h"
#include "platform/engineHooks.h"
#include "platform/platform.h"
#include "render/render.h"
#include "render/screenEffects.h"
#include "renderShadersEmbedded.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

// The sizes are counts of vertices, not of triangles: 15000 vertices hold 5000 triangles. A
// polygon that no longer fits is dropped whole, so a batch never ends in the middle of a triangle.
FixedBatch<ShadedVertex, 15000> flatBatch;
FixedBatch<ExtendedVertex, 6000> noiseBatch;
FixedBatch<ShadedVertex, 2000> glassBatch;
FixedBatch<ShadedVertex, 9000> rampBatch;
FixedBatch<ExtendedVertex, 9000> sphereBatch;
std::vector<ShadedVertex> lineBatch;
// Keyed by texture number. A negative number is allowed and stands for polygons without a texture,
// which are drawn with the one-texel fallback.
std::map<int, std::vector<TexturedVertex>> texturedBatches;
// Glass vertices already moved by the shake and already placed in their depth slice. They wait
// here across flushes until drawGlassPass, or are thrown away by the next beginGameView.
std::vector<ShadedVertex> glassVertices;
BatchBounds batchBounds, previousBatchBounds;
// Indexed by room view, then by mask. Slots between built masks may stay empty, so a reader checks
// the handles before using an entry.
std::vector<std::vector<MaskTexture>> maskTextures;
// Slice number, depth scale, and 1 while slices are on; the fourth value is not used here. The
// starting values 0, 1, 0 leave a depth unchanged.
float depthSliceParams[4] = {0.0f, 1.0f, 0.0f, 0.0f};
// 0 means that no body is being marked: primitives then set no stencil, and masks are not limited
// to a body's pixels.
int32_t stencilRef = 0;
// Facts about the current frame, cleared by beginGameView. They only go from false to true during
// a frame; darknessDrawn makes drawGlassPass discard its vertices.
bool depthSlicesOn = false, primitivesDrawn = false, darknessDrawn = false;
uint16_t gameViewId = 0;
// The state the pictures behind everything (backgrounds, snapshots) are drawn with, rehearsed too.
constexpr uint64_t backgroundState = gpu::StateWriteRgb | gpu::StateMsaa;
// The background and text layers hold palette indices, one byte per pixel. The palette texture has
// one row per colour and one column per component, hence 3 x 256.
uint16_t backgroundTexture = 0xFFFF, textLayerTexture = 0xFFFF, paletteTexture = 0xFFFF, shadeTableTexture = 0xFFFF;
// CPU copies that are kept up to date even while no texture exists, so that the colours can be
// made from them as soon as there is one.
uint8_t backgroundStaging[64000];
uint8_t paletteStaging[768];

namespace {

using gpu::TextureHandle;

bool gameTexturesCreated = false;
// The background's colours as 320 x 200 RGBA8 texels, made again from the staged indices and
// palette when either changed: the background pass, which covers the whole picture each frame,
// then reads one texel instead of an index and then its colour.
uint16_t backgroundColours = 0xFFFF;
// The part of the colours to make again (x2, y2 excluded): all of it after a new palette, the
// uploaded box after a part of the background changed; empty when none.
struct StaleBox {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool empty() const { return x2 <= x1 || y2 <= y1; }
};
// Starts as the whole picture, because a new colour texture has no content to keep.
StaleBox staleColours{0, 0, 320, 200};

// Grows the stale box to the smallest one that holds both. For example 0,0..10,10 joined with
// 100,50..120,60 gives 0,0..120,60: more texels than needed, but a single upload. An empty box is
// replaced instead of joined, since its 0,0 corner would pull the union to the top left of the
// picture.
void markColoursStale(int x1, int y1, int x2, int y2) {
    StaleBox& box = staleColours;
    if (box.empty()) {
        box = {x1, y1, x2, y2};
        return;
    }
    box = {std::min(box.x1, x1), std::min(box.y1, y1), std::max(box.x2, x2), std::max(box.y2, y2)};
}
void markAllColoursStale() { staleColours = {0, 0, 320, 200}; }

// Converts the stale box of staged indices to colours and uploads it. While the texture is missing
// the box is left as it is, so no change gets lost. Only the plain path of submitBackgroundLayer
// calls this, so changes made while a custom picture is shown add up until the plain one returns.
void refreshBackgroundColours() {
    const StaleBox box = staleColours;
    if (box.empty() || backgroundColours == 0xFFFF)
        return;
    staleColours = StaleBox{};
    const int width = box.x2 - box.x1, height = box.y2 - box.y1;
    const gpu::Memory* texels = gpu::alloc(uint32_t(width * height * 4));
    uint8_t* out = texels->data;
    for (int y = box.y1; y < box.y2; ++y)
        for (const uint8_t* index = backgroundStaging + y * 320 + box.x1; index != backgroundStaging + y * 320 + box.x2; ++index) {
            // Each palette entry takes three bytes, so index 5 reads bytes 15 to 17.
            std::memcpy(out, paletteStaging + *index * 3, 3);
            out[3] = 255;
            out += 4;
        }
    gpu::updateTexture2D(TextureHandle{backgroundColours}, uint16_t(box.x1), uint16_t(box.y1), uint16_t(width),
                         uint16_t(height), texels);
}
uint16_t noiseTexture = 0xFFFF, texturedFallback = 0xFFFF, darknessTexture = 0xFFFF;
// A texture stays here until releaseTexturedPolygonTexture removes it. New texels passed for a
// number that is already cached are ignored.
std::map<int, uint16_t> polygonTextureCache;
// Textures for the sprites of one frame, one for each draw. The pools grow to the largest number a
// frame has needed and are used again from the start in the next frame.
std::vector<uint16_t> spritePool, largeSpritePool, referencePool;
int spritePoolUsed = 0, largeSpritePoolUsed = 0;
// The render size as it was at beginGameView, in pixels. Scissor boxes are scaled from 320 x 200
// units with these values.
float gameWidth = 320.0f, gameHeight = 200.0f;

// Must follow the order of the vertex's nine floats: position, then shade and ramp, then p0 to p3.
const gpu::VertexLayout& extendedLayout() {
    static const gpu::VertexLayout layout = gpu::VertexLayout()
                                                .begin()
                                                .add(gpu::Attrib::Position, 3, gpu::AttribType::Float)
                                                .add(gpu::Attrib::TexCoord0, 2, gpu::AttribType::Float)
                                                .add(gpu::Attrib::TexCoord1, 4, gpu::AttribType::Float)
                                                .end();
    return layout;
}
// Position, then u, v, shade row and colour in one four-part attribute, in the order
// drawTexturedPolygon pushes them.
const gpu::VertexLayout& texturedLayout() {
    static const gpu::VertexLayout layout = gpu::VertexLayout()
                                                .begin()
                                                .add(gpu::Attrib::Position, 3, gpu::AttribType::Float)
                                                .add(gpu::Attrib::TexCoord0, 4, gpu::AttribType::Float)
                                                .end();
    return layout;
}

gpu::UniformHandle uniform(const char* name, gpu::UniformType type = gpu::UniformType::Sampler) {
    return gpu::createUniform(name, type); // the library gives the same handle for the same name
}
gpu::UniformHandle vec4Uniform(const char* name) { return uniform(name, gpu::UniformType::Vec4); }

void setVec4(const char* name, float x, float y, float z, float w) {
    const float value[4] = {x, y, z, w};
    gpu::setUniform(vec4Uniform(name), value);
}

void bindTexture(uint8_t stage, const char* sampler, uint16_t texture) {
    gpu::setTexture(stage, uniform(sampler), TextureHandle{texture});
}
void bindPalette() { bindTexture(1, "s_paletteTexture", paletteTexture); }

struct NamedProgram {
    const char* vs;
    const char* fs;
    uint16_t handle;
};
// The rows must stay in the order of ProgramId, because program() uses the enum value as the
// index. A new program needs its row and its enum name at the same place.
NamedProgram programs[] = {
    {"background_vs", "imageBackground_ps", 0xFFFF},
    {"background_vs", "customBackground_ps", 0xFFFF},
    {"maskBackground_vs", "maskBackground_ps", 0xFFFF},
    {"maskBackground_vs", "customMask_ps", 0xFFFF},
    {"maskBackground_vs", "sprite_ps", 0xFFFF},
    {"maskBackground_vs", "customSprite_ps", 0xFFFF},
    {"flat_vs", "flat_ps", 0xFFFF},
    {"noise_vs", "noise_ps", 0xFFFF},
    {"ramp_vs", "ramp_ps", 0xFFFF},
    {"sphere_vs", "sphere_ps", 0xFFFF},
    {"textured_vs", "textured_ps", 0xFFFF},
    {"flat_vs", "glass_ps", 0xFFFF},
    {"ui_vs", "ui_ps", 0xFFFF},
    {"ui_vs", "textSmooth_ps", 0xFFFF},
};
enum ProgramId {
    ImageProgram,
    CustomBackgroundProgram,
    MaskProgram,
    CustomMaskProgram,
    SpriteProgram,
    CustomSpriteProgram,
    FlatProgram,
    NoiseProgram,
    RampProgram,
    SphereProgram,
    TexturedProgram,
    GlassProgram,
    TextsProgram,
    SmoothTextsProgram,
};

// Loads a program the first time it is asked for. When loading fails the handle stays 0xFFFF, so
// the next call tries again and prints the missing line again.
gpu::ProgramHandle program(ProgramId id) {
    NamedProgram& p = programs[id];
    if (p.handle == 0xFFFF)
        p.handle = loadShaderProgram(p.vs, p.fs);
    return gpu::ProgramHandle{p.handle};
}

const renderShaders::EmbeddedRow* findShader(const char* name) {
    const std::string file = std::string(name) + ".glsl";
    for (size_t i = 0; i < renderShaders::embeddedFileCount; ++i)
        if (file == renderShaders::embeddedFiles[i].name)
            return &renderShaders::embeddedFiles[i];
    return nullptr;
}

// The box holds every pixel a primitive may cover, where it lies now and moved by the screen's shake
// (added when the batch is drawn): the effects read the depth and the occlusion only inside it.
void mergeBounds(float minX, float minY, float maxX, float maxY) {
    // The lower edges take only a negative shake and the upper edges only a positive one. A box
    // from 10 to 20 becomes 8 to 20 with a shake of -2, and 10 to 23 with a shake of 3, so both
    // the shaken and the unshaken position are inside.
    batchBounds.minX = std::min(batchBounds.minX, minX + std::min(0.0f, shakeOffsetX));
    batchBounds.minY = std::min(batchBounds.minY, minY + std::min(0.0f, shakeOffsetY));
    batchBounds.maxX = std::max(batchBounds.maxX, maxX + std::max(0.0f, shakeOffsetX));
    batchBounds.maxY = std::max(batchBounds.maxY, maxY + std::max(0.0f, shakeOffsetY));
}

// The box of a polygon's points (x, y, z each), at least reaching into the picture, merged.
BatchBounds mergePointBounds(const float* points, int count) {
    // Starting inside out at the picture's opposite edges means the box reaches the picture even
    // when the polygon does not. Points from x = 330 to 350 give 320 to 350. drawPolygonPrimitive
    // uses the same box for its gradients.
    BatchBounds box{320, 200, 0, 0};
    for (int i = 0; i < count; ++i) {
        box.minX = std::min(box.minX, points[i * 3]);
        box.minY = std::min(box.minY, points[i * 3 + 1]);
        box.maxX = std::max(box.maxX, points[i * 3]);
        box.maxY = std::max(box.maxY, points[i * 3 + 1]);
    }
    mergeBounds(box.minX, box.minY, box.maxX, box.maxY);
    return box;
}

ShadedVertex shaded(float x, float y, float z, float shade, float ramp) { return {x, y, z, shade, ramp}; }

// Stencil of every primitive draw while a body is drawn: it marks the pixels the body wrote.
void setPrimitiveStencil() {
    // The value is replaced only where the depth test passes, so parts of the body hidden behind
    // nearer things stay unmarked and the masks do not touch them.
    if (stencilRef != 0)
        gpu::setStencil(gpu::StencilTestAlways | gpu::stencilRef(uint32_t(stencilRef)) | gpu::stencilReadMask(0xFF) |
                        gpu::stencilOps(gpu::StencilOpKeep, gpu::StencilOpKeep, gpu::StencilOpReplace));
}

// Both states write depth and accept equal depth, so of two primitives at the same depth the later
// one shows. Only the solid state culls by winding; the blended one is used for lines and spheres,
// which are drawn whatever their winding.
constexpr uint64_t solidState =
    gpu::StateWriteRgb | gpu::StateWriteA | gpu::StateWriteZ | gpu::StateDepthLEqual | gpu::StateCullCcw | gpu::StateMsaa;
constexpr uint64_t blendedState =
    gpu::StateWriteRgb | gpu::StateWriteA | gpu::StateWriteZ | gpu::StateDepthLEqual | gpu::StateBlendAlpha | gpu::StateMsaa;

// Copies vertices into a transient buffer with the shake offsets added; false when it does not fit.
template <class Vertex>
bool setTransientVertices(const Vertex* vertices, uint32_t count, const gpu::VertexLayout& layout, bool shakeCentre = false) {
    // On false no vertex buffer has been set, so the caller must skip its submit.
    if (count == 0 || gpu::getAvailTransientVertexBuffer(count, layout) < count)
        return false;
    gpu::TransientVertexBuffer buffer;
    gpu::allocTransientVertexBuffer(&buffer, count, layout);
    if (buffer.size < count * sizeof(Vertex))
        return false;
    Vertex* out = reinterpret_cast<Vertex*>(buffer.data);
    std::memcpy(out, vertices, count * sizeof(Vertex));
    // The shake is added here and not when a primitive is queued, so all vertices of a batch move
    // by the same offset.
    for (uint32_t i = 0; i < count; ++i) {
        out[i].x += shakeOffsetX;
        out[i].y += shakeOffsetY;
        // The size stands in for a type test, since only the extended vertex has p0 and p1. For
        // spheres these hold the centre in screen units, which has to move with the corners or the
        // ball would slide inside its square. The noise batch leaves shakeCentre off and keeps its
        // values as queued.
        if constexpr (sizeof(Vertex) == sizeof(ExtendedVertex)) {
            if (shakeCentre) {
                out[i].p0 += shakeOffsetX;
                out[i].p1 += shakeOffsetY;
            }
        }
    }
    gpu::setVertexBuffer(&buffer);
    return true;
}

// Corners go bottom left, top left, bottom right, top right, so the draw needs the triangle strip
// state. Texture coordinates come from the unshaken position (x = 80 gives u = 0.25), so the shake
// moves the picture with its quad.
void setQuadStrip(float x1, float y1, float x2, float y2, bool shake = true) {
    const float sx = shake ? shakeOffsetX : 0.0f, sy = shake ? shakeOffsetY : 0.0f;
    const QuadVertex strip[4] = {{x1 + sx, y2 + sy, 0, x1 / 320.0f, y2 / 200.0f},
                                 {x1 + sx, y1 + sy, 0, x1 / 320.0f, y1 / 200.0f},
                                 {x2 + sx, y2 + sy, 0, x2 / 320.0f, y2 / 200.0f},
                                 {x2 + sx, y1 + sy, 0, x2 / 320.0f, y1 / 200.0f}};
    gpu::TransientVertexBuffer buffer;
    gpu::allocTransientVertexBuffer(&buffer, 4, quadLayout());
    if (buffer.size >= sizeof(strip)) {
        std::memcpy(buffer.data, strip, sizeof(strip));
        gpu::setVertexBuffer(&buffer);
    }
}

// Six vertices over the whole 320 x 200 picture at depth z.
bool setFullPicture(float z, bool shake) {
    const float sx = shake ? shakeOffsetX : 0.0f, sy = shake ? shakeOffsetY : 0.0f;
    const QuadVertex quad[6] = {{sx, sy, z, 0, 0}, {320 + sx, sy, z, 1, 0},       {320 + sx, 200 + sy, z, 1, 1},
                                {sx, sy, z, 0, 0}, {320 + sx, 200 + sy, z, 1, 1}, {sx, 200 + sy, z, 0, 1}};
    gpu::TransientVertexBuffer buffer;
    gpu::allocTransientVertexBuffer(&buffer, 6, quadLayout());
    if (buffer.size < sizeof(quad))
        return false;
    std::memcpy(buffer.data, quad, sizeof(quad));
    gpu::setVertexBuffer(&buffer);
    return true;
}

// Whether a 320 x 200 layer holds any index but 0, eight bytes at a time.
bool layerHasText(const uint8_t* layer) {
    for (size_t at = 0; at < 64000; at += 8) {
        uint64_t bytes;
        // Copied instead of read through a cast, because the layer need not start at an address a
        // 64-bit read accepts. 64000 divides by 8, so no bytes are left over at the end.
        std::memcpy(&bytes, layer + at, 8);
        if (bytes != 0)
            return true;
    }
    return false;
}

// Hands out the next texture of the pool and makes one only when all are taken. Afterwards the
// index of the returned texture is used - 1, which drawSpriteLayer relies on.
uint16_t nextPoolTexture(std::vector<uint16_t>& pool, int& used, uint16_t width, uint16_t height) {
    if (used >= int(pool.size()))
        pool.push_back(gpu::createTexture2D(width, height, false, gpu::TextureFormat::RG8U, gpu::SamplerPoint).idx);
    return pool[size_t(used++)];
}

// The map keeps its texture numbers after a flush with empty vertex lists, so the lists themselves
// have to be looked at.
bool anyBatchQueued() {
    if (flatBatch.count || noiseBatch.count || glassBatch.count || rampBatch.count || sphereBatch.count || !lineBatch.empty())
        return true;
    for (const auto& batch : texturedBatches)
        if (!batch.second.empty())
            return true;
    return false;
}

// Asked before the first vertex of a polygon is written, for all its vertices at once.
template <class Batch> bool fits(const Batch& batch, int more) { return batch.count + more <= Batch::capacity; }

} // namespace

// Also serves the shaded vertices, which have the same five floats: their shade and ramp arrive in
// the shader as the texture coordinate.
const gpu::VertexLayout& quadLayout() {
    static const gpu::VertexLayout layout = gpu::VertexLayout()
                                                .begin()
                                                .add(gpu::Attrib::Position, 3, gpu::AttribType::Float)
                                                .add(gpu::Attrib::TexCoord0, 2, gpu::AttribType::Float)
                                                .end();
    return layout;
}

// Builds a program from two embedded shader texts. When either is missing it prints a line and
// returns 0xFFFF without creating anything. The extra defines go only into the fragment shader.
uint16_t loadShaderProgram(const char* vsName, const char* fsName, const char* fragmentDefines) {
    const auto* vs = findShader(vsName);
    const auto* fs = findShader(fsName);
    if (!vs || !fs) {
        std::printf("[RENDER] Shader %s or %s is missing\n", vsName, fsName);
        return 0xFFFF;
    }
    const gpu::Memory* fragmentText = nullptr;
    if (fragmentDefines) { // after the version line, which must come first
        const std::string text(reinterpret_cast<const char*>(fs->bytes), fs->size);
        const size_t lineEnd = text.find('\n');
        // A text without any line break is used unchanged, and the defines are then left out.
        const std::string defined = lineEnd == std::string::npos
                                        ? text
                                        : text.substr(0, lineEnd + 1) + fragmentDefines + "\n" + text.substr(lineEnd + 1);
        // The joined text is a local string and must be copied; the embedded bytes below last as
        // long as the program and can be referred to in place.
        fragmentText = gpu::copy(defined.data(), uint32_t(defined.size()));
    } else {
        fragmentText = gpu::makeRef(fs->bytes, uint32_t(fs->size));
    }
    const gpu::ShaderHandle fragment = gpu::createShader(gpu::ShaderStage::Fragment, fragmentText);
    const gpu::ShaderHandle vertex = gpu::createShader(gpu::ShaderStage::Vertex, gpu::makeRef(vs->bytes, uint32_t(vs->size)));
    return gpu::createProgram(vertex, fragment, true).idx;
}

uint16_t getFlatProgram() { return program(FlatProgram).idx; }
uint16_t getImageBackgroundProgram() { return program(ImageProgram).idx; }
uint16_t getMaskBackgroundProgram() { return program(MaskProgram).idx; }

// Runs its work once; beginGameView calls it every frame and rehearseGameView may call it earlier.
// Making the background program here keeps that work out of the first frame when it was called
// ahead.
void prepareGameView() {
    if (gameTexturesCreated)
        return;
    gameTexturesCreated = true;
    backgroundTexture = gpu::createTexture2D(320, 200, false, gpu::TextureFormat::R8U, gpu::SamplerPoint).idx;
    textLayerTexture = gpu::createTexture2D(320, 200, false, gpu::TextureFormat::R8U, gpu::SamplerPoint).idx;
    paletteTexture = gpu::createTexture2D(3, 256, false, gpu::TextureFormat::R8U, gpu::SamplerPoint).idx;
    backgroundColours = gpu::createTexture2D(320, 200, false, gpu::TextureFormat::RGBA8, gpu::SamplerPoint | gpu::SamplerClamp).idx;
    // The new texture has no pixels, so all of it must be made from the staged picture and
    // palette, including what was stored before the texture existed.
    markAllColoursStale();
    program(ImageProgram);
}

// Uses the same state, vertex layout and program as the plain background draw, since the rehearsal
// only helps when these match. The colours are not refreshed, as the content of the picture does
// not matter here.
void rehearseGameView() {
    prepareGameView();
    if (!setFullPicture(1000.0f, false))
        return;
    gpu::setState(backgroundState);
    bindTexture(0, "s_backgroundTexture", backgroundColours);
    gpu::submit(gameViewId, program(ImageProgram));
}

void beginGameView() {
    prepareGameView();
    // Has to happen before the reset below: getBatchBounds joins the last frame's box with the
    // current one.
    previousBatchBounds = batchBounds;
    batchBounds = BatchBounds{};
    primitivesDrawn = depthSlicesOn = darknessDrawn = false;
    // Only the counters go back to 0. The textures stay in the pools and get new cells when they
    // are handed out again.
    spritePoolUsed = largeSpritePoolUsed = 0;
    glassVertices.clear();
    gameViewId = 0;
    gameWidth = float(gameRenderSize.width);
    gameHeight = float(gameRenderSize.height);
    // The display layer has pointed view 0 at its target and sized it for this frame.
    gpu::setViewClear(0, gpu::ClearColor | gpu::ClearDepth | gpu::ClearStencil, 0x000000FF, 1.0f, 0);
    gpu::setViewName(0, "Game");
    // Draw order must be submission order, because masks and sprites ignore the depth test and
    // cover whatever was drawn before them. The background therefore goes in at the end of this
    // function, ahead of all other draws of the frame.
    gpu::setViewMode(0, gpu::ViewMode::Sequential);
    gpu::touch(0);
    submitBackgroundLayer();
}

// The source is a whole 320 x 200 picture and not a cut-out block: the same coordinates are read
// from it and written to the staged copy. The box is clamped first, and one that is empty or lies
// outside the picture changes nothing.
void uploadBackgroundRect(const uint8_t* pixels, int x1, int y1, int x2, int y2) {
    if (!pixels)
        return;
    x1 = std::max(0, x1);
    y1 = std::max(0, y1);
    x2 = std::min(x2, 320);
    y2 = std::min(y2, 200);
    // Widens the box to a multiple of four columns as far as the picture allows: 10 to 17 becomes
    // 10 to 18, while 317 to 319 stops at 320 with a width of 3. The added columns and rows are
    // copied too, so the source must hold valid pixels beside the box.
    while ((x2 - x1) % 4 != 0 && x2 < 320)
        ++x2;
    while ((y2 - y1) % 4 != 0 && y2 < 200)
        ++y2;
    if (x2 - x1 <= 0 || y2 <= y1)
        return;
    const int width = x2 - x1, height = y2 - y1;
    // The staged copy is changed before the hook and the texture check, so the hook receives the
    // complete new picture and the change survives while no texture exists.
    for (int y = y1; y < y2; ++y)
        std::memcpy(backgroundStaging + y * 320 + x1, pixels + y * 320 + x1, size_t(width));
    markColoursStale(x1, y1, x2, y2);
    if (backgroundCopyHook)
        backgroundCopyHook(backgroundStaging);
    if (backgroundTexture == 0xFFFF)
        return;
    // Rows of full width lie next to each other in the staged copy and go up as one piece. A
    // narrower box has to be packed first, since its rows are 320 bytes apart there.
    if (width == 320) {
        gpu::updateTexture2D(TextureHandle{backgroundTexture}, 0, uint16_t(y1), 320, uint16_t(height),
                             gpu::copy(backgroundStaging + y1 * 320, uint32_t(320 * height)));
        return;
    }
    const gpu::Memory* block = gpu::alloc(uint32_t(width * height));
    for (int y = 0; y < height; ++y)
        std::memcpy(block->data + y * width, backgroundStaging + (y1 + y) * 320 + x1, size_t(width));
    gpu::updateTexture2D(TextureHandle{backgroundTexture}, uint16_t(x1), uint16_t(y1), uint16_t(width), uint16_t(height), block);
}

// Draws the custom picture when the hook supplies one, otherwise the staged game picture in
// colours. Either one is moved by the shake. When the quad finds no room in the transient buffer
// the layer is skipped for this frame.
void submitBackgroundLayer() {
    if (!setFullPicture(1000.0f, true))
        return;
    gpu::setState(backgroundState);
    CustomBackgroundInfo info{};
    gpu::ProgramHandle chosen;
    // The custom program gets both the indices shown now and the picture that was replaced,
    // besides the custom texture and its crop.
    if (customBackgroundHook && customBackgroundHook(&info)) {
        chosen = program(CustomBackgroundProgram);
        bindTexture(0, "s_customBackground", info.customTexture);
        bindPalette();
        bindTexture(2, "s_backgroundTexture", backgroundTexture);
        bindTexture(3, "s_originalBackground", info.replacedTexture);
        setVec4("u_customBackground", info.cropLeft, info.cropRight, 0, 0);
    } else {
        chosen = program(ImageProgram);
        refreshBackgroundColours();
        bindTexture(0, "s_backgroundTexture", backgroundColours);
        setVec4("u_fadeLevel", 1.0f, 0, 0, 0); // the palette holds the fade already
    }
    gpu::submit(gameViewId, chosen, 0, gpu::DiscardAll);
}

void submitWithBackgroundProgram(uint16_t view) { gpu::submit(view, program(ImageProgram)); }

void drawImageBackground(uint16_t texture) {
    if (texture == 0xFFFF)
        return;
    // Rendered textures hold their bottom row first where the back end's origin is at the bottom.
    const bool flip = gpu::getCaps()->originBottomLeft;
    const float top = flip ? 1.0f : 0.0f, bottom = 1.0f - top;
    const QuadVertex quad[6] = {{0, 0, 1000, 0, top}, {320, 0, 1000, 1, top},      {320, 200, 1000, 1, bottom},
                                {0, 0, 1000, 0, top}, {320, 200, 1000, 1, bottom}, {0, 200, 1000, 0, bottom}};
    gpu::TransientVertexBuffer buffer;
    gpu::allocTransientVertexBuffer(&buffer, 6, quadLayout());
    if (buffer.size < sizeof(quad))
        return;
    std::memcpy(buffer.data, quad, sizeof(quad));
    gpu::setVertexBuffer(&buffer);
    gpu::setState(backgroundState);
    bindTexture(0, "s_backgroundTexture", texture);
    // The texture holds finished colours that no palette change can darken, so the fade has to be
    // applied in the shader.
    setVec4("u_fadeLevel", paletteFadeLevel, 0, 0, 0);
    submitWithBackgroundProgram(gameViewId);
}

// Makes the texture of one mask from a 320 x 200 bitmap in which any byte but 0 means covered. The
// box is given with inclusive corners. A mask built earlier at the same place is destroyed first,
// so building it again leaks no GPU objects.
void buildMaskTexture(const uint8_t* bitmap, int roomView, int mask, int x1, int y1, int x2, int y2) {
    if (!bitmap || roomView < 0 || mask < 0)
        return;
    if (int(maskTextures.size()) < roomView + 1)
        maskTextures.resize(size_t(roomView) + 1);
    auto& view = maskTextures[size_t(roomView)];
    if (int(view.size()) < mask + 1)
        view.resize(size_t(mask) + 1);
    MaskTexture& entry = view[size_t(mask)];
    if (entry.texture != 0xFFFF)
        gpu::destroy(TextureHandle{entry.texture});
    if (entry.quad != 0xFFFF)
        gpu::destroy(gpu::VertexBufferHandle{entry.quad});
    entry.texture = entry.quad = 0xFFFF;

    // The mask doubled and grown by one high-resolution texel.
    const gpu::Memory* image = gpu::alloc(640 * 400);
    // A texel is covered when any of its 3 x 3 neighbours lies in a covered pixel of the doubled
    // bitmap. A single pixel at (10, 20) doubles to texels 20..21 x 40..41 and grows to 19..22 x
    // 39..42.
    for (int Y = 0; Y < 400; ++Y)
        for (int X = 0; X < 640; ++X) {
            uint8_t value = 0;
            for (int dy = -1; dy <= 1 && !value; ++dy)
                for (int dx = -1; dx <= 1 && !value; ++dx) {
                    const int sx = X + dx, sy = Y + dy;
                    if (sx >= 0 && sx < 640 && sy >= 0 && sy < 400 && bitmap[(sy / 2) * 320 + sx / 2])
                        value = 255;
                }
            image->data[Y * 640 + X] = value;
        }
    // The growth reaches half a game pixel over the old edge, so the box needs one more pixel on
    // each side, kept inside the picture.
    const int bx1 = std::max(0, x1 - 1), by1 = std::max(0, y1 - 1);
    const int bx2 = x2 >= 319 ? 319 : x2 + 1, by2 = y2 >= 199 ? 199 : y2 + 1;
    entry.texture = gpu::createTexture2D(640, 400, false, gpu::TextureFormat::R8, gpu::SamplerClamp, image).idx;
    if (maskLoadedHook)
        maskLoadedHook(roomView, mask, bitmap, bx1, by1, bx2, by2);
    // The stored right and bottom edges are exclusive, unlike the ones given to the hook. A mask
    // one pixel wide at x = 10 has the grown box 9..11 and is stored as 9 to 12.
    entry.x1 = bx1;
    entry.y1 = by1;
    entry.x2 = bx2 + 1;
    entry.y2 = by2 + 1;
    const float fx1 = float(entry.x1), fy1 = float(entry.y1), fx2 = float(entry.x2), fy2 = float(entry.y2);
    const QuadVertex strip[4] = {{fx1, fy2, 0, fx1 / 320, fy2 / 200},
                                 {fx1, fy1, 0, fx1 / 320, fy1 / 200},
                                 {fx2, fy2, 0, fx2 / 320, fy2 / 200},
                                 {fx2, fy1, 0, fx2 / 320, fy1 / 200}};
    entry.quad = gpu::createVertexBuffer(gpu::copy(strip, sizeof(strip)), quadLayout()).idx;
}

// The entries hold plain handles, so the GPU objects must be destroyed before the vectors are
// cleared.
void clearMaskTextures() {
    for (auto& view : maskTextures)
        for (MaskTexture& entry : view) {
            if (entry.texture != 0xFFFF)
                gpu::destroy(TextureHandle{entry.texture});
            if (entry.quad != 0xFFFF)
                gpu::destroy(gpu::VertexBufferHandle{entry.quad});
        }
    maskTextures.clear();
}

// Paints the background again over what a mask covers, so the object behind it disappears there.
// With a stencil value in force only the pixels marked with that value change, so the object's
// primitives must have been flushed before. A mask that was not built is skipped.
void submitMaskLayer(int roomView, int mask) {
    if (roomView < 0 || mask < 0 || roomView >= int(maskTextures.size()) || mask >= int(maskTextures[size_t(roomView)].size()))
        return;
    const MaskTexture& entry = maskTextures[size_t(roomView)][size_t(mask)];
    if (entry.texture == 0xFFFF || entry.quad == 0xFFFF)
        return;
    bool rectIsGameSpace = false;
    float rect[4] = {0, 0, 1, 1};
    // The hook may answer with a mask texture of its own and the part it covers, in fractions of 0
    // to 1. rectIsGameSpace tells whether these refer to the game picture or to the wider custom
    // picture.
    const uint16_t customTex = customMaskHook ? customMaskHook(roomView, mask, &rectIsGameSpace, rect) : 0xFFFF;
    CustomBackgroundInfo info{};
    const bool custom = customBackgroundHook && customBackgroundHook(&info);
    // The depth test is off but depth is written, so the mask covers what was drawn before it and
    // leaves its own depth behind for later draws.
    uint64_t state = gpu::StateWriteRgb | gpu::StateDepthAlways | gpu::StateWriteZ | gpu::StatePrimitiveTriStrip | gpu::StateMsaa;
    if (customTex != 0xFFFF)
        state |= gpu::StateBlendAlpha;
    gpu::setState(state);
    float x1 = float(entry.x1), y1 = float(entry.y1), x2 = float(entry.x2), y2 = float(entry.y2);
    if (customTex != 0xFFFF) {
        float left = rect[0], right = rect[2];
        // Changes fractions of the wide picture into fractions of the game picture. With a crop of
        // 0.25 to 0.75, left 0.375 becomes 0.25 and right 0.5 stays 0.5; after scaling and the
        // margin of one pixel the quad runs from 79 to 161. Only x is converted, because the crop
        // has no vertical part.
        if (!rectIsGameSpace && custom && info.cropRight > info.cropLeft) {
            left = (left - info.cropLeft) / (info.cropRight - info.cropLeft);
            right = (right - info.cropLeft) / (info.cropRight - info.cropLeft);
        }
        x1 = std::clamp(std::floor(left * 320) - 1, 0.0f, 320.0f);
        x2 = std::clamp(std::ceil(right * 320) + 1, 0.0f, 320.0f);
        y1 = std::clamp(std::floor(rect[1] * 200) - 1, 0.0f, 200.0f);
        y2 = std::clamp(std::ceil(rect[3] * 200) + 1, 0.0f, 200.0f);
    }
    setQuadStrip(x1, y1, x2, y2);
    bindTexture(2, "s_backgroundTexture", backgroundTexture);
    bindPalette();
    bindTexture(0, "s_maskTexture", entry.texture);
    setVec4("u_fadeLevel", paletteFadeLevel, 0, 0, 0);
    // With a body's value set, the test passes only on that body's pixels and leaves the stencil
    // unchanged. Without one, the mask is drawn everywhere and writes 1 where it lands.
    if (stencilRef != 0)
        gpu::setStencil(gpu::StencilTestEqual | gpu::stencilRef(uint32_t(stencilRef)) | gpu::stencilReadMask(0xFF) |
                        gpu::stencilOps(gpu::StencilOpKeep, gpu::StencilOpKeep, gpu::StencilOpKeep));
    else
        gpu::setStencil(gpu::StencilTestAlways | gpu::stencilRef(1) | gpu::stencilReadMask(0xFF) |
                        gpu::stencilOps(gpu::StencilOpZero, gpu::StencilOpKeep, gpu::StencilOpReplace));
    setDepthSliceUniform();
    if (custom) {
        const bool hasCustomMask = customTex != 0xFFFF;
        // The third value tells the shader that the mask's rectangle is in fractions of the custom
        // picture, the fourth that there is a custom mask at all.
        setVec4("u_customBackground", info.cropLeft, info.cropRight, hasCustomMask && !rectIsGameSpace ? 1.0f : 0.0f,
                hasCustomMask ? 1.0f : 0.0f);
        gpu::setUniform(vec4Uniform("u_maskCrop"), rect);
        // Replaces the game's mask texture that was bound to the same stage above.
        if (hasCustomMask)
            bindTexture(0, "s_maskTexture", customTex);
        bindTexture(2, "s_backgroundTexture", backgroundTexture);
        bindTexture(3, "s_originalBackground", info.replacedTexture);
        bindTexture(4, "s_customBackground", info.customTexture);
        gpu::submit(gameViewId, program(CustomMaskProgram));
    } else {
        gpu::submit(gameViewId, program(MaskProgram));
    }
}

// Draws a full layer of 16-bit cells. Any size other than 640 x 400 is taken as 320 x 200, so the
// caller's buffer must hold at least 64000 cells in that case.
void drawSpriteLayer(const uint16_t* cells, const uint16_t* referenceCells, int width, int height) {
    if (!cells)
        return;
    uint16_t texture;
    if (width == 640 && height == 400) {
        texture = nextPoolTexture(largeSpritePool, largeSpritePoolUsed, 640, 400);
        // Without reference cells a large sprite always takes the plain program below, even when a
        // custom background is shown.
        referenceCells = nullptr;
    } else {
        width = 320;
        height = 200;
        texture = nextPoolTexture(spritePool, spritePoolUsed, 320, 200);
    }
    // The place of the texture just handed out. The reference texture is kept at the same place in
    // its own pool, so two sprites of one frame never share a reference.
    const int poolIndex = (width == 640 ? largeSpritePoolUsed : spritePoolUsed) - 1;
    gpu::updateTexture2D(TextureHandle{texture}, 0, 0, uint16_t(width), uint16_t(height),
                         gpu::copy(cells, uint32_t(width * height * 2)));
    // In this game a sprite counts as a drawn primitive even when no batch was queued.
    if (gameId == ORVANE)
        primitivesDrawn = true;
    // Primitives queued before the sprite must lie beneath it. The flush also has to come before
    // this draw sets its quad and state, since its own submits would use them up.
    flushPrimitiveBatches();
    setQuadStrip(0, 0, 320, 200);
    gpu::setState(gpu::StateWriteRgb | gpu::StateDepthAlways | gpu::StateWriteZ | gpu::StatePrimitiveTriStrip | gpu::StateMsaa);
    bindTexture(0, "s_spriteTexture", texture);
    bindPalette();
    setDepthSliceUniform();
    CustomBackgroundInfo info{};
    if (referenceCells && customBackgroundHook && customBackgroundHook(&info)) {
        while (int(referencePool.size()) <= poolIndex)
            referencePool.push_back(gpu::createTexture2D(320, 200, false, gpu::TextureFormat::RG8U, gpu::SamplerPoint).idx);
        const uint16_t reference = referencePool[size_t(poolIndex)];
        gpu::updateTexture2D(TextureHandle{reference}, 0, 0, 320, 200, gpu::copy(referenceCells, 128000));
        bindTexture(5, "s_referenceTexture", reference);
        setVec4("u_customBackground", info.cropLeft, info.cropRight, 0, 0);
        bindTexture(3, "s_originalBackground", info.replacedTexture);
        bindTexture(4, "s_customBackground", info.customTexture);
        // The custom path knows the sprite's size like the plain one.
        setVec4("u_spriteSize", float(width), float(height), 0, 0);
        gpu::submit(gameViewId, program(CustomSpriteProgram));
    } else {
        setVec4("u_spriteSize", float(width), float(height), 0, 0);
        gpu::submit(gameViewId, program(SpriteProgram));
    }
}

// Covers the picture in black, or with a lamp all but an ellipse around (x, y). It flushes nothing
// itself, so primitives still queued would be drawn over the darkness.
void drawDarkRoomOverlay(bool lamp, float x, float y) {
    if (darknessTexture == 0xFFFF) {
        const uint8_t black[4] = {0, 0, 0, 255};
        darknessTexture = gpu::createTexture2D(1, 1, false, gpu::TextureFormat::RGBA8, gpu::TextureNone, gpu::copy(black, 4)).idx;
    }
    std::vector<QuadVertex> vertices;
    if (lamp) {
        constexpr float twoPi = 6.28318530718f;
        // A ring of 64 segments with two triangles each, 384 vertices in all. The hole is 36 units
        // wide and 30 high to each side. The outer radius of 1000 reaches every corner from any
        // lamp position in the picture, as the diagonal is only about 377 units.
        for (int i = 0; i < 64; ++i) {
            const float a0 = float(i) * twoPi / 64, a1 = float(i + 1) * twoPi / 64;
            const QuadVertex inner0{x + 36 * std::cos(a0), y + 30 * std::sin(a0), 0, 0, 0};
            const QuadVertex inner1{x + 36 * std::cos(a1), y + 30 * std::sin(a1), 0, 0, 0};
            const QuadVertex outer0{x + 1000 * std::cos(a0), y + 1000 * std::sin(a0), 0, 0, 0};
            const QuadVertex outer1{x + 1000 * std::cos(a1), y + 1000 * std::sin(a1), 0, 0, 0};
            vertices.insert(vertices.end(), {inner0, outer0, outer1, inner0, outer1, inner1});
        }
    } else {
        vertices = {{0, 0, 0, 0, 0}, {320, 0, 0, 0, 0},   {320, 200, 0, 0, 0},
                    {0, 0, 0, 0, 0}, {320, 200, 0, 0, 0}, {0, 200, 0, 0, 0}};
    }
    gpu::TransientVertexBuffer buffer;
    gpu::allocTransientVertexBuffer(&buffer, uint32_t(vertices.size()), quadLayout());
    if (buffer.size < vertices.size() * sizeof(QuadVertex))
        return;
    std::memcpy(buffer.data, vertices.data(), vertices.size() * sizeof(QuadVertex));
    gpu::setVertexBuffer(&buffer);
    gpu::setState(gpu::StateWriteRgb | gpu::StateDepthAlways);
    bindTexture(0, "s_backgroundTexture", darknessTexture);
    setVec4("u_fadeLevel", 1, 0, 0, 0);
    gpu::submit(gameViewId, program(ImageProgram));
    // Set only once the overlay has been submitted; the glass pass then leaves its vertices out,
    // as they would appear on top of the darkness.
    darknessDrawn = true;
}

// Queues a polygon of 3 to 49 points as a triangle fan. The low four bits of the colour give the
// shade and the high four the ramp: 0x5A gives a = 10 and ramp 5 / 15. Material 1 goes to the
// noise batch, 2 to glass, 3 to 6 to the ramp batch and all others to the flat one.
void drawPolygonPrimitive(const float* points, int count, int colour, int material, const float* params) {
    if (!points || count < 3 || count > 49)
        return;
    const BatchBounds box = mergePointBounds(points, count);
    const float minX = box.minX, minY = box.minY, maxX = box.maxX;
    const float a = float(colour & 15), ramp = float((colour >> 4) & 15) / 15.0f;
    // A polygon without width would divide by zero, so it gets a fixed scale.
    const float xScale = maxX - minX <= 0 ? 15.0f : 15.0f / (maxX - minX);
    const int vertexCount = (count - 2) * 3;
    auto shadeOf = [&](int i) {
        const float x = points[i * 3], y = points[i * 3 + 1];
        // Material 3 rises by 15 steps from left to right and 6 is its mirror; 4 rises one step
        // per row and 5 one step every two rows. In material 3 with a = 0, a polygon from x = 40
        // to 70 has a shade of 0.5 at x = 55. Nothing is clamped here, so a larger a takes the
        // value past 1.
        switch (material) {
        case 3: return ((x - minX) * xScale + a) / 15.0f;
        case 4: return ((y - minY) * 1.0f + a) / 15.0f;
        case 5: return ((y - minY) * 0.5f + a) / 15.0f;
        case 6: return 1.0f - ((x - minX) * xScale + a) / 15.0f;
        default: return a / 15.0f;
        }
    };
    // Every triangle starts at point 0: a quad gives 0, 1, 2 and 0, 2, 3. The outline therefore
    // has to be one that a fan from its first point fills, such as a convex one.
    auto corner = [&](int t, int k) { // fan triangle t (0-based), corner k
        return k == 0 ? 0 : t + k;
    };
    if (material == 1) {
        if (!fits(noiseBatch, vertexCount))
            return;
        for (int t = 0; t < count - 2; ++t)
            for (int k = 0; k < 3; ++k) {
                const int i = corner(t, k);
                const float* p = points + i * 3;
                // Without parameters the noise is tied to the vertex's own screen position, with 0
                // and 1 as the last two values.
                ExtendedVertex v{p[0], p[1], p[2], shadeOf(i), ramp, p[0], p[1], 0, 1};
                if (params) {
                    v.p0 = params[i * 4];
                    v.p1 = params[i * 4 + 1];
                    v.p2 = params[i * 4 + 2];
                    v.p3 = params[i * 4 + 3];
                }
                noiseBatch.vertices[noiseBatch.count++] = v;
            }
        return;
    }
    auto append = [&](auto& batch) {
        if (!fits(batch, vertexCount))
            return;
        for (int t = 0; t < count - 2; ++t)
            for (int k = 0; k < 3; ++k) {
                const int i = corner(t, k);
                batch.vertices[batch.count++] = shaded(points[i * 3], points[i * 3 + 1], points[i * 3 + 2], shadeOf(i), ramp);
            }
    };
    if (material == 2)
        append(glassBatch);
    else if (material >= 3 && material <= 6)
        append(rampBatch);
    else
        append(flatBatch);
}

// Queues polygons for one texture number. A textured polygon must be a triangle; with a negative
// number more points are allowed and are drawn as a fan. The coordinates u and v are given in
// texels, not in fractions.
void drawTexturedPolygon(const float* points, int count, int textureId, const uint8_t* texels, int rows, const float* uvs,
                         const float* shadeRows, int colour) {
    if (!points || count < 3 || (count > 3 && textureId >= 0))
        return;
    // The first polygon with a number must bring the texels, 256 bytes per row and at most 4096
    // rows. Later ones may pass null, because the cached texture is used.
    if (textureId >= 0 && !polygonTextureCache.count(textureId)) {
        if (!texels || rows <= 0 || rows > 4096)
            return;
        polygonTextureCache[textureId] = gpu::createTexture2D(256, uint16_t(rows), false, gpu::TextureFormat::R8U,
                                                              gpu::SamplerPoint, gpu::copy(texels, uint32_t(rows) * 256))
                                             .idx;
    }
    auto& batch = texturedBatches[textureId];
    mergePointBounds(points, count);
    for (int i = 2; i < count; ++i)
        for (int k : {0, i - 1, i}) {
            const float* p = points + k * 3;
            const float u = uvs ? uvs[k * 2] : 0.0f, v = uvs ? uvs[k * 2 + 1] : 0.0f;
            // Half a texel is added so that a whole number points at the middle of its texel and
            // not at the border to its neighbour.
            batch.push_back({p[0], p[1], p[2], u + 0.5f, v + 0.5f, shadeRows ? shadeRows[k] : 0.0f, float(colour & 0xFF)});
        }
}

// Turns a line into a quad one unit wide by moving both ends half a unit to each side at right
// angles. A line from (0, 0) to (10, 0) covers y from -0.5 to 0.5.
void queueLine(float x1, float y1, float z1, float x2, float y2, float z2, int colour) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    float ox, oy;
    if (length > 0.001f) {
        ox = -dy / length * 0.5f;
        oy = dx / length * 0.5f;
    } else {
        // A line without length has no direction to turn, so it becomes a square of one unit
        // around the point.
        ox = 0.5f;
        oy = 0.0f;
        y1 -= 0.5f;
        y2 += 0.5f;
    }
    const float shade = float(colour & 15) / 15.0f, ramp = float((colour >> 4) & 15) / 15.0f;
    const ShadedVertex c0 = shaded(x1 + ox, y1 + oy, z1, shade, ramp), c1 = shaded(x1 - ox, y1 - oy, z1, shade, ramp);
    const ShadedVertex c2 = shaded(x2 - ox, y2 - oy, z2, shade, ramp), c3 = shaded(x2 + ox, y2 + oy, z2, shade, ramp);
    lineBatch.insert(lineBatch.end(), {c0, c1, c2, c0, c2, c3});
    mergeBounds(std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::max(x1, x2) + 1, std::max(y1, y2) + 1);
}

// Queues a square that reaches 1.2 radii from the centre: radius 10 at x = 100 covers 88 to 112.
// Centre, radius and material go with every vertex, so the shader can work out the ball for each
// pixel.
void queueSphere(float x, float y, float z, int colour, int material, float radius) {
    if (radius <= 0)
        return;
    const float r = 1.2f * radius;
    const float shade = float(colour & 15) / 15.0f, ramp = float((colour >> 4) & 15) / 15.0f;
    const float extra[4] = {x, y, radius, float(material & 0xFF)};
    const float corners[4][2] = {{x + r, y + r}, {x + r, y - r}, {x - r, y - r}, {x - r, y + r}};
    for (int k : {0, 1, 2, 0, 2, 3}) {
        // The capacity of 9000 divides by the six vertices of a sphere, so the batch is full after
        // exactly 1500 spheres and none is cut in half.
        if (sphereBatch.count >= sphereBatch.capacity)
            break;
        sphereBatch.vertices[sphereBatch.count++] = {corners[k][0], corners[k][1], z,        shade,   ramp,
                                                     extra[0],      extra[1],      extra[2], extra[3]};
    }
    mergeBounds(x - r, y - r, x + r, y + r);
}

// Has to be called before changed texels of a number can take effect. Triangles already queued
// look their texture up at the flush, so they get whatever the cache holds by then.
void releaseTexturedPolygonTexture(int textureId) {
    auto it = polygonTextureCache.find(textureId);
    if (it == polygonTextureCache.end())
        return;
    gpu::destroy(TextureHandle{it->second});
    polygonTextureCache.erase(it);
}

// Takes 64 rows of 256 bytes, 16384 in all, and replaces the earlier table. Textured polygons use
// the one-texel fallback until a table has been set.
void setShadeTable(const uint8_t* bytes) {
    if (!bytes)
        return;
    if (shadeTableTexture != 0xFFFF)
        gpu::destroy(TextureHandle{shadeTableTexture});
    shadeTableTexture =
        gpu::createTexture2D(256, 64, false, gpu::TextureFormat::R8U, gpu::SamplerPoint, gpu::copy(bytes, 16384)).idx;
}

// Draws all queued primitives in a fixed order by material, not in the order they were queued:
// solid batches first, then spheres, lines, glass and textured polygons. Between solid primitives
// the depth test decides what is in front.
void flushPrimitiveBatches() {
    if (!anyBatchQueued())
        return;
    primitivesDrawn = true;
    // Every batch's draw: the stencil, the depth slices and the scissor to the primitives' box.
    auto submitBatch = [](ProgramId id) {
        // These settings hold for one draw only, so they are given again for each batch.
        setPrimitiveStencil();
        setDepthSliceUniform();
        cutToPrimitives();
        gpu::submit(gameViewId, program(id));
    };
    auto submitShaded = [&](const ShadedVertex* vertices, int count, uint64_t state, ProgramId id) {
        if (!setTransientVertices(vertices, uint32_t(count), quadLayout()))
            return;
        gpu::setState(state);
        bindPalette();
        submitBatch(id);
    };
    if (flatBatch.count)
        submitShaded(flatBatch.vertices, flatBatch.count, solidState, FlatProgram);
    if (noiseBatch.count && setTransientVertices(noiseBatch.vertices, uint32_t(noiseBatch.count), extendedLayout())) {
        if (noiseTexture == 0xFFFF) {
            const gpu::Memory* noise = gpu::alloc(65536);
            for (int i = 0; i < 65536; ++i)
                noise->data[i] = uint8_t(std::rand() & 0xFF);
            noiseTexture = gpu::createTexture2D(256, 256, false, gpu::TextureFormat::R8U, gpu::SamplerPoint, noise).idx;
        }
        gpu::setState(solidState);
        bindTexture(0, "s_noiseTexture", noiseTexture);
        bindPalette();
        submitBatch(NoiseProgram);
    }
    if (rampBatch.count)
        submitShaded(rampBatch.vertices, rampBatch.count, solidState, RampProgram);
    // The last argument moves the sphere centres along with the corners when the screen shakes.
    if (sphereBatch.count && setTransientVertices(sphereBatch.vertices, uint32_t(sphereBatch.count), extendedLayout(), true)) {
        gpu::setState(blendedState);
        bindPalette();
        submitBatch(SphereProgram);
    }
    if (!lineBatch.empty())
        submitShaded(lineBatch.data(), int(lineBatch.size()), blendedState, FlatProgram);
    if (glassBatch.count) {
        // Within depth slices the glass has to wait for a copy of the finished scene, so its
        // vertices are moved aside and not drawn here.
        if (depthSliceParams[2] > 0.5f) {
            for (int i = 0; i < glassBatch.count; ++i) {
                ShadedVertex v = glassBatch.vertices[i];
                v.x += shakeOffsetX;
                v.y += shakeOffsetY;
                // The depth in the slice is worked out here, because the slice settings will have
                // changed by the time the glass is drawn. For slice 2 and a depth of 1000 this
                // gives (1000 + 81920) / 128 = 647.8125.
                v.z = (v.z + depthSliceParams[0] * 40960.0f) * depthSliceParams[1];
                glassVertices.push_back(v);
            }
        } else if (setTransientVertices(glassBatch.vertices, uint32_t(glassBatch.count), quadLayout())) {
            // Without slices the glass is mixed in at a fixed factor of 0x80, about one half. It
            // writes no depth, so it does not hide what is drawn behind it afterwards.
            gpu::setState(gpu::StateWriteRgb | gpu::StateWriteA | gpu::StateDepthLEqual | gpu::StateCullCcw | gpu::StateMsaa |
                              gpu::StateBlendFactor,
                          0x80808080);
            bindPalette();
            submitBatch(FlatProgram);
        }
    }
    for (auto& [id, vertices] : texturedBatches) {
        if (vertices.empty())
            continue;
        if (!setTransientVertices(vertices.data(), uint32_t(vertices.size()), texturedLayout()))
            continue; // waits for the next flush
        // A single texel of 0 that takes the place of a missing texture or shade table, so that
        // both stages have something bound.
        if (texturedFallback == 0xFFFF) {
            const uint8_t zero = 0;
            texturedFallback =
                gpu::createTexture2D(1, 1, false, gpu::TextureFormat::R8U, gpu::SamplerPoint, gpu::copy(&zero, 1)).idx;
        }
        auto cached = polygonTextureCache.find(id);
        gpu::setState(gpu::StateWriteRgb | gpu::StateWriteA | gpu::StateWriteZ | gpu::StateDepthLEqual | gpu::StateMsaa);
        bindTexture(0, "s_texels", cached != polygonTextureCache.end() ? cached->second : texturedFallback);
        bindPalette();
        bindTexture(2, "s_shades", shadeTableTexture != 0xFFFF ? shadeTableTexture : texturedFallback);
        submitBatch(TexturedProgram);
        vertices.clear();
    }
    // These batches are emptied whether or not their vertices found room in the transient buffer;
    // only the textured ones above are kept for another try.
    flatBatch.count = noiseBatch.count = rampBatch.count = sphereBatch.count = glassBatch.count = 0;
    lineBatch.clear();
}

// Draws the glass put aside during the frame into view 1, over the finished scene. The list is
// emptied on every way out, so no glass carries over to the next frame. It needs the post effects,
// which provide the copy of the scene.
void drawGlassPass() {
    if (darknessDrawn || glassVertices.empty()) {
        glassVertices.clear();
        return;
    }
    if (!hasScreenEffects()) {
        glassVertices.clear();
        return;
    }
    const bool placed = gpu::getAvailTransientVertexBuffer(uint32_t(glassVertices.size()), quadLayout()) >= glassVertices.size();
    if (!placed) {
        glassVertices.clear();
        return;
    }
    gpu::TransientVertexBuffer buffer;
    gpu::allocTransientVertexBuffer(&buffer, uint32_t(glassVertices.size()), quadLayout());
    std::memcpy(buffer.data, glassVertices.data(), glassVertices.size() * sizeof(ShadedVertex));
    glassVertices.clear();
    const uint16_t width = uint16_t(std::max(1, gameRenderSize.width)), height = uint16_t(std::max(1, gameRenderSize.height));
    int originX = 0, originY = 0; // the scene's corner in its target (the window's viewport, or 0, 0)
    getGameViewOrigin(&originX, &originY);
    gpu::setViewName(1, "Glass");
    gpu::setViewRect(1, uint16_t(originX), uint16_t(originY), width, height);
    gpu::setViewFrameBuffer(1, gpu::FrameBufferHandle{gameViewFrameBuffer()});
    gpu::setViewClear(1, gpu::ClearNone);
    const uint16_t sceneCopy = copySceneForPass(1);
    // The shake and the slice are already in these vertices. The uniform must therefore leave
    // depths unchanged, or the slice would be applied twice.
    depthSliceParams[0] = 0.0f;
    depthSliceParams[1] = 1.0f;
    depthSliceParams[2] = 0.0f;
    // The size of one pixel in fractions of the scene, then a switch that is on for one game only.
    setVec4("u_glassParams", 1.0f / width, 1.0f / height, gameId == VELD3 ? 1.0f : 0.0f, 0);
    // gl_FragCoord counts from the target's corner, stored bottom row first where the origin is there.
    const int targetHeight = gameViewFrameBuffer() == 0xFFFF ? backBufferSize.height : height;
    // With the origin at the bottom the distance is counted from the lower edge: in a target 1080
    // high, a scene at y = 20 with height 1000 starts at 1080 - 1020 = 60.
    const float fragmentY = gpu::getCaps()->originBottomLeft ? float(targetHeight - (originY + height)) : float(originY);
    setVec4("u_glassOrigin", float(originX), fragmentY, 0, 0);
    gpu::setVertexBuffer(&buffer);
    // No blending is set, as the glass program reads the scene behind it from the copy.
    gpu::setState(gpu::StateWriteRgb | gpu::StateDepthLEqual | gpu::StateCullCcw);
    gpu::setScissor(uint16_t(originX), uint16_t(originY), width, height); // the whole scene: a pass sets its own
    bindTexture(0, "s_sceneCopy", sceneCopy);
    bindPalette();
    setDepthSliceUniform();
    gpu::submit(1, program(GlassProgram));
}

void drawTextsView() {
    // The hook may return a layer of its own to be drawn in place of the screen buffer. On null
    // the screen buffer is drawn as it is.
    const uint8_t* frame = textOverlayCaptureHook ? textOverlayCaptureHook(screenBuffer) : nullptr;
    const bool replaced = frame != nullptr;
    if (!frame)
        frame = screenBuffer;
    if (textLayerTexture == 0xFFFF)
        return;
    // Index 0 shows what lies below, so a layer without text draws nothing: it is neither uploaded
    // nor drawn (a full-size pass that draws nothing costs as much as one that draws on a software
    // rasteriser).
    const bool anyText = layerHasText(frame);
    if (anyText)
        gpu::updateTexture2D(TextureHandle{textLayerTexture}, 0, 0, 320, 200, gpu::copy(frame, 64000));
    // Texts normally go into the game view. In the zoomed modes they get a view of their own on
    // the window, so that they are not enlarged with the picture.
    uint16_t view = gameViewId;
    const bool zoomed = isZoomedAspect();
    int originX = 0, originY = 0;
    getGameViewOrigin(&originX, &originY);
    uint16_t scissor[4] = {uint16_t(originX), uint16_t(originY), uint16_t(gameWidth), uint16_t(gameHeight)};
    if (zoomed) {
        view = 212;
        const int height = viewport.height;
        // The texts keep a 4:3 box in the middle of the viewport: 1920 x 1080 gives a width of
        // 1440 starting at x = 240. A viewport narrower than that limits the width.
        const int width = std::min(int(std::lround(height * 4.0 / 3.0)), viewport.width);
        scissor[0] = uint16_t(std::max(0, viewport.x + (viewport.width - width) / 2));
        scissor[1] = uint16_t(std::max(0, viewport.y));
        scissor[2] = uint16_t(std::max(0, width));
        scissor[3] = uint16_t(std::max(0, height));
        gpu::setViewName(view, "Texts");
        gpu::setViewMode(view, gpu::ViewMode::Sequential);
        gpu::setViewFrameBuffer(view, gpu::FrameBufferHandle{});
        gpu::setViewRect(view, scissor[0], scissor[1], scissor[2], scissor[3]);
        gpu::setViewClear(view, gpu::ClearNone);
        gpu::touch(view);
    }
    setVec4("u_fadeLevel", getZoomedTextFadeLevel(), 0, 0, 0);
    if (anyText) {
        if (!setFullPicture(1000.0f, false))
            return;
        bindTexture(0, "s_backgroundTexture", textLayerTexture);
        bindPalette();
        gpu::setScissor(scissor[0], scissor[1], scissor[2], scissor[3]); // the whole picture: a pass sets its own
        // Smoothing applies only to the game's own layer; a layer supplied by the hook is drawn
        // with plain pixels.
        if (options.enhancedText && !replaced) {
            gpu::setState(gpu::StateWriteRgb | gpu::StateDepthAlways | gpu::StateBlendAlpha | gpu::StateMsaa);
            setVec4("u_textStyle", 1, 1, 0.38f, 0.6f);
            gpu::submit(view, program(SmoothTextsProgram));
        } else {
            gpu::setState(gpu::StateWriteRgb | gpu::StateDepthAlways | gpu::StateMsaa);
            gpu::submit(view, program(TextsProgram));
        }
    }
    // Runs even when the layer is empty, since the overlay may have texts to draw that the layer
    // no longer holds.
    if (textOverlayDrawHook)
        textOverlayDrawHook(view);
}

// Stores and uploads 768 bytes, and sets the composite's brightness back to full so that the new
// palette shows at its own level.
void uploadPaletteTexture(const uint8_t* palette) {
    if (!palette)
        return;
    setScreenFadeLevel(1.0f);
    std::memcpy(paletteStaging, palette, 768);
    if (paletteTexture != 0xFFFF)
        gpu::updateTexture2D(TextureHandle{paletteTexture}, 0, 0, 3, 256, gpu::copy(paletteStaging, 768));
    // A palette change alters the colour of any pixel, so the whole background has to be made
    // again.
    markAllColoursStale();
}

// Splits the depth range of 40960 into 128 equal slices; numbers above 127 share the last one and
// a negative number switches slicing off. Queued primitives take the slice in force at their
// flush, so they must be flushed before this is called. depthSlicesOn stays true until the next
// frame even after slicing is switched off.
void setDepthSlice(int n) {
    if (n >= 0) {
        depthSliceParams[0] = float(std::min(n, 127));
        depthSliceParams[1] = 1.0f / 128.0f;
        depthSliceParams[2] = 1.0f;
        depthSlicesOn = true;
    } else {
        depthSliceParams[0] = 0.0f;
        depthSliceParams[1] = 1.0f;
        depthSliceParams[2] = 0.0f;
    }
}

void setStencilRef(int32_t ref) { stencilRef = ref; }
void setDepthSliceUniform() { gpu::setUniform(vec4Uniform("u_depthSlice"), depthSliceParams); }
bool depthSlicesUsed() { return depthSlicesOn; }

// Joins the boxes of this frame and the last one, so the place a body has just left is still
// included for one frame. Returns false when the joined box is inside out, and the values in out
// must then not be used as a box.
bool getBatchBounds(float out[4]) {
    out[0] = std::min(batchBounds.minX, previousBatchBounds.minX);
    out[1] = std::min(batchBounds.minY, previousBatchBounds.minY);
    out[2] = std::max(batchBounds.maxX, previousBatchBounds.maxX);
    out[3] = std::max(batchBounds.maxY, previousBatchBounds.maxY);
    return out[0] <= out[2] && out[1] <= out[3];
}

// Converts an inclusive box of game pixels into window pixels, starting one game pixel further
// left and up. At a render width of 640, x from 81 to 119 gives 160 with a width of 80, which ends
// just after pixel 119. The view's corner is added last, as it is in window pixels already.
void setScissorFromGameRect(int x1, int y1, int x2, int y2) {
    const float w = gameWidth, h = gameHeight;
    int originX = 0, originY = 0;
    getGameViewOrigin(&originX, &originY);
    const int x = originX + std::max(0, int(float(x1 - 1) / 320.0f * w));
    const int y = originY + std::max(0, int(float(y1 - 1) / 200.0f * h));
    const int width = int(float(x2 - x1 + 2) / 320.0f * w);
    const int height = int(float(y2 - y1 + 2) / 200.0f * h);
    gpu::setScissor(uint16_t(x), uint16_t(y), uint16_t(std::max(0, width)), uint16_t(std::max(0, height)));
}

// Limits one mask to a box. submitMaskLayer may return without drawing, and the scissor set here
// would then still be pending, so it is cleared in both cases.
void submitMaskLayerInBox(int roomView, int mask, int x1, int y1, int x2, int y2) {
    setScissorFromGameRect(x1, y1, x2, y2);
    submitMaskLayer(roomView, mask);
    // A scissor waits for the next draw, whichever view it goes to: one left set here would cut the
    // composite into the window to the render size. Width 0 is no scissor.
    gpu::setScissor(0, 0, 0, 0);
}

// Forgets all handles without destroying what they refer to, so it fits only where the graphics
// library itself is started again. The staged picture and palette are kept, and the new colour
// texture is filled from them.
void resetRenderBackendForTests() {
    resetScreenEffectsForTests();
    gameTexturesCreated = false;
    backgroundTexture = textLayerTexture = paletteTexture = shadeTableTexture = backgroundColours = 0xFFFF;
    markAllColoursStale();
    noiseTexture = texturedFallback = darknessTexture = 0xFFFF;
    polygonTextureCache.clear();
    spritePool.clear();
    largeSpritePool.clear();
    referencePool.clear();
    spritePoolUsed = largeSpritePoolUsed = 0;
    for (NamedProgram& p : programs)
        p.handle = 0xFFFF;
    maskTextures.clear();
    flatBatch.count = noiseBatch.count = rampBatch.count = sphereBatch.count = glassBatch.count = 0;
    lineBatch.clear();
    texturedBatches.clear();
    glassVertices.clear();
    batchBounds = previousBatchBounds = BatchBounds{};
    setDepthSlice(-1);
    stencilRef = 0;
    depthSlicesOn = primitivesDrawn = darknessDrawn = false;
}
