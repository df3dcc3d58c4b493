// Starting the library: which back end runs, and failures that are reported as such.
#include "gpuTestKit.h"
#include "support/glDriver.h"
#include "support/logCapture.h"

using namespace gpuTest;

namespace {

// A hidden window, made for OpenGL or not.
struct Window {
    // Failures here are EXPECT, not ASSERT, because a fatal assertion returns from its function,
    // which a constructor does not allow. The tests therefore go on even if window stayed null.
    explicit Window(bool forOpenGl) {
        EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        startGlDriverOnce();
        gpu::setWindowAttributes();
        // SDL reads its OpenGL attributes when a window is created, so whatever sets them has to
        // run before this line. Without SDL_WINDOW_OPENGL the window serves the failing start.
        window = SDL_CreateWindow("gpu start", 0, 0, 16, 16, (forOpenGl ? SDL_WINDOW_OPENGL : 0) | SDL_WINDOW_HIDDEN);
        EXPECT_NE(window, nullptr) << SDL_GetError();
    }
    ~Window() {
        if (window)
            SDL_DestroyWindow(window);
        // SDL stays up (see support/gpuWindow.h).
    }
    SDL_Window* window = nullptr;
};

// A null window is passed on as it is, which one of the failing starts relies on.
gpu::Init settingsFor(gpu::RendererType type, SDL_Window* window) {
    gpu::Init settings;
    settings.type = type;
    settings.window = window;
    settings.width = settings.height = 16;
    settings.transientVertexBytes = settings.transientIndexBytes = 1 << 16;
    return settings;
}

} // namespace

// One window serves all the starts in turn. Each round ends with a shutdown, since a start while
// the library runs is refused.
TEST(GpuStartup, EveryBackEndNameStartsOpenGLWithOneLineSayingSo) {
    Window window(true);
    struct Case {
        gpu::RendererType asked;
        const char* line; // null: no line expected
    };
    const Case cases[] = {
        {gpu::RendererType::Direct3D11, "[GPU] Direct3D 11 requested: starting the OpenGL back end\n"},
        {gpu::RendererType::Direct3D12, "[GPU] Direct3D 12 requested: starting the OpenGL back end\n"},
        {gpu::RendererType::Vulkan, "[GPU] Vulkan requested: starting the OpenGL back end\n"},
        {gpu::RendererType::OpenGL, nullptr},
        {gpu::RendererType::Count, nullptr}, // none asked for: nothing to say of one
    };
    for (const Case& c : cases) {
        bool started = false;
        // Only the start is captured, so the searches below see the lines of this round and not
        // those of an earlier one.
        const std::string log = captureLog([&] { started = gpu::init(settingsFor(c.asked, window.window)); });
        ASSERT_TRUE(started) << log;
        EXPECT_EQ(gpu::getRendererType(), gpu::RendererType::OpenGL);
        EXPECT_STREQ(gpu::getRendererName(gpu::getRendererType()), "OpenGL");
        EXPECT_TRUE(gpu::getCaps()->homogeneousDepth);
        EXPECT_TRUE(gpu::getCaps()->originBottomLeft);
        EXPECT_GE(gpu::getCaps()->maxTextureSize, 2048);
        if (c.line)
            EXPECT_NE(log.find(c.line), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("requested"), std::string::npos) << log;
        EXPECT_NE(log.find("[GPU] Started the OpenGL back end"), std::string::npos) << log;
        gpu::shutdown();
        // After a shutdown the type reads Noop again, so the OpenGL seen in the next round comes
        // from its own start.
        EXPECT_EQ(gpu::getRendererType(), gpu::RendererType::Noop);
    }
}

// Tries a window without OpenGL, then no window at all, then a proper one, all in one process: the
// last start succeeds only if the failed ones left nothing in its way.
TEST(GpuStartup, AFailedStartIsReportedAndLeavesTheLibraryStartable) {
    {
        Window notForGl(false);
        // Set to true beforehand, so that the false expected below can only come from init.
        bool started = true;
        const std::string log = captureLog([&] { started = gpu::init(settingsFor(gpu::RendererType::OpenGL, notForGl.window)); });
        EXPECT_FALSE(started);
        EXPECT_NE(log.find("[GPU] ERROR: the window was not made for OpenGL"), std::string::npos) << log;
        EXPECT_NE(log.find("[GPU] ERROR: the OpenGL back end did not start"), std::string::npos) << log;
        // The search minds case: "did not start" in the error line does not match "Started".
        EXPECT_EQ(log.find("Started"), std::string::npos) << log;
        EXPECT_EQ(gpu::getRendererType(), gpu::RendererType::Noop);
        // After a failed start, calls still return: frame gives 0 and a created texture has an
        // invalid handle.
        EXPECT_EQ(gpu::frame(), 0u); // nothing runs
        EXPECT_FALSE(gpu::isValid(gpu::createTexture2D(4, 4, false, gpu::TextureFormat::RGBA8)));
    }
    bool started = true;
    const std::string log = captureLog([&] { started = gpu::init(settingsFor(gpu::RendererType::OpenGL, nullptr)); });
    EXPECT_FALSE(started);
    EXPECT_NE(log.find("needs a window"), std::string::npos) << log;

    Window window(true);
    ASSERT_TRUE(gpu::init(settingsFor(gpu::RendererType::OpenGL, window.window)));
    // The refused second start leaves the first one to be ended by the single shutdown below.
    EXPECT_FALSE(gpu::init(settingsFor(gpu::RendererType::OpenGL, window.window))); // already running
    gpu::shutdown();
}
