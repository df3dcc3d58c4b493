// The UI renderer drawing through the rendering library on SDL's offscreen OpenGL.
#include "render/imguiRenderer.h"

#include "gpu/gpu.h"
#include "platform/platform.h"
#include "support/fontKit.h"
#include "support/gpuWindow.h"
#include "support/missingTools.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZEMBRA_LEAK_CHECKED 1
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Each test starts the UI renderer as the program does, once, on a rendering library of its own:
// the renderer goes with the test.
class ImGuiRenderer : public testing::Test {
protected:
    void SetUp() override { resetImGuiRendererForTests(); }
    void TearDown() override {
        gl.close();
        resetImGuiRendererForTests();
    }
    GpuWindow gl;
};
using ImGuiRendererFont = ImGuiRenderer;

TEST_F(ImGuiRenderer, DrawsTheUiIntoItsView) {
    if (!gl.open(64, 64) && !gl.window)
        SKIP_WITHOUT_TOOL() << gl.error;
    ASSERT_TRUE(gl.isOpen()) << gl.error;

    initImGuiRenderer(18.0f, nullptr);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(64, 64);
    io.DeltaTime = 1.0f / 60.0f;

    gpu::TextureHandle colour =
        gpu::createTexture2D(64, 64, false, gpu::TextureFormat::RGBA8, gpu::TextureRenderTarget | gpu::TextureReadBack);
    gpu::FrameBufferHandle target = gpu::createFrameBuffer(1, &colour, true);
    gpu::setViewFrameBuffer(255, target);
    gpu::setViewClear(255, gpu::ClearColor, 0x000000FF, 1.0f, 0);

    beginImGuiFrame(255);
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    draw->AddRectFilled(ImVec2(8, 8), ImVec2(24, 24), IM_COL32(255, 0, 0, 255));
    draw->PushClipRect(ImVec2(-20, -20), ImVec2(40, 6)); // reaches past the top-left corner
    draw->AddRectFilled(ImVec2(0, 0), ImVec2(64, 64), IM_COL32(0, 0, 255, 255));
    draw->PopClipRect();
    endImGuiFrame();
    gpu::frame();

    std::vector<uint8_t> pixels(64 * 64 * 4);
    uint32_t ready = gpu::readTexture(colour, pixels.data());
    while (gpu::frame() < ready) {
    }
    bool bottomFirst = gpu::getCaps()->originBottomLeft;
    auto at = [&](int x, int y) {
        int row = bottomFirst ? 63 - y : y;
        const uint8_t* p = &pixels[size_t(row * 64 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(16, 16), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(40, 40), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(at(0, 0), (std::vector<int>{0, 0, 255})); // the clipped draw starts at the corner
    EXPECT_EQ(at(39, 5), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(at(39, 6), (std::vector<int>{0, 0, 0})); // and stops at its clip rectangle
    EXPECT_EQ(at(40, 2), (std::vector<int>{0, 0, 0}));
}

// The font rasterised on another thread before the UI context exists is the one the renderer then
// takes: the same font and the same texels as an atlas made here the usual way.
TEST_F(ImGuiRendererFont, AFontPreparedOnAnotherThreadIsTheOneTaken) {
    if (!gl.open(64, 64) && !gl.window)
        SKIP_WITHOUT_TOOL() << gl.error;
    ASSERT_TRUE(gl.isOpen()) << gl.error;
    std::thread([] { prepareImGuiFont(20.0f); }).join();
    initImGuiRenderer(20.0f, nullptr);

    ImFontAtlas own;
    addUiFonts(own, 20.0f);
    unsigned char* ownPixels = nullptr;
    int ownWidth = 0, ownHeight = 0;
    own.GetTexDataAsRGBA32(&ownPixels, &ownWidth, &ownHeight);

    ImFontAtlas* taken = ImGui::GetIO().Fonts;
    ASSERT_EQ(taken->Fonts.Size, 2);
    EXPECT_EQ(taken->Fonts[0]->FontSize, 20.0f);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    taken->GetTexDataAsRGBA32(&pixels, &width, &height);
    ASSERT_EQ(width, ownWidth);
    ASSERT_EQ(height, ownHeight);
    EXPECT_EQ(std::vector<unsigned char>(pixels, pixels + width * height * 4),
              std::vector<unsigned char>(ownPixels, ownPixels + ownWidth * ownHeight * 4));
}

// The UI writes in Roboto at its size, with a monospaced face at size - 3 and the icons at size - 3
// merged into the first font; the faces are the program's own bytes, named here by fontconfig.
TEST_F(ImGuiRendererFont, TheUiWritesInRobotoWithTheIconsMergedIn) {
    ImFontAtlas atlas;
    addUiFonts(atlas, 18.0f);
    ASSERT_TRUE(atlas.Build());
    ASSERT_EQ(atlas.Fonts.Size, 2);
    ASSERT_EQ(atlas.ConfigData.Size, 3);
    const ImFont* text = atlas.Fonts[0];
    const ImFont* mono = atlas.Fonts[1];
    EXPECT_EQ(text->FontSize, 18.0f);
    EXPECT_EQ(mono->FontSize, 15.0f);
    EXPECT_EQ(atlas.ConfigData[2].SizePixels, 15.0f);
    EXPECT_EQ(atlas.ConfigData[2].DstFont, text);
    for (ImWchar c : {ImWchar('A'), ImWchar(0x00E9), ImWchar(0x0416), ImWchar(0xF000), ImWchar(0xF2E0)})
        EXPECT_NE(text->FindGlyphNoFallback(c), nullptr) << std::hex << c;
    EXPECT_EQ(mono->FindGlyphNoFallback(0xF000), nullptr); // the icons are the first font's
    const float narrow = mono->CalcTextSizeA(15.0f, 1000, 0, "iiii").x, wide = mono->CalcTextSizeA(15.0f, 1000, 0, "WWWW").x;
    EXPECT_EQ(narrow, wide); // monospaced
    EXPECT_LT(text->CalcTextSizeA(18.0f, 1000, 0, "iiii").x, text->CalcTextSizeA(18.0f, 1000, 0, "WWWW").x);
    const char* const families[3] = {"Roboto", "DejaVu Sans Mono", "FontAwesome"};
    for (int i = 0; i < 3; ++i) {
        const ImFontConfig& face = atlas.ConfigData[i];
        EXPECT_EQ(fontFamilyOf(static_cast<const uint8_t*>(face.FontData), size_t(face.FontDataSize)), families[i]);
    }
}

// The window back end started on the UI's context (as the game thread does for its window) goes with
// the renderer, and leaves nothing behind.
TEST_F(ImGuiRenderer, TheWindowBackEndStartedOnItsContextGoesWithIt) {
#ifndef ZEMBRA_LEAK_CHECKED
    GTEST_SKIP() << "only the sanitizer build checks for leaks";
#else
    if (!gl.open(64, 64) && !gl.window)
        SKIP_WITHOUT_TOOL() << gl.error;
    ASSERT_TRUE(gl.isOpen()) << gl.error;
    initImGuiRenderer(18.0f, nullptr);
    SDL_Window* const programWindow = mainWindow;
    mainWindow = gl.window;
    startImGuiPlatform();
    mainWindow = programWindow;
    resetImGuiRendererForTests();
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the leak checker's report is above";
#endif
}

} // namespace
