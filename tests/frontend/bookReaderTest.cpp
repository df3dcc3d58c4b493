// The book reader: its page layout against an independent python3 reading of the layout rules,
// the pages the player turns (keys, action, click, the intro's own turning, a text of more than 100
// pages), the page voices each game asks for, each game's papers, and the third game's page turn.
#include "menuKit.h"

#include "audio/audio.h"
#include "frontend/bookLayout.h"
#include "world/world.h"

#include "support/logCapture.h"
#include "support/spriteBankWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace menuKit;

namespace {

// ---- Layout against the python3 peer ----

// What both sides measure a word with: (byte % 5) + 2 pixels a character.
int peerWidth(const char* word) {
    int width = 0;
    // The cast keeps a byte above 127 positive; as a signed char its remainder could be negative.
    // "ab" measures 9: 97 % 5 + 2 = 4 and 98 % 5 + 2 = 5.
    for (const char* c = word; *c; ++c)
        width += uint8_t(*c) % 5 + 2;
    return width;
}

// Two digits for each byte, high half first, so that blanks, line breaks and zero bytes can travel
// in a line whose fields are separated by spaces. The end byte 0x1A becomes "1a", and an empty
// string gives an empty field.
std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// One layout to compare: its numbers go both into the engine's rules and into a request line for
// the peer. The name is for the failure message and is not sent.
struct LayoutCase {
    const char* name;
    int left, top, right, bottom, spacing, extra, lineHeight;
    std::string indent;
    std::string pictures; // "-" no bank, else number:width:height,...
    std::string text;
};

// "2:40:30,5:20:150" gives picture 2 as 40 x 30 and picture 5 as 20 x 150. The "-" of a case
// without a bank gives an empty map as well, so the caller has to look at the string itself to
// tell no bank from a bank that lacks a number.
std::map<int, std::pair<int, int>> parsePictures(const std::string& list) {
    std::map<int, std::pair<int, int>> pictures;
    std::istringstream parts(list);
    std::string part;
    while (std::getline(parts, part, ',')) {
        int n = 0, w = 0, h = 0;
        // A part that does not give all three numbers adds no picture.
        if (std::sscanf(part.c_str(), "%d:%d:%d", &n, &w, &h) == 3)
            pictures[n] = {w, h};
    }
    return pictures;
}

// The engine's pages in the peer's words.
std::string engineLayout(const LayoutCase& c) {
    // The values are given by position, so their order has to stay that of the fields of
    // BookLayoutRules.
    const BookLayoutRules rules{c.left, c.top, c.right, c.bottom, c.spacing, c.extra, c.lineHeight, c.indent.c_str()};
    const std::map<int, std::pair<int, int>> pictures = parsePictures(c.pictures);
    const bool bank = c.pictures != "-";
    BookMeasures measures;
    measures.textWidth = peerWidth;
    // Two kinds of absence are told apart: false means there is no bank at all, while true with a
    // size of 0 x 0 means the bank has no such picture, as for #G9 in the case with pictures 2, 5
    // and 7.
    measures.illustrationSize = [&](int n, int& w, int& h) {
        if (!bank)
            return false;
        const auto found = pictures.find(n);
        w = found == pictures.end() ? 0 : found->second.first;
        h = found == pictures.end() ? 0 : found->second.second;
        return true;
    };
    // Exactly the text's bytes: any read past them is a fault the sanitizer reports.
    const std::vector<uint8_t> bytes(c.text.begin(), c.text.end());
    std::ostringstream out;
    size_t start = 0;
    // Each page starts where the one before it said the next begins. The limit ends the loop even
    // if a layout stops advancing and never marks a page as last.
    for (int n = 0; n < kBookPageLimit; ++n) {
        const BookPage page = layOutBookPage(bytes.data(), bytes.size(), start, rules, measures);
        // The result is compared with the peer's as plain text, so the order of the fields, the 0
        // or 1 of the two flags and the single spaces are all part of the format that both sides
        // share.
        out << "page " << start << " " << page.next << " " << page.last << " " << page.lines << " " << page.closeAtNextRequest
            << "\n";
        // Items are written in the order the layout made them, so a right position in the wrong
        // order is a difference too.
        for (const BookItem& item : page.items) {
            if (item.illustration)
                out << "picture " << item.number << " " << item.x << " " << item.y << "\n";
            else
                out << "word " << item.x << " " << item.y << " " << hexOf(item.text) << "\n";
        }
        if (page.last)
            break;
        start = page.next;
    }
    // Closes the case's block; the test splits the peer's output at the same word.
    out << "end\n";
    return out.str();
}

// All the cases go to the peer in one request file and one run of python3. Its answer is then cut
// into one block for each case and compared with what engineLayout writes for the same case.
TEST(BookLayout, PagesAndLinesMatchThePythonReadingOfTheRules) {
    // The byte that ends a text. It is added case by case because some cases leave it out, to show
    // that the layout also stops at the entry's size.
    const std::string e = "\x1a";
    const std::vector<LayoutCase> cases = {
        {"justified lines and a paragraph", 10, 10, 120, 190, 3, 4, 16, "    ", "-",
         "The quick brown fox jumps over the lazy dog and runs far\r\naway into the green forest.\r\n\r\nA new "
         "paragraph of words that fill a line or two.\r\nEnd." +
             e},
        {"centred and left lines, a break before a mark", 20, 5, 200, 100, 3, 4, 14, "    ", "-",
         "#CA centred title\r\n#LA left line long enough to wrap around the window once\r\nplain words words "
         "words words words words" +
             e},
        {"indents and page breaks (none on a page's first line)", 0, 0, 150, 60, 3, 4, 16, "    ", "-",
         "#TIndented start of the text\r\n#PSecond page\r\n#P#PThird page, first line\r\nmore\r\n#P" + e},
        {"illustrations: placed, moved to the next page, taller than the window", 30, 10, 230, 120, 3, 4, 16, "    ",
         "2:40:30,5:20:150,7:10:10", "Words before\r\n#G2\r\nafter the picture\r\n#G5 more #G7 #G9 end" + e},
        {"illustrations without their bank are skipped", 0, 0, 100, 100, 3, 4, 16, "    ", "-", "#G3 skipped #G" + e},
        {"a text without its end byte ends with its entry", 0, 0, 100, 100, 3, 4, 16, "    ", "-", "no end byte here\r\n"},
        {"a word wider than a line is dropped", 0, 0, 40, 100, 3, 4, 16, "    ", "-",
         "ab averyveryverylongwordthatcannotfit cd #Tx" + e},
        {"single breaks, zero bytes, line feeds", 0, 0, 300, 100, 3, 4, 16, "    ", "-",
         std::string("one\rtwo\r\nthree\0\nfour\nfive\r\r\nsix\0\n\r\nseven", 39) + e},
        {"a window with no room for a line", 0, 100, 100, 105, 3, 4, 16, "    ", "-", "words" + e},
        {"many pages of a narrow window", 0, 0, 60, 40, 3, 4, 16, "    ", "-",
         "aa bb cc dd ee ff gg hh ii jj kk ll mm nn oo pp qq rr ss tt uu vv ww xx yy zz" + e},
        {"unknown marks and lone hashes", 0, 0, 200, 100, 3, 4, 16, "    ", "-", "#Xab # c#C #\r\n#Q" + e},
        {"the fifth game's spacing, line and indent", 5, 5, 150, 100, 8, 9, 14, " \t", "-",
         "#TWords spaced wider than the others\r\n\r\nand a paragraph" + e},
        {"an empty text", 0, 0, 100, 100, 3, 4, 16, "    ", "-", ""},
        {"a full page with only blanks left: one more, empty, last page", 0, 0, 60, 40, 3, 4, 16, "    ", "-",
         "aa aa aa aa aa aa aa aa aa aa\r\n\r\n  \r\n " + e},
        {"a page filled by its last line before the end byte", 0, 0, 60, 40, 3, 4, 16, "    ", "-",
         "aa aa aa aa aa aa aa aa aa aa aa" + e},
    };
    ScratchFolder scratch;
    // One line of ten fields for each case. The indent and the text are in hex because they hold
    // blanks and line breaks, which would otherwise split the line in the wrong places.
    std::string requests;
    for (const LayoutCase& c : cases)
        requests += std::to_string(c.left) + " " + std::to_string(c.top) + " " + std::to_string(c.right) + " " +
                    std::to_string(c.bottom) + " " + std::to_string(c.spacing) + " " + std::to_string(c.extra) + " " +
                    std::to_string(c.lineHeight) + " " + hexOf(c.indent) + " " + c.pictures + " " + hexOf(c.text) + "\n";
    scratch.write("requests.txt", requests);
    const std::string output = commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/bookLayout.py") + " < " +
                                             shellQuoted(scratch.file("requests.txt")));
    // Starts with one empty block, and each "end" opens another, so a complete answer leaves one
    // more block than there are cases, the last one empty: 15 cases give 16 blocks.
    std::vector<std::string> expected(1);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        expected.back() += line + "\n";
        if (line == "end")
            expected.emplace_back();
    }
    // A script that failed or stopped early gives fewer blocks, and expected[i] below would then
    // be read past its end; hence an ASSERT, which shows the output instead.
    ASSERT_EQ(expected.size(), cases.size() + 1) << output;
    LogCapture log; // the illustration lines
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(engineLayout(cases[i]), expected[i]);
    }
}

// ---- The reader ----

constexpr int kText = 1;

// Fixture for the reader itself: a test writes its texts, plays a list of inputs while the book is
// open, and judges the result by the log lines and by what the global hooks recorded.
class BookReader : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The page counts below rest on this height: in the note window, from y 10 to 190, the
        // last line that fits starts at 190 - 16 = 174.
        menuLineHeight = 16;
        soundOn = 1;
        boundBook = bookPageTurnAnimation = 0;
        sequenceSampleCount = 0;
        // The lambda captures nothing, so what it records has to go into a static member rather
        // than into the fixture object.
        fullScreenPictureHook = [](const char* archive, int entry) {
            announced.push_back(std::string(archive) + " " + std::to_string(entry));
        };
        // Being static, the list outlives a test and would otherwise still hold the pictures of
        // the one before.
        announced.clear();
    }
    // The hooks and the book's state are globals: left as they are, they would act on the next
    // test. They are undone before the base class takes down its own part.
    void TearDown() override {
        fullScreenPictureHook = nullptr;
        textDrawnHook = nullptr;
        backgroundCopyHook = nullptr;
        sequenceSampleCount = 0;
        bookVoicePlaying = false;
        boundBook = bookPageTurnAnimation = 0;
        MenuTest::TearDown();
    }
    // The position in the list is the text's number, so {"", x} makes x the text 1 that read()
    // shows.
    void writeTexts(const std::vector<std::string>& texts) { writeLanguageTexts(texts); }
    // Shows text 1 in the first game's note window with the inputs; the log.
    std::string read(GameId game, int mode, int book, const Inputs& inputs) {
        // The text has to be written before the call. The capture starts after the game is chosen,
        // so the returned log holds only what came from the reading.
        useGame(game);
        LogCapture log;
        play(inputs, [&] {
            showBook(kText, 60, 10, 245, 190, mode, 26, 0, book);
            return 0;
        });
        return log.text();
    }
    // Shows text `text`, holding `content`, in the note window in colour 124 with the inputs; the log.
    std::string readText(GameId game, int text, const std::string& content, const Inputs& inputs, int book = -1) {
        // The list is just long enough for `text` to be its last number, with empty texts before
        // it: text 22 needs 23 entries. The voice tables go by text number, so a test of them
        // cannot simply use text 1.
        std::vector<std::string> texts(size_t(text) + 1, "");
        texts[size_t(text)] = content;
        writeTexts(texts);
        useGame(game);
        LogCapture capture;
        play(inputs, [&] {
            showBook(text, 60, 10, 245, 190, 0, 124, 124, book);
            return 0;
        });
        return capture.text();
    }
    // Each entry is an archive and an entry number, such as "OBR_RESS 6".
    static inline std::vector<std::string> announced;
};

// Three pages of the test font's letters.
const std::string threePages = "AAA BBB\r\n#PCCC\r\n#PABC\x1a";

// Each line is in the log, after the one before it.
void expectLinesInOrder(const std::string& log, const std::vector<std::string>& lines) {
    // Where the search for the next line starts. It moves past a line once found, so a line listed
    // twice has to be in the log twice.
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << log;
        // After a missing line the position stays where it was: the lines that follow are still
        // looked for, and one gap does not report them all as missing.
        if (found != std::string::npos)
            at = found + line.size();
    }
}

// Each case reads three pages in one of the reader's modes: 0 is the player's own reading, 1 the
// intro and 2 the hero's description. The case gives the log lines expected in order, and parts
// that must not appear at all.
TEST_F(BookReader, ThePlayerTurnsAndClosesTheBook) {
    struct Case {
        const char* name;
        int mode;
        std::string text;
        Inputs inputs;
        std::vector<std::string> lines; // in this order
        std::vector<std::string> absent;
    };
    // press() takes a key, a direction and the action button, which the log repeats as key, JoyD
    // and Click. The intro case needs enough idle frames for its pages: at the 15 ticks a frame
    // that the page turn below counts on, 80 frames are 1200 ticks, more than the 900 of three
    // pages.
    const std::vector<Case> cases = {
        {"Esc closes",
         0,
         threePages,
         settle() + press(kEsc),
         {"[MAIN] Book: reading text 1 (demoMode 0)\n", "[MAIN] Book: page 0 shown\n", "[MAIN] Book: closed by ESC on page 0\n",
          "[MAIN] Book: text 1 closed\n"},
         {"page 1 shown"}},
        {"forward to the last page, where down does nothing and Enter closes",
         0,
         threePages,
         settle() + press(0, kDown) + press(0, kRight) + press(0, kDown) + press(kEnter),
         {"[MAIN] Book: page 1 shown\n", "[MAIN] Book: page 2 shown (last)\n",
          "[MAIN] Book: next page requested (key=0x00 JoyD=0x02 Click=0)\n",
          "[MAIN] Book: next page requested (key=0x1C JoyD=0x00 Click=0)\n", "[MAIN] Book: closed by Enter on the last page 2\n"},
         {"page 3 shown"}},
        {"up goes back",
         0,
         threePages,
         settle() + press(0, kRight) + press(0, kUp) + press(0, kLeft) + press(kEsc),
         {"[MAIN] Book: page 1 shown\n", "[MAIN] Book: previous page requested (key=0x00 JoyD=0x01 Click=0)\n",
          "[MAIN] Book: page 0 shown\n", "[MAIN] Book: previous page requested (key=0x00 JoyD=0x04 Click=0)\n",
          "[MAIN] Book: closed by ESC on page 0\n"},
         {}},
        {"the action closes", 0, threePages, settle() + press(0, 0, 1), {"[MAIN] Book: closed by action key on page 0\n"}, {}},
        {"a click closes",
         0,
         threePages,
         settle() + Inputs{mouseAt(windowX(100), windowY(100), true)} + repeat(nothing(), 3),
         {"[MAIN] Book: closed by mouse click on page 0\n"},
         {}},
        {"the hero description closes on Enter at once",
         2,
         threePages,
         settle() + press(kEnter),
         {"[MAIN] Book: reading text 1 (demoMode 2)\n", "[MAIN] Book: text 1 closed\n"},
         {"requested", "closed by"}},
        {"a word too wide for a line closes the book at the next request",
         0,
         "AAA " + std::string(60, 'W') + "\r\n#PBBB\x1a",
         settle() + press(0, kDown),
         {"[MAIN] Book: a word of page 0 is wider than a line", "[MAIN] Book: text 1 closed\n"},
         {"page 1 shown"}},
        {"the intro turns its pages every 300 ticks and closes after the last",
         1,
         threePages,
         repeat(nothing(), 80),
         {"[MAIN] Book: page 0 shown\n", "[MAIN] Book: page 1 shown\n", "[MAIN] Book: page 2 shown (last)\n",
          "[MAIN] Book: text 1 closed\n"},
         {}},
        {"a key during the intro ends it after the page",
         1,
         threePages,
         repeat(nothing(), 5) + press(kEnter) + settle(),
         {"[MAIN] Book: page 0 shown\n", "[MAIN] Book: text 1 closed\n"},
         {"page 1 shown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTexts({"", c.text});
        const std::string log = read(VELD1, c.mode, -1, c.inputs);
        // Shows that the book closed on the inputs of the case and was not still waiting when they
        // ended.
        EXPECT_FALSE(ranOutOfInput) << log;
        expectLinesInOrder(log, c.lines);
        // Searched in the whole log, not only after the last expected line, so the place of an
        // unwanted line does not matter.
        for (const std::string& part : c.absent)
            EXPECT_EQ(countOf(log, part), 0) << part << "\n" << log;
        if (c.mode == 2) {
            EXPECT_EQ(lastKey, kEnter) << "the key that closed the description stays for its caller";
        }
    }
}

// Seven paragraphs fill the note window (its page is full once a line would start below y 174);
// only blanks and the end byte are left after them.
const std::string fullPageThenBlanks = [] {
    std::string text;
    // Each round adds one short line and an empty line, so the page fills by its height and no
    // line comes near the window's width.
    for (int i = 0; i < 7; ++i)
        text += "AAA\r\n\r\n";
    // The blanks put no word on a further page, yet the end byte is still unread when the page is
    // full. That is the situation in which the reader has to go on to an empty page.
    return text + "  \r\n \x1a";
}();

// Page 0 must not count as the last one although nothing visible follows it. If it did, the first
// request would close the book, and the voice that belongs to page 1 would not be asked for.
TEST_F(BookReader, AFullPageWithOnlyBlanksLeftIsFollowedByAnEmptyLastPage) {
    struct Case {
        const char* name;
        GameId game;
        int text;
        Inputs inputs;
        std::vector<std::string> lines; // in this order
    };
    // Enter is pressed twice for this reason: the first press turns from page 0, the second closes
    // on the empty page.
    const std::vector<Case> cases = {
        {"Enter turns to the empty page and closes there",
         VELD1,
         kText,
         settle() + press(kEnter) + press(kEnter),
         {"[MAIN] Book: page 0 shown\n", "[MAIN] Book: next page requested (key=0x1C JoyD=0x00 Click=0)\n",
          "[MAIN] Book: page 1 shown (last)\n", "[MAIN] Book: closed by Enter on the last page 1\n"}},
        {"the second game's voice of that page",
         VELD2,
         22,
         settle() + press(0, kDown) + press(kEsc),
         {"[MAIN] Book: voice of text 22 page 0: CD track 23 for 5 seconds\n", "[MAIN] Book: page 1 shown (last)\n",
          "[MAIN] Book: voice of text 22 page 1: CD track 24 for 44 seconds\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = readText(c.game, c.text, fullPageThenBlanks, c.inputs);
        EXPECT_FALSE(ranOutOfInput) << log;
        // The expected "page 0 shown" line ends before any "(last)"; this makes sure that the
        // other form is nowhere in the log.
        EXPECT_EQ(countOf(log, "[MAIN] Book: page 0 shown (last)"), 0) << log;
        expectLinesInOrder(log, c.lines);
    }
}

TEST_F(BookReader, ATextOfMoreThanAHundredPagesStopsAtTheLast) {
    std::string text;
    // Every round ends with a page break, so the text asks for about 150 pages, well past the
    // limit of 100.
    for (int i = 0; i < 150; ++i)
        text += "AB\r\n#P";
    writeTexts({"", text + "\x1a"});
    Inputs inputs = settle();
    // From page 0, the first 99 presses reach page 99. The hundredth finds no page to turn to and
    // closes the book, so the inputs need no Esc.
    for (int i = 0; i < 100; ++i)
        inputs = inputs + press(0, kDown);
    const std::string log = read(VELD1, 0, -1, inputs);
    EXPECT_FALSE(ranOutOfInput);
    // The line break right after "shown" matters: page 99 is where the reader stops, but it is not
    // marked "(last)", since the text goes on.
    EXPECT_EQ(countOf(log, "[MAIN] Book: page 99 shown\n"), 1) << log;
    EXPECT_EQ(countOf(log, "[MAIN] Book: text 1 has more than 100 pages: it stops at page 99\n"), 1);
    EXPECT_EQ(countOf(log, "page 100 shown"), 0);
    EXPECT_EQ(countOf(log, "[MAIN] Book: text 1 closed\n"), 1);
}

// The inputs show pages 0 and 1 and close the book there, so two voices are the most a case can
// ask for, although the text has three pages.
TEST_F(BookReader, EachGameAsksForItsPageVoices) {
    struct Case {
        const char* name;
        GameId game;
        int text;
        int book;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"second game: its CD-track table",
         VELD2,
         22,
         -1,
         {"[MAIN] Book: voice of text 22 page 0: CD track 23 for 5 seconds\n",
          "[MAIN] Book: voice of text 22 page 1: CD track 24 for 44 seconds\n"}},
        {"second game: a text the table does not hold", VELD2, 2, -1, {}},
        {"third game: its narration table",
         VELD3,
         2,
         -1,
         {"[MAIN] Book: voice of text 2 page 0: CD track 25 for 30 seconds\n",
          "[MAIN] Book: voice of text 2 page 1: CD track 26 for 42 seconds\n"}},
        {"first game: the narrator's book",
         VELD1,
         3,
         5,
         {"[MAIN] Book: voice of book 5 page 0\n", "[MAIN] Book: voice of book 5 page 1\n"}},
        {"spin-off: none", PIMB, 3, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = readText(c.game, c.text, threePages, settle() + press(0, kDown) + press(kEsc), c.book);
        std::string voices;
        // Gathers every voice line with its line break and compares the whole list, so an extra
        // voice or a wrong order fails, and a case with no lines demands silence. If the last line
        // had no line break, npos + 1 would wrap to 0 and substr would take the rest of the log.
        for (size_t at = log.find("[MAIN] Book: voice"); at != std::string::npos; at = log.find("[MAIN] Book: voice", at + 1))
            voices += log.substr(at, log.find('\n', at) + 1 - at);
        std::string expected;
        for (const std::string& line : c.lines)
            expected += line;
        EXPECT_EQ(voices, expected) << log;
    }
}

TEST_F(BookReader, TheThirdGamesBooksPlayTheScriptsSamplesOneAfterAnother) {
    // The test has no samples to play, so each request leaves a "Sample missing" line, and the
    // order of these lines is the order of play.
    writeTexts({"", threePages});
    // The second value of an entry is the sample asked for: 7 from the first entry, then 9 from
    // the second.
    sequenceSampleTable[0] = {3, 7};
    sequenceSampleTable[1] = {1, 9};
    sequenceSampleCount = 2;
    const std::string log = read(VELD3, 0, -1, settle() + press(kEsc));
    const size_t first = log.find("Sample missing 7 "), second = log.find("Sample missing 9 ");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    // A sample is asked for once, not again on the frames that follow while the page stays open.
    EXPECT_EQ(countOf(log, "Sample missing 7 "), 1);
    EXPECT_EQ(bookLastSample, 9);
}

// readDocument is given only a type; the paper, the window and the text colour follow from the
// type and the game. The hooks record what was really announced and drawn.
TEST_F(BookReader, EachGameShowsItsPaperAndWindowWithTheEffectsSuspended) {
    struct Drawn {
        int x, y, colour;
        bool suspended; // the post effects were suspended while the text was drawn
    };
    // Static so that the hook can reach it without a capture. It is emptied before each case.
    static std::vector<Drawn> drawn;
    // The suspension is read at the moment of drawing, because it has ended by the time
    // readDocument returns.
    textDrawnHook = [](int x, int y, const char*, int colour) { drawn.push_back({x, y, colour, screenEffectsSuspended()}); };
    struct Case {
        GameId game;
        int type;
        const char* paper; // announced picture, "" none
        int left, top, colour;
        int32_t bound;
    };
    // An empty paper stands for a type that the game has no document for; nothing may be announced
    // or drawn then, and the other columns are not looked at.
    const std::vector<Case> cases = {
        {VELD1, 0, "OBR_RESS 6", 60, 10, 26, 0},
        {VELD1, 1, "OBR_RESS 7", 48, 2, 26, 1},
        {VELD1, 2, "OBR_RESS 8", 50, 20, 26, 0},
        {PIMB, 1, "OBR_RESS 2", 60, 10, 124, 1},
        {PIMB, 0, "", 0, 0, 0, 0},
        {VELD2, 0, "OBR_RESS 2", 60, 10, 124, 0},
        {VELD2, 1, "OBR_RESS 3", 48, 2, 124, 1},
        {VELD3, 2, "OBR_RESS 4", 50, 20, 124, 0},
        {VELD3, 1, "OBR_RESS 3", 48, 2, 124, 1},
        {ORVANE, 1, "", 0, 0, 0, 0},
    };
    writeTexts({"", threePages});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.game) + " type " + std::to_string(c.type));
        useGame(c.game);
        drawn.clear();
        announced.clear();
        // A value that no case expects, so a match below proves that readDocument set it.
        boundBook = -1;
        const bool underAPicture = c.type == 1; // a script's full-screen picture may show the book
        menuScreenOpen = underAPicture;
        play(settle() + press(kEsc), [&] {
            readDocument(kText, c.type, -1);
            return 0;
        });
        EXPECT_EQ(menuScreenOpen, underAPicture) << "as it was before";
        menuScreenOpen = false;
        // Holds for the documents that are not shown too: each freeze of the game clock has been
        // released again.
        EXPECT_EQ(getGameClockFreezeDepth(), 0);
        if (!*c.paper) {
            EXPECT_TRUE(announced.empty());
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        EXPECT_EQ(announced, std::vector<std::string>{c.paper});
        // The checks that follow read drawn[0], so an empty list has to stop the test here.
        ASSERT_FALSE(drawn.empty());
        // The first word of the first page starts exactly at the window's top left corner, so its
        // position gives away the window that was chosen.
        EXPECT_EQ(drawn[0].x, c.left);
        EXPECT_EQ(drawn[0].y, c.top);
        EXPECT_EQ(drawn[0].colour, c.colour);
        EXPECT_EQ(boundBook, c.bound);
        for (const Drawn& d : drawn)
            ASSERT_TRUE(d.suspended) << "text at " << d.x << "," << d.y;
        EXPECT_FALSE(screenEffectsSuspended()); // on again once the document closes
    }
}

TEST_F(BookReader, IllustrationsAndPageArrowsAreDrawnOnThePage) {
    // Interface sprites 11 and 12 (the next and previous arrows) of colours 11 and 12; illustration
    // 1 of the bank in entry 9 is 8 x 6 of colour 77. Window 60..245: the illustration's left is
    // 60 + 92 - 4.
    std::vector<SpriteSpec> interface;
    // Sprites of 4 x 3 pixels, 12 bytes each, filled with their own number, so the colour of a
    // pixel on the page tells which sprite was drawn there. Sprite 0 takes colour 1.
    for (int i = 0; i < 15; ++i)
        interface.push_back({4, 3, std::vector<uint8_t>(12, uint8_t(i ? i : 1))});
    std::vector<uint8_t> arrows = writeSpriteBank(interface);
    // The global only points into the local vector, so it is valid no longer than `arrows` lives
    // and is set back to null at the end.
    frameSpriteBank = arrows.data();
    frameSpriteBankSize = int32_t(arrows.size());
    // Sprite 0 is a small filler. Sprite 1, the one that #G1 asks for, has 8 * 6 = 48 bytes of
    // colour 77, which no other sprite here uses.
    const std::vector<uint8_t> illustrations = writeSpriteBank({{2, 2, {5, 5, 5, 5}}, {8, 6, std::vector<uint8_t>(48, 77)}});
    std::vector<uint8_t> damaged = illustrations;
    damaged[2] = 0xF0, damaged[3] = 0x7F; // sprite 1 far past the entry
    struct Case {
        const char* name;
        std::vector<uint8_t> bank;
        bool drawn;
    };
    // Both banks go through the same checks: a damaged one costs the page its illustration and
    // nothing else, so the arrows are still expected.
    for (const Case& c : {Case{"a sound bank", illustrations, true}, Case{"a damaged bank", damaged, false}}) {
        SCOPED_TRACE(c.name);
        writeResources({{9, c.bank}});
        writeTexts({"", "#G1AB\r\n#PCC\x1a"});
        static std::vector<std::vector<uint8_t>> uploads;
        uploads.clear();
        // Copies the whole picture, because the pointer is the engine's and the pages are compared
        // only after the book has closed.
        backgroundCopyHook = [](const uint8_t* picture) { uploads.emplace_back(picture, picture + screenBytes); };
        const std::string log = read(VELD1, 0, -1, settle() + press(0, kDown) + press(kEsc));
        backgroundCopyHook = nullptr;
        // With a single upload, the first and the last would be the same picture and the two pages
        // could not be told apart.
        ASSERT_GE(uploads.size(), 2u);
        const std::vector<uint8_t>& first = uploads.front();
        const std::vector<uint8_t>& second = uploads.back();
        auto at = [](const std::vector<uint8_t>& picture, int x, int y) { return picture[size_t(y * screenWidth + x)]; };
        // The picture covers columns 148 to 155 and rows 10 to 15: (245 - 60) / 2 = 92, less half
        // its width of 8. Its first and last pixels are checked, then the column just right of it.
        EXPECT_EQ(at(first, 148, 10) == 77, c.drawn);
        EXPECT_EQ(at(first, 155, 15) == 77, c.drawn);
        EXPECT_NE(at(first, 156, 10), 77);
        // The arrows lie outside the text window, which spans 60 to 245: the next arrow at column
        // 249, the previous one at column 41.
        EXPECT_EQ(at(first, 249, 185), 11) << "the next arrow";
        EXPECT_NE(at(first, 41, 185), 12) << "no previous arrow on the first page";
        EXPECT_EQ(at(second, 41, 185), 12) << "the previous arrow";
        EXPECT_NE(at(second, 249, 185), 11) << "no next arrow on the last page";
        EXPECT_EQ(countOf(log, "[MAIN] Book: illustration 1 (8x6) at y 10\n"), c.drawn ? 1 : 0) << log;
    }
    // A full page with only blanks after it is not the last: it has its next arrow, the empty page
    // after it has none.
    writeTexts({"", fullPageThenBlanks});
    static std::vector<std::vector<uint8_t>> pages;
    pages.clear();
    backgroundCopyHook = [](const uint8_t* picture) { pages.emplace_back(picture, picture + screenBytes); };
    read(VELD1, 0, -1, settle() + press(0, kDown) + press(kEsc));
    backgroundCopyHook = nullptr;
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages.front()[size_t(185 * screenWidth + 249)], 11) << "the next arrow on the full page";
    EXPECT_NE(pages.back()[size_t(185 * screenWidth + 249)], 11) << "no next arrow on the empty last page";
    frameSpriteBank = nullptr;
    frameSpriteBankSize = 0;
}

// The state of a playing voice is set by hand, with music 5 as the music it interrupted. The
// second call has to do nothing, since bookVoicePlaying is false by then; otherwise the music
// would be requested twice.
TEST_F(BookReader, StoppingThePageVoiceRequestsTheInterruptedMusicAgain) {
    bookVoicePlaying = true;
    currentMusic = 5;
    const std::string log = captureLog([] { stopBookVoice(); });
    EXPECT_FALSE(bookVoicePlaying);
    EXPECT_EQ(countOf(log, "[MUSIC] Music 5 requested"), 1) << log;
    EXPECT_EQ(captureLog([] { stopBookVoice(); }), "") << "nothing more once stopped";
    stopMusic();
}

TEST_F(BookReader, AMissingTextEndsThroughTheFileError) {
    // In this style the child process runs the test again from its start up to the statement, so
    // the text file is removed there as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::remove(scratch.file("ENGLISH.PAK").c_str());
    // If showBook came back, the exit with 0 would not match the expected code 1, so the test
    // fails when the missing text is passed over.
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(2, 1); // the log line, where the death test reads
            useGame(VELD1);
            showBook(kText, 60, 10, 245, 190, 0, 26, 0, -1); // ends before its first frame
            std::exit(0);
        },
        testing::ExitedWithCode(1), "\\[FILE\\] Error: ENGLISH");
}

TEST(FixedPaletteColours, TheFirstSixteenEntriesBecomeTheInterfaceColoursInSixBits) {
    uint8_t palette[768];
    // 0x3F is 63, the highest value of six bits. Filling the palette with it makes a byte that was
    // left alone easy to recognise.
    std::memset(palette, 0x3F, sizeof palette);
    setFixedPaletteColours(palette);
    // Three bytes a colour: bytes 0 to 11 are entries 0 to 3, and bytes 45 to 47 are entry 15, the
    // last one that is replaced. Byte 48 begins entry 16 and has to keep its fill.
    EXPECT_EQ(std::vector<uint8_t>(palette, palette + 12), (std::vector<uint8_t>{0, 0, 0, 63, 63, 63, 12, 12, 14, 48, 47, 63}));
    EXPECT_EQ(std::vector<uint8_t>(palette + 45, palette + 48), (std::vector<uint8_t>{63, 63, 62}));
    EXPECT_EQ(palette[48], 0x3F);
}

// ---- The third game's page turn ----

class PageTurn : public MenuTest {
protected:
    struct Frame {
        std::vector<uint8_t> row; // the first row
    };
    static inline std::vector<Frame> frames;
    // Each buffer is filled with a value of its own, so a pixel of a shown picture tells its
    // source: 1 is the previous page, 2 its overlay, 3 the new page and 4 the screen buffer. The
    // result is the first row of each picture shown, in order.
    std::vector<Frame> turn(bool forward, bool pageShownBefore) {
        useGame(VELD3);
        // A length of 0 leaves both vectors empty, which is how the reader knows that no page was
        // shown before.
        previousPagePicture.assign(pageShownBefore ? size_t(screenBytes) : 0, 1);
        previousPageOverlay.assign(pageShownBefore ? size_t(screenBytes) : 0, 2);
        std::memset(auxScreenBuffer, 3, screenBytes);
        std::memset(screenBuffer, 4, screenBytes);
        frames.clear();
        backgroundCopyHook = [](const uint8_t* picture) {
            frames.push_back({std::vector<uint8_t>(picture, picture + screenWidth)});
        };
        // Ten idle frames are more than a turn needs: four pictures with a fold and the new page.
        play(repeat(nothing(), 10), [&] {
            turnBookPage(forward);
            return 0;
        });
        backgroundCopyHook = nullptr;
        previousPagePicture.clear();
        previousPageOverlay.clear();
        return frames;
    }
};

TEST_F(PageTurn, TheFoldMovesOnePositionATick) {
    // 15 ticks a frame: positions 0, 15, 30 and 45 of the 55, then the new page. The fold x lies
    // where the flap's edge o = 280 - (280 - x) / 2 says, also when it is left of the screen: the
    // revealed page (the new one forward, the previous one backward) starts at o + 1.
    struct Case {
        bool forward;
        std::vector<int> folds;
    };
    // The fold moves 10 pixels a position, 150 a frame: forward it is at 260 - 10 * position, so
    // position 15 gives 110; backward it is at -280 + 10 * position, so position 15 gives -130.
    for (const Case& c : {Case{true, {260, 110, -40, -190}}, Case{false, {-280, -130, 20, 170}}}) {
        SCOPED_TRACE(c.forward ? "forward" : "backward");
        const std::vector<Frame> shown = turn(c.forward, true);
        const uint8_t revealed = c.forward ? 3 : 1;
        std::vector<int> folds;
        // The last picture is the finished page without a fold, so it is left out here and checked
        // after the loop.
        for (size_t f = 0; f + 1 < shown.size(); ++f) {
            int first = 0;
            while (first < screenWidth && shown[f].row[size_t(first)] != revealed)
                ++first;
            // The fold is worked back from the first revealed column, o + 1, so it can be found
            // even when it is off the screen. With a first column of 196, o is 195 and the fold is
            // at 2 * 195 - 280 = 110.
            const int fold = 2 * (first - 1) - 280;
            folds.push_back(fold);
            // Left of the screen there is no column to look at, and a negative fold would index
            // outside the row.
            if (fold >= 0) {
                EXPECT_EQ(shown[f].row[size_t(fold)], 16);
            }
        }
        EXPECT_EQ(folds, c.folds);
        EXPECT_EQ(shown.back().row, std::vector<uint8_t>(screenWidth, 3)) << "the new page at the end";
        // The turn has to leave the screen buffer as it was.
        EXPECT_EQ(screenBuffer[0], 4);
    }
}

TEST_F(PageTurn, TheFlapIsShadedInBandsBetweenTheTwoPages) {
    const std::vector<Frame> shown = turn(true, true);
    ASSERT_GE(shown.size(), 2u);
    const std::vector<uint8_t>& row = shown[1].row; // fold at 110, flap edge at 195
    struct Column {
        int j;
        uint8_t colour;
    };
    // Both ends of each band are checked. The flap has 195 - 110 = 85 columns, and each band takes
    // half of what is left, rounded down: 42, 21, 11, 5 and 3, with the last 3 in the darkest
    // step, 24. Column 110 is the fold line itself.
    for (const Column& c : {Column{0, 1}, Column{109, 1}, Column{110, 16}, Column{111, 19}, Column{152, 19}, Column{153, 20},
                            Column{173, 20}, Column{174, 21}, Column{184, 21}, Column{185, 22}, Column{189, 22}, Column{190, 23},
                            Column{192, 23}, Column{193, 24}, Column{195, 24}, Column{196, 3}, Column{319, 3}})
        EXPECT_EQ(row[size_t(c.j)], c.colour) << "column " << c.j;
}

// There is nothing to fold away from, so the turn shows one picture, the new page, and does not
// run through its positions.
TEST_F(PageTurn, WithNoPageShownBeforeTheNewPageIsJustShown) {
    const std::vector<Frame> shown = turn(true, false);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].row, std::vector<uint8_t>(screenWidth, 3));
}

} // namespace
