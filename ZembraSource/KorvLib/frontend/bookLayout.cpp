#include "frontend/bookLayout.h"

#include <cstdio>

namespace {

constexpr int kEndByte = 26;

struct LineWord {
    std::string text;
    int width = 0;
};

// One page being laid out: the text read through `at`, which gives the end byte past the entry.
struct PageBuilder {
    PageBuilder(const uint8_t* text, size_t size, const BookLayoutRules& rules, const BookMeasures& measures)
        : text(text), size(size), rules(rules), measures(measures) {}
    const uint8_t* text;
    size_t size;
    const BookLayoutRules& rules;
    const BookMeasures& measures;
    BookPage page;
    size_t pos = 0;
    int y = 0;
    int capacity = 0; // W
    bool firstLine = true;
    // The line being filled.
    std::vector<LineWord> words;
    int width = 0;
    bool justify = true, centred = false;

    int at(size_t i) const { return i < size ? text[i] : kEndByte; }

    void skipBlanks() {
        while (at(pos) != kEndByte && at(pos) <= 32)
            ++pos;
    }

    // Draws the line (justified unless `plain` or its marks say otherwise) and moves down.
    void endLine(bool plain, bool paragraph) {
        const int count = int(words.size());
        const bool justified = justify && !centred && !plain && count >= 2;
        const int gap = justified ? (capacity - width) / (count - 1) : 0;
        int x = centred ? rules.left + (capacity - width) / 2 : rules.left;
        for (const LineWord& word : words) {
            page.items.push_back({false, 0, x, y, word.text});
            x += word.width + gap;
        }
        if (count > 0)
            ++page.lines;
        y += rules.lineHeight + (paragraph ? rules.lineHeight / 2 : 0);
        firstLine = false;
        words.clear();
        width = 0;
        justify = true;
        centred = false;
    }

    // The page is full once a line would reach below the window.
    bool full() const { return y > rules.bottom - rules.lineHeight; }

    enum class Fit { Joined, LineFull, Dropped };
    Fit addWord(std::string word) {
        const int w = measures.textWidth(word.c_str()) + rules.wordSpacing;
        if (w > capacity) {
            page.closeAtNextRequest = true;
            return Fit::Dropped;
        }
        if (width + w > capacity)
            return Fit::LineFull;
        width += w;
        words.push_back({std::move(word), w});
        return Fit::Joined;
    }

    void run() {
        for (;;) {
            skipBlanks();
            if (at(pos) == kEndByte) {
                endLine(true, false);
                page.last = true;
                return;
            }
            if (at(pos) == '#' && at(pos + 1) > 32) {
                if (!mark())
                    return;
                continue;
            }
            const size_t start = pos;
            while (at(pos) > 32)
                ++pos;
            const Fit fit = addWord(std::string(reinterpret_cast<const char*>(text + start), pos - start));
            if (fit == Fit::LineFull) {
                pos = start; // the word opens the next line
                endLine(false, false);
            } else if (fit == Fit::Dropped) {
                endLine(false, false);
            } else if (!afterWord()) {
                return;
            }
            if (!firstLine && words.empty() && full()) {
                finishByHeight();
                return;
            }
        }
    }

    // The byte that ended a joined word; false when the text ended.
    bool afterWord() {
        const int t = at(pos);
        if (t == kEndByte) {
            endLine(true, false);
            page.last = true;
            return false;
        }
        if (t != 13 && t != 0) {
            ++pos;
            return true;
        }
        const int t1 = at(pos + 1);
        if (t1 != 10) {
            ++pos; // a single break joins the lines
            return true;
        }
        const int t2 = at(pos + 2);
        if (t2 == 13) { // two breaks: the paragraph ends half a line lower
            pos += 3;
            if (at(pos) == 10)
                ++pos;
            endLine(true, true);
        } else if (t2 == '#') {
            pos += 2;
            endLine(true, false);
        } else {
            pos += 2;
        }
        return true;
    }

    // A mark at pos; false when it ended the page.
    bool mark() {
        const size_t markStart = pos;
        const int letter = at(pos + 1);
        pos += 2;
        switch (letter) {
        case 'C': centred = true; return true;
        case 'L': justify = false; return true;
        case 'T': {
            const Fit fit = addWord(rules.indent);
            if (fit == Fit::LineFull) {
                pos = markStart;
                endLine(false, false);
            } else if (fit == Fit::Dropped) {
                endLine(false, false);
            }
            if (fit != Fit::Joined && full()) {
                finishByHeight();
                return false;
            }
            return true;
        }
        case 'P':
            if (firstLine)
                return true;
            endLine(true, false);
            page.next = pos;
            return false;
        case 'G': return illustration(markStart);
        default: return true;
        }
    }

    bool illustration(size_t markStart) {
        int number = 0;
        while (at(pos) >= '0' && at(pos) <= '9') {
            if (number < 100000)
                number = number * 10 + (at(pos) - '0');
            ++pos;
        }
        int w = 0, h = 0;
        if (!measures.illustrationSize || !measures.illustrationSize(number, w, h))
            return true;
        std::printf("[MAIN] Book: illustration %d (%dx%d) at y %d\n", number, w, h, y);
        if (y + h > rules.bottom && y > rules.top) {
            endLine(true, false);
            page.next = markStart; // the illustration opens the next page
            return false;
        }
        page.items.push_back({true, number, rules.left + (rules.right - rules.left) / 2 - w / 2, y, {}});
        y += h;
        return true;
    }

    // The page is full: the next starts here. Only the end byte ends the text, so when nothing but
    // blanks is left the next page is an empty last one.
    void finishByHeight() { page.next = pos; }
};

} // namespace

BookPage layOutBookPage(const uint8_t* text, size_t size, size_t start, const BookLayoutRules& rules,
                        const BookMeasures& measures) {
    PageBuilder builder(text, size, rules, measures);
    builder.pos = start;
    builder.y = rules.top;
    builder.capacity = rules.right - rules.left + rules.lineExtra;
    builder.page.next = start;
    if (rules.top > rules.bottom - rules.lineHeight)
        return builder.page; // no line fits the window
    builder.run();
    if (builder.page.last)
        builder.page.next = builder.pos;
    return std::move(builder.page);
}
