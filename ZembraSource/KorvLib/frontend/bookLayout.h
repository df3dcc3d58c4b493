// The book reader's page layout: the words of a text placed in lines inside a window, following
// the texts' mark-up (#C centred, #L left, #T indent, #P page break, #G illustration).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Pages a book keeps the start of; a longer text stops at the last.
constexpr int kBookPageLimit = 100;

struct BookLayoutRules {
    int left = 0, top = 0, right = 0, bottom = 0; // the text window, inclusive
    int wordSpacing = 3;                          // added to every word's width (8 in the fifth game)
    int lineExtra = 4;                            // a line holds right - left + lineExtra pixels (9 in the fifth game)
    int lineHeight = 16;
    const char* indent = "    "; // what #T adds to the line (" \t" in the fifth game)
};

// What the layout asks of the font and of the illustration bank.
struct BookMeasures {
    std::function<int(const char*)> textWidth;
    // An illustration's size; false when the bank cannot be had (the illustration is skipped).
    std::function<bool(int number, int& width, int& height)> illustrationSize;
};

struct BookItem {
    bool illustration = false;
    int number = 0; // the illustration's sprite
    int x = 0, y = 0;
    std::string text; // the word
};

struct BookPage {
    std::vector<BookItem> items;     // in drawing order
    size_t next = 0;                 // where the next page starts
    int lines = 0;                   // lines that hold a word
    bool last = false;               // the text ends on this page
    bool closeAtNextRequest = false; // a word wider than a whole line was dropped
};

// Lays out the page that starts at `start` of a text of `size` bytes. The text ends at its end
// byte (26) or, when it has none, at its last byte: nothing past `size` is read.
BookPage layOutBookPage(const uint8_t* text, size_t size, size_t start, const BookLayoutRules& rules,
                        const BookMeasures& measures);
