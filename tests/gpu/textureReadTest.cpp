// Texture reads that nobody waits for: the texels arrive a frame or more after the read starts,
// equal to what the waiting read gives, and only once; cancelled and unknown reads give nothing.
#include "gpuTestKit.h"

#include "support/machinePace.h"

#include <chrono>
#include <thread>

using namespace gpuTest;

namespace {

// Frames until the read has arrived. The GPU finishes it on its own time (a software renderer can
// take several empty frames), so the frames are spaced out, within a limit at the machine's pace.
bool takeWithinFrames(uint32_t read, std::vector<uint8_t>& out) {
    return waitPaced(std::chrono::seconds(5), [&] {
        if (gpu::takeTextureRead(read, out))
            return true;
        gpu::frame();
        return false;
    }, std::chrono::milliseconds(1));
}

TEST_F(GlTest, AReadArrivesLaterWithTheTexelsAsStored) {
    std::vector<uint8_t> texels(6 * 3 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint8_t(i * 7 + 1);
    const gpu::TextureHandle texture = gpu::createTexture2D(6, 3, false, gpu::TextureFormat::RGBA8, gpu::TextureReadBack,
                                                            gpu::copy(texels.data(), uint32_t(texels.size())));
    const uint32_t read = gpu::startTextureRead(texture);
    ASSERT_NE(read, 0u);
    std::vector<uint8_t> out;
    EXPECT_FALSE(gpu::takeTextureRead(read, out)) << "nothing can have arrived before the frame ran";
    ASSERT_TRUE(takeWithinFrames(read, out));
    EXPECT_EQ(out, texels);
    EXPECT_FALSE(gpu::takeTextureRead(read, out)) << "a read is taken once";

    // A rendered target: the same bytes as the waiting read gives.
    const Target target = makeTarget(8, 4);
    setupView(2, target, gpu::ClearColor, 0x336699FF);
    gpu::touch(2);
    const uint32_t second = gpu::startTextureRead(target.colour);
    gpu::frame();
    std::vector<uint8_t> waited(8 * 4 * 4);
    const uint32_t ready = gpu::readTexture(target.colour, waited.data());
    for (int i = 0; i < 4 && gpu::frame() < ready; ++i) {
    }
    ASSERT_TRUE(takeWithinFrames(second, out));
    EXPECT_EQ(out, waited);
    EXPECT_EQ(pixel(out, 8, 3, 2), (Rgba{0x33, 0x66, 0x99, 0xFF}));
}

TEST_F(GlTest, CancelledGoneAndUnknownReads) {
    const gpu::TextureHandle texture = gpu::createTexture2D(2, 2, false, gpu::TextureFormat::RGBA8, gpu::TextureReadBack,
                                                            gpu::copy(std::vector<uint8_t>(16, 9).data(), 16));
    std::vector<uint8_t> out;
    const uint32_t cancelled = gpu::startTextureRead(texture);
    gpu::cancelTextureRead(cancelled);
    EXPECT_FALSE(takeWithinFrames(cancelled, out));
    EXPECT_FALSE(gpu::takeTextureRead(12345, out));
    EXPECT_EQ(gpu::startTextureRead(gpu::TextureHandle{}), 0u);

    // The texture destroyed in the same frame: the read arrives empty rather than never.
    const uint32_t gone = gpu::startTextureRead(texture);
    gpu::destroy(texture);
    ASSERT_TRUE(takeWithinFrames(gone, out));
    EXPECT_TRUE(out.empty() || out.size() == 16u);
}

TEST(TextureReadNoop, TheNoopBackEndStartsNoRead) {
    gpu::Init settings;
    settings.type = gpu::RendererType::Noop;
    ASSERT_TRUE(gpu::init(settings));
    const gpu::TextureHandle texture = gpu::createTexture2D(2, 2, false, gpu::TextureFormat::RGBA8);
    EXPECT_EQ(gpu::startTextureRead(texture), 0u);
    gpu::shutdown();
}

} // namespace
