// The window and the desktop's scale on a real X server (Xvfb, with no window manager): what the
// windowing library does not know there is asked of the server. A program of its own: it points
// the windowing library at that server before its video part starts.
#include "frontend/frontend.h"
#include "platform/displayLayer.h"
#include "platform/engineHooks.h"
#include "platform/mainThread.h"
#include "platform/platform.h"
#include "support/glDriver.h"
#include "support/logCapture.h"
#include "support/machinePace.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"
#include "support/virtualDisplay.h"
#include "support/xRoundTrips.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <string>

namespace {

// Xvfb on a free display that it picks itself, 1280 x 800, for the whole suite.
class XServer : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!haveTool("Xvfb") || !haveTool("xrdb") || !haveTool("xdotool"))
            return;
        if (!server.start(1280, 800))
            return;
        display = server.display;
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // No session bus on this display: without the address the desktop-bus library would look
        // for one (and keep what it allocated for it).
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        watchXServer({"test_xDisplay", "the test", STDOUT_FILENO, ""}); // as the programs do
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            display.clear();
        watchXServerConnection();
    }
    static void TearDownTestSuite() {
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        server.stop();
    }
    void SetUp() override {
        if (display.empty())
            SKIP_WITHOUT_TOOL() << "Xvfb, xrdb or xdotool is missing (scripts/install-deps installs them), or Xvfb did not start";
    }
    // Sets the X resources of the server's screen, as a desktop does (an empty text removes them).
    static void setResources(const std::string& text) {
        ASSERT_EQ(runCommand("printf '" + text + "' | DISPLAY=" + display + (text.empty() ? " xrdb -remove" : " xrdb -nocpp -load")), 0);
    }
    // Events pumped until the server has answered everything asked so far.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            SDL_PumpEvents();
    }
    static inline VirtualDisplay server;
    static inline std::string display;
};

// F11 without a window manager, where nobody would answer the request: the program covers the
// display with the window itself, and back out of it the window takes back the size it had. The log
// tells the window's real drawable size in both modes, once each, as the main thread's pass does
// the switch (toggleFullscreen, then applyWindowAspect) and tells it on the next one.
TEST_F(XServer, FullScreenSwitchesLogTheWindowsRealDrawableSize) {
    mainWindow = SDL_CreateWindow("KORV", 0, 0, 1067, 800, 0);
    ASSERT_NE(mainWindow, nullptr) << SDL_GetError();
    const DisplayOptions kept = displayOptions;
    displayOptions = {};
    settle();
    std::string log;
    for (const char* mode : {"on", "off"}) {
        log += captureLog([] {
            toggleFullscreen();
            applyWindowAspect();
            settle();
            reportFullscreenChange();
            reportFullscreenChange(); // once
        });
        const std::string size = mode == std::string("on") ? "1280x800" : "1067x800";
        EXPECT_NE(log.find(std::string("[SDL] Full screen ") + mode + ": the window's drawable is " + size + "\n"), std::string::npos)
            << log;
    }
    EXPECT_EQ(countOf(log, "[SDL] Full screen "), 2) << log;
    int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
    getMainWindowSizes(&width, &height, &pixelWidth, &pixelHeight);
    EXPECT_EQ(width, 1067) << "what the frames are drawn at, out of full screen";
    EXPECT_EQ(pixelHeight, 800);
    EXPECT_FALSE(windowFullscreen);
    SDL_DestroyWindow(mainWindow);
    mainWindow = nullptr;
    displayOptions = kept;
}

// The windowing library reports no DPI here; the desktop's scale is its Xft.dpi resource, or the
// scale variable set for the program, with or without a window. A change of the resources is seen
// once the events that tell it are taken. A scale larger than the display can show (a typing slip,
// 1440 for 144) is bounded as a scale the library reports is, and logged once.
TEST_F(XServer, TheDesktopScaleComesFromTheXResourcesWhereTheLibraryHasNone) {
    float diagonal = 0, horizontal = 0, vertical = 0;
    ASSERT_NE(SDL_GetDisplayDPI(0, &diagonal, &horizontal, &vertical), 0) << "the library reports a DPI: " << vertical;
    SDL_Window* window = SDL_CreateWindow("scale", 0, 0, 640, 400, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    const struct {
        const char* resources;
        const char* variable; // SDL_VIDEO_X11_SCALING_FACTOR
        float scale;
        bool outOfRange;
    } cases[] = {
        {"", nullptr, 1.0f, false},                                  // the desktop says nothing
        {"Xft.dpi: 144\\n", nullptr, 1.5f, false},                   // a desktop at 150 %%
        {"Xft.antialias: 1\\nXft.dpi:\\t192\\n", nullptr, 2.0f, false}, // 1280 x 800 holds 640 x 400 units at 200 %%
        {"Xft.dpi: 96\\n", nullptr, 1.0f, false},
        {"Xft.dpi: lots\\n", nullptr, 1.0f, false},                  // no number: nothing said
        {"Xft.dpi: 1440\\n", nullptr, 2.0f, true},                   // 15 times: as much as the display shows
        {"Xft.dpi: 9600\\n", nullptr, 2.0f, true},
        {"Xft.dpi: 144\\n", "1.25", 1.25f, false},                   // set for the program: it wins
        {"", "2", 2.0f, false},
        {"", "10", 2.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.resources) + " / " + (c.variable ? c.variable : "no variable"));
        setResources(c.resources);
        SDL_SetHint("SDL_VIDEO_X11_SCALING_FACTOR", c.variable);
        settle();
        std::string log = captureLog([&] {
            EXPECT_FLOAT_EQ(getDisplayScale(window), c.scale);
            EXPECT_FLOAT_EQ(getDisplayScale(nullptr), c.scale) << "before the first window";
        });
        EXPECT_EQ(countOf(log, "[SDL] The desktop's scale "), c.outOfRange ? 1 : 0) << log;
        if (c.outOfRange) {
            EXPECT_NE(log.find("is out of range for a 1280x800 display: 2.00 is used\n"), std::string::npos) << log;
        }
    }
    SDL_SetHint("SDL_VIDEO_X11_SCALING_FACTOR", nullptr);
    setResources("");
    SDL_DestroyWindow(window);
}

// A frame of the main thread asks the server nothing: the window's size and the desktop's scale
// come from the events the server sends anyway, which still tell another client's resize and a
// change of the desktop's resources. A round trip costs a frame's time over a remote display.
TEST_F(XServer, AFrameAsksTheServerNothing) {
    setResources("Xft.dpi: 144\\n");
    mainWindow = SDL_CreateWindow("KORV", 0, 0, 960, 720, 0);
    ASSERT_NE(mainWindow, nullptr) << SDL_GetError();
    const DisplayOptions kept = displayOptions;
    displayOptions = {};
    mainPassHook = [](bool) { pumpMainThreadEvents(); };
    settle();
    prepareNextFrame(false); // the first asks, once
    const uint64_t before = xRoundTripsOfThisThread();
    for (int frame = 0; frame < 10; ++frame)
        prepareNextFrame(false);
    EXPECT_EQ(xRoundTripsOfThisThread() - before, 0u) << "round trips in ten frames";
    EXPECT_EQ(windowView.width, 960);
    EXPECT_FLOAT_EQ(windowView.displayScale, 1.5f);

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(mainWindow, &info));
    ASSERT_EQ(runCommand("DISPLAY=" + display + " xdotool windowsize " + std::to_string(info.info.x11.window) + " 800 600"), 0);
    setResources("Xft.dpi: 192\\n");
    // The frames after the server's events (which it sends on its own time) see the change; the
    // resources are read again then, once.
    const auto changed = [] {
        prepareNextFrame(false);
        return windowView.width == 800 && windowView.displayScale == 2.0f;
    };
    waitPaced(std::chrono::seconds(30), changed, std::chrono::milliseconds(1));
    EXPECT_EQ(windowView.width, 800);
    EXPECT_EQ(windowView.pixelHeight, 600);
    EXPECT_FLOAT_EQ(windowView.displayScale, 2.0f);
    const uint64_t afterChange = xRoundTripsOfThisThread();
    for (int frame = 0; frame < 10; ++frame)
        prepareNextFrame(false);
    EXPECT_EQ(xRoundTripsOfThisThread() - afterChange, 0u) << "round trips in ten frames after the change";

    mainPassHook = nullptr;
    SDL_DestroyWindow(mainWindow);
    mainWindow = nullptr;
    displayOptions = kept;
    setResources("");
}

// A request refused for what is not the program's (a property of another program's window that has
// just gone) leaves the program's windows whole: the error and the request are logged, the program
// goes on and its window still answers. So also once the library has made a GL window and its
// context, around which it puts handlers of its own in place for a while.
TEST_F(XServer, ARequestRefusedForAnotherProgramsWindowIsLoggedAndTheProgramGoesOn) {
    startGlDriverOnce();
    mainWindow = SDL_CreateWindow("KORV", 0, 0, 640, 480, SDL_WINDOW_OPENGL);
    ASSERT_NE(mainWindow, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(mainWindow);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(mainWindow, &info));
    Display* connection = info.info.x11.display;
    Display* other = XOpenDisplay(display.c_str());
    ASSERT_NE(other, nullptr);
    const Window gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(other, gone);
    XCloseDisplay(other);
    const std::string log = captureLog([&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(connection, gone, XA_WM_NAME, 0, 16, False, AnyPropertyType, &type, &format, &count, &left, &data);
        if (data)
            XFree(data);
    });
    char goneNumber[32];
    std::snprintf(goneNumber, sizeof goneNumber, "0x%lx", gone);
    EXPECT_EQ(log, "[SDL] WARNING: X error BadWindow (invalid Window parameter) on X_GetProperty (20.0) for " +
                       std::string(goneNumber) + ": going on\n");
    SDL_SetWindowSize(mainWindow, 320, 240);
    XSync(connection, False);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(connection, info.info.x11.window, &attributes), 0);
    EXPECT_EQ(attributes.width, 320);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(mainWindow);
    mainWindow = nullptr;
}

} // namespace
