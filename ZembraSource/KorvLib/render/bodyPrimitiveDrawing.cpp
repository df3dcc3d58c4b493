// The drawing function of each body primitive kind, and the textures of textured polygons.
#include "render/bodyPrimitives.h"

#include "render/renderBackend.h"
#include "render/render.h"

#include "data/data.h"

#include <cstdlib>

// Turns each projected body primitive into a back-end call: lines and spheres are queued, and
// polygons go out textured, shaded or in plain colour. Drawers are reached through
// bodyPrimitiveTable and read only the record they get, so its vertices must already be in screen
// space. Textured polygons take their pixels from bodyTexture, which fills this map on first use.
// replaceBodyTexture overwrites a slot and releases the texture held under that number.
std::map<int, std::vector<uint8_t>> bodyTexturePixels;

namespace {

constexpr int textureRowBytes = 256;

float perspectiveRadius(float size, float depth) {
    const CameraView camera = getCameraView();
    const float seen = float(camera.distance) + depth; // depth already holds the distance once
    // With focalX 600, distance 1000 and depth 2000, size 20 gives 20 * 600 / 3000 = 4. A sum of
    // zero or less gives radius 0 instead of a division by zero or a negative radius.
    return seen > 0 ? size * float(camera.focalX) / seen : 0;
}

void drawBodyLine(const RenderPrimitive& r) {
    queueLine(r.vertices[0][0], r.vertices[0][1], r.vertices[0][2], r.vertices[1][0], r.vertices[1][1], r.vertices[1][2],
              r.colour);
}

void drawBodyPolygon(const RenderPrimitive& r) {
    const float* vertices = &r.vertices[0][0];
    if (r.kind != 1 && r.texture >= 0) {
        const std::vector<uint8_t>& pixels = bodyTexture(r.texture);
        // Without pixels the polygon falls through to the untextured drawing below.
        if (!pixels.empty()) {
            drawTexturedPolygon(vertices, r.vertexCount, r.texture, pixels.data(), int(pixels.size() / textureRowBytes),
                                r.textureCoordinates, r.shades, 0);
            return;
        }
    }
    if (r.kind == 9)
        drawTexturedPolygon(vertices, r.vertexCount, -1, nullptr, 0, nullptr, r.shades, r.colour);
    else
        drawPolygonPrimitive(vertices, r.vertexCount, r.colour, r.material, &r.modelPoints[0][0]);
}

void drawBodyPoint(const RenderPrimitive& r) {
    queueSphere(r.vertices[0][0], r.vertices[0][1], r.vertices[0][2], r.colour, r.material, 0.3f);
}

void drawBodySphere(const RenderPrimitive& r) {
    queueSphere(r.vertices[0][0], r.vertices[0][1], r.vertices[0][2], r.colour, r.material,
                        perspectiveRadius(float(r.size), r.vertices[0][2]));
}

void drawBodyBigPoint(const RenderPrimitive& r) {
    queueSphere(r.vertices[0][0], r.vertices[0][1], r.vertices[0][2], r.colour, r.material, 1.0f);
}

void drawBodyPerspectivePoint(const RenderPrimitive& r) {
    queueSphere(r.vertices[0][0], r.vertices[0][1], r.vertices[0][2], r.colour, r.material,
                        perspectiveRadius(20, r.vertices[0][2]));
}

} // namespace

// The fifth and sixth entries are null, so a caller must test the entry before calling it.
const BodyPrimitiveDrawer bodyPrimitiveTable[bodyPrimitiveKinds] = {
    drawBodyLine,     drawBodyPolygon,          drawBodyPoint,   drawBodySphere,  nullptr,         nullptr,
    drawBodyBigPoint, drawBodyPerspectivePoint, drawBodyPolygon, drawBodyPolygon, drawBodyPolygon,
};

const std::vector<uint8_t>& bodyTexture(int number) {
    auto found = bodyTexturePixels.find(number);
    if (found != bodyTexturePixels.end())
        return found->second;
    // A missing or short entry keeps its empty slot, so that it is not looked up again.
    std::vector<uint8_t>& pixels = bodyTexturePixels[number];
    const PakEntry entry = loadPakEntry("TEXTURES", number);
    // Only whole rows are kept: 1000 bytes give 3 rows, 768 bytes.
    if (entry.bytes && entry.size >= textureRowBytes)
        pixels.assign(entry.bytes, entry.bytes + size_t(entry.size / textureRowBytes) * textureRowBytes);
    std::free(entry.bytes);
    return pixels;
}

void replaceBodyTexture(int number, const std::vector<uint8_t>& pixels) {
    // The assignment may move the pixels, so pointers taken from this slot earlier no longer hold.
    bodyTexturePixels[number] = pixels;
    releaseTexturedPolygonTexture(number);
}
