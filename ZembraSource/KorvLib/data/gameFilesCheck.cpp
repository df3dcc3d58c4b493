/*
 * Compares the size and CRC-32 of the game files in a folder or CD image with tables of known
 * editions, and reports files that match no row and needed files that are absent.
 * startGameFilesCheck queues copies of the source, cache path and table, then starts a detached
 * thread whose body, checkGameFiles, takes one queued check and hands it to runGameFilesCheck.
 * That reads the cache, checks the files, writes the cache back and prints the result. The cache
 * spares reading a file whose stamp has not changed. The queue and the table in use have a mutex
 * each, and an atomic counter tells whether a check is still running.
 */
#include "data/data.h"
#include "data/gameFilesCheck.h"

#include "data/cdImage.h"
#include "data/dataFolders.h"
#include "data/folderListing.h"
#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Twenty entries per file of five games stay far below this; a larger file is not ours.
constexpr uintmax_t maxCacheFileBytes = 16u << 20;
// Files are read and summed in pieces of this size, so a huge file never sits in memory whole; a
// small piece also keeps checking a folder of many small files from clearing a large buffer each.
constexpr size_t crcChunkBytes = 64u << 10;

// Built once, on first use; a function-local static is initialised thread-safely, so several check
// threads may get here together. Each entry is its index put through eight shift steps of the
// reflected CRC-32: 128 shifts down to 1 in seven, and the eighth turns that into 0xEDB88320.
const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// Cuts at the first dot and keeps it: "A.PAK" gives ".PAK", but "A.B.PAK" gives ".B.PAK", which
// isGameFileName turns down for its length. Without a dot the result is empty.
std::string extensionOf(const std::string& upperName) {
    size_t dot = upperName.find('.');
    return dot == std::string::npos ? std::string() : upperName.substr(dot);
}

// True for "SAVE", at least one digit, then a dot: "SAVE12.OBR" has its dot at 6 and digits at 4
// and 5. "SAVE.OBR" (dot at 4) and "SAVE1A.OBR" do not pass and stay among the files to check.
bool isSaveFileName(const std::string& upperName) {
    size_t dot = upperName.find('.');
    if (upperName.compare(0, 4, "SAVE") != 0 || dot == std::string::npos || dot <= 4)
        return false;
    for (size_t i = 4; i < dot; ++i)
        if (upperName[i] < '0' || upperName[i] > '9')
            return false;
    return true;
}

bool nameInList(const std::string& upperName, const std::vector<KnownEditionFile>& list) {
    for (const KnownEditionFile& row : list)
        if (upperName == row.name)
            return true;
    return false;
}

bool nameInAnyList(const std::string& upperName, const KnownEditions& editions) {
    for (const auto& list : editions)
        if (nameInList(upperName, list))
            return true;
    return false;
}

// The lists of a source kind's game (the GameFilesSource numbering): the list its edition needs
// first, then those of the game's further releases.
struct KindLists {
    size_t first;
    size_t count;
};
// Runs of lists as first index and count: kind 2 has lists 2 and 3, kind 4 lists 6 to 10, kind 5
// list 11. The lists of KnownEditions must keep this order; one inserted in the middle shifts
// every later run.
constexpr KindLists kindLists[] = {{0, 1}, {1, 1}, {2, 2}, {4, 2}, {6, 5}, {11, 1}};
constexpr int32_t kindCount = int32_t(std::size(kindLists));

// The range test has to come before kindLists is indexed; a kind outside the table belongs to no
// list.
bool isNameInListsOfKind(const std::string& upperName, const KnownEditions& editions, int32_t kind) {
    if (kind < 0 || kind >= kindCount)
        return false;
    for (size_t list = kindLists[kind].first; list < kindLists[kind].first + kindLists[kind].count; ++list)
        if (nameInList(upperName, editions[list]))
            return true;
    return false;
}

// Folder and folder in the image go in front so that equal names of different sources do not share
// an entry. With an empty folderInImage the two bars stand side by side, as in "data||A.PAK".
std::string cacheKey(const GameFilesSource& source, const std::string& name) {
    return source.folder.string() + "|" + source.folderInImage + "|" + name;
}

// Size and CRC-32 of a folder file read in pieces; false when it cannot be read.
bool measureFile(const fs::path& path, uint32_t& size, uint32_t& crc) {
    std::FILE* in = openRegularFileLogged(path.string().c_str(), "MAIN");
    if (!in)
        return false;
    std::vector<uint8_t> chunk(crcChunkBytes);
    uint64_t total = 0;
    uint32_t sum = 0;
    size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
        // Each piece continues the sum of the one before, starting from 0, which gives the same
        // CRC as one pass over the whole file.
        sum = crc32Update(sum, chunk.data(), got);
        total += got;
    }
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart and
    // must be asked while the stream is still open.
    bool failed = std::ferror(in) != 0;
    std::fclose(in);
    // No file of the games comes near 4 GiB; a larger one would be counted as a smaller one.
    if (failed || total > UINT32_MAX)
        return false;
    size = uint32_t(total);
    crc = sum;
    return true;
}

// Takes 1 to 10 digits and nothing else: no sign, blank or "0x". value is written only on success.
bool parseUnsigned(const std::string& text, int base, uint32_t& value) {
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t v = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        v = v * uint64_t(base) + uint64_t(digit);
        // Tested after each digit, so v fits 32 bits before the next step and the 64-bit product
        // cannot overflow. In base 10 "4294967295" passes and "4294967296" is refused.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    value = uint32_t(v);
    return true;
}

const char* const languageFiles[] = {"ENGLISH.PAK",  "USA.PAK",      "FRANCAIS.PAK", "DEUTSCH.PAK",
                                     "ESPAGNOL.PAK", "ITALIANO.PAK", "KOREAN.PAK"};

bool isLanguageFile(const std::string& name) {
    for (const char* language : languageFiles)
        if (name == language)
            return true;
    return false;
}

} // namespace

// The inversions at exit and at the next entry cancel out, so a sum can be carried on piece by
// piece: start with 0 and pass each result to the next call. A count of 0 returns crc unchanged.
uint32_t crc32Update(uint32_t crc, const uint8_t* bytes, size_t count) {
    const std::array<uint32_t, 256>& table = crcTable();
    uint32_t c = ~crc;
    for (size_t i = 0; i < count; ++i)
        c = table[(c ^ bytes[i]) & 0xFFu] ^ (c >> 8);
    return ~c;
}

// The time is the file clock's raw tick count, whose unit and epoch depend on the standard
// library, so a stamp is good only for comparing with an earlier one. It holds no blank, which
// parseFileCheckCache relies on.
std::string makeFileStamp(const fs::path& path) {
    std::error_code ec;
    uintmax_t size = fs::file_size(path, ec);
    if (ec)
        return {};
    fs::file_time_type time = fs::last_write_time(path, ec);
    if (ec)
        return {};
    long long count = static_cast<long long>(time.time_since_epoch().count());
    return std::to_string(size) + ":" + std::to_string(count);
}

bool isGameFileName(const std::string& upperName, const KnownEditions& editions) {
    std::string extension = extensionOf(upperName);
    if (extension.size() != 4)
        return false;
    if (extension == ".PAK")
        return true;
    if (extension == ".OBR")
        return !isSaveFileName(upperName);
    // An executable counts only when a list of some game names it, whatever the source's kind;
    // other programs in the folder are left out.
    if (extension == ".EXE")
        return nameInAnyList(upperName, editions);
    return false;
}

// Names keep the case the source gives them. A folder is read at its own level only, and one that
// cannot be opened gives an empty list.
std::vector<std::string> listGameFileNames(const GameFilesSource& source, const KnownEditions& editions) {
    std::vector<std::string> names;
    if (source.image) {
        for (const std::string& name : source.image->listFiles(source.folderInImage))
            if (isGameFileName(toUpperAscii(name), editions))
                names.push_back(name);
        return names;
    }
    std::error_code ec;
    fs::directory_iterator it(source.folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // A file whose type cannot be read counts as not regular and is skipped; ec is kept for
        // the walk through the folder itself.
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        std::string name = it->path().filename().string();
        if (isGameFileName(toUpperAscii(name), editions))
            names.push_back(name);
    }
    // directory_iterator promises no order; sorting makes the report list its files in the same
    // order at every run.
    std::sort(names.begin(), names.end());
    return names;
}

// Takes size and CRC from the cache or from the file, then adds a line to report.unknown when no
// row agrees. A file that cannot be read adds nothing to the report or the cache.
void checkGameFile(const GameFilesSource& source, const std::string& name, FileCheckCache& cache, GameFilesReport& report,
                   const KnownEditions& editions) {
    // For an image, source.folder is the image file itself, so all files inside share its stamp:
    // when the image changes, each of them is read again.
    fs::path stampPath = source.image ? source.folder : source.folder / fs::path(name);
    std::string key = cacheKey(source, name);
    // Taken before the file is read: if the file changes meanwhile, the cache holds the older
    // stamp and the next check reads the file again.
    std::string stamp = makeFileStamp(stampPath);
    uint32_t size = 0, crc = 0;
    auto cached = cache.entries.find(key);
    // An empty stamp means that size or time could not be had. It neither matches here nor is
    // stored below, since it could not show a later change.
    if (cached != cache.entries.end() && !stamp.empty() && cached->second.stamp == stamp) {
        size = cached->second.size;
        crc = cached->second.crc;
    } else {
        if (source.image) {
            ByteBuffer bytes;
            if (!source.image->readFile(source.folderInImage, name, bytes))
                return;
            size = uint32_t(bytes.size());
            crc = crc32Update(0, bytes.data(), bytes.size());
        } else if (!measureFile(stampPath, size, crc)) {
            return;
        }
        ++report.filesRead;
        if (!stamp.empty())
            cache.entries[key] = FileCheckEntry{stamp, crc, size};
    }

    std::string upperName = toUpperAscii(name);
    // Rows are compared with the bare name: "320/LISTHYB.PAK" is looked up as "LISTHYB.PAK", while
    // the report line keeps the folder.
    size_t slash = upperName.find('/');
    std::string compared = slash == std::string::npos ? upperName : upperName.substr(slash + 1);
    // With only some files of the edition listed, a file outside its game's rows says nothing: it
    // may be one the table does not know yet. A listed file is compared all the same.
    if (!knowsEveryFileOfKind(editions, source.kind) && !isNameInListsOfKind(compared, editions, source.kind))
        return;
    // Every list is searched, not just those of the source's kind, so a file of another release
    // passes too. Name, size and CRC must agree within one row.
    for (const auto& list : editions)
        for (const KnownEditionFile& row : list)
            if (row.size == size && row.crc == crc && compared == row.name)
                return;
    // The longest text, " 4294967295 0xFFFFFFFF", has 22 characters and fits the buffer.
    char line[64];
    std::snprintf(line, sizeof line, " %u 0x%08X", unsigned(size), unsigned(crc));
    report.unknown.push_back(source.reportPrefix + upperName + line);
}

// Goes through the first list of the source's kind; names must be what listGameFileNames gave for
// the same source. A partial list is still searched for missing files, and editionUnlisted then
// tells that the list does not cover the whole edition.
void findMissingGameFiles(const GameFilesSource& source, const std::vector<std::string>& names, GameFilesReport& report,
                          const KnownEditions& editions) {
    if (!knowsEveryFileOfKind(editions, source.kind))
        report.editionUnlisted = true;
    int listIndex = missingFilesListOfKind(source.kind);
    if (listIndex < 0)
        return;
    std::vector<std::string> present;
    present.reserve(names.size());
    for (const std::string& name : names)
        present.push_back(toUpperAscii(name));
    auto isPresent = [&](const std::string& name) { return std::find(present.begin(), present.end(), name) != present.end(); };
    // A list may hold one file in several versions (rows of one name): it is reported once.
    const size_t reportedBefore = report.missing.size();
    // Looks only at what this call has added, so a file missing from two sources is reported for
    // both even when their prefixes are equal.
    auto isReported = [&](const std::string& name) {
        return std::find(report.missing.begin() + std::ptrdiff_t(reportedBefore), report.missing.end(),
                         source.reportPrefix + name) != report.missing.end();
    };
    // The fifth game and its Windows edition need every language file of their list; for the other
    // kinds an absent one is passed over.
    const bool languagesNeeded = source.kind == 4 || source.kind == 5;
    for (const KnownEditionFile& row : editions[size_t(listIndex)]) {
        std::string name = row.name;
        // Executables are compared when present but never reported as missing.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".EXE") == 0)
            continue;
        if (!languagesNeeded && isLanguageFile(name))
            continue;
        if (isPresent(name) || isReported(name))
            continue;
        // For the Windows edition some rows are never reported as missing, and two archives also
        // count as present when they lie in the subfolder "320".
        if (source.kind == 5) {
            if (name.compare(0, 6, "CAMERX") == 0 || name.compare(0, 6, "CYMERX") == 0 || name == "WINMUS.PAK")
                continue;
            if (name == "OBR_RESS.PAK" || name == "LISTHYB.PAK") {
                // An image's listing may name files with their subfolder, so the list of present
                // names is enough; a folder's listing stops at its own level, so the disk is
                // searched.
                bool inSubFolder = source.image ? isPresent("320/" + name)
                                                : !resolvePathNoCase(source.folder.string() + "/", "320/" + name).empty();
                if (inSubFolder)
                    continue;
            }
        }
        report.missing.push_back(source.reportPrefix + name);
    }
}

GameFilesReport listGameFiles(const std::vector<GameFilesSource>& sources, FileCheckCache& cache, const KnownEditions& editions) {
    GameFilesReport report;
    for (const GameFilesSource& source : sources) {
        // Listed once and used for both steps, so the comparison and the search for missing files
        // judge the same set of names.
        std::vector<std::string> names = listGameFileNames(source, editions);
        for (const std::string& name : names)
            checkGameFile(source, name, cache, report, editions);
        findMissingGameFiles(source, names, report, editions);
    }
    return report;
}

// Adds to what the cache already holds; a later line with the same key replaces the earlier one.
// Lines of another form, the heading included, are skipped, so a damaged line costs no more than
// reading its file again.
void parseFileCheckCache(const std::string& text, FileCheckCache& cache) {
    for (std::string_view lineView : splitLines(text)) {
        // Carriage returns before the line's end belong to the end (a file saved twice with CRLF):
        // the stamp or the accepted value would otherwise keep one that the next write drops.
        while (!lineView.empty() && lineView.back() == '\r')
            lineView.remove_suffix(1);
        const std::string line(lineView);
        if (line.size() >= 11 && line.compare(0, 11, "accepted = ") == 0) {
            cache.accepted = line.substr(11);
            continue;
        }
        if (line.compare(0, 7, "file = ") != 0)
            continue;
        // From the end: stamp, size, CRC; the key before them may hold blanks.
        size_t stampBlank = line.rfind(' ');
        // The last blank of "file = " is at 6, so a stamp blank before 7 means that the other
        // fields are missing.
        if (stampBlank == std::string::npos || stampBlank < 7)
            continue;
        size_t sizeBlank = line.rfind(' ', stampBlank - 1);
        if (sizeBlank == std::string::npos || sizeBlank < 7)
            continue;
        size_t crcBlank = sizeBlank == 0 ? std::string::npos : line.rfind(' ', sizeBlank - 1);
        if (crcBlank == std::string::npos || crcBlank < 6)
            continue;
        // In "file = d||A.PAK 0000ABCD 1024 1024:77" the stamp's blank is at 29, the size's at 24
        // and the CRC's at 15, which leaves the 8 characters from 7 on as the key.
        std::string crcText = line.substr(crcBlank + 1, sizeBlank - crcBlank - 1);
        std::string sizeText = line.substr(sizeBlank + 1, stampBlank - sizeBlank - 1);
        if (crcText.size() > 2 && crcText[0] == '0' && (crcText[1] == 'x' || crcText[1] == 'X'))
            crcText = crcText.substr(2);
        FileCheckEntry entry;
        if (!parseUnsigned(crcText, 16, entry.crc) || !parseUnsigned(sizeText, 10, entry.size))
            continue;
        entry.stamp = line.substr(stampBlank + 1);
        // A crcBlank of 6 is the prefix's own blank: there is no key, and crcBlank - 7 would wrap
        // round.
        std::string key = crcBlank >= 7 ? line.substr(7, crcBlank - 7) : std::string();
        cache.entries[key] = entry;
    }
}

// The order key, CRC, size, stamp must stay, since the parser cuts each line from its end. The key
// may hold blanks, the stamp may not.
std::string formatFileCheckCache(const FileCheckCache& cache) {
    std::string text = "# Orvane: Newlume - what the check of the game files read\n";
    if (!cache.accepted.empty())
        text += "accepted = " + cache.accepted + "\n";
    for (const auto& [key, entry] : cache.entries) {
        char numbers[48];
        std::snprintf(numbers, sizeof numbers, " %08X %u ", unsigned(entry.crc), unsigned(entry.size));
        text += "file = " + key + numbers + entry.stamp + "\n";
    }
    return text;
}

// When the file is absent, too large or cannot be opened, the cache stays as it was passed in, and
// files without an entry are read anew.
void readFileCheckCache(FileCheckCache& cache, const fs::path& path) {
    // A check ended by a kill while it wrote the cache leaves its temporary beside the cache.
    for (const std::string& name : removeLeftoverTemporaries(path.string()))
        logPlatformLine("[MAIN] Game files: removed %s, left by a write of %s that was cut off",
                        escapeControlCharacters(name).c_str(), escapeControlCharacters(path.filename().string()).c_str());
    std::error_code ec;
    uintmax_t size = fs::file_size(path, ec);
    if (ec)
        return;
    if (size > maxCacheFileBytes) {
        logPlatformLine("[MAIN] Game files: %s is too large to be the check's cache, not read",
                        escapeControlCharacters(path.string()).c_str());
        return;
    }
    std::FILE* in = openRegularFileLogged(path.string().c_str(), "MAIN");
    if (!in)
        return;
    std::string text(size_t(size), '\0');
    // Cut to what was really read, since the file may have shrunk after its size was asked;
    // otherwise zero bytes would trail the last line.
    text.resize(std::fread(text.data(), 1, text.size(), in));
    std::fclose(in);
    parseFileCheckCache(text, cache);
}

bool writeFileCheckCache(const FileCheckCache& cache, const fs::path& path) {
    // The launcher runs the same check: a temporary of this process's own, synced and renamed over
    // the old cache, so that a run ending in the middle leaves the previous cache whole.
    // Not synced, it is in place all the same: at worst the next check reads the files again.
    return replaceFileContents(path.string(), formatFileCheckCache(cache), nullptr) != WriteOutcome::NotWritten;
}

// The cache is read before the check and written after it, so it carries the new entries to the
// next run. A failed write does not change the report; it only means more reading next time.
GameFilesReport runGameFilesCheck(const GameFilesSource& source, const fs::path& cachePath, const KnownEditions& editions) {
    FileCheckCache cache;
    readFileCheckCache(cache, cachePath);
    GameFilesReport report = listGameFiles(std::vector<GameFilesSource>{source}, cache, editions);
    writeFileCheckCache(cache, cachePath);

    if (report.editionUnlisted)
        std::printf("[MAIN] Game files: this edition's files are not listed here; only files among those listed are "
                    "reported, missing or changed\n");
    else if (report.missing.empty() && report.unknown.empty())
        std::printf("[MAIN] Game files: a known edition\n");
    if (!report.missing.empty()) {
        std::printf("[MAIN] Game files: %s missing (the game will close or freeze when it needs them):\n",
                    countedWords(static_cast<long long>(report.missing.size()), "needed file is", "needed files are").c_str());
        for (const std::string& name : report.missing)
            std::printf("[MAIN]   %s\n", name.c_str());
    }
    // These names come from the folder or image rather than from the table, so control characters
    // are escaped before printing.
    if (!report.unknown.empty()) {
        std::printf("[MAIN] Game files: %s in no edition we know (another edition, changed or damaged; it may not "
                    "work well):\n",
                    countedWords(static_cast<long long>(report.unknown.size()), "is", "are").c_str());
        for (const std::string& line : report.unknown)
            std::printf("[MAIN]   %s\n", escapeControlCharacters(line).c_str());
    }
    return report;
}

namespace {
// What each started check works on, copied when it starts: the source (the image behind a shared
// pointer), the cache path and the table, so nothing it reads goes away or changes while it runs,
// even at exit.
struct PendingCheck {
    GameFilesSource source;
    fs::path cachePath;
    std::shared_ptr<const KnownEditions> editions;
};
std::mutex pendingChecksMutex;
std::vector<PendingCheck>& pendingChecks() {
    static auto* pending = new std::vector<PendingCheck>(); // never destroyed: a thread may run at exit
    return *pending;
}
std::atomic<int> runningChecks{0};
} // namespace

// Takes the oldest waiting check, which need not be the one this thread was started for; each is
// still taken only once.
void checkGameFiles() {
    PendingCheck check;
    {
        // Held only while a check is taken from the queue; the long reading runs without it, so
        // another start does not have to wait.
        std::lock_guard<std::mutex> lock(pendingChecksMutex);
        if (pendingChecks().empty())
            return;
        check = std::move(pendingChecks().front());
        pendingChecks().erase(pendingChecks().begin());
    }
    // An exception leaving a thread's function would end the whole program, and the count below
    // would not be taken back.
    try {
        runGameFilesCheck(check.source, check.cachePath, *check.editions);
    } catch (const std::exception& error) {
        std::printf("[MAIN] Game files: the check stopped: %s\n", escapeControlCharacters(error.what()).c_str());
    }
    --runningChecks;
}

bool isGameFilesCheckRunning() { return runningChecks.load() != 0; }

void startGameFilesCheck() {
    if (!gameFilesCheckWanted)
        return;
    {
        std::lock_guard<std::mutex> lock(pendingChecksMutex);
        // Queued before the thread starts, because the thread looks for its work at once and
        // returns when it finds none.
        pendingChecks().push_back({gameFilesSource, fileCheckPath, getKnownEditions()});
    }
    // Counted before the thread exists: a quick check could otherwise lower the counter first, and
    // isGameFilesCheckRunning could say no while one is starting.
    ++runningChecks;
    // The std::thread constructor throws when the system gives no thread; the queued check and its
    // count are then taken back.
    try {
        std::thread(checkGameFiles).detach();
    } catch (const std::exception& error) {
        {
            std::lock_guard<std::mutex> lock(pendingChecksMutex);
            pendingChecks().pop_back();
        }
        --runningChecks;
        std::printf("[MAIN] Game files: the check could not start: %s\n", escapeControlCharacters(error.what()).c_str());
    }
}

namespace {
// Guards the pointer, not the table: the table is const, and whoever got it holds a share of its
// own.
std::mutex knownEditionsMutex;
std::shared_ptr<const KnownEditions>& knownEditionsInUse() {
    // Never destroyed: a check thread still running at exit may ask for it.
    static auto* inUse = new std::shared_ptr<const KnownEditions>();
    return *inUse;
}
} // namespace

// Builds the built-in table on the first call, under the lock, so two callers cannot both build
// it. The returned share keeps the table alive after a replacement.
std::shared_ptr<const KnownEditions> getKnownEditions() {
    std::lock_guard<std::mutex> lock(knownEditionsMutex);
    std::shared_ptr<const KnownEditions>& inUse = knownEditionsInUse();
    if (!inUse)
        inUse = std::make_shared<const KnownEditions>(makeBuiltInKnownEditions());
    return inUse;
}

// Affects checks started later; running ones keep the table they were given. After a null pointer
// the next getKnownEditions builds the built-in table again.
void replaceKnownEditions(std::shared_ptr<const KnownEditions> editions) {
    std::lock_guard<std::mutex> lock(knownEditionsMutex);
    knownEditionsInUse() = std::move(editions);
}

// A kind without a list gives -1 and counts as not fully known; that test must come before partial
// is indexed.
bool knowsEveryFileOfKind(const KnownEditions& editions, int32_t kind) {
    const int list = missingFilesListOfKind(kind);
    return list >= 0 && !editions.partial[size_t(list)];
}

// The first list of the kind's run: kind 5 gives 11, while -1 and 6 are out of range and give -1.
int missingFilesListOfKind(int32_t kind) { return kind >= 0 && kind < kindCount ? int(kindLists[kind].first) : -1; }
