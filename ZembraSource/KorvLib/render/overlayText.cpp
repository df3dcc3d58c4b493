// One recorded game text rendered for the overlay at R canvas pixels per game pixel: lower-case
// letters and signs through the game's TrueType face, digits and capitals from the game's own
// bitmap font, smoothed; words keep the game's positions and a line wider than the game's is
// squeezed. Plain CPU work on float images.
#include "render/textOverlay.h"

#include "data/data.h"
#include "platform/platform.h"
#include "render/gameFont.h"
#include "render/render.h"

#include "overlayFontFacesEmbedded.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

// Blackletter, italic old-style serif, book serif, slab serif, medieval gothic: the program's own
// copies, in the order of the game ids.
OverlayFace overlayFaces[5] = {
    {overlayFontFaces::embeddedFiles[0].bytes, overlayFontFaces::embeddedFiles[0].size, overlayFontFaces::embeddedFiles[0].name},
    {overlayFontFaces::embeddedFiles[1].bytes, overlayFontFaces::embeddedFiles[1].size, overlayFontFaces::embeddedFiles[1].name},
    {overlayFontFaces::embeddedFiles[2].bytes, overlayFontFaces::embeddedFiles[2].size, overlayFontFaces::embeddedFiles[2].name},
    {overlayFontFaces::embeddedFiles[3].bytes, overlayFontFaces::embeddedFiles[3].size, overlayFontFaces::embeddedFiles[3].name},
    {overlayFontFaces::embeddedFiles[4].bytes, overlayFontFaces::embeddedFiles[4].size, overlayFontFaces::embeddedFiles[4].name},
};
// While this is false, every character with a width in the game's font is drawn from that font.
bool overlayFontReady = false;
// Rows from the top of a game glyph down to its baseline; TrueType runs are set on the same line
// so that both kinds of letters stand level.
int32_t gameFontBaseline = 0;

namespace {

constexpr float emSize = 15.2f; // 16 x 0.95: the em of all TrueType drawing, in game pixels

// Set on the first attempt even when loading fails, so the face is tried and the failure printed
// only once.
bool fontPrepared = false;
stbtt_fontinfo fontInfo;
// Keyed by R and character code, not by game. Callers get references into it; an unordered_map
// keeps them valid while it grows, until the cache is cleared.
std::unordered_map<uint32_t, FloatImage> smoothGlyphCache;

// The upper half of code page 437 (128 to 255).
const uint16_t codePage437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5,
    0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC,
    0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569,
    0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518,
    0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6,
    0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The characters taken from the game's bitmaps even when the TrueType face has them. By the table
// above the listed codes are the capitals Ç, Ä, Å, É, Æ, Ö, Ü and Ñ, and the micro sign.
bool inGlyphSet(uint8_t c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
        return true;
    static const uint8_t accented[] = {128, 142, 143, 144, 146, 153, 154, 165, 230};
    return std::find(std::begin(accented), std::end(accented), c) != std::end(accented);
}

// Factor from font units to canvas pixels; at R = 4 the em is 4 x 15.2 = 60.8 pixels.
float fontScale(int R) { return stbtt_ScaleForMappingEmToPixels(&fontInfo, float(R) * emSize); }

// The first and last columns with a value above 0.02; false when none.
bool inkedColumns(const FloatImage& image, int& first, int& last) {
    first = image.width;
    last = -1;
    for (int x = 0; x < image.width; ++x)
        for (int y = 0; y < image.height; ++y)
            if (image.at(x, y) > 0.02f) {
                first = std::min(first, x);
                last = std::max(last, x);
                break;
            }
    return last >= first;
}

// Columns [first, first + width) of an image (columns past its edge empty), at rows [top, ...).
FloatImage cropColumns(const FloatImage& image, int first, int width, int height, int top) {
    FloatImage piece;
    resizeFloatImage(piece, width, height);
    for (int y = 0; y < image.height; ++y) {
        if (top + y < 0 || top + y >= height)
            continue;
        for (int x = 0; x < width && first + x < image.width; ++x)
            piece.at(x, top + y) = image.at(first + x, y);
    }
    return piece;
}

// Widens the word by the piece's width and sets the piece at the old right edge. The piece must
// have been cropped to the word's height.
void appendColumns(FloatImage& word, const FloatImage& piece) {
    FloatImage joined;
    resizeFloatImage(joined, word.width + piece.width, word.height);
    maxBlendInto(joined, word, 0);
    maxBlendInto(joined, piece, word.width);
    word = std::move(joined);
}

// How far the pen moves for c; the fifth game's font moves only for codes it has.
int penStep(uint8_t c) { return gameGlyphInFont(c) ? gameAdvance(c) + textLetterSpacing() : 0; }

} // namespace

uint32_t codePage437ToUnicode(uint8_t c) {
    if (c < 128)
        return c;
    if (c == 169)
        return 0x00A9;
    return codePage437High[c - 128];
}

// Must run once the game id and the game's font are set: later calls return the first result
// without looking at either again.
bool prepareOverlayFont() {
    if (fontPrepared)
        return overlayFontReady;
    fontPrepared = true;
    overlayFontReady = false;
    const OverlayFace* face = gameId >= 0 && gameId < 5 ? &overlayFaces[gameId] : nullptr;
    if (face && face->bytes && face->size > 0) {
        const int offset = stbtt_GetFontOffsetForIndex(face->bytes, 0);
        overlayFontReady = offset >= 0 && stbtt_InitFont(&fontInfo, face->bytes, offset) != 0;
    }
    if (!overlayFontReady)
        std::printf("[OVERLAY] TrueType face %s could not be loaded: the game's own texts stay\n",
                    escapeControlCharacters(face && face->name ? face->name : "(none)").c_str());
    // The baseline is the row below the lowest pixel of 'a', a letter without a descender: with
    // its last pixel in row 11 the baseline is 12. It is measured even when the face failed to
    // load.
    gameFontBaseline = 0;
    const int width = gameGlyphWidth('a');
    for (int row = 0; row < gameFontHeight(); ++row)
        for (int column = 0; column < width; ++column)
            if (gameGlyphPixel('a', row, column))
                gameFontBaseline = row + 1;
    return overlayFontReady;
}

bool isGameFontGlyph(uint8_t c) {
    if (gameGlyphWidth(c) == 0)
        return false;
    // Glyph index 0 means the face lacks the character, so the game's own bitmap stands in for it.
    return inGlyphSet(c) || !overlayFontReady || stbtt_FindGlyphIndex(&fontInfo, int(codePage437ToUnicode(c))) == 0;
}

// Enlarges the bitmap glyph eightfold with scale2x, blurs it, then averages it down to R canvas
// pixels per game pixel and sharpens the edge again.
const FloatImage& getSmoothGameGlyph(uint8_t c, int R) {
    const uint32_t key = (uint32_t(R) << 8) | c;
    auto found = smoothGlyphCache.find(key);
    if (found != smoothGlyphCache.end())
        return found->second;
    const int gw = gameGlyphWidth(c), fh = gameFontHeight();
    // One empty pixel on each side gives scale2x and the blur room around the shape; the sampling
    // below skips this border.
    int w = gw + 2, h = fh + 2;
    std::vector<uint8_t> bytes(size_t(w) * size_t(h), 0);
    for (int row = 0; row < fh; ++row)
        for (int column = 0; column < gw; ++column)
            if (gameGlyphPixel(c, row, column))
                bytes[size_t(1 + row) * size_t(w) + size_t(1 + column)] = 1;
    // Three doublings make each game pixel 8 x 8: a glyph 7 pixels wide is 9 with its border and
    // 72 afterwards.
    for (int i = 0; i < 3; ++i) {
        bytes = scale2x(bytes, w, h);
        w *= 2;
        h *= 2;
    }
    FloatImage big;
    resizeFloatImage(big, w, h);
    for (size_t i = 0; i < bytes.size(); ++i)
        big.pixels[i] = bytes[i] ? 1.0f : 0.0f;
    gaussianBlur(big, 2.2f);
    FloatImage out;
    resizeFloatImage(out, R * gw, R * fh);
    for (int cy = 0; cy < out.height; ++cy) {
        // The large rows that canvas row cy touches, the start rounded down and the end rounded
        // up; adding R steps over the border of 8. With R = 3, row 0 takes rows 8 to 10 and row 1
        // takes 10 to 13, sharing row 10.
        const int y0 = (cy + R) * 8 / R, y1 = ((cy + R + 1) * 8 + R - 1) / R - 1;
        for (int cx = 0; cx < out.width; ++cx) {
            const int x0 = (cx + R) * 8 / R, x1 = ((cx + R + 1) * 8 + R - 1) / R - 1;
            float sum = 0.0f;
            int count = 0;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x, ++count)
                    if (x < w && y < h)
                        sum += big.at(x, y);
            const float average = count ? sum / float(count) : 0.0f;
            // Steepens the blurred edge about its middle: an average of 0.375 or less becomes 0,
            // 0.5 stays and 0.625 or more becomes 1.
            out.at(cx, cy) = std::clamp((average - 0.5f) * 4.0f + 0.5f, 0.0f, 1.0f);
        }
    }
    return smoothGlyphCache.emplace(key, std::move(out)).first->second;
}

// Draws a run of characters with the TrueType face, baseline in canvas rows from the top of the
// image. The image keeps about R empty columns on both sides for strokes that reach past their
// advance; callers crop them off.
FloatImage renderTrueTypeRun(const uint8_t* chars, int count, int R, int height, int baseline) {
    FloatImage image;
    if (!overlayFontReady) {
        resizeFloatImage(image, 2 * R, height);
        return image;
    }
    const float s = fontScale(R);
    float w = 2.0f;
    // Measures with the same advances and kerning as the drawing loop below. The two must stay in
    // step, or the end of the run is cut off by the bounds check there.
    for (int i = 0; i < count; ++i) {
        int advance = 0, bearing = 0;
        const int cp = int(codePage437ToUnicode(chars[i]));
        stbtt_GetCodepointHMetrics(&fontInfo, cp, &advance, &bearing);
        w += float(advance) * s;
        if (i + 1 < count)
            w += float(stbtt_GetCodepointKernAdvance(&fontInfo, cp, int(codePage437ToUnicode(chars[i + 1])))) * s;
    }
    resizeFloatImage(image, int(std::ceil(w)) + 2 * R, height);
    float pen = float(R);
    std::vector<uint8_t> bitmap;
    for (int i = 0; i < count; ++i) {
        const int cp = int(codePage437ToUnicode(chars[i]));
        const int glyph = stbtt_FindGlyphIndex(&fontInfo, cp);
        // The fraction of the pen position goes into the glyph's raster, so spacing is not rounded
        // to whole pixels; the box below must include the same shift.
        const float shift = pen - std::floor(pen);
        int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
        if (stbtt_GetGlyphBox(&fontInfo, glyph, &bx0, &by0, &bx1, &by1)) {
            // Font units count upwards and image rows downwards, so the top row comes from the
            // negated by1. Floor and ceil keep partly covered pixels at the edges inside the box.
            const int ix0 = int(std::floor(float(bx0) * s + shift)), iy0 = int(std::floor(-float(by1) * s));
            const int ix1 = int(std::ceil(float(bx1) * s + shift)), iy1 = int(std::ceil(-float(by0) * s));
            const int gw = ix1 - ix0, gh = iy1 - iy0;
            if (gw > 0 && gh > 0) {
                bitmap.assign(size_t(gw) * size_t(gh), 0);
                stbtt_MakeGlyphBitmapSubpixel(&fontInfo, bitmap.data(), gw, gh, gw, s, s, shift, 0.0f, glyph);
                const int left = int(std::floor(pen)) + ix0, top = baseline + iy0;
                for (int j = 0; j < gh; ++j)
                    for (int k = 0; k < gw; ++k) {
                        const int x = left + k, y = top + j;
                        // The maximum keeps the earlier letter where two glyph boxes overlap.
                        if (x >= 0 && x < image.width && y >= 0 && y < image.height)
                            image.at(x, y) = std::max(image.at(x, y), float(bitmap[size_t(j) * size_t(gw) + size_t(k)]) / 255.0f);
                    }
            }
        }
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&fontInfo, glyph, &advance, &bearing);
        pen += float(advance) * s;
        if (i + 1 < count)
            pen += float(stbtt_GetCodepointKernAdvance(&fontInfo, cp, int(codePage437ToUnicode(chars[i + 1])))) * s;
    }
    return image;
}

// Builds a word from left to right out of single game glyphs and the longest possible TrueType
// runs, each cropped to its inked columns. Runs are drawn whole so that kerning works between
// their letters.
FloatImage renderOverlayWord(const uint8_t* chars, int count, int R, int height, int top) {
    FloatImage word;
    resizeFloatImage(word, 0, height);
    for (int i = 0; i < count;) {
        const uint8_t c = chars[i];
        int first = 0, last = 0;
        if (isGameFontGlyph(c)) {
            const FloatImage& glyph = getSmoothGameGlyph(c, R);
            // A glyph without ink still takes its width: cropping from the column past its edge
            // yields only empty columns.
            if (!inkedColumns(glyph, first, last))
                appendColumns(word, cropColumns(glyph, glyph.width, glyph.width, height, top));
            else
                appendColumns(word, cropColumns(glyph, first, last - first + 1 + R, height, top));
            ++i;
            continue;
        }
        int end = i;
        while (end < count && !isGameFontGlyph(chars[end]))
            ++end;
        // The run is already drawn at the word's height and on the shared baseline, so it is
        // cropped below with a top of 0, unlike the game glyphs.
        const FloatImage run = renderTrueTypeRun(chars + i, end - i, R, height, top + R * gameFontBaseline);
        if (inkedColumns(run, first, last))
            appendColumns(word, cropColumns(run, first, last - first + 1, height, 0));
        i = end;
    }
    return word;
}

// Narrows the words first, down to 0.75, and only then the gaps, down to 0.3. Span 100 with words
// 90 and gaps 20 gives a word scale of 80 / 90. Span 80 with words 100 and gaps 20 reaches both
// limits and still needs 75 + 6 = 81, which the caller has to squeeze as a whole.
LineSqueeze computeLineSqueeze(int span, int wordsWidth, int gapsWidth) {
    LineSqueeze squeeze;
    if (span < wordsWidth + gapsWidth && span > 0 && wordsWidth > 0) {
        squeeze.wordScale = float(span - gapsWidth) / float(wordsWidth);
        if (squeeze.wordScale < 0.75f) {
            squeeze.wordScale = 0.75f;
            if (gapsWidth > 0)
                squeeze.gapScale = std::max(0.3f, (float(span) - 0.75f * float(wordsWidth)) / float(gapsWidth));
        }
    }
    return squeeze;
}

// With R = 4 a word 100 wide may take min(92, 94) = 92 and one 200 wide min(192, 188) = 188. Very
// narrow words can give zero or less, which the caller must check.
int singleWordTarget(int canvasWidth, int R) { return std::min(canvasWidth - 2 * R, int(float(canvasWidth) * 0.94f)); }

// Splits the text at blanks, renders each word, then fits the words into the place the game's own
// layout gives them. x and y are game pixels; out.x0 and out.y0 are the canvas position of the
// image's corner.
RenderedText renderOverlayText(int x, int y, const std::string& text, int R) {
    const auto* chars = reinterpret_cast<const uint8_t*>(text.data());
    const int n = int(text.size());
    const int fh = gameFontHeight(), ls = textLetterSpacing();
    int gw = 0;
    for (int i = 0; i < n; ++i)
        gw += penStep(chars[i]);
    // Side margin in game pixels. A line may grow to 1.2 times its game width, a tenth over on
    // each side; an eighth plus 3 holds that and leaves space for the shadow.
    const int d = gw / 8 + 3;
    RenderedText out;
    out.x0 = (x - d) * R;
    out.y0 = (y - 4) * R;
    // Four rows above the text, matching out.y0 and the top given to renderOverlayWord, and six
    // below it for descenders and shadow.
    const int H = (fh + 10) * R;
    resizeFloatImage(out.glyphs, (gw + 2 * d) * R, H);

    struct Word {
        // startsWithGameGlyph is an int because it is multiplied by R to widen the gap before such
        // a word.
        int gameX, canvasWidth, startsWithGameGlyph;
        FloatImage image;
    };
    std::vector<Word> words;
    int pen = x;
    for (int i = 0; i < n;) {
        if (chars[i] == ' ' || gameGlyphWidth(chars[i]) == 0) {
            pen += penStep(chars[i]);
            ++i;
            continue;
        }
        int end = i, gameWidth = 0;
        while (end < n && chars[end] != ' ' && gameGlyphWidth(chars[end]) != 0)
            gameWidth += penStep(chars[end++]);
        // The letter spacing after the last character is not part of the word's width, while the
        // pen still moves over it.
        words.push_back(
            {pen, R * (gameWidth - ls), isGameFontGlyph(chars[i]) ? 1 : 0, renderOverlayWord(chars + i, end - i, R, H, 4 * R)});
        pen += gameWidth;
        i = end;
    }
    if (words.size() == 1) {
        Word& word = words[0];
        const int target = singleWordTarget(word.canvasWidth, R);
        if (target > 0 && target < word.image.width)
            resampleWidth(word.image, target);
        maxBlendInto(out.glyphs, word.image, (word.canvasWidth - word.image.width) / 2 + R * word.gameX - out.x0);
    } else if (words.size() > 1) {
        int sp = R * (textSpaceWidth() + ls);
        if (overlayFontReady) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&fontInfo, ' ', &advance, &bearing);
            // The gap is the larger of the game's space and 1.4 times the face's own space.
            sp = std::max(int(std::lround(double(fontScale(R)) * advance * 1.4)), sp);
        }
        int m = 0, t = 0;
        for (size_t i = 0; i < words.size(); ++i) {
            m += words[i].image.width;
            if (i > 0)
                t += sp + R * words[i].startsWithGameGlyph;
        }
        // Width of the line in the game's layout, from the start of the first word to the end of
        // the last, in canvas pixels.
        const int span = R * words.back().gameX + words.back().canvasWidth - R * words.front().gameX;
        const int wide = int(float(span) * 1.2f);
        const LineSqueeze squeeze = computeLineSqueeze(wide, m, t);
        int lineWidth = 0;
        std::vector<int> gaps(words.size(), 0);
        for (size_t i = 0; i < words.size(); ++i) {
            FloatImage& image = words[i].image;
            // Words are only ever narrowed, and to no less than one column.
            const int squeezed = std::max(1, int(std::lround(float(image.width) * squeeze.wordScale)));
            if (squeezed < image.width)
                resampleWidth(image, squeezed);
            if (i > 0)
                gaps[i] = int(std::lround(float(sp + R * words[i].startsWithGameGlyph) * squeeze.gapScale));
            lineWidth += gaps[i] + image.width;
        }
        FloatImage line;
        resizeFloatImage(line, lineWidth, H);
        int at = 0;
        for (size_t i = 0; i < words.size(); ++i) {
            at += gaps[i];
            maxBlendInto(line, words[i].image, at);
            at += words[i].image.width;
        }
        // Still too wide when both limits of the squeeze were reached, or by a few pixels of
        // rounding: the finished line is then narrowed as one image.
        if (wide > 0 && wide < line.width)
            resampleWidth(line, wide);
        // Centres the line on the game's span, so extra width spreads evenly to both sides.
        maxBlendInto(out.glyphs, line, (span - line.width) / 2 + R * words.front().gameX - out.x0);
    }
    // The shadow is the finished text thickened and then blurred, so it must be made after all
    // words are in place.
    out.shadow = out.glyphs;
    dilateMax(out.shadow, std::max(1, R / 2));
    gaussianBlur(out.shadow, 0.375f * float(R));
    return out;
}

// Lets the next prepareOverlayFont load the face of the current game. The glyph cache has to go
// too, as its keys would match another game's glyphs.
void resetOverlayTextForTests() {
    fontPrepared = overlayFontReady = false;
    gameFontBaseline = 0;
    smoothGlyphCache.clear();
}
