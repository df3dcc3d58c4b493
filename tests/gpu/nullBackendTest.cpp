// The null back end: the command stream a frame turns into, handles, transient space and memory.
#include "gpu/gpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Starts the library on its Noop renderer for each test and shuts it down afterwards, so what the
// tests compare is recorded text, counters and handle values rather than pixels. Calls such as
// submit, blit and destroy queue work; gpu::frame() runs it and writes the trace, which
// takeTrace() then hands over. The tests therefore set up, call frame() and look at the result
// afterwards, while checks on refused input and transient space read return values straight away.
// The two 64 KiB transient buffers set here are the limits that the transient space test computes
// with.
class NullBackend : public ::testing::Test {
protected:
    void SetUp() override {
        gpu::Init settings;
        settings.type = gpu::RendererType::Noop;
        settings.transientVertexBytes = 1 << 16;
        settings.transientIndexBytes = 1 << 16;
        ASSERT_TRUE(gpu::init(settings));
        // Drops whatever trace is already held, so that a test comparing the whole trace starts
        // from an empty one.
        gpu::takeTrace();
    }
    void TearDown() override {
        // Runs even when an assertion ended the test early, so tracing does not stay on for the
        // next test.
        gpu::setTrace(false);
        gpu::shutdown();
    }
};

// The stride is 3 + 2 floats, 20 bytes; the sizes in setTriangle and in the transient space test
// depend on it.
const gpu::VertexLayout& layout20() {
    static gpu::VertexLayout layout = gpu::VertexLayout()
                                          .begin()
                                          .add(gpu::Attrib::Position, 3, gpu::AttribType::Float)
                                          .add(gpu::Attrib::TexCoord0, 2, gpu::AttribType::Float)
                                          .end();
    return layout;
}

void setTriangle() {
    gpu::TransientVertexBuffer vertices;
    gpu::allocTransientVertexBuffer(&vertices, 3, layout20());
    // 3 vertices of 20 bytes. A failed allocation has size 0 and null data, so this must stop
    // before the memset; it leaves this helper only, and the calling test goes on.
    ASSERT_EQ(vertices.size, 60u);
    std::memset(vertices.data, 0, vertices.size);
    gpu::setVertexBuffer(&vertices);
}

gpu::ProgramHandle makeProgram() {
    static const char source[] = "#version 330 core\nvoid main() {}\n";
    const gpu::ShaderHandle vertex = gpu::createShader(gpu::ShaderStage::Vertex, gpu::copy(source, sizeof(source)));
    const gpu::ShaderHandle fragment = gpu::createShader(gpu::ShaderStage::Fragment, gpu::copy(source, sizeof(source)));
    // The last argument hands the shaders to the program: the first test never destroys them
    // itself, yet its trace ends with both being destroyed.
    return gpu::createProgram(vertex, fragment, true);
}

// Shared by the whole process, so a test that counts must reset it first.
int releases = 0;
void countRelease(void*, void*) { ++releases; }

} // namespace

TEST_F(NullBackend, FrameRunsResourcesThenViewsInIdOrderWithBlitsFirstThenDestructions) {
    const gpu::TextureHandle a = gpu::createTexture2D(4, 4, false, gpu::TextureFormat::RGBA8);
    const gpu::TextureHandle b = gpu::createTexture2D(4, 4, false, gpu::TextureFormat::RGBA8);
    const gpu::ProgramHandle program = makeProgram();
    gpu::setViewName(7, "Scene");
    gpu::setViewClear(7, gpu::ClearColor);
    gpu::setViewName(3, "Never"); // named and cleared, but nothing asks it to run
    gpu::setViewClear(3, gpu::ClearColor);
    // Switched on after the textures and the program were created, yet their creation is in the
    // expected trace, because those commands run inside frame().
    gpu::setTrace(true);

    setTriangle();
    gpu::submit(7, program);
    setTriangle();
    gpu::submit(2, program);
    setTriangle();
    gpu::submit(7, gpu::ProgramHandle{}); // a missing program: skipped
    gpu::submit(7, program);              // vertices were discarded by the last submit: skipped
    setTriangle();
    gpu::submit(7, program);
    gpu::blit(7, b, 0, 0, a);
    // Makes view 4 run without a draw; it appears in the trace and counts in numViews.
    gpu::touch(4);
    // Queued before the frame runs, but carried out at its end, so the blit recorded above can
    // still read the texture.
    gpu::destroy(a);
    gpu::frame();

    // Submitted in the order 7, 2, 7, 7, 7, the draws come out by view id, and within view 7 in
    // the order of submission. The blit precedes the line that opens its view. 65535 is the index
    // of a default-constructed handle.
    const std::vector<std::string> expected = {
        "frame 2",
        "create texture 0",
        "create texture 1",
        "create shader 0",
        "create shader 1",
        "create program 0",
        "view 2",
        "draw view 2 program 0 vertices 3",
        "view 4",
        "blit view 7 texture 0 to texture 1",
        "view 7 Scene clear",
        "draw view 7 program 0 vertices 3",
        "skip view 7 program 65535 vertices 3",
        "skip view 7 program 0 vertices 0",
        "draw view 7 program 0 vertices 3",
        "destroy shader 0",
        "destroy shader 1",
        "destroy texture 0",
    };
    EXPECT_EQ(gpu::takeTrace(), expected);
    const gpu::Stats stats = gpu::getStats();
    EXPECT_EQ(stats.frameNumber, 2u);
    EXPECT_EQ(stats.numDraws, 3u);
    EXPECT_EQ(stats.numSkippedDraws, 2u);
    // Views 2, 4 and 7; view 3 has a name and a clear but does not count.
    EXPECT_EQ(stats.numViews, 3u);
    EXPECT_EQ(stats.numBlits, 1u);

    // Settings stay from frame to frame; draws and touches do not.
    gpu::frame();
    EXPECT_EQ(gpu::takeTrace(), std::vector<std::string>{"frame 3"});
}

// View timing: the frame's start, each executed view once in execution order with its name, and the
// frame's end, taken once; nothing while it is off.
TEST_F(NullBackend, ViewTimesComeOncePerExecutedViewWhileTimingIsOn) {
    const gpu::TextureHandle a = gpu::createTexture2D(4, 4, false, gpu::TextureFormat::RGBA8);
    const gpu::TextureHandle b = gpu::createTexture2D(4, 4, false, gpu::TextureFormat::RGBA8);
    const gpu::ProgramHandle program = makeProgram();
    gpu::setViewName(9, "Late");
    gpu::setViewName(5, "Early");
    gpu::setViewName(6, "Blits only");
    auto submitFrame = [&] {
        setTriangle();
        gpu::submit(9, program);
        setTriangle();
        gpu::submit(5, program);
        // View 6 gets a blit but no draw or touch, so it does not count as executed and has no
        // entry in the times.
        gpu::blit(6, b, 0, 0, a);
        gpu::frame();
    };
    submitFrame();
    EXPECT_TRUE(gpu::takeViewTimes().empty());
    gpu::setViewTiming(true);
    submitFrame();
    // Turning timing off does not discard what the last frame recorded; the times are still there
    // to be taken.
    gpu::setViewTiming(false);
    const std::vector<gpu::ViewTime> times = gpu::takeViewTimes();
    ASSERT_EQ(times.size(), 4u);
    // The start and end markers use ViewCount and ViewCount + 1, ids past the range of real views.
    EXPECT_EQ(times[0].view, gpu::ViewCount);
    EXPECT_EQ(times[0].name, "Frame start");
    EXPECT_EQ(times[1].view, 5);
    EXPECT_EQ(times[1].name, "Early");
    EXPECT_EQ(times[2].view, 9);
    EXPECT_EQ(times[2].name, "Late");
    EXPECT_EQ(times[3].view, gpu::ViewCount + 1);
    EXPECT_EQ(times[3].name, "Frame end");
    for (const gpu::ViewTime& t : times) {
        // Durations vary from run to run, so only their sign can be checked.
        EXPECT_GE(t.wallMs, 0.0);
        EXPECT_GE(t.cpuMs, 0.0);
    }
    EXPECT_TRUE(gpu::takeViewTimes().empty());
    submitFrame();
    EXPECT_TRUE(gpu::takeViewTimes().empty());
}

// The detailed trace: after each draw its stencil, scissor and the uniforms set for it alone.
TEST_F(NullBackend, DetailedTraceShowsEachDrawsStencilScissorAndUniforms) {
    const gpu::ProgramHandle program = makeProgram();
    const gpu::UniformHandle slice = gpu::createUniform("u_slice", gpu::UniformType::Vec4);
    gpu::setTrace(true);
    gpu::setTraceDetails(true);
    const float first[4] = {2, 0.5f, 1, 0}, second[4] = {1, 0.5f, 1, 0};
    setTriangle();
    gpu::setUniform(slice, first);
    gpu::setStencil(gpu::StencilTestAlways | gpu::stencilRef(16) |
                    gpu::stencilOps(gpu::StencilOpKeep, gpu::StencilOpKeep, gpu::StencilOpReplace));
    gpu::submit(0, program);
    setTriangle();
    // No stencilOps are given here, and the trace then reports the pass operation as zero.
    gpu::setStencil(gpu::StencilTestEqual | gpu::stencilRef(16));
    gpu::setScissor(1, 2, 30, 40);
    gpu::submit(0, program);
    setTriangle();
    gpu::setUniform(slice, second);
    gpu::submit(0, program);
    gpu::frame();
    std::vector<std::string> draws;
    // Keeps the draw lines and the indented detail lines below them, leaving out frame, view and
    // creation lines.
    for (const std::string& line : gpu::takeTrace())
        if (line.rfind("draw", 0) == 0 || line.rfind("  ", 0) == 0)
            draws.push_back(line);
    const std::string draw = "draw view 0 program " + std::to_string(program.idx) + " vertices 3";
    // The second draw lists no uniform and the third no stencil or scissor: these settings end
    // with the submit that used them and must be set again for the next draw.
    const std::vector<std::string> expected = {
        draw, "  stencil always ref 16 pass replace", "  uniform u_slice 2 0.5 1 0",
        draw, "  stencil equal ref 16 pass zero",     "  scissor 1 2 30 40",
        draw, "  uniform u_slice 1 0.5 1 0",
    };
    EXPECT_EQ(draws, expected);
    // TearDown resets tracing but not the details, so the test does that itself.
    gpu::setTraceDetails(false);
}

TEST_F(NullBackend, HandlesAreCheckedAndReusedOnlyAfterTheirFrame) {
    EXPECT_FALSE(gpu::isValid(gpu::createTexture2D(0, 4, false, gpu::TextureFormat::R8)));
    EXPECT_FALSE(gpu::isValid(gpu::createTexture2D(4, 4, false, gpu::TextureFormat::Count)));
    const gpu::TextureHandle first = gpu::createTexture2D(4, 4, false, gpu::TextureFormat::R8U);
    const gpu::TextureHandle other = gpu::createTexture2D(8, 8, false, gpu::TextureFormat::RGBA8);
    ASSERT_TRUE(gpu::isValid(first));
    const gpu::TextureHandle mixedSizes[2] = {first, other};
    // Attachments of 4 x 4 and 8 x 8 cannot share a frame buffer.
    EXPECT_FALSE(gpu::isValid(gpu::createFrameBuffer(2, mixedSizes)));
    const gpu::TextureHandle depths[2] = {
        gpu::createTexture2D(4, 4, false, gpu::TextureFormat::D24S8),
        gpu::createTexture2D(4, 4, false, gpu::TextureFormat::D24S8),
    };
    EXPECT_FALSE(gpu::isValid(gpu::createFrameBuffer(2, depths)));

    gpu::destroy(first);
    gpu::destroy(first); // twice: no effect
    const gpu::TextureHandle sameFrame = gpu::createTexture2D(4, 4, false, gpu::TextureFormat::R8U);
    // The destroyed texture's index stays taken until the frame has run, since commands already
    // queued may still name it.
    EXPECT_NE(sameFrame.idx, first.idx);
    const gpu::TextureHandle dead[1] = {first};
    // The handle is refused from the moment of destroy, even though its index is not yet free.
    EXPECT_FALSE(gpu::isValid(gpu::createFrameBuffer(1, dead)));
    // 0 means refused; an accepted read returns the frame number to wait for.
    EXPECT_EQ(gpu::readTexture(first, &releases), 0u);
    gpu::frame();
    const gpu::TextureHandle nextFrame = gpu::createTexture2D(4, 4, false, gpu::TextureFormat::R8U);
    EXPECT_EQ(nextFrame.idx, first.idx);

    // A uniform made twice by name is one uniform, gone after its last destroy.
    const gpu::UniformHandle tint = gpu::createUniform("u_tint", gpu::UniformType::Vec4);
    // Creations are counted: two here, one after the destroy, two again after the next creation,
    // and none after the last two destroys.
    EXPECT_EQ(gpu::createUniform("u_tint", gpu::UniformType::Vec4).idx, tint.idx);
    gpu::destroy(tint);
    EXPECT_EQ(gpu::createUniform("u_tint", gpu::UniformType::Vec4).idx, tint.idx);
    gpu::destroy(tint);
    gpu::destroy(tint);
    EXPECT_FALSE(gpu::isValid(gpu::createUniform("", gpu::UniformType::Vec4)));
    EXPECT_FALSE(gpu::isValid(gpu::createUniform("u_big", gpu::UniformType::Vec4, 0)));
}

TEST_F(NullBackend, TransientSpaceIsBoundedPerFrame) {
    // 65536 / 20 gives 3276 whole vertices, with 16 bytes left over.
    const uint32_t fits = (1u << 16) / 20;
    EXPECT_EQ(gpu::getAvailTransientVertexBuffer(100000, layout20()), fits);
    gpu::TransientVertexBuffer vertices;
    gpu::allocTransientVertexBuffer(&vertices, fits - 10, layout20());
    EXPECT_EQ(vertices.size, (fits - 10) * 20);
    EXPECT_EQ(vertices.startVertex, 0u);
    // 3266 vertices take 65320 bytes; the remaining 216 hold 10 more, so the request for 100 is
    // cut to 10.
    EXPECT_EQ(gpu::getAvailTransientVertexBuffer(100, layout20()), 10u);
    // 11 vertices need 220 bytes and 216 are left. The allocation fails as a whole instead of
    // giving a shorter buffer, and uses up no space, as the next start position shows.
    gpu::allocTransientVertexBuffer(&vertices, 11, layout20());
    EXPECT_EQ(vertices.size, 0u);
    EXPECT_EQ(vertices.data, nullptr);

    // Another stride starts on a whole vertex of its own.
    const gpu::VertexLayout layout12 = gpu::VertexLayout().begin().add(gpu::Attrib::Position, 3, gpu::AttribType::Float).end();
    gpu::TransientVertexBuffer small;
    gpu::allocTransientVertexBuffer(&small, 2, layout12);
    ASSERT_EQ(small.size, 24u);
    // 65320 / 12 is not whole, so the start moves up to vertex 5444, at byte 65328. Without the
    // rounding, startVertex could not express the position.
    EXPECT_EQ(small.startVertex * 12, (fits - 10) * 20 + 8); // 65320 rounded up to a multiple of 12

    gpu::TransientIndexBuffer indices;
    // Indices take 2 bytes, so 65536 bytes hold 32768 of them.
    EXPECT_EQ(gpu::getAvailTransientIndexBuffer(1u << 20), 1u << 15);
    gpu::allocTransientIndexBuffer(&indices, (1u << 15) + 1);
    EXPECT_EQ(indices.size, 0u);
    gpu::allocTransientIndexBuffer(&indices, 3);
    EXPECT_EQ(indices.size, 6u);

    gpu::frame();
    // The frame gives the whole space back, so transient data must be filled again for each frame.
    EXPECT_EQ(gpu::getAvailTransientVertexBuffer(100000, layout20()), fits);
    EXPECT_EQ(gpu::getAvailTransientIndexBuffer(7), 7u);
}

TEST_F(NullBackend, ReferencedDataIsReleasedOnceWhetherUsedOrRefused) {
    releases = 0;
    static const uint8_t texels[16] = {};
    const gpu::TextureHandle texture = gpu::createTexture2D(4, 4, false, gpu::TextureFormat::R8U, gpu::TextureNone,
                                                            gpu::makeRef(texels, sizeof(texels), countRelease));
    gpu::updateTexture2D(texture, 1, 1, 2, 2, gpu::makeRef(texels, 4, countRelease));
    // Both references are accepted and wait for the frame, so their memory must stay valid until
    // the callback runs; texels is static for that reason.
    EXPECT_EQ(releases, 0);                                                               // still to be uploaded
    // 3 + 2 passes the texture's width and height of 4.
    gpu::updateTexture2D(texture, 3, 3, 2, 2, gpu::makeRef(texels, 4, countRelease));     // outside: refused
    gpu::updateTexture2D(texture, 0, 0, 4, 4, gpu::makeRef(texels, 8, countRelease));     // too short: refused
    // A row of 2 one-byte texels needs a pitch of at least 2, and 1 is given.
    gpu::updateTexture2D(texture, 0, 0, 2, 2, gpu::makeRef(texels, 16, countRelease), 1); // pitch below a row
    gpu::updateTexture2D(gpu::TextureHandle{}, 0, 0, 1, 1, gpu::makeRef(texels, 1, countRelease));
    // The four refused updates release their data at once, without waiting for a frame.
    EXPECT_EQ(releases, 4);
    const gpu::TextureHandle tooSmall = gpu::createTexture2D(8, 8, false, gpu::TextureFormat::R8U, gpu::TextureNone,
                                                             gpu::makeRef(texels, sizeof(texels), countRelease));
    EXPECT_TRUE(gpu::isValid(tooSmall)); // made without the data
    // 8 x 8 texels need 64 bytes and 16 are given, so the data is released at once.
    EXPECT_EQ(releases, 5);
    gpu::frame();
    // The 5 so far plus the two accepted uploads, released by the frame that used them; the next
    // frame must not release them again.
    EXPECT_EQ(releases, 7);
    gpu::frame();
    EXPECT_EQ(releases, 7);
}
