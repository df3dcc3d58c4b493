// The demo's own data as the program's screens read it: the title and the intro keep the head the
// program skips, the hero choice and the papers behind the texts are bare pictures (the left hero
// blue and the right one green, as their descriptions say), and the texts stand out from what they
// are written on.
#include "demoPlayer.h"
#include "orvanePlayer.h"

#include "data/data.h"

#include "support/dataFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kPixels = 320 * 200, kHead = 770;

std::vector<uint8_t> entry(const char* archive, int index) {
    int size = 0;
    uint8_t* bytes = loadPak(archive, index, &size);
    std::vector<uint8_t> out(bytes, bytes + (bytes ? size : 0));
    std::free(bytes);
    return out;
}
std::vector<uint8_t> entry(int index) { return entry("OBR_RESS", index); }
std::string text(int index, const char* language = "ENGLISH") {
    const std::vector<uint8_t> bytes = entry(language, index);
    return std::string(bytes.begin(), bytes.end());
}

// Relative luminance of a palette colour (8 bits a component), and the contrast of two colours.
double luminance(const std::vector<uint8_t>& palette, int colour) {
    double sum = 0;
    for (int c = 0; c < 3; ++c) {
        const double v = palette[size_t(colour * 3 + c)] / 255.0;
        sum += (c == 0 ? 0.2126 : c == 1 ? 0.7152 : 0.0722) * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

TEST(DemoData, PicturesAreWrittenAsTheirScreensReadThemAndTheirTextsCanBeRead) {
    DataFolder data;
    copyDemoData(data.path());
    const std::vector<uint8_t> palette = entry(3);
    ASSERT_EQ(palette.size(), 768u);

    struct Picture {
        int index;
        size_t size;
    };
    for (const Picture& p : {Picture{2, kHead + kPixels}, Picture{7, kPixels}, Picture{10, kPixels},
                             Picture{13, kHead + kPixels}, Picture{14, kPixels}})
        EXPECT_EQ(entry(p.index).size(), p.size) << "entry " << p.index;

    // The hero choice: each figure's body in the middle of its half.
    const std::vector<uint8_t> choice = entry(10);
    ASSERT_EQ(choice.size(), size_t(kPixels));
    const auto body = [&](int x) { return &palette[size_t(choice[size_t(90 * 320 + x)]) * 3]; };
    EXPECT_GT(body(80)[2], std::max(body(80)[0], body(80)[1])) << "the left hero is blue";
    EXPECT_GT(body(240)[1], std::max(body(240)[0], body(240)[2])) << "the right hero is green";
    EXPECT_NE(text(2).find("right hero wears green"), std::string::npos);
    EXPECT_NE(text(3).find("left hero wears blue"), std::string::npos);

    // A hero's description is written in colour 15 on entry 14, the intro's in 26 on entry 7, the
    // menus' rows not chosen in colour 4 on black: each stands out from every pixel it may lie on.
    constexpr double kReadable = 4.5;
    EXPECT_GE(contrast(luminance(palette, 4), luminance(palette, 0)), kReadable);
    for (const auto& [background, ink] : {std::pair{14, 15}, std::pair{7, 26}}) {
        const std::vector<uint8_t> paper = entry(background);
        ASSERT_EQ(paper.size(), size_t(kPixels));
        double worst = 1e9;
        for (uint8_t c : paper)
            worst = std::min(worst, contrast(luminance(palette, c), luminance(palette, ink)));
        EXPECT_GE(worst, kReadable) << "colour " << ink << " on entry " << background;
    }
}

// The demo's font: the head (first code, its rows, the strip's bytes a row, the table's place, most
// significant byte first), the strip of glyph bits, then a table entry a code (width in the top four
// bits, the glyph's first bit in the strip below them).
struct DemoFont {
    std::vector<uint8_t> bytes = entry(5);
    int first = 0, rows = 0, stride = 0, table = 0;
    DemoFont() {
        if (bytes.size() >= 8)
            first = bytes[0], rows = bytes[2], stride = bytes[3], table = bytes[6] << 8 | bytes[7];
    }
    bool read() const { return bytes.size() >= size_t(8 + rows * stride) && rows > 0; }
    std::array<int, 2> glyph(char c) const { // width, first bit
        const size_t at = size_t(table + 2 * (uint8_t(c) - first));
        if (uint8_t(c) < first || at + 2 > bytes.size())
            return {0, 0};
        const int value = bytes[at] << 8 | bytes[at + 1];
        return {value >> 12, value & 0x0FFF};
    }
    bool inked(char c) const {
        const auto [width, start] = glyph(c);
        for (int r = 0; r < rows; ++r)
            for (int bit = start; bit < start + width; ++bit)
                if (bytes[size_t(8 + r * stride + bit / 8)] & (0x80 >> (bit % 8)))
                    return true;
        return false;
    }
    int width(const std::string& text) const {
        int total = 0;
        for (char c : text)
            total += glyph(c)[0];
        return total;
    }
};

// The numbered messages of the language archive, from its lines "@number:text".
std::map<int, std::string> demoMessages(const char* language = "ENGLISH") {
    std::map<int, std::string> out;
    std::istringstream lines(text(0, language));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 1 && line[0] == '@' && line.find(':') != std::string::npos)
            out[std::atoi(line.c_str() + 1)] = line.substr(line.find(':') + 1);
    }
    return out;
}

// Every letter the texts use is inked in the font's rows, and so are the arrows written on the second
// demo's inventory buttons.
TEST(DemoData, EveryLetterOfTheTextsShows) {
    DataFolder data;
    copyDemoData(data.path());
    const DemoFont font;
    ASSERT_TRUE(font.read());
    std::string letters;
    for (const auto& [number, message] : demoMessages())
        letters += message;
    for (int book = 1; book <= 3; ++book)
        letters += text(book);
    EXPECT_NE(letters.find('.'), std::string::npos);
    letters += "<>";
    for (char c : std::set<char>(letters.begin(), letters.end())) {
        if (c == ' ' || c == '\x1a')
            continue;
        EXPECT_TRUE(font.inked(c)) << "'" << c << "' has no ink";
    }
}

// The pause menu writes its entries centred on x 160 from y 44 down, 16 apart, beside the game's
// thumbnail in its frame (x 20 to 139, down to y 99): the entries that far down start right of it.
TEST(DemoData, ThePauseMenusEntriesBesideTheThumbnailClearItsFrame) {
    DataFolder data;
    copyDemoData(data.path());
    const DemoFont font;
    ASSERT_TRUE(font.read());
    const std::map<int, std::string> messages = demoMessages();
    // Resume, save, load, then the music switch (either text) on the row that reaches the frame's foot.
    for (int number : {48, 45, 46, 41, 42}) {
        ASSERT_EQ(messages.count(number), 1u) << number;
        EXPECT_GE(160 - font.width(messages.at(number)) / 2, 140) << '"' << messages.at(number) << "\" overlaps the thumbnail";
    }
}

// The second demo's inventory screen draws its title plate at the top and the object's name below the
// window in the middle: its background holds only the wall's stones and mortar around the window.
TEST(DemoData, TheSecondDemosInventoryBackgroundLeavesRoomForThePlateAndTheName) {
    DataFolder data;
    orvaneDemo::copyOrvaneDemo(data.path());
    const std::vector<uint8_t> background = entry(5);
    ASSERT_GE(background.size(), size_t(kPixels + 768));
    constexpr int kStone = 32, kMortar = kStone + 4, kFirstBrick = kStone + 8, kLastBrick = kStone + 13;
    int written = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int c = background[size_t(y * 320 + x)];
            const bool window = x >= 90 && x <= 229 && y >= 30 && y <= 159;
            if (!window && c != kMortar && (c < kFirstBrick || c > kLastBrick))
                ++written;
        }
    EXPECT_EQ(written, 0) << "pixels written on the wall";
}

// The second demo's found screen draws the scene behind the object in colours 16 to 31 from its
// brightest to its darkest and writes its texts over it in colour 16: in the game's palette and in a
// camera's, the dimmed scene keeps its light and shade and the texts stand out from all of it. Its
// title and its two choices are messages of the demo's texts.
TEST(DemoData, TheSecondDemosFoundScreenKeepsTheSceneUprightAndItsTextsReadable) {
    DataFolder data;
    orvaneDemo::copyOrvaneDemo(data.path());
    const std::vector<uint8_t> game = entry(3), camera = entry("CAMERA00", 1);
    ASSERT_GE(game.size(), 768u);
    ASSERT_GE(camera.size(), size_t(kPixels + 768));
    for (const auto& [name, palette] : {std::pair{"game", std::vector<uint8_t>(game.begin(), game.begin() + 768)},
                                        std::pair{"camera", std::vector<uint8_t>(camera.end() - 768, camera.end())}}) {
        SCOPED_TRACE(name);
        for (int c = 17; c <= 31; ++c) {
            EXPECT_LE(luminance(palette, c), luminance(palette, c - 1)) << "colour " << c << " is lighter than " << c - 1;
            EXPECT_GE(contrast(luminance(palette, 16), luminance(palette, c)), 4.5) << "colour 16 on " << c;
        }
    }
    const std::map<int, std::string> messages = demoMessages("FRANCAIS");
    for (int number : {20, 21, 22})
        EXPECT_EQ(messages.count(number), 1u) << "message " << number;
}

} // namespace
