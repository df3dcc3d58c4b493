// The demo's own data as the program's screens read it: the title and the intro keep the head the
// program skips, the hero choice and the papers behind the texts are bare pictures (the left hero
// blue and the right one green, as their descriptions say), and the texts stand out from what they
// are written on.
#include "demoPlayer.h"
#include "orvanePictures.h"
#include "orvanePlayer.h"

#include "data/data.h"

#include "support/dataFolder.h"
#include "support/paletteColours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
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
// The contrast a text needs to be read over what it is written on.
constexpr double kReadable = 4.5;

// The second demo's stone wall: the mortar and the bricks' shades of the stone ramp (from 32).
constexpr int kMortar = 32 + 4, kFirstBrick = 32 + 8, kLastBrick = 32 + 13;
bool isWall(int colour) { return colour == kMortar || (colour >= kFirstBrick && colour <= kLastBrick); }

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
    int firstInkedRow(char c) const {
        const auto [width, start] = glyph(c);
        for (int r = 0; r < rows; ++r)
            for (int bit = start; bit < start + width; ++bit)
                if (bytes[size_t(8 + r * stride + bit / 8)] & (0x80 >> (bit % 8)))
                    return r;
        return -1;
    }
    bool inked(char c) const { return firstInkedRow(c) >= 0; }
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
    // A "g" starts at the small letters' height, not at a digit's: "game" does not read "9ame".
    EXPECT_EQ(font.firstInkedRow('g'), font.firstInkedRow('a'));
    EXPECT_GT(font.firstInkedRow('g'), font.firstInkedRow('9'));
}

// The intro's page (text 1) says what it does. It stays for its time and then closes by itself; a
// key meanwhile only marks the book to close once that time is up, which on its one page changes
// nothing: the text asks for no key. One page it is: its words, each with the word spacing of 3,
// fill lines of the intro's window (x 48 to 260, 216 pixels a line with the reader's 4 more; from y 2
// down to 197, a line every 16, so 12 lines) with room to spare.
TEST(DemoData, TheIntrosPageSaysWhatItDoes) {
    DataFolder data;
    copyDemoData(data.path());
    const DemoFont font;
    ASSERT_TRUE(font.read());
    std::string intro = text(1);
    EXPECT_NE(intro.find("closes by itself"), std::string::npos) << intro;
    for (const char* asked : {"Press", "press", "Enter", "key"})
        EXPECT_EQ(intro.find(asked), std::string::npos) << intro;
    intro = intro.substr(0, intro.find('\x1a'));
    int lines = 1, width = 0;
    std::istringstream words(intro);
    for (std::string word; words >> word;) {
        const int wordWidth = font.width(word) + 3;
        if (width + wordWidth > 216)
            ++lines, width = 0;
        width += wordWidth;
    }
    EXPECT_GE(lines, 2);
    EXPECT_LE(lines, 10) << "the intro's text needs more than a page";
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

// The texts written over pictures stand out from every pixel they may lie on: the hint a script of
// the first demo shows as its first room comes up (centred, colour 16, rows 184 to 190 of the first
// camera's picture), the second demo's menu footer (rows 190 to 196 of its background: the colours
// there that are not the wall's), the word on its chosen button, and the name its inventory writes
// below the window (colour 64 in the inventory's palette, centred on rows 185 to 191).
TEST(DemoData, TheTextsOverPicturesStandOutFromThem) {
    DataFolder data;
    copyDemoData(data.path());
    const auto worstOver = [](const std::vector<uint8_t>& picture, const std::vector<uint8_t>& palette, int ink, int y1, int y2,
                              int width) {
        double worst = 1e9;
        for (int y = y1; y <= y2; ++y)
            for (int x = 160 - width / 2; x < 160 + width / 2; ++x)
                worst = std::min(worst, contrast(luminance(palette, picture[size_t(y * 320 + x)]), luminance(palette, ink)));
        return worst;
    };
    const DemoFont font;
    ASSERT_TRUE(font.read());
    const std::map<int, std::string> messages = demoMessages();
    ASSERT_EQ(messages.count(61), 1u);
    const std::vector<uint8_t> camera = entry("CAMERA00", 0);
    ASSERT_EQ(camera.size(), size_t(kPixels));
    EXPECT_GE(worstOver(camera, entry(3), 16, 184, 190, font.width(messages.at(61))), kReadable) << "the hint";

    DataFolder orvane;
    orvaneDemo::copyOrvaneDemo(orvane.path());
    const std::vector<uint8_t> menu = entry(1);
    ASSERT_EQ(menu.size(), size_t(kPixels + 768));
    const std::vector<uint8_t> menuPalette(menu.end() - 768, menu.end());
    std::set<int> inks;
    for (size_t at = 190 * 320; at < 197 * 320; ++at)
        if (!isWall(menu[at]))
            inks.insert(menu[at]);
    EXPECT_FALSE(inks.empty()) << "no footer";
    for (int ink : inks)
        for (int wall = kMortar; wall <= kLastBrick; wall += wall == kMortar ? kFirstBrick - kMortar : 1)
            EXPECT_GE(contrast(luminance(menuPalette, ink), luminance(menuPalette, wall)), kReadable) << "footer colour " << ink;

    const std::vector<uint8_t> inventory = entry(5);
    ASSERT_EQ(inventory.size(), size_t(kPixels + 768));
    const std::map<int, std::string> names = demoMessages("FRANCAIS");
    ASSERT_EQ(names.count(31), 1u);
    const std::vector<uint8_t> inventoryPalette(inventory.end() - 768, inventory.end());
    // The menu's chosen button (new game, at 39, 1) as python draws it over the background: its word on
    // rows 36 to 42 stands out from the button's gold.
    const std::vector<uint8_t> rgba =
        orvaneDemo::pictureDrawnByPython(orvane, {orvane.file("OBR_RESS.PAK"), "1", orvane.file("OBR_RESS.PAK"), "102", "39", "1"});
    ASSERT_EQ(rgba.size(), size_t(kPixels * 4));
    const auto rgbLuminance = [&](int x, int y) {
        std::vector<uint8_t> colour(rgba.begin() + (y * 320 + x) * 4, rgba.begin() + (y * 320 + x) * 4 + 3);
        return luminance(colour, 0);
    };
    const double gold = rgbLuminance(39 + 3, 38);
    int wordPixels = 0;
    for (int y = 36; y <= 42; ++y)
        for (int x = 39 + 3; x <= 39 + 48; ++x)
            if (std::abs(rgbLuminance(x, y) - gold) > 1e-9) {
                ++wordPixels;
                EXPECT_GE(contrast(rgbLuminance(x, y), gold), kReadable) << "the chosen button's word at " << x << ", " << y;
            }
    EXPECT_GT(wordPixels, 10);

    const std::string keyName = names.at(31); // the fifth game's letters one column further apart
    EXPECT_GE(worstOver(inventory, inventoryPalette, 64, 185, 191, font.width(keyName) + int(keyName.size())), kReadable)
        << "the key's name";
}

// The second demo's inventory screen draws its title plate at the top and the object's name below the
// window in the middle: its background holds only the wall's stones and mortar around the window.
TEST(DemoData, TheSecondDemosInventoryBackgroundLeavesRoomForThePlateAndTheName) {
    DataFolder data;
    orvaneDemo::copyOrvaneDemo(data.path());
    const std::vector<uint8_t> background = entry(5);
    ASSERT_GE(background.size(), size_t(kPixels + 768));
    int written = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int c = background[size_t(y * 320 + x)];
            const bool window = x >= 90 && x <= 229 && y >= 30 && y <= 159;
            if (!window && !isWall(c))
                ++written;
        }
    EXPECT_EQ(written, 0) << "pixels written on the wall";
}

// The second demo's menu and screen backgrounds are their 64 000 pixels, then their palette, as the
// program shows them: their top rows, above the names and windows written on them, are the stone wall
// (the palette the program reads at the start from the load drum's entry is no part of them).
TEST(DemoData, TheSecondDemosScreensArePixelsThenTheirPalette) {
    DataFolder data;
    orvaneDemo::copyOrvaneDemo(data.path());
    for (int index : {1, 3, 4, 5, 116, 117, 123}) {
        SCOPED_TRACE("entry " + std::to_string(index));
        const std::vector<uint8_t> screen = entry(index);
        ASSERT_EQ(screen.size(), size_t(kPixels + 768));
        int other = 0;
        for (size_t at = 0; at < 320 * 10; ++at)
            other += isWall(screen[at]) ? 0 : 1;
        EXPECT_EQ(other, 0) << "pixels of the top rows not of the wall";
    }
}

// The words of the second demo's difficulty and volume menus, on their plates and the wall (as python
// draws them from the archive, the plates normal and highlighted), and the soundfont menu's texts in the
// colours it takes from its background's palette (the nearest to those it asks for), stand out from
// what they are written on.
TEST(DemoData, TheSecondDemosSettingMenusCanBeRead) {
    DataFolder data;
    orvaneDemo::copyOrvaneDemo(data.path());
    const std::string archive = data.file("OBR_RESS.PAK");
    // A picture entry with animations placed over it, each (entry, x, y).
    const auto drawing = [&](int picture, const std::vector<std::array<int, 3>>& placed) {
        std::vector<std::string> arguments = {archive, std::to_string(picture)};
        for (const auto& [entry, x, y] : placed)
            arguments.insert(arguments.end(), {archive, std::to_string(entry), std::to_string(x), std::to_string(y)});
        return arguments;
    };
    struct Words {
        std::vector<std::string> picture;
        int x1, y1, x2, y2; // a line of a text and what it is written on, nothing else
        const char* what;
    };
    const auto normalPlates = drawing(116, {{96, 41, 37}, {98, 122, 37}, {100, 206, 37}});
    const auto highlightedPlates = drawing(116, {{97, 41, 37}, {99, 122, 37}, {101, 206, 37}});
    const auto volumes = drawing(117, {}), pressed = drawing(117, {{91, 1, 154}, {105, 270, 154}});
    std::vector<Words> texts = {{normalPlates, 0, 10, 319, 28, "the difficulty menu's name"},
                                {volumes, 0, 10, 319, 28, "the volume menu's name"},
                                {volumes, 76, 47, 243, 57, "music"},
                                {volumes, 76, 101, 243, 111, "sounds"}};
    for (const auto& buttons : {volumes, pressed}) // cancel and confirm
        for (int x : {4, 273})
            texts.push_back({buttons, x, 172, x + 43, 182, "a volume button"});
    for (const auto& plates : {normalPlates, highlightedPlates}) // easy, normal and hard
        for (int x : {41, 122, 206})
            texts.push_back({plates, x + 3, 128, x + 68, 136, "a difficulty plate"});
    std::map<std::vector<std::string>, std::vector<uint8_t>> pictures;
    for (const Words& t : texts) {
        SCOPED_TRACE(std::string(t.what) + " at " + std::to_string(t.x1) + ", " + std::to_string(t.y1));
        if (!pictures.count(t.picture))
            pictures[t.picture] = orvaneDemo::pictureDrawnByPython(data, t.picture);
        const std::vector<uint8_t>& rgba = pictures[t.picture];
        ASSERT_EQ(rgba.size(), size_t(kPixels * 4));
        // The text's ink: the colour of the box that the wall's stones and the plates do not use, the
        // lightest when both are (white over the wall, the darkest stone over a plate).
        std::map<std::array<uint8_t, 3>, int> colours;
        for (int y = t.y1; y <= t.y2; ++y)
            for (int x = t.x1; x <= t.x2; ++x) {
                const uint8_t* c = &rgba[size_t(y * 320 + x) * 4];
                ++colours[{c[0], c[1], c[2]}];
            }
        const auto lum = [](const std::array<uint8_t, 3>& c) { return luminance(std::vector<uint8_t>(c.begin(), c.end()), 0); };
        std::array<uint8_t, 3> ink = colours.begin()->first;
        const bool white = colours.count({255, 255, 255}) > 0;
        for (const auto& [colour, count] : colours) {
            if (white ? colour == std::array<uint8_t, 3>{255, 255, 255} : lum(colour) < lum(ink))
                ink = colour;
        }
        EXPECT_GT(colours[ink], 10) << "no text";
        EXPECT_GE(colours.size(), 2u);
        for (const auto& [colour, count] : colours) {
            if (colour != ink) {
                EXPECT_GE(contrast(lum(colour), lum(ink)), kReadable)
                    << int(colour[0]) << ", " << int(colour[1]) << ", " << int(colour[2]) << " under the text";
            }
        }
    }

    // The volume bars' marks, on black: the selected bar's (colour 240) and the other's (234), the
    // selected one the lighter.
    const std::vector<uint8_t> volumeScreen = entry(117);
    ASSERT_EQ(volumeScreen.size(), size_t(kPixels + 768));
    const std::vector<uint8_t> volumePalette(volumeScreen.end() - 768, volumeScreen.end());
    for (int mark : {240, 234})
        EXPECT_GE(contrast(luminance(volumePalette, mark), luminance(volumePalette, 0)), kReadable) << "colour " << mark;
    EXPECT_GT(luminance(volumePalette, 240), 1.5 * luminance(volumePalette, 234));

    // The soundfont menu: its title, its active entry, its other entries and its footer over the
    // panel, the first two and the others over the selection bar too.
    const std::vector<uint8_t> background = entry(123);
    ASSERT_EQ(background.size(), size_t(kPixels + 768));
    const std::vector<uint8_t> palette(background.end() - 768, background.end());
    const auto nearest = [&](int r, int g, int b) { return luminance(palette, nearestColour(palette, r, g, b)); };
    const double fill = nearest(24, 24, 28), bar = nearest(95, 62, 30);
    const double title = nearest(245, 205, 95), other = nearest(205, 205, 205), footer = nearest(130, 130, 130);
    for (double ink : {title, other, footer})
        EXPECT_GE(contrast(ink, fill), kReadable);
    for (double ink : {title, other})
        EXPECT_GE(contrast(ink, bar), kReadable);
    const std::map<int, std::string> messages = demoMessages("FRANCAIS");
    ASSERT_EQ(messages.count(40), 1u) << "the soundfont menu's title";
    EXPECT_NE(messages.at(40).find("SoundFont"), std::string::npos);
}

// The second demo's found screen draws the scene behind the object in colours 16 to 31 from its
// brightest to its darkest and writes its texts over it in colour 16: in every camera's palette, the
// dimmed scene keeps its light and shade and the texts stand out from all of it. Its title and its
// two choices are messages of the demo's texts.
TEST(DemoData, TheSecondDemosFoundScreenKeepsTheSceneUprightAndItsTextsReadable) {
    DataFolder data;
    orvaneDemo::copyOrvaneDemo(data.path());
    const std::vector<uint8_t> table = entry("CAMERA00", 0);
    ASSERT_EQ(table.size(), 4u * 12);
    for (size_t row = 0; row < 4; ++row) {
        const int picture = table[row * 12] | table[row * 12 + 1] << 8;
        SCOPED_TRACE("camera " + std::to_string(row));
        const std::vector<uint8_t> camera = entry("CAMERA00", picture);
        ASSERT_GE(camera.size(), size_t(kPixels + 768));
        const std::vector<uint8_t> palette(camera.end() - 768, camera.end());
        for (int c = 17; c <= 31; ++c) {
            EXPECT_LE(luminance(palette, c), luminance(palette, c - 1)) << "colour " << c << " is lighter than " << c - 1;
            EXPECT_GE(contrast(luminance(palette, 16), luminance(palette, c)), kReadable) << "colour 16 on " << c;
        }
    }
    const std::map<int, std::string> messages = demoMessages("FRANCAIS");
    for (int number : {20, 21, 22})
        EXPECT_EQ(messages.count(number), 1u) << "message " << number;
}

// A save's preview keeps the scene in colours 16 to 143 of the game's palette, each pixel the nearest
// of them (the smallest squared distance, the lowest of equal ones). Every lively colour that the
// second demo's camera pictures and bodies show (the doors' and the hero's shirt's green, the key's
// gold, the faces) has one of its own hue there, so the load drum shows the saved scene in its
// colours, not in greys and browns.
TEST(DemoData, TheSecondDemosSavePreviewKeepsTheScenesHues) {
    DataFolder data;
    orvaneDemo::copyOrvaneDemo(data.path());
    struct Hsv {
        double hue, saturation, value;
    };
    const auto hsv = [](const std::vector<uint8_t>& palette, int colour) {
        const uint8_t* c = &palette[size_t(colour * 3)];
        const int high = std::max({c[0], c[1], c[2]}), low = std::min({c[0], c[1], c[2]}), span = high - low;
        double hue = 0;
        if (span > 0)
            hue = high == c[0]   ? 60.0 * (c[1] - c[2]) / span
                  : high == c[1] ? 120 + 60.0 * (c[2] - c[0]) / span
                                 : 240 + 60.0 * (c[0] - c[1]) / span;
        return Hsv{hue < 0 ? hue + 360 : hue, high ? double(span) / high : 0, high / 255.0};
    };
    const auto nearestPreviewColour = [](const std::vector<uint8_t>& palette, int colour) {
        const uint8_t* c = &palette[size_t(colour * 3)];
        return nearestColour(palette, c[0], c[1], c[2], 16, 143);
    };
    std::set<int> bodyColours;
    for (int index = 0; index < getPakNumFiles("LISTBODY"); ++index) {
        const std::vector<uint8_t> bytes = entry("LISTBODY", index);
        const std::unique_ptr<Body> body = parseBody(bytes.data(), bytes.size(), ORVANE);
        ASSERT_TRUE(body) << "body " << index;
        for (const BodyPrimitive& primitive : body->primitives)
            bodyColours.insert(primitive.colour);
    }
    const std::vector<uint8_t> table = entry("CAMERA00", 0);
    ASSERT_EQ(table.size(), 4u * 12);
    for (size_t row = 0; row < 4; ++row) {
        SCOPED_TRACE("camera " + std::to_string(row));
        const std::vector<uint8_t> camera = entry("CAMERA00", table[row * 12] | table[row * 12 + 1] << 8);
        ASSERT_GE(camera.size(), size_t(kPixels + 768));
        const std::vector<uint8_t> palette(camera.end() - 768, camera.end());
        const std::set<int> pictureColours(camera.begin(), camera.begin() + kPixels);
        const std::set<int>* shownBy[2] = {&pictureColours, &bodyColours};
        const char* names[2] = {"the picture's", "a body's"};
        int greens[2] = {0, 0};
        for (int source = 0; source < 2; ++source)
            for (int colour : *shownBy[source]) {
                const Hsv shown = hsv(palette, colour);
                if (shown.saturation < 0.3 || shown.value < 0.2)
                    continue; // greys and darks: nothing to lose
                const int kept = nearestPreviewColour(palette, colour);
                const Hsv preview = hsv(palette, kept);
                const double hueApart = std::min(std::fabs(shown.hue - preview.hue), 360 - std::fabs(shown.hue - preview.hue));
                EXPECT_LE(hueApart, 12) << names[source] << " colour " << colour << " becomes " << kept;
                EXPECT_GE(preview.saturation, 0.6 * shown.saturation)
                    << names[source] << " colour " << colour << " becomes " << kept;
                greens[source] += shown.hue > 120 && shown.hue < 180 ? 1 : 0;
            }
        EXPECT_GT(greens[0], 0) << "no green door in the picture";
        EXPECT_GT(greens[1], 0) << "no green shirt";
    }
}

} // namespace
