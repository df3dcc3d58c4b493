// Views that keep their targets from frame to frame: a scene, a half-size pass reading it around each
// pixel and a full-size pass reading both, played through a sequence of frames. Each target after
// each frame equals, texel for texel, the same frames drawn whole; what the scene redraws is only
// what changed.
#include "gpuTestKit.h"

using namespace gpuTest;

namespace keptTargetsTest {

constexpr gpu::ViewId BlitView = 9, SceneView = 10, HalfView = 11, UpView = 12;

// One frame of the sequence.
struct Step {
    const char* what;
    int bodyX, bodyY;  // a 6 x 4 quad with a scissor of its size; -1: none
    int ground;        // the background's pattern (a new one updates its texture)
    bool blit;         // texels copied into the scene's colour before the scene view
    bool halfRuns;     // the half-size pass draws this frame
    uint16_t size;     // the scene's size (a new one makes new targets)
    const char* scene; // what the scene view redraws: "all", "none" or its size
};

const Step steps[] = {
    {"the first frame", 4, 4, 1, false, true, 32, "all"},
    {"the body moved", 10, 8, 1, false, true, 32, "12 x 8"},
    {"nothing changed", 10, 8, 1, false, true, 32, "none"},
    {"the body gone", -1, -1, 1, false, true, 32, "6 x 4"},
    {"a body appeared", 20, 22, 1, false, true, 32, "6 x 4"},
    {"the background changed", 20, 22, 2, false, true, 32, "all"},
    {"the body moved", 18, 21, 2, false, true, 32, "8 x 5"},
    {"a blit into the scene", 18, 21, 2, true, true, 32, "all"},
    {"the body moved", 2, 21, 2, false, true, 32, "22 x 4"},
    {"the half pass skipped", 3, 10, 2, false, false, 32, "7 x 15"},
    {"the half pass back", 3, 11, 2, false, true, 32, "6 x 5"},
    {"the body moved", 25, 1, 2, false, true, 32, "28 x 14"},
    {"another size", 25, 1, 2, false, true, 24, "all"},
    {"the body moved", 12, 3, 2, false, true, 24, "6 x 4"},
};

std::vector<uint8_t> groundTexels(uint16_t size, int pattern) {
    std::vector<uint8_t> texels(size_t(size) * size * 4);
    uint32_t seed = uint32_t(pattern) * 2654435761u;
    for (size_t i = 0; i < texels.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        texels[i] = (i % 4 == 3) ? 255 : uint8_t(seed >> 24);
    }
    return texels;
}

// A quad over a whole pass target; texture rows as the target stores them.
void passQuad(uint16_t width, uint16_t height) {
    gpu::TransientVertexBuffer vertices;
    gpu::allocTransientVertexBuffer(&vertices, 4, texturedLayout());
    ASSERT_EQ(vertices.size, 4 * sizeof(TexturedVertex));
    const bool flip = gpu::getCaps()->originBottomLeft;
    const float top = flip ? 1.0f : 0.0f, bottom = 1.0f - top, w = width, h = height;
    const TexturedVertex strip[4] = {{0, h, 0, 0, bottom}, {0, 0, 0, 0, top}, {w, h, 0, 1, bottom}, {w, 0, 0, 1, top}};
    std::memcpy(vertices.data, strip, sizeof(strip));
    gpu::setVertexBuffer(&vertices);
}

class KeptTargets : public GlTest {
protected:
    struct Played {
        std::vector<std::vector<uint8_t>> scene, half, up; // each target after each frame
        std::vector<std::string> redrawn;                  // the scene's, as the trace tells
        int passesCut = 0;                                 // frames whose later passes redrew a part
    };
    // The sequence from new targets on: kept (or all drawn whole), the half pass reading the scene
    // with the reach given (its taps read 2 texels away, filtered).
    Played play(bool whole, float halfReach) {
        const gpu::ProgramHandle colour = loadProgram("colour_vs", "colour_fs");
        const gpu::ProgramHandle image = loadProgram("texture_vs", "image_fs");
        const gpu::ProgramHandle taps = loadProgram("texture_vs", "taps_fs");
        const gpu::UniformHandle sImage = gpu::createUniform("s_image", gpu::UniformType::Sampler);
        const gpu::UniformHandle sOther = gpu::createUniform("s_other", gpu::UniformType::Sampler);
        const gpu::UniformHandle uTaps = gpu::createUniform("u_taps", gpu::UniformType::Vec4);
        const uint8_t black[4] = {0, 0, 0, 255};
        const gpu::TextureHandle none = gpu::createTexture2D(1, 1, false, gpu::TextureFormat::RGBA8, gpu::SamplerClamp, gpu::copy(black, 4));
        Played played;
        Target scene, half, up;
        gpu::TextureHandle ground, stripes;
        uint16_t size = 0;
        int pattern = 0;
        gpu::setKeptTargetsWhole(whole);
        for (const Step& step : steps) {
            if (step.size != size) {
                if (size) {
                    for (gpu::FrameBufferHandle f : {scene.frameBuffer, half.frameBuffer, up.frameBuffer})
                        gpu::destroy(f);
                    gpu::destroy(ground);
                    gpu::destroy(stripes);
                }
                size = step.size;
                scene = makeTarget(size, size, true);
                half = makeTarget(size / 2, size / 2);
                up = makeTarget(size, size);
                ground = gpu::createTexture2D(size, size, false, gpu::TextureFormat::RGBA8, gpu::SamplerPoint | gpu::SamplerClamp);
                const std::vector<uint8_t> lines = groundTexels(size, 99);
                stripes = gpu::createTexture2D(size, size, false, gpu::TextureFormat::RGBA8, gpu::SamplerPoint,
                                               gpu::copy(lines.data(), uint32_t(lines.size())));
                pattern = 0;
            }
            if (step.ground != pattern) {
                pattern = step.ground;
                const std::vector<uint8_t> texels = groundTexels(size, pattern);
                gpu::updateTexture2D(ground, 0, 0, size, size, gpu::copy(texels.data(), uint32_t(texels.size())));
            }
            if (step.blit)
                gpu::blit(BlitView, scene.colour, 0, 0, stripes, 0, 0, 8, 8);
            setupView(SceneView, scene, gpu::ClearColor | gpu::ClearDepth | gpu::ClearStencil, 0x102030FF);
            gpu::setViewKeepsTarget(SceneView, true);
            setTexturedQuad(0, 0, size, size);
            gpu::setTexture(0, sImage, ground);
            gpu::setState(gpu::StateWriteRgb | gpu::StateWriteA | gpu::StatePrimitiveTriStrip);
            gpu::submit(SceneView, image);
            if (step.bodyX >= 0) {
                setQuad(float(step.bodyX), float(step.bodyY), float(step.bodyX + 6), float(step.bodyY + 4), 0.5f, Red);
                gpu::setState(gpu::StateWriteRgb | gpu::StateWriteA | gpu::StateWriteZ | gpu::StateDepthLess);
                gpu::setScissor(uint16_t(step.bodyX), uint16_t(step.bodyY), 6, 4);
                gpu::submit(SceneView, colour);
            }
            if (step.halfRuns) {
                setupView(HalfView, half);
                gpu::setViewKeepsTarget(HalfView, true);
                gpu::setViewInput(HalfView, 0, SceneView, halfReach);
                const float texel[4] = {1.0f / size, 1.0f / size, 2.0f, 0.0f};
                gpu::setUniform(uTaps, texel);
                gpu::setTexture(0, sImage, scene.colour);
                gpu::setTexture(1, sOther, none);
                passQuad(half.width, half.height);
                gpu::setState(gpu::StateWriteRgb | gpu::StateWriteA | gpu::StatePrimitiveTriStrip);
                gpu::submit(HalfView, taps);
            }
            // Two texels of the half size away, filtered: 3 of its texels; the scene at the centre.
            setupView(UpView, up);
            gpu::setViewKeepsTarget(UpView, true);
            gpu::setViewInput(UpView, 0, HalfView, 3.0f);
            gpu::setViewInput(UpView, 1, SceneView, 1.0f);
            const float texel[4] = {2.0f / size, 2.0f / size, 2.0f, 0.5f};
            gpu::setUniform(uTaps, texel);
            gpu::setTexture(0, sImage, half.colour);
            gpu::setTexture(1, sOther, scene.colour);
            passQuad(up.width, up.height);
            gpu::setState(gpu::StateWriteRgb | gpu::StateWriteA | gpu::StatePrimitiveTriStrip);
            gpu::submit(UpView, taps);

            gpu::setTrace(true);
            gpu::frame();
            gpu::setTrace(false);
            std::string redrawn = "all";
            int view = -1;
            for (const std::string& line : gpu::takeTrace()) {
                if (line.rfind("view ", 0) == 0)
                    view = std::atoi(line.c_str() + 5);
                else if (unsigned w = 0, h = 0; std::sscanf(line.c_str(), "  only %u x %u", &w, &h) == 2) {
                    if (view == SceneView)
                        redrawn = w == 0 || h == 0 ? "none" : std::to_string(w) + " x " + std::to_string(h);
                    else
                        played.passesCut += view == UpView;
                }
            }
            played.redrawn.push_back(redrawn);
            played.scene.push_back(readPixels(scene.colour, size, size));
            played.half.push_back(readPixels(half.colour, half.width, half.height));
            played.up.push_back(readPixels(up.colour, size, size));
        }
        for (gpu::FrameBufferHandle f : {scene.frameBuffer, half.frameBuffer, up.frameBuffer})
            gpu::destroy(f);
        for (gpu::TextureHandle t : {ground, stripes, none})
            gpu::destroy(t);
        for (gpu::ProgramHandle p : {colour, image, taps})
            gpu::destroy(p);
        gpu::setKeptTargetsWhole(false);
        gpu::frame();
        return played;
    }
};

TEST_F(KeptTargets, EachTargetEqualsTheFramesDrawnWholeRedrawingOnlyWhatChanged) {
    const Played oracle = play(true, 3.0f);
    const Played kept = play(false, 3.0f);
    ASSERT_EQ(kept.scene.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].what);
        EXPECT_EQ(oracle.redrawn[i], "all");
        EXPECT_EQ(kept.redrawn[i], steps[i].scene);
        EXPECT_TRUE(kept.scene[i] == oracle.scene[i]) << "the scene differs";
        EXPECT_TRUE(kept.half[i] == oracle.half[i]) << "the half pass differs";
        EXPECT_TRUE(kept.up[i] == oracle.up[i]) << "the full-size pass differs";
    }
    EXPECT_EQ(oracle.passesCut, 0);
    EXPECT_GE(kept.passesCut, 7); // the moves, and the frames without a change
}

// The same frames with the half pass's reach understated by a texel: what the body's moves change
// reaches beyond what it redraws, and the pictures tell.
TEST_F(KeptTargets, AnUnderstatedReachLeavesStaleTexels) {
    const Played oracle = play(true, 3.0f);
    const Played kept = play(false, 2.0f);
    int differing = 0;
    for (size_t i = 0; i < std::size(steps); ++i)
        differing += kept.half[i] != oracle.half[i];
    EXPECT_GT(differing, 0);
}

} // namespace keptTargetsTest
