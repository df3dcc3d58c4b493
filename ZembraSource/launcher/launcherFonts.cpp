// The UI scale from the window against two reference sizes, and the five fonts at that scale. The
// fonts are built again only past a 10 % change, so a window being resized does not rasterise
// them every frame: text sizes move in steps while boxes follow the window smoothly.
#include "launcher/launcherFonts.h"

#include "frontend/frontend.h"
#include "options/options.h"
#include "platform/platform.h"

#include "launcherFontFacesEmbedded.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>

namespace {

constexpr float rebuildStep = 1.1f;
float lastBuildScale = 0.0f; // 0: never built
bool lastTouch = false;

ImFont* addInter(bool semiBold, float pixelSize) {
    const launcherFontFaces::EmbeddedRow& face = launcherFontFaces::embeddedFiles[semiBold ? 1 : 0];
    return addFontFromBytes(face.bytes, face.size, face.name, pixelSize);
}

} // namespace

LauncherLayout computeLayout(float width, float height, float displayScale, bool touch) {
    const float d = displayScale > 0.1f ? displayScale : 1.0f;
    LauncherLayout layout;
    layout.portrait = height > width * 1.05f ? 1 : 0;
    const float referenceWidth = layout.portrait ? 480.0f : 960.0f;
    const float referenceHeight = layout.portrait ? 900.0f : 600.0f;
    const float fit = std::min(height / referenceHeight, width / referenceWidth);
    // The display's scale raises the scale of a window smaller than the page, so that its texts
    // stay readable, but never past the scale at which the page still fits the window (a page
    // larger than its window hides its bar and cuts its cards) unless it would fall below 0.8,
    // where the smallest windows scroll.
    const float s = std::max(std::min(fit, 3.0f * d), std::min(0.8f * d, std::max(fit, 0.8f)));
    layout.uiScale = s;
    layout.touch = touch ? 1 : 0;
    return layout;
}

LauncherLayout computeWindowLayout(SDL_Window* window) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    return computeLayout(float(width), float(height), getDisplayScale(window), isLauncherTouchMode());
}

LauncherFonts buildLauncherFonts(float u) {
    ImGui::GetIO().Fonts->Clear();
    LauncherFonts fonts;
    fonts.fonts[0] = addInter(false, 14.0f * u);
    fonts.fonts[4] = addInter(false, 12.0f * u);
    fonts.fonts[1] = addInter(true, 16.0f * u);
    fonts.fonts[2] = addInter(true, 20.0f * u);
    // The title's serif: the DejaVu Serif Bold that the options window carries.
    fonts.fonts[3] = addEmbeddedMenuFont(true, 32.0f * u);
    for (ImFont*& font : fonts.fonts)
        if (!font)
            font = fonts.fonts[0];
    return fonts;
}

bool needsFontRebuild(float uiScale, float lastScale) {
    return lastScale <= 0.0f || uiScale > lastScale * rebuildStep || uiScale < lastScale / rebuildStep;
}

void applyLauncherStyle(const LauncherLayout& layout) { applyMenuStyle(1.0f, layout.uiScale, layout.touch != 0); }

bool updateLauncherFonts(const LauncherLayout& layout, LauncherFonts& fonts) {
    const bool touch = layout.touch != 0;
    if (needsFontRebuild(layout.uiScale, lastBuildScale)) {
        fonts = buildLauncherFonts(layout.uiScale);
        if (ImGui::GetIO().BackendRendererUserData) {
            ImGui_ImplSDLRenderer_DestroyFontsTexture();
            ImGui_ImplSDLRenderer_CreateFontsTexture();
        } else {
            unsigned char* pixels = nullptr;
            int width = 0, height = 0;
            ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height); // no renderer: the atlas alone
        }
        applyLauncherStyle(layout);
        lastBuildScale = layout.uiScale;
        lastTouch = touch;
        return true;
    }
    if (touch != lastTouch) {
        applyLauncherStyle(layout);
        lastTouch = touch;
    }
    return false;
}

void forgetLauncherFontBuild() {
    lastBuildScale = 0.0f;
    lastTouch = false;
    setTouchPointer(false);
}

void noteLauncherPointerEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
        setTouchPointer(true);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID)
            setTouchPointer(false);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.which != SDL_TOUCH_MOUSEID)
            setTouchPointer(false);
        break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.which != SDL_TOUCH_MOUSEID)
            setTouchPointer(false);
        break;
    default:
        break;
    }
}

bool isLauncherTouchMode() { return isTouchPointer(); }
