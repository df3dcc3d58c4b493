// The message table. A language file's first entry holds lines "@<number>:<text>"; everything
// between them (comments, line ends) is ignored and a 0x1A byte ends the file.
#include "data/data.h"
#include "data/messageTable.h"
#include "data/dataFile.h"
#include "data/pakArchive.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

TextEntry TabTextes[textEntryCount];
char* textData = nullptr;
std::string gameLanguage;
const char* const languageFileNames[7] = {"TEXTES", "ENGLISH", "USA", "FRANCAIS", "ITALIANO", "ESPAGNOL", "DEUTSCH"};

namespace {
constexpr uint8_t endOfText = 0x1A;

void clearTextTable() {
    for (TextEntry& e : TabTextes)
        e = {-1, nullptr, 0};
}

// Cuts the texts out of data[0..size) in place; data[size] must be a zero byte, so that a last
// text without a line end still ends inside the buffer.
int scanTextTable(char* data, size_t size, TextWidthFunction measure) {
    int filled = 0;
    size_t i = 0;
    while (i < size && filled < textEntryCount) {
        uint8_t c = uint8_t(data[i]);
        if (c == endOfText)
            break;
        ++i;
        if (c != '@')
            continue;
        uint16_t number = 0; // 16-bit arithmetic, as the games count
        while (i < size && data[i] >= '0' && data[i] <= '9')
            number = uint16_t(number * 10 + (data[i++] - '0'));
        if (i >= size)
            break;
        if (data[i] != ':') {
            if (uint8_t(data[i]) == endOfText)
                break;
            ++i;
            continue;
        }
        char* text = &data[++i];
        while (i < size && uint8_t(data[i]) >= 32)
            ++i;
        bool endsFile = i >= size || uint8_t(data[i]) == endOfText;
        data[i] = 0; // at most data[size], the spare zero byte
        ++i;
        TabTextes[filled++] = {int16_t(number), text, int16_t(measure ? measure(text) : 0)};
        if (endsFile)
            break;
    }
    return filled;
}
} // namespace

int buildTextTable(const uint8_t* bytes, size_t size, TextWidthFunction measure) {
    char* copy = static_cast<char*>(std::malloc(size + 1));
    if (!copy)
        fatalFileError("TabTextes");
    if (size)
        std::memcpy(copy, bytes, size);
    copy[size] = 0;
    std::free(textData);
    textData = copy;
    clearTextTable();
    return scanTextTable(textData, size, measure);
}

void loadTextTable(TextWidthFunction measure) {
    if (gameLanguage.empty()) {
        for (const char* name : languageFileNames) {
            if (dataFileExists((std::string(name) + ".PAK").c_str())) {
                gameLanguage = name;
                break;
            }
        }
        if (gameLanguage.empty())
            std::printf("[MAIN] Unable to detect language file..\n");
    }
    int size = 0;
    uint8_t* entry = loadPakOrExit(gameLanguage.c_str(), 0, &size);
    int filled = buildTextTable(entry, size_t(size > 0 ? size : 0), measure);
    std::free(entry);
    (void)filled;
}

TextEntry* findTextEntry(int number) {
    for (TextEntry& e : TabTextes)
        if (e.number == number && e.text)
            return &e;
    return nullptr;
}
