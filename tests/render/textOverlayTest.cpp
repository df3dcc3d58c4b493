// The high-resolution text overlay: its image operations against an independent python3 writer,
// the records and the erasing of the game's text pixels, the line squeezing, and the canvas that
// is rebuilt only when what it shows changes (drawn on offscreen OpenGL).
#include "data/data.h"
#include "gpu/gpu.h"
#include "platform/platform.h"
#include "render/gameFont.h"
#include "render/renderBackend.h"
#include "render/render.h"
#include "render/textOverlay.h"
#include "support/fontKit.h"
#include "support/gpuWindow.h"
#include "support/logCapture.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

namespace {

const char* const dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The bytes of DejaVu Sans, the face the tests draw with in place of a game's.
const std::vector<uint8_t>& dejaVuSansBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> read;
        readRegularFileUpTo(dejaVuSans, "TEST", size_t(32) << 20, read);
        return read;
    }();
    return bytes;
}

template <class T> std::vector<T> pythonValues(const std::string& arguments) {
    std::istringstream in(
        commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/overlayImages.py") + " " + arguments));
    std::vector<T> values;
    for (T v; in >> v;)
        values.push_back(v);
    return values;
}

std::string joined(const std::vector<float>& values) {
    std::ostringstream out;
    for (float v : values)
        out << ' ' << v;
    return out.str();
}

FloatImage imageOf(int width, int height, const std::vector<float>& values) {
    FloatImage image;
    resizeFloatImage(image, width, height);
    image.pixels = values;
    return image;
}

TEST(OverlayImages, ScaleTwoXMatchesThePublishedRule) {
    // Three tiny pictures: a diagonal, a corner and a pattern of three values.
    const struct {
        int width, height;
        std::vector<uint8_t> pixels;
    } cases[] = {
        {3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {4, 3, {1, 1, 0, 0, 1, 0, 0, 2, 0, 0, 2, 2}},
        {5, 4, {0, 1, 1, 0, 2, 1, 0, 0, 2, 2, 1, 0, 1, 1, 0, 0, 2, 2, 0, 1}},
    };
    for (const auto& c : cases) {
        std::string arguments = "scale2x " + std::to_string(c.width) + " " + std::to_string(c.height);
        for (uint8_t v : c.pixels)
            arguments += " " + std::to_string(v);
        const std::vector<int> want = pythonValues<int>(arguments);
        const std::vector<uint8_t> got = scale2x(c.pixels, c.width, c.height);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(int(got[i]), want[i]) << c.width << "x" << c.height << " at " << i;
    }
}

TEST(OverlayImages, BlurResampleAndDilateMatchPython) {
    const std::vector<float> values = {0, 1, 0.5f, 0, 0, 0.25f, 1, 1, 0, 0, 0, 0, 0.75f, 0, 1, 0, 0, 0, 0, 0.5f};
    for (float sigma : {0.6f, 1.3f, 2.2f}) {
        FloatImage image = imageOf(5, 4, values);
        gaussianBlur(image, sigma);
        const std::vector<float> want = pythonValues<float>("blur 5 4 " + std::to_string(sigma) + joined(values));
        ASSERT_EQ(image.pixels.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(image.pixels[i], want[i], 1e-5) << "sigma " << sigma << " at " << i;
    }
    for (int width : {2, 3, 4, 7}) {
        FloatImage image = imageOf(5, 4, values);
        resampleWidth(image, width);
        const std::vector<float> want = pythonValues<float>("resample 5 4 " + std::to_string(width) + joined(values));
        ASSERT_EQ(image.pixels.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(image.pixels[i], want[i], 1e-5) << "width " << width << " at " << i;
    }
    FloatImage image = imageOf(5, 4, values);
    dilateMax(image, 1);
    const std::vector<float> want = pythonValues<float>("dilate 5 4 1" + joined(values));
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(image.pixels[i], want[i], 1e-6) << i;
}

TEST(OverlayImages, CodePage437AsPythonDecodesIt) {
    const std::vector<uint32_t> want = pythonValues<uint32_t>("cp437");
    ASSERT_EQ(want.size(), 128u);
    for (int c = 128; c < 256; ++c)
        EXPECT_EQ(codePage437ToUnicode(uint8_t(c)), c == 169 ? 0xA9u : want[size_t(c - 128)]) << c; // 169 is the games' ©
    EXPECT_EQ(codePage437ToUnicode('a'), uint32_t('a'));
}

// Each game's face is in the program itself, whatever the system has installed: its bytes are the
// face that fontconfig names, and the overlay takes it.
TEST(OverlayFaces, EachGamesFaceIsCarriedInTheProgram) {
    const char* const families[5] = {"Blankenburg_UNZ1A", "EB Garamond", "Linux Libertine O", "Roboto Slab", "Zainer"};
    const GameId previous = gameId;
    for (int game = 0; game < 5; ++game) {
        const OverlayFace& face = overlayFaces[game];
        ASSERT_NE(face.bytes, nullptr) << game;
        EXPECT_EQ(fontFamilyOf(face.bytes, face.size), families[game]) << game;
        gameId = GameId(game);
        resetTextOverlayForTests();
        std::string log = captureLog([&] { EXPECT_TRUE(prepareOverlayFont()) << game; });
        EXPECT_EQ(log.find("[OVERLAY]"), std::string::npos) << log;
    }
    gameId = previous;
    resetTextOverlayForTests();
}

TEST(OverlayLayout, WordsAndGapsAreSqueezedIntoTheGameSpan) {
    const struct {
        int span, words, gaps;
        float wordScale, gapScale;
    } cases[] = {
        {120, 100, 10, 1.0f, 1.0f},  // fits: untouched
        {100, 100, 10, 0.9f, 1.0f},  // words give way first
        {90, 100, 20, 0.75f, 0.75f}, // words at their least, gaps take the rest
        {80, 100, 20, 0.75f, 0.3f},  // gaps at their least; the line is resampled afterwards
        {60, 100, 0, 0.75f, 1.0f},   // no gaps to squeeze
        {0, 100, 20, 1.0f, 1.0f},    // no span
        {50, 0, 80, 1.0f, 1.0f},     // no word pixels
    };
    for (const auto& c : cases) {
        const LineSqueeze squeeze = computeLineSqueeze(c.span, c.words, c.gaps);
        EXPECT_FLOAT_EQ(squeeze.wordScale, c.wordScale) << c.span << " " << c.words << " " << c.gaps;
        EXPECT_FLOAT_EQ(squeeze.gapScale, c.gapScale) << c.span << " " << c.words << " " << c.gaps;
    }
    // One word: the smaller of its width minus 2 R and 94 % of it.
    EXPECT_EQ(singleWordTarget(100, 2), 94);
    EXPECT_EQ(singleWordTarget(20, 6), 8);
    EXPECT_LE(singleWordTarget(10, 8), 0); // too narrow: left as it is
    EXPECT_EQ(overlayScaleFor(1080), 6);
    EXPECT_EQ(overlayScaleFor(150), 2);
    EXPECT_EQ(overlayScaleFor(2000), 8);
    EXPECT_EQ(overlayScaleFor(0), 4);
}

// The first game with the solid test font, enhanced texts on and the overlay's hooks installed.
class TextOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        resetTextOverlayForTests();
        previousGame = gameId;
        previousFace = overlayFaces[0];
        saved = options;
        gameId = VELD1;
        font = solidBitmapFont();
        gameFont = {font.data(), int32_t(font.size())};
        useFont(gameFont, 14);
        setTextSpacing(2, 1);
        options.enhancedText = true;
        overlayFaces[0] = {dejaVuSansBytes().data(), dejaVuSansBytes().size(), "DejaVuSans.ttf"};
        installTextOverlayHooks();
        std::memset(screenBuffer, 0, screenBytes);
    }
    void TearDown() override {
        textDrawnHook = nullptr;
        textOverlayCaptureHook = nullptr;
        textOverlayDrawHook = nullptr;
        gameFont = {};
        useFont({}, 0);
        gameId = previousGame;
        overlayFaces[0] = previousFace;
        options = saved;
        resetTextOverlayForTests();
    }
    std::vector<uint8_t> font;
    GameId previousGame{};
    OverlayFace previousFace{};
    Options saved;
};

TEST_F(TextOverlay, TheGameTextIsErasedOnlyWhenTheOverlayCanDrawIt) {
    drawGameText(40, 50, "ABiC");
    ASSERT_EQ(overlayItems.size(), 1u);
    std::vector<uint8_t> frame(screenBuffer, screenBuffer + screenBytes);
    const uint8_t* replaced = captureTextFrame(frame.data());
    ASSERT_NE(replaced, nullptr);
    ASSERT_EQ(visibleOverlayItems.size(), 1u);
    for (int32_t at : overlayItems[0].coverage)
        ASSERT_EQ(replaced[at], 0) << at; // erased: the overlay draws the text instead

    // Without the TrueType face the capture keeps its hands off: the game's pixels stay.
    resetTextOverlayForTests();
    overlayFaces[0] = {nullptr, 0, "no face"};
    std::memset(screenBuffer, 0, screenBytes);
    captureLog([] { drawGameText(40, 50, "ABiC"); });
    std::string log;
    const uint8_t* kept = nullptr;
    log = captureLog([&] { kept = captureTextFrame(screenBuffer); });
    EXPECT_EQ(kept, nullptr);
    EXPECT_NE(log.find("[OVERLAY]"), std::string::npos) << log;
    EXPECT_TRUE(overlayItems.empty());
    EXPECT_TRUE(visibleOverlayItems.empty());
    EXPECT_EQ(std::vector<uint8_t>(screenBuffer, screenBuffer + screenBytes), frame);
}

TEST_F(TextOverlay, ShadowsCoveredTextsAndTheErasedPixelsFill) {
    // The shadow copy first, one pixel lower, then the text: the shadow is erased but not drawn.
    useFont(gameFont, 3);
    drawGameText(100, 101, "AB");
    useFont(gameFont, 14);
    drawGameText(100, 100, "AB");
    ASSERT_EQ(overlayItems.size(), 2u);
    EXPECT_TRUE(overlayItems[0].isShadow);
    // A text drawn over a third of another one removes it.
    drawGameText(10, 10, "W");
    drawGameText(12, 10, "A");
    ASSERT_EQ(overlayItems.size(), 3u);
    EXPECT_EQ(overlayItems.back().text, "A");
    // Half of a text hidden by something drawn over it: neither erased nor drawn.
    drawGameText(200, 150, "ABC");
    fillScreenRect(200, 150, 208, 156, 9);
    const uint8_t* frame = captureTextFrame(screenBuffer);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(visibleOverlayItems.size(), 2u); // "AB" and "A"
    EXPECT_EQ(frame[150 * 320 + 214], 14);     // the hidden text's own pixels stay
    EXPECT_EQ(frame[100 * 320 + 100], 0);      // erased text over colour 0
    // An erased pixel between two clean ones of one colour takes that colour; of two colours, 0.
    std::memset(screenBuffer, 5, screenBytes);
    resetTextOverlayForTests();
    drawGameText(20, 20, "i");
    screenBuffer[20 * 320 + 21] = 6;
    frame = captureTextFrame(screenBuffer);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame[21 * 320 + 20], 5);
    EXPECT_EQ(frame[20 * 320 + 20], 0);
}

TEST_F(TextOverlay, TheEightHundredAndFirstTextDropsTheOldestTwoHundred) {
    char text[16];
    for (int i = 0; i < 801; ++i) {
        std::snprintf(text, sizeof text, "%c%d", 'A' + i % 3, i); // digits have no glyph: only the letter counts
        drawGameText((i % 40) * 8, (i / 40) * 9, text);           // none overlaps another
    }
    ASSERT_EQ(overlayItems.size(), 601u);
    EXPECT_EQ(overlayItems.front().text, "C200");
}

TEST_F(TextOverlay, AStillSceneComposesTheCanvasOnce) {
    GpuWindow window;
    if (!window.open(64, 40))
        SKIP_WITHOUT_TOOL() << window.error;
    const DisplaySize savedSize = gameRenderSize;
    gameRenderSize = {1440, 1080};
    uint8_t palette[768] = {};
    palette[14 * 3] = 250;
    palette[14 * 3 + 1] = 220;
    std::memcpy(paletteStaging, palette, 768);
    drawGameText(40, 50, "ABiC");
    drawGameText(40, 80, "Wi Ai");
    for (int frame = 0; frame < 600; ++frame) {
        ASSERT_NE(captureTextFrame(screenBuffer), nullptr);
        drawTextOverlay(0);
        gpu::touch(0);
        gpu::frame();
    }
    EXPECT_EQ(overlayCanvasBuilds, 1);
    EXPECT_EQ(overlayScale, 6);
    EXPECT_EQ(overlayCanvas.size(), size_t(1920) * 1200 * 4); // the texture's size at render height 1080
    // A colour change recomposes with the cached renderings.
    paletteStaging[14 * 3 + 2] = 90;
    captureTextFrame(screenBuffer);
    drawTextOverlay(0);
    gpu::frame();
    EXPECT_EQ(overlayCanvasBuilds, 2);
    EXPECT_EQ(renderedTextCache.size(), 2u);
    // Something was drawn: ink on the canvas, with the text's colour where the glyphs are solid.
    size_t inked = 0;
    for (size_t i = 3; i < overlayCanvas.size(); i += 4)
        inked += overlayCanvas[i] > 0;
    EXPECT_GT(inked, 1000u);
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
    gameRenderSize = savedSize;
}

} // namespace
