// The desktop's own scale where the windowing library reports no DPI. On X11 a desktop set to 150 %
// says so in its X resources ("Xft.dpi: 144"), which every toolkit reads; the windowing library
// (2.26) reads neither them nor a scale variable of its own. They are read once and again only
// after the server says they changed, never at each frame: reading them is a round trip to the
// server and a parse.
#include "platform/mainThread.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#endif

namespace {

// A positive number, or 0.
float positiveNumber(const char* text) {
    if (!text || !*text)
        return 0.0f;
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    return end != text && value > 0.0f && value < 100000.0f ? value : 0.0f;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// The root window's resources as the server has them now (what `xrdb -merge` changed).
std::string readRootResources(Display* display) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* bytes = nullptr;
    std::string resources;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, 0, 1 << 20, False, XA_STRING, &type, &format,
                           &count, &left, &bytes) == Success &&
        bytes && type == XA_STRING && format == 8)
        resources.assign(reinterpret_cast<const char*>(bytes), count);
    if (bytes)
        XFree(bytes);
    return resources;
}

float readXftDpi(Display* display) {
    const std::string resources = readRootResources(display);
    if (resources.empty())
        return 0.0f;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources.c_str());
    if (!database)
        return 0.0f;
    char* type = nullptr;
    XrmValue value{};
    float dpi = 0.0f;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr && type && std::strcmp(type, "String") == 0)
        dpi = positiveNumber(std::string(value.addr, value.size).c_str());
    XrmDestroyDatabase(database);
    return dpi;
}

// What was read through the window's connection, until the resources change.
std::mutex knownDpiLock;
bool dpiKnown = false;
float knownDpi = 0.0f;

float readServerDpi(SDL_Window* window) {
    if (window) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
            return readXftDpi(info.info.x11.display);
        return 0.0f;
    }
    // No window yet (the launcher sizes its first one): a connection of its own, for this answer.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0.0f;
    const float dpi = readXftDpi(display);
    XCloseDisplay(display);
    return dpi;
}
#endif

} // namespace

void forgetDesktopDpi() {
#if defined(SDL_VIDEO_DRIVER_X11)
    std::lock_guard<std::mutex> hold(knownDpiLock);
    dpiKnown = false;
#endif
}

float readDesktopDpi(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return 0.0f;
    // Set for this program (the name later versions of the windowing library read): it wins.
    if (const float factor = positiveNumber(SDL_GetHint("SDL_VIDEO_X11_SCALING_FACTOR")))
        return factor * 96.0f;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!window) // before the first window (the launcher sizes it): once, on a connection of its own
        return readServerDpi(nullptr);
    watchWindowSystem(window); // before the read: a change made after it is not missed
    std::lock_guard<std::mutex> hold(knownDpiLock);
    if (!dpiKnown) {
        knownDpi = readServerDpi(window);
        dpiKnown = true;
    }
    return knownDpi;
#else
    (void)window;
    return 0.0f;
#endif
}
