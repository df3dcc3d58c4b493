// Both game font formats over any bytes: measuring, drawing and the text overlay's reading of the
// glyphs (coverage, smoothed glyphs, whole rendered texts) stay inside the font and the screen.
#include "data/data.h"
#include "data/gameDetection.h"
#include "render/gameFont.h"
#include "render/render.h"
#include "render/textOverlay.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    if (size < 1)
        return 0;
    // The first byte picks the format and the spacing; the rest is the font.
    const uint8_t control = data[0];
    std::vector<uint8_t> font(data + 1, data + size);
    gameId = (control & 1) ? ORVANE : VELD2;
    useFont({font.empty() ? nullptr : font.data(), int32_t(font.size())}, 15);
    setTextSpacing(control >> 4, (control >> 1) & 7);
    static const char* const texts[] = {"AB iW", "\x01\x7f\x80\xff", "Hello, world!", ""};
    for (const char* text : texts) {
        volatile int32_t width = measureTextWidth(text);
        (void)width;
        drawGameText(int(control) - 128, int(control % 230) - 20, text);
        drawGameText(0, 0, text);
        std::vector<int32_t> coverage;
        computeTextCoverage(int(control) - 100, 10, text, coverage);
        if (gameFontHeight() <= 24) { // the smoothed glyphs grow with the font's height
            resetOverlayTextForTests();
            volatile size_t rendered = renderOverlayText(10, 20, text, 2).glyphs.pixels.size();
            (void)rendered;
        }
    }
    useFont({}, 0);
    return 0;
}
