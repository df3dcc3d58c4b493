// The two controller pictures the program carries: the drawing of the controls window's Controller
// tab, and the hint laid over the bottom of the games' main menus while a controller is connected.
// Each becomes a texture on first use, at most once per run.
#include "data/data.h"
#include "frontend/frontend.h"
#include "options/controllerPictures.h"
#include "platform/platform.h"
#include "render/render.h"

#include <stb_image.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct PictureTexture {
    // Set before the first attempt, so a picture that fails is not decoded and logged again on
    // each frame; the texture then stays null.
    bool tried = false;
    ImTextureID texture = nullptr;
    int width = 0, height = 0;
};

// Decodes an embedded picture into a texture; the failure reason when it cannot be read.
bool makePictureTexture(const uint8_t* bytes, size_t size, PictureTexture& out, const char** reason) {
    int width = 0, height = 0, channels = 0;
    // The 4 asks for RGBA whatever the file holds; `channels` receives the file's own count and is
    // not used.
    stbi_uc* pixels = stbi_load_from_memory(bytes, int(size), &width, &height, &channels, 4);
    if (!pixels) {
        *reason = stbi_failure_reason();
        // Nothing was decoded, so there is nothing to free, and `out` keeps its empty values.
        return false;
    }
    out.width = width;
    out.height = height;
    // The texture handle is widened to pointer size first, because ImTextureID is a pointer here.
    out.texture = reinterpret_cast<ImTextureID>(uintptr_t(createUiTexture(pixels, width, height)));
    stbi_image_free(pixels);
    return true;
}

PictureTexture drawing, hint;

} // namespace

// On false neither output is written, so the caller has to test the result. The aspect is height
// over width.
bool getControllerDrawingTexture(ImTextureID* texture, float* aspect) {
    if (!drawing.tried) {
        drawing.tried = true;
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        // This text stays when the file is not found, since the decoder that would replace it is
        // then not called.
        const char* reason = "not embedded";
        if (!findEmbeddedFile("ControllerDrawing.png", &bytes, &size) || !makePictureTexture(bytes, size, drawing, &reason))
            std::printf("[MAIN] Controls: the controller drawing could not be read (%s)\n",
                        escapeControlCharacters(reason).c_str());
    }
    // Tested on each call, not just the first; the width is the divisor below.
    if (!drawing.texture || drawing.width <= 0)
        return false;
    *texture = drawing.texture;
    *aspect = float(drawing.height) / float(drawing.width);
    return true;
}

bool placeControllerHelp(float viewX, float viewY, float viewWidth, float viewHeight, int pictureWidth, int pictureHeight,
                         ImVec2* position, ImVec2* size) {
    // An empty view or picture leaves both outputs unset; the picture's width is also the divisor
    // for the height.
    if (viewWidth <= 0.0f || viewHeight <= 0.0f || pictureWidth <= 0 || pictureHeight <= 0)
        return false;
    // A 700 by 100 picture in a 1000 by 800 view at the origin becomes 280 by 40 and stands at x
    // 360, y 744.
    const float w = 0.28f * viewWidth, h = float(pictureHeight) * w / float(pictureWidth);
    *size = ImVec2(w, h);
    *position = ImVec2(viewX + (viewWidth - w) * 0.5f, viewY + viewHeight - h - 0.02f * viewHeight);
    return true;
}

void drawControllerHelpPicture(ImTextureID texture, int pictureWidth, int pictureHeight, float viewX, float viewY, float viewWidth,
                               float viewHeight) {
    ImVec2 position, size;
    if (!texture || !placeControllerHelp(viewX, viewY, viewWidth, viewHeight, pictureWidth, pictureHeight, &position, &size))
        return;
    // Set on each frame, so the hint follows the view when it moves or changes size.
    ImGui::SetNextWindowPos(position, ImGuiCond_Always);
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    // With padding and border at zero the image fills the window exactly; otherwise it would be
    // shifted and cut off.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMouseInputs | ImGuiWindowFlags_NoNav |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (ImGui::Begin("##controllerHelp", nullptr, flags))
        ImGui::Image(texture, size);
    // ImGui wants End even when Begin returned false. The pops match the one colour and two style
    // variables pushed above.
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
}

void drawControllerHelp() {
    // Returning before the load means the picture is not decoded until a controller is first seen
    // open.
    if (!getInputFrame().controllerOpen)
        return;
    if (!hint.tried) {
        hint.tried = true;
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        const char* reason = "";
        if (!findEmbeddedFile("ControllerHint.png", &bytes, &size))
            std::printf("[MAIN] Controller help: ControllerHint.png is not embedded\n");
        else if (!makePictureTexture(bytes, size, hint, &reason))
            std::printf("[MAIN] Controller help: ControllerHint.png could not be read (%s)\n",
                        escapeControlCharacters(reason).c_str());
    }
    int x = 0, y = 0, width = 0, height = 0;
    getViewport(&x, &y, &width, &height);
    // After a failed load the texture is null and the call draws nothing, so no separate test is
    // needed here.
    drawControllerHelpPicture(hint.texture, hint.width, hint.height, float(x), float(y), float(width), float(height));
}

// From here on whoever calls the hook draws the hint; until then nothing in this code does.
void installControllerHelpHook() { controllerHelpHook = drawControllerHelp; }
