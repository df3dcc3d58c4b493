// The launcher's widgets that are pure arithmetic: the middle ellipsis and the cover's crop.
#include "launcher/launcherWidgets.h"

#include <gtest/gtest.h>

namespace {

// Whether a text is whole UTF-8: every character's bytes together.
bool isWholeUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// A width of 7 pixels per character (not per byte), as a font would measure.
float characterWidth(std::string_view text) {
    float width = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            width += 7;
    return width;
}

TEST(LauncherWidgets, ALongPathKeepsItsBeginningAndEnd) {
    std::string path = "/home/player/Games/";
    while (path.size() < 190)
        path += "folder/";
    path += "Orvane";
    const std::string shown = middleEllipsis(path, 300, characterWidth);
    EXPECT_LE(characterWidth(shown), 300);
    EXPECT_GT(characterWidth(shown), 300 - 2 * 7); // as long as it may be
    const size_t dots = shown.find("...");
    ASSERT_NE(dots, std::string::npos);
    EXPECT_EQ(path.compare(0, dots, shown, 0, dots), 0);
    const std::string tail = shown.substr(dots + 3);
    EXPECT_EQ(path.compare(path.size() - tail.size(), tail.size(), tail), 0);
    EXPECT_EQ(tail.substr(tail.size() - 6), "Orvane");

    EXPECT_EQ(middleEllipsis("/games/Orvane", 300, characterWidth), "/games/Orvane"); // fits whole
    EXPECT_EQ(middleEllipsis("ab", 1, characterWidth), "ab");                         // two bytes stay whole
}

TEST(LauncherWidgets, TheEllipsisNeverCutsACharacter) {
    const std::string path = "/home/jérôme/Jeux/Été/Ørvane – édition 日本語/données/🎮/ÀÉÎÕÜ/Orvane";
    ASSERT_TRUE(isWholeUtf8(path));
    for (float maxWidth = 0; maxWidth <= characterWidth(path); maxWidth += 1) {
        const std::string shown = middleEllipsis(path, maxWidth, characterWidth);
        EXPECT_TRUE(isWholeUtf8(shown)) << maxWidth << ": " << shown;
    }
    // Byte widths too: the cut points fall inside characters at every length.
    const auto byteWidth = [](std::string_view text) { return float(text.size()); };
    for (float maxWidth = 0; maxWidth <= float(path.size()); maxWidth += 1)
        EXPECT_TRUE(isWholeUtf8(middleEllipsis(path, maxWidth, byteWidth))) << maxWidth;
}

TEST(LauncherWidgets, TheCoverFillsItsFrameAndLosesEqualStrips) {
    struct Case {
        float width, height, frameW, frameH;
        ImVec2 uv0, uv1;
    };
    const Case cases[] = {
        {512, 512, 300, 400, {0.125f, 0}, {0.875f, 1}},       // square in 3:4: strips left and right
        {900, 1200, 300, 400, {0, 0}, {1, 1}},                // a picture in its own shape
        {96, 128, 960, 600, {0, 0.265625f}, {1, 0.734375f}},   // the backdrop: strips above and below
        {100, 50, 100, 100, {0.25f, 0}, {0.75f, 1}},
    };
    for (const Case& c : cases) {
        ImVec2 uv0, uv1;
        coverCrop(c.width, c.height, c.frameW, c.frameH, uv0, uv1);
        EXPECT_NEAR(uv0.x, c.uv0.x, 1e-5);
        EXPECT_NEAR(uv0.y, c.uv0.y, 1e-5);
        EXPECT_NEAR(uv1.x, c.uv1.x, 1e-5);
        EXPECT_NEAR(uv1.y, c.uv1.y, 1e-5);
    }
}

} // namespace
