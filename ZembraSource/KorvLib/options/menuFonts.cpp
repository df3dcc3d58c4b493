// The menu fonts: one serif face at three sizes, made once for the display the program starts on:
// Georgia from the system's fonts folder, else DejaVu Serif and DejaVu Serif Bold, which the
// program carries.
#include "options/options.h"
#include "options/optionsPage.h"

#include "platform/platform.h"
#include "render/render.h"

#include "menuFontFacesEmbedded.h"

#include <algorithm>
#include <cstdio>

namespace {

// The font pointers belong to the atlas of the UI context that was current when they were added,
// so they must not be used once that context is gone. They are null until makeMenuFonts has run.
MenuFonts menuFonts;
float uiScale = 1.0f;
// Set by initMenuFonts alone. Calling makeMenuFonts directly leaves it false, and a later
// initMenuFonts would then add the fonts again.
bool menuFontsMade = false;

// Sizes at scale 1; at scale 1.5 they become 25.5, 31.5 and 45 pixels.
constexpr float regularPixels = 17.0f, boldPixels = 21.0f, largePixels = 30.0f;

} // namespace

// Hands out the shared object itself, so a reference taken before the fonts are made shows them
// afterwards.
const MenuFonts& getMenuFonts() { return menuFonts; }

float getUiScale() { return uiScale; }

// Resets only the state kept here and leaves the atlas alone. Clearing the flag lets initMenuFonts
// run again for a new context.
void forgetMenuFonts() {
    menuFonts = MenuFonts{};
    uiScale = 1.0f;
    menuFontsMade = false;
}

// A 1080-line desktop gives 1080 / 900 = 1.2; with a content scale of 1.5 the result is 1.5. A
// 720-line desktop gives 0.8, which the lower limit raises to 1, so the menus never shrink below
// their base size.
float computeUiScale(int desktopHeight, float contentScale) {
    const float byHeight = desktopHeight > 0 ? float(desktopHeight) / 900.0f : 1.0f;
    const float byContent = contentScale > 0.0f ? contentScale : 1.0f;
    return std::max({1.0f, byHeight, byContent});
}

ImFont* addMenuFontFile(const std::string& path, float pixelSize) {
    // Checked first because ImGui can assert on a font file that it cannot open, while a missing
    // Georgia is an ordinary case here that the caller handles through the null.
    if (path.empty() || !isRegularFile(path.c_str()))
        return nullptr;
    return ImGui::GetIO().Fonts->AddFontFromFileTTF(path.c_str(), pixelSize);
}

ImFont* addFontFromBytes(const unsigned char* bytes, size_t size, const char* name, float pixelSize) {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false; // the bytes are the program's own constants
    // The name is cut to fit ImGui's fixed field, and the size is rounded in it: 20.4 pixels reads
    // as "20px". The font itself keeps the exact size.
    std::snprintf(config.Name, sizeof config.Name, "%s, %.0fpx", name, double(pixelSize));
    // The cast is there only because ImGui's parameter is not const. The atlas keeps the pointer
    // and does not copy the bytes, so they must stay in place as long as it does.
    return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(const_cast<unsigned char*>(bytes), int(size), pixelSize, &config);
}

ImFont* addEmbeddedMenuFont(bool bold, float pixelSize) {
    // The embedded table must keep the regular face at index 0 and the bold one at index 1.
    const menuFontFaces::EmbeddedRow& face = menuFontFaces::embeddedFiles[bold ? 1 : 0];
    return addFontFromBytes(face.bytes, face.size, face.name, pixelSize);
}

void makeMenuFonts(float scale, const std::string& fontsFolder) {
    uiScale = scale;
    // The folder must end with its separator, as the file name is joined straight onto it. An
    // unknown folder gives an empty path, which addMenuFontFile refuses; the bare file name would
    // be looked for in the working directory instead.
    const std::string georgia = fontsFolder.empty() ? "" : fontsFolder + "georgia.ttf";
    const std::string georgiaBold = fontsFolder.empty() ? "" : fontsFolder + "georgiab.ttf";
    menuFonts.regular = addMenuFontFile(georgia, regularPixels * scale);
    menuFonts.bold = addMenuFontFile(georgiaBold, boldPixels * scale);
    menuFonts.large = addMenuFontFile(georgia, largePixels * scale);
    // The regular face decides for all three: without it the embedded faces replace even a Georgia
    // bold that did load, so that the menus do not mix two typefaces.
    if (!menuFonts.regular) {
        menuFonts.regular = addEmbeddedMenuFont(false, regularPixels * scale);
        menuFonts.bold = addEmbeddedMenuFont(true, boldPixels * scale);
        menuFonts.large = addEmbeddedMenuFont(false, largePixels * scale);
        std::printf("[MAIN] Menu fonts: Georgia not found, DejaVu Serif used\n");
    }
    // Reached with null when only the bold file is missing, for example. The regular font then
    // serves at its own 17 pixels times the scale, not at the bold size, and users of MenuFonts
    // need no null check for one missing face.
    if (!menuFonts.bold)
        menuFonts.bold = menuFonts.regular;
    if (!menuFonts.large)
        menuFonts.large = menuFonts.regular;
}

void initMenuFonts() {
    // Returns before the flag is set, so a call made without a UI context does not use up the one
    // chance to make the fonts.
    if (menuFontsMade || !ImGui::GetCurrentContext())
        return; // made already, or no UI in this build
    menuFontsMade = true;
    // Both start at 0, which computeUiScale takes as not reported and turns into a scale of 1.
    int desktopHeight = 0;
    float dpiScale = 0.0f;
    getPrimaryDisplayMetrics(&desktopHeight, &dpiScale);
    makeMenuFonts(computeUiScale(desktopHeight, dpiScale), getSystemFontsFolder());
    // Must come after the fonts are added: adding them to the atlas does not yet give the renderer
    // a texture with their glyphs.
    rebuildImGuiFontTexture();
    std::printf("[MAIN] Menu fonts made at scale %.2f\n", double(uiScale));
}

void prepareMenuFonts() {
    // Runs before each UI frame, so the flag is tested first and ends the check cheaply once the
    // fonts exist.
    if (!menuFontsMade && isOptionsWindowOpen())
        initMenuFonts();
}
