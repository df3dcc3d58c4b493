// Recording on one thread while another renders, as the game thread and the main thread do.
#include "gpuTestKit.h"
#include "support/glDriver.h"
#include "support/machinePace.h"

#include <atomic>
#include <thread>

using namespace gpuTest;

TEST(GpuRenderThread, SixHundredFramesRecordedHereAreRenderedThereWithoutGlErrors) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    startGlDriverOnce();
    gpu::setWindowAttributes();
    SDL_Window* window = SDL_CreateWindow("gpu threads", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();

    // The first call before init makes this thread the render thread.
    ASSERT_EQ(gpu::renderFrame(-1), gpu::RenderResult::NoContext);

    constexpr int FrameCount = 600;
    std::atomic<bool> apiDone{false};
    bool started = false;
    gpu::Stats stats;
    std::vector<uint8_t> lastPicture;
    std::thread apiThread([&] {
        gpu::Init settings;
        settings.window = window;
        settings.width = settings.height = 16;
        settings.transientVertexBytes = settings.transientIndexBytes = 1 << 16;
        started = gpu::init(settings);
        if (started) {
            const Target target = makeTarget(8, 8);
            const gpu::ProgramHandle program = loadProgram("colour_vs", "tint_fs");
            const gpu::UniformHandle tint = gpu::createUniform("u_tint", gpu::UniformType::Vec4);
            setupView(0, target, gpu::ClearColor, 0x000000FF);
            for (int i = 0; i < FrameCount; ++i) {
                const float level[4] = {float(i % 256) / 255.0f, 0, float(i & 1), 1};
                gpu::setUniform(tint, level);
                setQuad(0, 0, 4, 8, 0, Black);
                gpu::setState(gpu::StateWriteRgb | gpu::StateWriteA);
                gpu::submit(0, program);
                // Resources come and go while frames are in flight.
                gpu::destroy(gpu::createTexture2D(4, 4, false, gpu::TextureFormat::R8U, gpu::TextureNone,
                                                  gpu::copy(std::vector<uint8_t>(16, uint8_t(i)).data(), 16)));
                gpu::frame();
            }
            lastPicture = readPixels(target.colour, 8, 8);
            stats = gpu::getStats();
            gpu::shutdown();
        }
        apiDone = true;
    });

    int rendered = 0;
    PacedLimit limit(std::chrono::seconds(60)); // for the frames to come, at the machine's pace
    for (;;) {
        const gpu::RenderResult result = gpu::renderFrame(100);
        if (result == gpu::RenderResult::Rendered)
            ++rendered;
        if (result == gpu::RenderResult::Exiting)
            break;
        if (result == gpu::RenderResult::Timeout && apiDone)
            break; // the start failed
        if (result == gpu::RenderResult::Timeout && limit.expired())
            break;
    }
    apiThread.join();
    SDL_DestroyWindow(window);
    // SDL stays up (see support/gpuWindow.h).

    ASSERT_TRUE(started);
    EXPECT_GE(rendered, FrameCount);
    EXPECT_EQ(stats.glErrors, 0u);
    EXPECT_EQ(stats.numDraws, 0u); // the frames of the read-back draw nothing
    // The last frame drawn used i = 599: red 599 % 256 = 87, blue 1.
    EXPECT_EQ(pixel(lastPicture, 8, 1, 1), (Rgba{87, 0, 255, 255}));
    EXPECT_EQ(pixel(lastPicture, 8, 6, 1), Black);
}
