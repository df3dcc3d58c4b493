// The book layout over any text: the first bytes choose the window, the line and the spacing, the
// rest is the text (end byte or not). Every page starts inside the text and no later than where it
// ends, and the pages move forward.
#include "frontend/bookLayout.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6)
        return 0;
    BookLayoutRules rules;
    rules.left = data[0];
    rules.top = data[1] % 200;
    rules.right = rules.left + int8_t(data[2]);
    rules.bottom = rules.top + data[3];
    rules.lineHeight = data[4] % 32;
    rules.wordSpacing = data[5] % 9;
    const uint8_t* text = data + 6;
    const size_t length = size - 6;
    BookMeasures measures;
    measures.textWidth = [](const char* word) {
        int width = 0;
        for (const char* c = word; *c; ++c)
            width += uint8_t(*c) % 7;
        return width;
    };
    measures.illustrationSize = [](int number, int& width, int& height) {
        width = number % 97;
        height = number % 131;
        return number % 5 != 0; // now and then no bank
    };
    size_t start = 0;
    for (int page = 0; page < kBookPageLimit; ++page) {
        const BookPage laid = layOutBookPage(text, length, start, rules, measures);
        if (laid.next < start || laid.next > length)
            std::abort();
        if (laid.lines < 0 || size_t(laid.lines) > laid.items.size())
            std::abort();
        if (laid.last)
            break;
        start = laid.next;
    }
    return 0;
}
