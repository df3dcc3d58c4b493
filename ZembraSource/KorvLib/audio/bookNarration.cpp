// The third game's book narration timings.
#include "audio/bookNarration.h"

#include "data/data.h"
#include "frontend/frontend.h"

#include <cstdio>
#include <mutex>

// Chooses the table that gives a book page its CD track and number of seconds, and hands it to
// playBookPageVoice. The rows come from the built-in table of the current language or from
// VELD3.EXE, whose bytes are searched for a known pattern. The executable is read when a table is
// first chosen without a language pack, and the built-in table remains the fallback.
std::vector<NarrationRow> narratorTimings;

namespace {

constexpr size_t kRowBytes = 30;
constexpr int kExecutableRows = 40;
std::once_flag narratorTimingsOnce;

// The shape of the table's first rows: book 1 is one page of track 51, book 2 starts with tracks
// 25, 26 and 27, book 3 with track 48.
bool tableShapeAt(const uint8_t* b, size_t t) {
    // A row is 30 bytes and an entry 3, with the track in the third byte: t + 32 is the first
    // track of row 1, t + 62 that of row 2 and t + 92 that of row 3.
    return b[t + 32] == 51 && b[t + 33] == 0 && b[t + 34] == 0 && b[t + 35] == 0 && b[t + 62] == 25 && b[t + 65] == 26 &&
           b[t + 68] == 27 && b[t + 92] == 48;
}

} // namespace

bool scanNarrationTable(const uint8_t* bytes, size_t size, std::vector<NarrationRow>& rows, size_t& offset) {
    rows.clear();
    if (bytes == nullptr || size < kNarrationScanMinBytes || size > kNarrationScanMaxBytes)
        return false;
    size_t t = 0;
    // The 1200 bytes kept back equal 40 rows of 30, so the pattern test and the row reads stay
    // inside the buffer. Only the first match is tried.
    while (t < size - kNarrationScanMinBytes && !tableShapeAt(bytes, t))
        ++t;
    if (t >= size - kNarrationScanMinBytes)
        return false;
    EntryReader reader(bytes, size);
    std::vector<NarrationRow> found;
    for (int j = 0; j < kExecutableRows; ++j) {
        NarrationRow row{j, {}};
        int entries = 0;
        for (int page = 0; page < 10; ++page) {
            const size_t at = t + size_t(j) * kRowBytes + size_t(page) * 3;
            const uint16_t seconds = reader.u16At(at);
            const uint8_t track = reader.u8At(at + 2);
            if (reader.failed)
                return false;
            // An all-zero entry ends the row.
            if (seconds == 0 && track == 0)
                break;
            // One entry out of range rejects the whole table, as the match may be chance bytes.
            if (track < 24 || track > 61 || seconds < 1 || seconds > 120)
                return false;
            // Track in the low byte, seconds in the high one: track 51 for 20 seconds is 20 * 256
            // + 51 = 5171.
            row.pages[page] = uint16_t(track | seconds << 8);
            ++entries;
        }
        // Empty rows are dropped, so a row's place in the list can differ from the number j it
        // carries.
        if (entries > 0)
            found.push_back(row);
    }
    if (found.size() < 20)
        return false;
    rows = std::move(found);
    offset = t;
    return true;
}

void readNarratorTimings() {
    // A failed attempt returns normally and counts as done, so it is not repeated.
    std::call_once(narratorTimingsOnce, [] {
        DataFile file;
        if (!file.open("VELD3.EXE"))
            return;
        const int64_t size = file.getSize();
        if (size < int64_t(kNarrationScanMinBytes) || size > int64_t(kNarrationScanMaxBytes))
            return;
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        if (file.read(bytes.data(), bytes.size()) != bytes.size())
            return;
        std::vector<NarrationRow> rows;
        size_t offset = 0;
        if (!scanNarrationTable(bytes.data(), bytes.size(), rows, offset))
            return;
        narratorTimings = std::move(rows);
        std::printf("[MAIN] Narrator: seconds of %d texts read from VELD3.EXE (at 0x%lX)\n", int(narratorTimings.size()),
                    static_cast<unsigned long>(offset));
    });
}

const NarrationRow* builtInNarrationTable(const std::string& language) {
    if (language == "ESPAGNOL")
        return narrationEspagnol;
    if (language == "FRANCAIS")
        return narrationFrancais;
    if (language == "DEUTSCH")
        return narrationDeutsch;
    if (language == "ITALIANO")
        return narrationItaliano;
    return narrationDefault;
}

const NarrationRow* chooseNarrationTable(int& rowCount) {
    rowCount = kNarrationBuiltInRows;
    const NarrationRow* table = builtInNarrationTable(gameLanguage);
    if (languagePackPrefix.empty()) {
        readNarratorTimings();
        if (!narratorTimings.empty()) {
            rowCount = int(narratorTimings.size());
            // This points into narratorTimings and holds only while that vector is left unchanged.
            table = narratorTimings.data();
        }
    }
    return table;
}

void playBookPageVoiceVeld3(int book, int page) {
    int rowCount = 0;
    const NarrationRow* table = chooseNarrationTable(rowCount);
    playBookPageVoice(table, rowCount, book, page);
}
