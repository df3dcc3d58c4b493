// The demo's own letters: 7 rows each, drawn here glyph by glyph; each keeps one blank column on its
// right, since the first game's texts put no space between letters.
#include "demoKit.h"

namespace demo {

namespace {

// Both fonts hold an entry for each of these 95 codes, drawn or not, because a code's entry is
// found by its distance from kFirst.
constexpr int kFirst = 32, kLast = 126, kRows = 7;

// The rows of a glyph must all be equally long, since the width is taken from the first one alone.
struct Glyph {
    char code;
    const char* rows; // 7 rows of '#' and '.', separated by '/'
};

// clang-format off
const Glyph glyphs[] = {
    {' ', "../../../../../../.."},
    {'!', "#/#/#/#/#/./#"},
    {'"', "#.#/#.#/.../.../.../.../..."},
    {'\'', "#/#/././././."},
    {'(', ".#/#./#./#./#./#./.#"},
    {')', "#./.#/.#/.#/.#/.#/#."},
    {'+', "...../..#../..#../#####/..#../..#../....."},
    {',', "../../../../../.#/#."},
    {'-', ".../.../.../###/.../.../..."},
    {'.', "././././././#"},
    {'/', "...#/...#/..#./..#./.#../#.../#..."},
    {'0', ".##./#..#/#.##/##.#/#..#/#..#/.##."},
    {'1', ".#./##./.#./.#./.#./.#./###"},
    {'2', ".##./#..#/...#/..#./.#../#.../####"},
    {'3', "###./...#/...#/.##./...#/...#/###."},
    {'4', "#..#/#..#/#..#/####/...#/...#/...#"},
    {'5', "####/#.../###./...#/...#/#..#/.##."},
    {'6', ".##./#.../#.../###./#..#/#..#/.##."},
    {'7', "####/...#/..#./..#./.#../.#../.#.."},
    {'8', ".##./#..#/#..#/.##./#..#/#..#/.##."},
    {'9', ".##./#..#/#..#/.###/...#/...#/.##."},
    {':', "./././#/././#"},
    {';', "../../.#/../../.#/#."},
    {'<', "...#/..#./.#../#.../.#../..#./...#"},
    {'=', "..../..../####/..../####/..../...."},
    {'>', "#.../.#../..#./...#/..#./.#../#..."},
    {'?', ".##./#..#/...#/..#./.#../..../.#.."},
    {'A', ".###./#...#/#...#/#####/#...#/#...#/#...#"},
    {'B', "####./#...#/#...#/####./#...#/#...#/####."},
    {'C', ".###./#...#/#..../#..../#..../#...#/.###."},
    {'D', "####./#...#/#...#/#...#/#...#/#...#/####."},
    {'E', "#####/#..../#..../####./#..../#..../#####"},
    {'F', "#####/#..../#..../####./#..../#..../#...."},
    {'G', ".###./#...#/#..../#.###/#...#/#...#/.####"},
    {'H', "#...#/#...#/#...#/#####/#...#/#...#/#...#"},
    {'I', "###/.#./.#./.#./.#./.#./###"},
    {'J', "..###/...#./...#./...#./#..#./#..#./.##.."},
    {'K', "#...#/#..#./#.#../##.../#.#../#..#./#...#"},
    {'L', "#..../#..../#..../#..../#..../#..../#####"},
    {'M', "#...#/##.##/#.#.#/#.#.#/#...#/#...#/#...#"},
    {'N', "#...#/##..#/#.#.#/#..##/#...#/#...#/#...#"},
    {'O', ".###./#...#/#...#/#...#/#...#/#...#/.###."},
    {'P', "####./#...#/#...#/####./#..../#..../#...."},
    {'Q', ".###./#...#/#...#/#...#/#.#.#/#..#./.##.#"},
    {'R', "####./#...#/#...#/####./#.#../#..#./#...#"},
    {'S', ".####/#..../#..../.###./....#/....#/####."},
    {'T', "#####/..#../..#../..#../..#../..#../..#.."},
    {'U', "#...#/#...#/#...#/#...#/#...#/#...#/.###."},
    {'V', "#...#/#...#/#...#/#...#/#...#/.#.#./..#.."},
    {'W', "#...#/#...#/#...#/#.#.#/#.#.#/##.##/#...#"},
    {'X', "#...#/#...#/.#.#./..#../.#.#./#...#/#...#"},
    {'Y', "#...#/#...#/.#.#./..#../..#../..#../..#.."},
    {'Z', "#####/....#/...#./..#../.#.../#..../#####"},
    {'a', "..../..../.##./...#/.###/#..#/.###"},
    {'b', "#.../#.../###./#..#/#..#/#..#/###."},
    {'c', "..../..../.###/#.../#.../#.../.###"},
    {'d', "...#/...#/.###/#..#/#..#/#..#/.###"},
    {'e', "..../..../.##./#..#/####/#.../.###"},
    {'f', "..##/.#../####/.#../.#../.#../.#.."},
    {'g', "..../..../.###/#..#/.###/...#/###."},
    {'h', "#.../#.../###./#..#/#..#/#..#/#..#"},
    {'i', "#/./#/#/#/#/#"},
    {'j', "..#/.../..#/..#/..#/#.#/.#."},
    {'k', "#.../#.../#..#/#.#./##../#.#./#..#"},
    {'l', "#./#./#./#./#./#./.#"},
    {'m', "...../...../##.#./#.#.#/#.#.#/#.#.#/#.#.#"},
    {'n', "..../..../###./#..#/#..#/#..#/#..#"},
    {'o', "..../..../.##./#..#/#..#/#..#/.##."},
    {'p', "..../###./#..#/#..#/###./#.../#..."},
    {'q', "..../.###/#..#/#..#/.###/...#/...#"},
    {'r', "..../..../#.##/##../#.../#.../#..."},
    {'s', "..../..../.###/#.../.##./...#/###."},
    {'t', ".#../.#../####/.#../.#../.#../..##"},
    {'u', "..../..../#..#/#..#/#..#/#..#/.###"},
    {'v', "...../...../#...#/#...#/.#.#./.#.#./..#.."},
    {'w', "...../...../#...#/#...#/#.#.#/#.#.#/.#.#."},
    {'x', "..../..../#..#/#..#/.##./#..#/#..#"},
    {'y', "..../#..#/#..#/#..#/.###/...#/.##."},
    {'z', "..../..../####/...#/.##./#.../####"},
};
// clang-format on

// A glyph's rows, each with the blank column after it.
std::vector<std::string> rowsOf(char code) {
    // A plain search through the table; if a code were listed twice, the first would win.
    for (const Glyph& g : glyphs) {
        if (g.code != code)
            continue;
        std::vector<std::string> rows;
        std::string row;
        // The loop has no end condition because the closing zero must also finish a row: no '/'
        // follows the seventh. '!' comes out as five rows of "#.", then "..", then "#.".
        for (const char* c = g.rows;; ++c) {
            if (*c == '/' || *c == 0) {
                rows.push_back(row + ".");
                row.clear();
                if (*c == 0)
                    break;
            } else {
                row += *c;
            }
        }
        return rows;
    }
    // A code without a glyph, such as '#', gives no rows. The callers test for this before they
    // look at the first row.
    return {};
}

} // namespace

// Sets the glyphs side by side in one wide strip of bits, a bit a pixel. The result is an 8-byte
// header, the strip row by row, and a table with two bytes for each code.
Bytes fontBytes() {
    std::vector<std::vector<std::string>> shapes;
    std::vector<int> starts;
    int columns = 0;
    for (int code = kFirst; code <= kLast; ++code) {
        shapes.push_back(rowsOf(char(code)));
        // A code without a glyph takes no columns, so it shares its start with the next code and
        // differs only by its width of 0.
        starts.push_back(columns);
        columns += shapes.back().empty() ? 0 : int(shapes.back()[0].size());
    }
    // Rounded up to whole bytes, so that each row of the strip begins on a byte: 9 columns take 2
    // bytes. The header has one byte for this, which limits the strip to 2040 columns.
    const int stride = (columns + 7) / 8;
    // The last two bytes are the table's offset, filled in once the strip has been added.
    Bytes font = {uint8_t(kFirst), 0, uint8_t(kRows), uint8_t(stride), 0, 0, 0, 0};
    Bytes strip(size_t(stride * kRows), 0);
    for (size_t g = 0; g < shapes.size(); ++g)
        for (size_t r = 0; r < shapes[g].size() && r < size_t(kRows); ++r)
            for (size_t c = 0; c < shapes[g][r].size(); ++c)
                if (shapes[g][r][c] == '#') {
                    // The leftmost pixel is a byte's highest bit. A glyph starting at column 10
                    // has its column 3 at bit 13: byte 1 of the row, mask 0x04.
                    const int bit = starts[g] + int(c);
                    strip[size_t(int(r) * stride + bit / 8)] |= uint8_t(0x80 >> (bit % 8));
                }
    font.insert(font.end(), strip.begin(), strip.end());
    // Must be taken after the strip is appended and before the first entry: it is 8 + 7 * stride,
    // stored high byte first.
    const int table = int(font.size());
    font[6] = uint8_t(table >> 8);
    font[7] = uint8_t(table & 0xFF);
    for (size_t g = 0; g < shapes.size(); ++g) {
        const int width = shapes[g].empty() ? 0 : int(shapes[g][0].size());
        // The width goes in the upper 4 bits and the start in the lower 12, so a glyph may be at
        // most 15 wide, its blank column included, and must start below column 4096. The space is
        // 3 wide at 0, so '!', 2 wide at 3, becomes 0x2003.
        const int value = width << 12 | starts[g];
        font.push_back(uint8_t(value >> 8));
        font.push_back(uint8_t(value & 0xFF));
    }
    return font;
}

// The blank column after the last letter counts too: "AI" is 6 + 4 = 10, or 30 at scale 3.
// Characters without a glyph add nothing.
int textWidth(const std::string& text, int scale) {
    int width = 0;
    for (char c : text) {
        const std::vector<std::string> rows = rowsOf(c);
        width += rows.empty() ? 0 : int(rows[0].size()) * scale;
    }
    return width;
}

// Writes only the letters' own pixels, so the picture shows through between them. `pixels` must
// already hold a full kWidth x kHeight picture.
void drawText(Bytes& pixels, int x, int y, const std::string& text, uint8_t colour, int scale) {
    for (char c : text) {
        const std::vector<std::string> rows = rowsOf(c);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t col = 0; col < rows[r].size(); ++col)
                if (rows[r][col] == '#')
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) {
                            // Column 2 at scale 3 covers the pixels 6 to 8 right of the letter's
                            // x.
                            const int px = x + int(col) * scale + dx, py = y + int(r) * scale + dy;
                            // Tested pixel by pixel, so a letter may hang over an edge. Without
                            // the test on x, a pixel past the right edge would land at the left of
                            // the next line.
                            if (px >= 0 && px < kWidth && py >= 0 && py < kHeight)
                                pixels[size_t(py * kWidth + px)] = colour;
                        }
        // The advance must match textWidth, or text centred by that width would sit off centre.
        x += rows.empty() ? 0 : int(rows[0].size()) * scale;
    }
}

// Unlike fontBytes, this gives each glyph its own block of pixels, a byte each. `ink` must not be
// 0, which stands for no pixel.
Bytes fifthFontBytes(uint8_t ink) {
    // A header (first and last code, the ascent), a 10-byte record a code, then each glyph's pixels,
    // a byte each (0 none); the glyphs sit on the baseline, their advance one column wider.
    const int records = kLast - kFirst + 1, pixelsAt = 8 + 10 * records;
    // The records come right after these 8 bytes, so with 95 of them the pixels begin at offset
    // 958.
    Bytes font = {0, 0, uint8_t(kFirst), uint8_t(kLast), uint8_t(kRows), 0, 0, 0};
    Bytes pixels;
    for (int code = kFirst; code <= kLast; ++code) {
        const std::vector<std::string> rows = rowsOf(char(code));
        const int width = rows.empty() ? 0 : int(rows[0].size()) - 1; // the blank column is the advance's
        // Counted from the start of the font, not of the pixels. The space adds 2 x 7 = 14 pixels
        // first, which puts '!' at 958 + 14 = 972.
        const uint32_t at = uint32_t(pixelsAt + int(pixels.size()));
        for (const std::string& row : rows)
            for (int c = 0; c < width; ++c)
                pixels.push_back(row[size_t(c)] == '#' ? ink : 0);
        // The space has no picture, but its record still moves the text on by 3 columns. A code
        // without a glyph advances by 1, where fontBytes gives it no width.
        const bool drawn = width > 0 && code != ' ';
        const uint32_t where = drawn ? at : 0;
        // The offset is stored low byte first, the reverse of the order in fontBytes.
        const Bytes record = {uint8_t(where), uint8_t(where >> 8), uint8_t(where >> 16), uint8_t(where >> 24),
                              uint8_t(drawn ? width : 0), uint8_t(drawn ? kRows : 0), 0, uint8_t(kRows - 1),
                              uint8_t(width + 1), 0};
        font.insert(font.end(), record.begin(), record.end());
    }
    // The pixels must follow all the records, as the offsets above were worked out for that place.
    font.insert(font.end(), pixels.begin(), pixels.end());
    return font;
}

} // namespace demo
