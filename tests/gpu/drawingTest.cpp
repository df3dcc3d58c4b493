// What the OpenGL back end puts in the pixels: clears, quads, palettes, culling, stencil, scissor,
// blits, view order, uniforms, blending and sampling.
#include "gpuTestKit.h"

#include <algorithm>

using namespace gpuTest;

namespace {

constexpr uint64_t PlainState = gpu::StateWriteRgb | gpu::StateWriteA;

// Every pixel of the picture against the colour a function gives for it.
template <class Expected>
void expectPicture(const std::vector<uint8_t>& pixels, uint16_t width, uint16_t height, Expected expected) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba want = expected(x, y);
            ASSERT_EQ(pixel(pixels, width, x, y), want) << "at " << x << "," << y;
        }
}

} // namespace

TEST_F(GlTest, ClearRunsOnceAtTheViewStartInsideItsRect) {
    const Target target = makeTarget(8, 8);
    const gpu::ProgramHandle program = loadProgram("colour_vs", "colour_fs");
    setupView(1, target, gpu::ClearColor, 0xFF0000FF);
    setupView(2, target, gpu::ClearColor, 0x00FF00FF);
    gpu::setViewRect(2, 5, 1, 3, 2);                   // top-left origin
    setupView(3, target, gpu::ClearColor, 0x0000FFFF); // neither touched nor drawn to: never runs
    setQuad(0, 4, 4, 8, 0, Blue);
    gpu::setState(PlainState);
    gpu::submit(1, program);
    setQuad(0, 6, 2, 8, 0, Green); // a second draw of the same view must not clear the first away
    gpu::setState(PlainState);
    gpu::submit(1, program);
    gpu::touch(2);
    gpu::frame();
    const auto pixels = readPixels(target.colour, 8, 8);
    expectPicture(pixels, 8, 8, [](int x, int y) {
        if (x >= 5 && y >= 1 && y < 3)
            return Green;
        if (x < 2 && y >= 6)
            return Green;
        if (x < 4 && y >= 4)
            return Blue;
        return Red;
    });
}

TEST_F(GlTest, IndexedQuadsKeepTheirColourAndDepthTestsDecide) {
    const Target target = makeTarget(8, 8, true);
    const gpu::ProgramHandle program = loadProgram("colour_vs", "colour_fs");
    setupView(0, target, gpu::ClearColor | gpu::ClearDepth, 0x000000FF);
    const Rgba teal{0x33, 0x66, 0x99, 0xFF};
    setQuad(0, 0, 6, 6, 0.2f, teal); // near, writes depth
    gpu::setState(PlainState | gpu::StateWriteZ | gpu::StateDepthLEqual);
    gpu::submit(0, program);
    setQuad(2, 2, 8, 8, 0.8f, Green); // farther: hidden where the near quad is
    gpu::setState(PlainState | gpu::StateWriteZ | gpu::StateDepthLEqual);
    gpu::submit(0, program);
    setQuad(0, 7, 8, 8, 0.9f, Red); // farthest, but passes always
    gpu::setState(PlainState | gpu::StateDepthAlways);
    gpu::submit(0, program);
    gpu::frame();
    const auto pixels = readPixels(target.colour, 8, 8);
    expectPicture(pixels, 8, 8, [&](int x, int y) {
        if (y == 7)
            return Red;
        if (x < 6 && y < 6)
            return teal;
        if (x >= 2 && y >= 2)
            return Green;
        return Black;
    });
}

TEST_F(GlTest, IndexPictureThroughAPaletteGivesExactColours) {
    const Target target = makeTarget(8, 8);
    const gpu::ProgramHandle program = loadProgram("texture_vs", "palette_fs");
    const gpu::UniformHandle indexSampler = gpu::createUniform("s_index", gpu::UniformType::Sampler);
    const gpu::UniformHandle paletteSampler = gpu::createUniform("s_palette", gpu::UniformType::Sampler);

    // 256 colours, 3 bytes each, one colour per row of a 3 x 256 texture.
    uint8_t palette[768];
    for (int i = 0; i < 256; ++i) {
        palette[i * 3] = uint8_t(i);
        palette[i * 3 + 1] = uint8_t(255 - i);
        palette[i * 3 + 2] = uint8_t(i * 7);
    }
    const gpu::TextureHandle paletteTexture = gpu::createTexture2D(3, 256, false, gpu::TextureFormat::R8U, gpu::SamplerPoint);
    gpu::updateTexture2D(paletteTexture, 0, 0, 3, 256, gpu::copy(palette, sizeof(palette)));

    // The index picture comes from a wider source image: rows 11 bytes apart, only 8 used.
    const gpu::TextureHandle indexTexture = gpu::createTexture2D(8, 8, false, gpu::TextureFormat::R8U, gpu::SamplerPoint,
                                                                 gpu::copy(std::vector<uint8_t>(64, 0).data(), 64));
    std::vector<uint8_t> source(11 * 8, 0xEE);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            source[y * 11 + x] = uint8_t((x * 37 + y * 91 + 5) & 0xFF);
    gpu::updateTexture2D(indexTexture, 0, 0, 8, 8, gpu::copy(source.data(), uint32_t(source.size())), 11);

    setupView(0, target, gpu::ClearColor, 0x000000FF);
    setTexturedQuad(0, 0, 8, 8);
    gpu::setTexture(0, indexSampler, indexTexture);
    gpu::setTexture(1, paletteSampler, paletteTexture);
    gpu::setState(PlainState | gpu::StatePrimitiveTriStrip);
    gpu::submit(0, program);
    gpu::frame();
    const auto pixels = readPixels(target.colour, 8, 8);
    expectPicture(pixels, 8, 8, [&](int x, int y) {
        const int index = source[y * 11 + x];
        return Rgba{palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2], 255};
    });
}

TEST_F(GlTest, CullingFollowsTheWindingOnScreen) {
    struct Case {
        uint64_t cull;
        bool clockwiseDrawn, counterClockwiseDrawn;
    };
    const Case cases[] = {{0, true, true}, {gpu::StateCullCw, false, true}, {gpu::StateCullCcw, true, false}};
    const gpu::ProgramHandle program = loadProgram("colour_vs", "colour_fs");
    for (const Case& c : cases) {
        const Target target = makeTarget(8, 4);
        setupView(0, target, gpu::ClearColor, 0x000000FF);
        const uint32_t green = packColour(Green);
        // Left: top-left, top-right, bottom-left runs clockwise on screen. Right: the reverse.
        const ColourVertex triangles[6] = {{0, 0, 0, green}, {4, 0, 0, green}, {0, 4, 0, green},
                                           {4, 0, 0, green}, {4, 4, 0, green}, {8, 0, 0, green}};
        gpu::TransientVertexBuffer vertices;
        gpu::allocTransientVertexBuffer(&vertices, 6, colourLayout());
        std::memcpy(vertices.data, triangles, sizeof(triangles));
        gpu::setVertexBuffer(&vertices);
        gpu::setState(PlainState | c.cull);
        gpu::submit(0, program);
        gpu::frame();
        const auto pixels = readPixels(target.colour, 8, 4);
        EXPECT_EQ(pixel(pixels, 8, 0, 0), c.clockwiseDrawn ? Green : Black) << "cull " << c.cull;
        EXPECT_EQ(pixel(pixels, 8, 6, 0), c.counterClockwiseDrawn ? Green : Black) << "cull " << c.cull;
        gpu::destroy(target.frameBuffer);
    }
}

TEST_F(GlTest, StencilKeepsLaterDrawsInsideAndScissorCutsThem) {
    const Target target = makeTarget(8, 8, true);
    const gpu::ProgramHandle program = loadProgram("colour_vs", "colour_fs");
    setupView(0, target, gpu::ClearColor | gpu::ClearDepth | gpu::ClearStencil, 0x000000FF);
    // Writes stencil 7 over the left half, no colour.
    setQuad(0, 0, 4, 8, 0, Blue);
    gpu::setState(0);
    gpu::setStencil(gpu::StencilTestAlways | gpu::stencilRef(7) | gpu::stencilReadMask(0xFF) |
                    gpu::stencilOps(gpu::StencilOpKeep, gpu::StencilOpKeep, gpu::StencilOpReplace));
    gpu::submit(0, program);
    // Red only where the stencil holds 7.
    setQuad(0, 0, 8, 8, 0, Red);
    gpu::setState(PlainState);
    gpu::setStencil(gpu::StencilTestEqual | gpu::stencilRef(7) | gpu::stencilReadMask(0xFF) |
                    gpu::stencilOps(gpu::StencilOpKeep, gpu::StencilOpKeep, gpu::StencilOpKeep));
    gpu::submit(0, program);
    // Green over everything, cut to a scissor given from the top-left corner.
    setQuad(0, 0, 8, 8, 0, Green);
    gpu::setState(PlainState);
    gpu::setScissor(3, 1, 4, 2);
    gpu::submit(0, program);
    gpu::frame();
    const auto pixels = readPixels(target.colour, 8, 8);
    expectPicture(pixels, 8, 8, [](int x, int y) {
        if (x >= 3 && x < 7 && y >= 1 && y < 3)
            return Green;
        return x < 4 ? Red : Black;
    });
}

// A picture 8 x 12 placed 3 rows above an 8 x 8 target: its rows 3..10 land on the target, its
// scissors count from its own corner; a second view replays its draws into the picture's top rows
// of a target of the picture's size, cut by that view's rect.
TEST_F(GlTest, APlacedPictureReachesAboveItsTargetAndAReplayDrawsItAgain) {
    const Target window = makeTarget(8, 8), whole = makeTarget(8, 12);
    const gpu::ProgramHandle program = loadProgram("colour_vs", "colour_fs");
    float projection[16];
    gpu::orthoMatrix(projection, 0, 8, 12, 0, 0, 1, gpu::getCaps()->homogeneousDepth);
    setupView(4, whole, gpu::ClearColor, 0xFFFFFFFF); // all of the second target white first
    gpu::touch(4);
    setupView(5, window, gpu::ClearColor, 0xFF0000FF);
    gpu::setViewPlacement(5, 0, -3, 8, 12);
    gpu::setViewTransform(5, nullptr, projection);
    setupView(6, whole, gpu::ClearColor, 0x000000FF);
    gpu::setViewRect(6, 0, 0, 8, 3);
    gpu::setViewPlacement(6, 0, 0, 8, 12);
    gpu::setViewTransform(6, nullptr, projection);
    gpu::setViewReplay(6, 5);
    setQuad(0, 0, 4, 12, 0, Green); // the picture's left half, all its rows
    gpu::setState(PlainState);
    gpu::submit(5, program);
    setQuad(0, 0, 8, 12, 0, Blue); // cut to the picture's rows 2..5 on the right
    gpu::setState(PlainState);
    gpu::setScissor(4, 2, 4, 4);
    gpu::submit(5, program);
    gpu::frame();
    // The picture's row r: green on the left, blue on the right in rows 2..5, else the view's clear.
    const auto pictureRow = [](int x, int r, Rgba cleared) { return x < 4 ? Green : r >= 2 && r < 6 ? Blue : cleared; };
    expectPicture(readPixels(window.colour, 8, 8), 8, 8, [&](int x, int y) { return pictureRow(x, y + 3, Red); });
    expectPicture(readPixels(whole.colour, 8, 12), 8, 12, [&](int x, int y) {
        return y < 3 ? pictureRow(x, y, Black) : Rgba{255, 255, 255, 255};
    });
    // Back on its rect, the view draws as before: the picture is the target.
    gpu::setViewPlacement(5, 0, 0, 0, 0);
    gpu::setViewReplay(6, gpu::InvalidHandle);
    setupView(5, window, gpu::ClearColor, 0xFF0000FF);
    setQuad(0, 0, 4, 8, 0, Green);
    gpu::setState(PlainState);
    gpu::setScissor(0, 2, 8, 2);
    gpu::submit(5, program);
    gpu::touch(6);
    gpu::frame();
    expectPicture(readPixels(window.colour, 8, 8), 8, 8, [](int x, int y) { return x < 4 && y >= 2 && y < 4 ? Green : Red; });
    expectPicture(readPixels(whole.colour, 8, 12), 8, 12,
                  [](int, int y) { return y < 3 ? Black : Rgba{255, 255, 255, 255}; }); // no draw replayed
}

TEST_F(GlTest, BlitsOfAViewRunBeforeItsDrawsAndReadBackArrives) {
    const Target source = makeTarget(8, 8);
    const Target copy = makeTarget(8, 8);
    const gpu::ProgramHandle program = loadProgram("colour_vs", "colour_fs");
    setupView(1, source, gpu::ClearColor, 0xFF0000FF);
    setQuad(0, 0, 2, 2, 0, Blue);
    gpu::setState(PlainState);
    gpu::submit(1, program);
    // View 2 copies the finished source picture, then draws a green corner over the copy.
    setupView(2, copy);
    gpu::blit(2, copy.colour, 0, 0, source.colour);
    setQuad(6, 6, 8, 8, 0, Green);
    gpu::setState(PlainState);
    gpu::submit(2, program);
    gpu::frame();
    const auto pixels = readPixels(copy.colour, 8, 8);
    expectPicture(pixels, 8, 8, [](int x, int y) {
        if (x >= 6 && y >= 6)
            return Green;
        return x < 2 && y < 2 ? Blue : Red;
    });

    // A part of a texture lands at the texel position given, counted as the texture stores its rows.
    std::vector<uint8_t> texels(4 * 4 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint8_t(i * 3);
    const gpu::TextureHandle small = gpu::createTexture2D(4, 4, false, gpu::TextureFormat::RGBA8, gpu::TextureNone,
                                                          gpu::copy(texels.data(), uint32_t(texels.size())));
    const gpu::TextureHandle big =
        gpu::createTexture2D(8, 8, false, gpu::TextureFormat::RGBA8, gpu::TextureBlitDestination | gpu::TextureReadBack,
                             gpu::copy(std::vector<uint8_t>(256, 0).data(), 256));
    gpu::blit(3, big, 5, 6, small, 1, 2, 3, 2);
    std::vector<uint8_t> stored(256, 0xCD);
    const uint32_t ready = gpu::readTexture(big, stored.data());
    while (gpu::frame() < ready) {
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 5 && y >= 6;
            for (int c = 0; c < 4; ++c) {
                const uint8_t want = inside ? texels[((y - 6 + 2) * 4 + (x - 5 + 1)) * 4 + c] : 0;
                ASSERT_EQ(stored[(y * 8 + x) * 4 + c], want) << x << "," << y;
            }
        }
}

TEST_F(GlTest, ViewsRunInIdOrderWhateverTheSubmissionOrder) {
    const Target target = makeTarget(8, 8);
    const gpu::ProgramHandle program = loadProgram("colour_vs", "colour_fs");
    setupView(9, target);
    setupView(3, target, gpu::ClearColor, 0x000000FF);
    setQuad(0, 0, 4, 4, 0, Red); // submitted first, to the later view: lands on top
    gpu::setState(PlainState);
    gpu::submit(9, program);
    setQuad(0, 0, 4, 8, 0, Green);
    gpu::setState(PlainState);
    gpu::submit(3, program);
    gpu::setViewClear(3, gpu::ClearColor, 0x0000FFFF); // the last setting of the frame holds
    gpu::frame();
    const auto pixels = readPixels(target.colour, 8, 8);
    expectPicture(pixels, 8, 8, [](int x, int y) {
        if (x < 4 && y < 4)
            return Red;
        return x < 4 ? Green : Blue;
    });
}

TEST_F(GlTest, UniformsStickAndEachDrawSeesTheValueOfItsSubmit) {
    const Target target = makeTarget(8, 2);
    const gpu::ProgramHandle program = loadProgram("colour_vs", "tint_fs");
    const gpu::UniformHandle tint = gpu::createUniform("u_tint", gpu::UniformType::Vec4);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    setupView(1, target, gpu::ClearColor, 0x000000FF);
    gpu::touch(1);
    setupView(2, target);
    setupView(5, target);
    auto draw = [&](gpu::ViewId view, float x0, float y0) {
        setQuad(x0, y0, x0 + 2, y0 + 1, 0, Black);
        gpu::setState(PlainState);
        gpu::submit(view, program);
    };
    gpu::setUniform(tint, red);
    draw(5, 0, 0);
    draw(5, 2, 0); // not set again: still red
    gpu::setUniform(tint, green);
    draw(2, 4, 0);               // runs before view 5 but keeps its own value
    gpu::setUniform(tint, blue); // no draw follows in this frame
    gpu::frame();
    draw(2, 0, 1); // the next frame starts from the last value
    gpu::frame();
    const auto pixels = readPixels(target.colour, 8, 2);
    EXPECT_EQ(pixel(pixels, 8, 0, 0), Red);
    EXPECT_EQ(pixel(pixels, 8, 3, 0), Red);
    EXPECT_EQ(pixel(pixels, 8, 5, 0), Green);
    EXPECT_EQ(pixel(pixels, 8, 7, 0), Black);
    EXPECT_EQ(pixel(pixels, 8, 1, 1), Blue);
    EXPECT_EQ(pixel(pixels, 8, 3, 1), Black);
}

TEST_F(GlTest, BlendModesMixWithWhatIsThere) {
    struct Case {
        const char* name;
        uint64_t blend;
        uint32_t factor;
        Rgba source;
        Rgba expected;
    };
    // Drawn over opaque blue.
    const Case cases[] = {
        {"alpha", gpu::StateBlendAlpha, 0, {255, 0, 0, 128}, {128, 0, 127, 255}},
        {"factor", gpu::StateBlendFactor, 0x40404040, {255, 0, 0, 255}, {64, 0, 191, 255}},
        {"premultiplied", gpu::StateBlendPremultiplied, 0, {100, 0, 0, 128}, {100, 0, 127, 255}},
        {"none", 0, 0, {10, 20, 30, 40}, {10, 20, 30, 255}},
    };
    const gpu::ProgramHandle program = loadProgram("colour_vs", "colour_fs");
    const Target target = makeTarget(4, 1);
    for (int i = 0; i < 4; ++i) {
        // One view per case, each clearing only its own column.
        setupView(gpu::ViewId(10 + i), target, gpu::ClearColor, 0x0000FFFF);
        gpu::setViewRect(gpu::ViewId(10 + i), uint16_t(i), 0, 1, 1);
        setQuad(0, 0, 4, 1, 0, cases[i].source);
        gpu::setState(gpu::StateWriteRgb | cases[i].blend, cases[i].factor);
        gpu::submit(gpu::ViewId(10 + i), program);
    }
    gpu::frame();
    const auto pixels = readPixels(target.colour, 4, 1);
    for (int i = 0; i < 4; ++i) {
        const Rgba got = pixel(pixels, 4, i, 0);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got[c], cases[i].expected[c], 1) << cases[i].name << " channel " << c;
    }
}

TEST_F(GlTest, SamplingIsPointOrLinearAsTheTextureOrTheBindSays) {
    const gpu::ProgramHandle program = loadProgram("texture_vs", "image_fs");
    const gpu::UniformHandle image = gpu::createUniform("s_image", gpu::UniformType::Sampler);
    const uint8_t texels[8] = {0, 0, 0, 255, 255, 255, 255, 255}; // black, white
    const gpu::TextureHandle texture =
        gpu::createTexture2D(2, 1, false, gpu::TextureFormat::RGBA8, gpu::SamplerPoint | gpu::SamplerClamp, gpu::copy(texels, 8));
    const Target pointTarget = makeTarget(8, 1), linearTarget = makeTarget(8, 1);
    setupView(0, pointTarget);
    setTexturedQuad(0, 0, 8, 1);
    gpu::setTexture(0, image, texture);
    gpu::setState(PlainState | gpu::StatePrimitiveTriStrip);
    gpu::submit(0, program);
    setupView(1, linearTarget);
    setTexturedQuad(0, 0, 8, 1);
    gpu::setTexture(0, image, texture, uint32_t(gpu::SamplerClamp));
    gpu::setState(PlainState | gpu::StatePrimitiveTriStrip);
    gpu::submit(1, program);
    gpu::frame();
    const auto point = readPixels(pointTarget.colour, 8, 1);
    const auto linear = readPixels(linearTarget.colour, 8, 1);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(pixel(point, 8, x, 0)[0], x < 4 ? 0 : 255) << x;
    EXPECT_EQ(pixel(linear, 8, 0, 0)[0], 0);
    EXPECT_EQ(pixel(linear, 8, 7, 0)[0], 255);
    for (int x = 2; x < 6; ++x) {
        EXPECT_GT(pixel(linear, 8, x, 0)[0], pixel(linear, 8, x - 1, 0)[0]) << x;
        EXPECT_LT(pixel(linear, 8, x, 0)[0], 255) << x;
    }
}

// The window's picture copied every frame into one texture: each frame the texture holds the
// window as drawn, though only the boxes of the draws that changed are copied (none when nothing
// changed), and all of it again once the texture was written otherwise or the draws without a
// scissor changed.
TEST_F(GlTest, ACopyOfTheWindowEveryFrameHoldsEachPictureCopyingWhatChanged) {
    const gpu::ProgramHandle program = loadProgram("colour_vs", "colour_fs");
    const gpu::TextureHandle copy = gpu::createTexture2D(32, 32, false, gpu::TextureFormat::RGBA8,
                                                         gpu::TextureBlitDestination | gpu::TextureReadBack | gpu::SamplerClamp);
    float projection[16];
    gpu::orthoMatrix(projection, 0, 32, 32, 0, 0, 1, gpu::getCaps()->homogeneousDepth);
    struct Case {
        const char* what;
        Rgba ground;       // a quad over the whole window, no scissor
        int boxX, boxY;    // a 4 x 4 red quad drawn with a scissor of its size
        bool overwrite;    // the texture written with other texels before the frame
        const char* copied; // the part copied: "all", "none" or its size
        int placeY;         // the picture's top that many rows below the view's rect (same draws)
    };
    const Case cases[] = {
        {"the first copy", Blue, 2, 2, false, "all", 0},
        {"the box moved", Blue, 20, 10, false, "22 x 12", 0},
        {"nothing changed", Blue, 20, 10, false, "none", 0},
        {"the ground changed", Green, 20, 10, false, "all", 0},
        {"the texture was overwritten", Green, 20, 10, true, "all", 0},
        {"the box moved again", Green, 21, 10, false, "5 x 4", 0},
        {"the picture placed higher", Green, 21, 10, false, "all", -3},
    };
    // The frame of a case; the frames that wait for the texels draw it again, changing nothing.
    const auto drawCase = [&](const Case& c) {
        gpu::setViewFrameBuffer(0, gpu::FrameBufferHandle{});
        gpu::setViewRect(0, 0, 0, 32, 32);
        gpu::setViewPlacement(0, 0, int16_t(c.placeY), c.placeY ? 32 : 0, c.placeY ? 32 : 0);
        gpu::setViewClear(0, gpu::ClearColor, 0x000000FF, 1.0f, 0);
        gpu::setViewTransform(0, nullptr, projection);
        setQuad(0, 0, 32, 32, 0, c.ground);
        gpu::setState(PlainState);
        gpu::submit(0, program);
        setQuad(float(c.boxX), float(c.boxY), float(c.boxX + 4), float(c.boxY + 4), 0, Red);
        gpu::setState(PlainState);
        gpu::setScissor(uint16_t(c.boxX), uint16_t(c.boxY), 4, 4);
        gpu::submit(0, program);
        gpu::blitFromBackBuffer(5, copy, 0, 0, 0, 0, 32, 32);
        gpu::touch(5);
        return gpu::frame();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.overwrite) {
            std::vector<uint8_t> grey(32 * 32 * 4, 0x80);
            gpu::updateTexture2D(copy, 0, 0, 32, 32, gpu::copy(grey.data(), uint32_t(grey.size())));
        }
        std::vector<uint8_t> stored(32 * 32 * 4, 0xCD);
        const uint32_t ready = gpu::readTexture(copy, stored.data());
        gpu::setTrace(true);
        uint32_t done = drawCase(c);
        gpu::setTrace(false);
        std::string copied = "all";
        for (const std::string& line : gpu::takeTrace())
            if (unsigned w = 0, h = 0; std::sscanf(line.c_str(), "  only %u x %u", &w, &h) == 2)
                copied = w == 0 || h == 0 ? "none" : std::to_string(w) + " x " + std::to_string(h);
        for (int i = 0; i < 4 && done < ready; ++i)
            done = drawCase(c);
        ASSERT_GE(done, ready);
        EXPECT_EQ(copied, c.copied);
        std::vector<uint8_t> pixels(stored.size());
        for (int y = 0; y < 32; ++y) // top row first
            std::memcpy(&pixels[size_t(y) * 128], &stored[size_t(gpu::getCaps()->originBottomLeft ? 31 - y : y) * 128], 128);
        expectPicture(pixels, 32, 32, [&](int x, int y) {
            y -= c.placeY; // the picture's row shown there; below the picture, the view's clear
            if (y >= 32)
                return Black;
            return x >= c.boxX && x < c.boxX + 4 && y >= c.boxY && y < c.boxY + 4 ? Red : c.ground;
        });
    }
}

// A submission of resources alone makes them on the render side without a picture: the texture
// made before it is read back whole afterwards, and it counts as a frame that drew nothing.
TEST_F(GlTest, ResourcesSubmittedAloneAreMadeWithoutDrawing) {
    std::vector<uint8_t> texels(4 * 4 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint8_t(i * 13 + 7);
    const gpu::TextureHandle texture = gpu::createTexture2D(4, 4, false, gpu::TextureFormat::RGBA8, gpu::TextureReadBack,
                                                            gpu::copy(texels.data(), uint32_t(texels.size())));
    const uint32_t number = gpu::submitResources();
    EXPECT_GT(number, 0u);
    EXPECT_EQ(gpu::getStats().frameNumber, number);
    EXPECT_EQ(gpu::getStats().numDraws + gpu::getStats().numViews, 0u);
    std::vector<uint8_t> stored(texels.size(), 0xCD);
    const uint32_t ready = gpu::readTexture(texture, stored.data());
    uint32_t done = 0;
    for (int i = 0; i < 4 && done < ready; ++i)
        done = gpu::frame();
    ASSERT_GE(done, ready);
    EXPECT_EQ(stored, texels);
}

// The window's draws in a submission of resources are rehearsed: the window holds the same picture
// before and after them (copied out of it in the same frame, around the view that clears and draws
// it), and they count as rehearsed, not drawn; a target's draw in the same submission is drawn, and
// the rehearsed draw draws into the window in the next frame.
TEST_F(GlTest, WindowDrawsSubmittedWithResourcesAreRehearsedAndLeaveTheWindowAsItWas) {
    const gpu::ProgramHandle program = loadProgram("colour_vs", "colour_fs");
    const uint64_t copyFlags = gpu::TextureBlitDestination | gpu::TextureReadBack | gpu::SamplerClamp;
    const gpu::TextureHandle before = gpu::createTexture2D(32, 32, false, gpu::TextureFormat::RGBA8, copyFlags);
    const gpu::TextureHandle after = gpu::createTexture2D(32, 32, false, gpu::TextureFormat::RGBA8, copyFlags);
    const Target target = makeTarget(8, 8);
    float projection[16];
    gpu::orthoMatrix(projection, 0, 32, 32, 0, 0, 1, gpu::getCaps()->homogeneousDepth);
    const Rgba teal{0x33, 0x66, 0x99, 0xFF};
    const auto drawWindow = [&] {
        gpu::setViewFrameBuffer(2, gpu::FrameBufferHandle{});
        gpu::setViewRect(2, 0, 0, 32, 32);
        gpu::setViewClear(2, gpu::ClearColor, 0xFF0000FF, 1.0f, 0);
        gpu::setViewTransform(2, nullptr, projection);
        setQuad(4, 4, 28, 28, 0, teal);
        gpu::setState(PlainState);
        gpu::submit(2, program);
    };
    gpu::blitFromBackBuffer(1, before, 0, 0, 0, 0, 32, 32);
    drawWindow();
    gpu::blitFromBackBuffer(3, after, 0, 0, 0, 0, 32, 32);
    setupView(4, target, gpu::ClearColor, 0x000000FF);
    setQuad(0, 0, 8, 8, 0, Green);
    gpu::setState(PlainState);
    gpu::submit(4, program);
    gpu::setTrace(true);
    gpu::submitResources();
    gpu::setTrace(false);
    const gpu::Stats stats = gpu::getStats();
    EXPECT_EQ(stats.numRehearsedDraws, 1u);
    EXPECT_EQ(stats.numDraws, 1u);
    const std::vector<std::string> trace = gpu::takeTrace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "view 2"), trace.end()); // without its clear
    EXPECT_NE(std::find(trace.begin(), trace.end(), "rehearse view 2 program " + std::to_string(program.idx) + " vertices 6"),
              trace.end());
    const auto windowBefore = readPixels(before, 32, 32), windowAfter = readPixels(after, 32, 32);
    EXPECT_EQ(windowAfter, windowBefore);
    EXPECT_NE(pixel(windowAfter, 32, 16, 16), teal);
    expectPicture(readPixels(target.colour, 8, 8), 8, 8, [](int, int) { return Green; });

    drawWindow();
    gpu::blitFromBackBuffer(3, after, 0, 0, 0, 0, 32, 32);
    gpu::frame();
    EXPECT_EQ(gpu::getStats().numRehearsedDraws, 0u);
    const auto drawn = readPixels(after, 32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) { // the quad, and the window's clear around it
            const bool quad = x >= 4 && x < 28 && y >= 4 && y < 28;
            ASSERT_EQ(pixel(drawn, 32, x, y), quad ? teal : Red) << "at " << x << "," << y;
        }
}
