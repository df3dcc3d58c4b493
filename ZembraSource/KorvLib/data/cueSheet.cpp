/*
 * Turns the text of a cue sheet into tracks with byte ranges, and finds the image file that a
 * sheet names. Both paths read the sheet whole under a size limit, then go through it line by line
 * with the same FILE parser and cut each name used for a lookup to its last component. The track
 * parser carries the current file and sector size from line to line, so FILE, TRACK and INDEX
 * lines count in sheet order. End offsets come last, once the starts are known.
 */
#include "data/data.h"
#include "data/cueSheet.h"
#include "platform/platform.h"

#include "data/cdImage.h"
#include "data/folderListing.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A decimal integer within [low, high] that fills the whole text.
bool parseInteger(const std::string& text, int64_t low, int64_t high, int64_t& value) {
    const char* end = text.data() + text.size();
    auto [next, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && next == end && value >= low && value <= high;
}

// "mm:ss:ff" as a count of frames (75 a second).
bool parseCueTime(const std::string& text, int64_t& frames) {
    size_t first = text.find(':');
    size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos)
        return false;
    int64_t minutes, seconds, fraction;
    if (!parseInteger(text.substr(0, first), 0, 99999, minutes) ||
        !parseInteger(text.substr(first + 1, second - first - 1), 0, 99999, seconds) ||
        !parseInteger(text.substr(second + 1), 0, 99999, fraction))
        return false;
    // "02:10:30" gives 2 * 4500 + 10 * 75 + 30 = 9780 frames.
    frames = minutes * 4500 + seconds * 75 + fraction;
    return true;
}

} // namespace

bool readCueSheetText(const fs::path& cuePath, std::string& text) {
    text.clear();
    if (!checkRegularFile(cuePath.string().c_str(), "CD"))
        return false;
    std::ifstream in(cuePath, std::ios::binary);
    if (!in)
        return false;
    char chunk[4096];
    // The last read usually comes up short and sets the stream's fail state, so gcount is what
    // keeps that final piece.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, size_t(in.gcount()));
        if (text.size() > maxCueSheetBytes) {
            logPlatformLine("[FILE] Cue sheet %s is too large, not read", escapeControlCharacters(cuePath.string()).c_str());
            text.clear();
            return false;
        }
    }
    return true;
}

// Expects "/" separators, which parseCueFileLine provides: "C:\MUSIC\T02.BIN" arrives as
// "C:/MUSIC/T02.BIN" and leaves "T02.BIN". A name ending in "/" gives an empty result.
std::string plainCueFileName(const std::string& name) {
    size_t slash = name.find_last_of('/');
    std::string plain = slash == std::string::npos ? name : name.substr(slash + 1);
    // A NUL byte ends the name where the system reads it: such a name would stand for its folder.
    if (plain == "." || plain == ".." || plain.find('\0') != std::string::npos)
        return {};
    return plain;
}

bool parseCueFileLine(const std::string& line, std::string& name, std::string& type) {
    size_t i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (line.compare(i, 5, "FILE ") != 0)
        return false;
    i += 5;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i >= line.size())
        return false;

    std::string rest;
    if (line[i] == '"') {
        size_t close = line.find('"', i + 1);
        if (close == std::string::npos)
            return false;
        name = line.substr(i + 1, close - i - 1);
        rest = line.substr(close + 1);
    } else {
        // An unquoted name may hold blanks, so the last blank splits off the type: FILE My
        // Game.bin BINARY names "My Game.bin". Without a type, the last blank lies before the name
        // and the line is refused.
        size_t lastBlank = line.find_last_of(" \t");
        if (lastBlank == std::string::npos || lastBlank < i)
            return false;
        name = line.substr(i, lastBlank - i);
        rest = line.substr(lastBlank);
    }
    std::vector<std::string> words = splitWords(rest);
    type = words.empty() ? std::string() : toUpperAscii(words[0]);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return !name.empty();
}

void CdImage::parseCue(const fs::path& cuePath) {
    tracks.clear();
    std::string text;
    if (!readCueSheetText(cuePath, text))
        return;
    parseCueText(text, cuePath.parent_path());
}

// Needs path set beforehand, since tracks before any FILE line or under the first one take it as
// their file.
void CdImage::parseCueText(const std::string& text, const fs::path& sheetFolder) {
    tracks.clear();
    fs::path currentFile = path;
    bool firstFile = true;
    int64_t currentSectorSize = 2352;

    for (std::string_view lineView : splitLines(text)) {
        const std::string line(lineView);
        std::string fileName, fileType;
        if (parseCueFileLine(line, fileName, fileType)) {
            if (firstFile) {
                currentFile = path; // the first FILE always stands for the image itself
                firstFile = false;
            } else if (fileType == "BINARY") {
                std::string plain = plainCueFileName(fileName);
                currentFile = plain.empty() ? fs::path() : findFileNoCase(sheetFolder, plain);
            } else {
                // Offsets here are counted in raw sectors, so tracks of any other file type get no
                // file.
                currentFile.clear();
            }
            continue;
        }

        std::vector<std::string> words = splitWords(line);
        if (words.empty())
            continue;
        if (words[0] == "TRACK" && words.size() >= 3) {
            int64_t number;
            if (!parseInteger(words[1], 0, 9999, number))
                continue;
            std::string type = toUpperAscii(words[2]);
            tracks.push_back(CueTrack{int32_t(number), type == "AUDIO", currentFile, 0, 0});
            // "MODE1/2048" selects 2048; "AUDIO" and "MODE2/2352" select 2352. The INDEX lines
            // that follow use this size.
            currentSectorSize = type.find("/2048") != std::string::npos ? 2048 : 2352;
        } else if (words[0] == "INDEX" && words.size() >= 3 && !tracks.empty()) {
            int64_t index, frames;
            // Only INDEX 01 sets the start, so a gap marked by INDEX 00 falls to the track before.
            // At 2352 bytes a sector, "00:02:00" is 150 frames, or offset 352800.
            if (parseInteger(words[1], 0, 99, index) && index == 1 && parseCueTime(words[2], frames))
                tracks.back().startOffset = frames * currentSectorSize;
        }
    }

    // A track ends where the next one in the same file starts, and the last one of a file ends at
    // the file's size.
    for (size_t t = 0; t < tracks.size(); ++t) {
        CueTrack& track = tracks[t];
        if (t + 1 < tracks.size() && tracks[t + 1].file == track.file) {
            track.endOffset = tracks[t + 1].startOffset;
        } else if (!track.file.empty()) {
            // The error code keeps a missing file from throwing; the end then stays 0.
            std::error_code ec;
            uintmax_t size = fs::file_size(track.file, ec);
            track.endOffset = ec ? 0 : int64_t(size);
        }
    }
}

fs::path findFileNoCase(const fs::path& folder, const std::string& name) {
    const fs::path joined = folder / name;
    return findEntryNoCase(joined.parent_path(), joined.filename().string());
}

fs::path findCueImageFile(const fs::path& cuePath) {
    std::string text;
    if (!readCueSheetText(cuePath, text))
        return {};
    for (std::string_view line : splitLines(text)) {
        std::string name, type;
        if (parseCueFileLine(std::string(line), name, type)) {
            std::string plain = plainCueFileName(name);
            // The first FILE line decides, whatever its type: later ones are not tried when its
            // file is absent.
            return plain.empty() ? fs::path() : findFileNoCase(cuePath.parent_path(), plain);
        }
    }
    return {};
}
