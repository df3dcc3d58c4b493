// Helpers of the rendering library's tests: a hidden GL window, small render targets read back as
// top-row-first RGBA, the embedded test programs and quads in target pixels.
#pragma once
#include "gpu/gpu.h"
#include "support/gpuWindow.h"

#include "gpuTestShadersEmbedded.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace gpuTest {

using Rgba = std::array<uint8_t, 4>;
constexpr Rgba Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255}, Black{0, 0, 0, 255};

inline const gpuTestShaders::EmbeddedRow* findShader(const std::string& name) {
    for (size_t i = 0; i < gpuTestShaders::embeddedFileCount; ++i)
        if (name == gpuTestShaders::embeddedFiles[i].name)
            return &gpuTestShaders::embeddedFiles[i];
    return nullptr;
}

inline gpu::ProgramHandle loadProgram(const std::string& vs, const std::string& fs) {
    const auto* vertex = findShader(vs + ".glsl");
    const auto* fragment = findShader(fs + ".glsl");
    if (!vertex || !fragment)
        return {};
    const gpu::ShaderHandle vertexShader =
        gpu::createShader(gpu::ShaderStage::Vertex, gpu::makeRef(vertex->bytes, uint32_t(vertex->size)));
    const gpu::ShaderHandle fragmentShader =
        gpu::createShader(gpu::ShaderStage::Fragment, gpu::makeRef(fragment->bytes, uint32_t(fragment->size)));
    return gpu::createProgram(vertexShader, fragmentShader, true);
}

// Vertex of the colour programs: position in target pixels (top-left origin), colour as bytes.
struct ColourVertex {
    float x, y, z;
    uint32_t abgr; // bytes in memory: r, g, b, a
};
inline const gpu::VertexLayout& colourLayout() {
    static gpu::VertexLayout layout = gpu::VertexLayout()
                                          .begin()
                                          .add(gpu::Attrib::Position, 3, gpu::AttribType::Float)
                                          .add(gpu::Attrib::Color0, 4, gpu::AttribType::Uint8, true)
                                          .end();
    return layout;
}
inline uint32_t packColour(Rgba c) { return uint32_t(c[0]) | c[1] << 8 | c[2] << 16 | uint32_t(c[3]) << 24; }

// Two triangles over a rectangle of target pixels, both clockwise on screen; no culling is asked.
inline void setQuad(float x0, float y0, float x1, float y1, float z, Rgba colour) {
    gpu::TransientVertexBuffer vertices;
    gpu::TransientIndexBuffer indices;
    gpu::allocTransientVertexBuffer(&vertices, 4, colourLayout());
    gpu::allocTransientIndexBuffer(&indices, 6);
    ASSERT_EQ(vertices.size, 4 * sizeof(ColourVertex));
    ASSERT_EQ(indices.size, 12u);
    const uint32_t c = packColour(colour);
    const ColourVertex quad[4] = {{x0, y0, z, c}, {x1, y0, z, c}, {x1, y1, z, c}, {x0, y1, z, c}};
    std::memcpy(vertices.data, quad, sizeof(quad));
    const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(indices.data, order, sizeof(order));
    gpu::setVertexBuffer(&vertices);
    gpu::setIndexBuffer(&indices);
}

// Vertex of the texture programs.
struct TexturedVertex {
    float x, y, z, u, v;
};
inline const gpu::VertexLayout& texturedLayout() {
    static gpu::VertexLayout layout = gpu::VertexLayout()
                                          .begin()
                                          .add(gpu::Attrib::Position, 3, gpu::AttribType::Float)
                                          .add(gpu::Attrib::TexCoord0, 2, gpu::AttribType::Float)
                                          .end();
    return layout;
}
// A rectangle with texture coordinates 0..1 from its top-left corner, as a triangle strip
// (draw it with StatePrimitiveTriStrip).
inline void setTexturedQuad(float x0, float y0, float x1, float y1) {
    gpu::TransientVertexBuffer vertices;
    gpu::allocTransientVertexBuffer(&vertices, 4, texturedLayout());
    ASSERT_EQ(vertices.size, 4 * sizeof(TexturedVertex));
    const TexturedVertex strip[4] = {{x0, y1, 0, 0, 1}, {x0, y0, 0, 0, 0}, {x1, y1, 0, 1, 1}, {x1, y0, 0, 1, 0}};
    std::memcpy(vertices.data, strip, sizeof(strip));
    gpu::setVertexBuffer(&vertices);
}

// An RGBA8 render target, with a depth and stencil texture when asked.
struct Target {
    uint16_t width = 0, height = 0;
    gpu::TextureHandle colour, depth;
    gpu::FrameBufferHandle frameBuffer;
};
inline Target makeTarget(uint16_t width, uint16_t height, bool withDepth = false) {
    Target target;
    target.width = width;
    target.height = height;
    target.colour = gpu::createTexture2D(width, height, false, gpu::TextureFormat::RGBA8,
                                         gpu::TextureRenderTarget | gpu::TextureReadBack | gpu::SamplerClamp);
    gpu::TextureHandle textures[2] = {target.colour};
    if (withDepth) {
        target.depth = gpu::createTexture2D(width, height, false, gpu::TextureFormat::D24S8, gpu::TextureRenderTarget);
        textures[1] = target.depth;
    }
    target.frameBuffer = gpu::createFrameBuffer(withDepth ? 2 : 1, textures, true);
    return target;
}

// A view drawing into the target with pixel coordinates from its top-left corner.
inline void setupView(gpu::ViewId view, const Target& target, uint16_t clearFlags = gpu::ClearNone, uint32_t rgba = 0x000000FF) {
    gpu::setViewFrameBuffer(view, target.frameBuffer);
    gpu::setViewRect(view, 0, 0, target.width, target.height);
    gpu::setViewClear(view, clearFlags, rgba, 1.0f, 0);
    float projection[16];
    gpu::orthoMatrix(projection, 0, target.width, target.height, 0, 0, 1, gpu::getCaps()->homogeneousDepth);
    gpu::setViewTransform(view, nullptr, projection);
}

// Reads a texture back, submitting frames until the data is there; rows come top row first.
inline std::vector<uint8_t> readPixels(gpu::TextureHandle texture, uint16_t width, uint16_t height, uint32_t bytesPerTexel = 4) {
    std::vector<uint8_t> stored(size_t(width) * height * bytesPerTexel, 0xCD);
    const uint32_t ready = gpu::readTexture(texture, stored.data());
    EXPECT_NE(ready, 0u);
    for (int i = 0; i < 4 && gpu::frame() < ready; ++i) {
    }
    if (!gpu::getCaps()->originBottomLeft)
        return stored;
    std::vector<uint8_t> upright(stored.size());
    const size_t row = size_t(width) * bytesPerTexel;
    for (uint16_t y = 0; y < height; ++y)
        std::memcpy(&upright[y * row], &stored[(height - 1 - y) * row], row);
    return upright;
}

inline Rgba pixel(const std::vector<uint8_t>& pixels, uint16_t width, int x, int y) {
    const size_t at = (size_t(y) * width + x) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

// A hidden GL window and the library started on it, rendering on the test's thread.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override {
        gpu::Init settings;
        settings.transientVertexBytes = 1 << 20;
        settings.transientIndexBytes = 1 << 18;
        ASSERT_TRUE(gl.open(32, 32, settings)) << gl.error;
    }
    void TearDown() override {
        if (gl.isOpen()) {
            EXPECT_EQ(gpu::getStats().glErrors, 0u);
        }
        gl.close();
    }
    GpuWindow gl;
};

} // namespace gpuTest
