// Release versions: the tag of the release description, and how two versions are ordered.
#include "launcher/updater.h"

#include <cstring>

namespace {

bool isDigits(const std::string& text) {
    // An empty piece is no number, so comparePieces treats it as text.
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A piece of digits as a number; past the 32-bit range it stays at the largest one.
int64_t pieceNumber(const std::string& digits) {
    int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        // Stopping here also keeps the next multiplication far inside 64 bits, however many digits
        // follow.
        if (value > 2147483647)
            return 2147483647;
    }
    return value;
}

int comparePieces(const std::string& a, const std::string& b) {
    // Numbers only when both are digits: "10" comes after "9", and "010" equals "10". In a mixed
    // pair such as "10" and "rc1" the bytes decide, so "10" comes first.
    if (isDigits(a) && isDigits(b)) {
        const int64_t x = pieceNumber(a), y = pieceNumber(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const int order = a.compare(b); // byte by byte, a proper prefix first
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

bool isTagCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
}

} // namespace

std::vector<std::string> splitVersion(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // Empty text gives no pieces, and a dot at the end adds none: "1.2." gives "1" and "2", while
    // "1..2" keeps an empty piece in the middle.
    while (start < text.size()) {
        const size_t dot = text.find('.', start);
        if (dot == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    return pieces;
}

int compareVersions(const std::string& a, const std::string& b) {
    const std::vector<std::string> x = splitVersion(a), y = splitVersion(b);
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (const int order = comparePieces(x[i], y[i]))
            return order;
    // With all shared pieces equal the longer version is the later one: "1.2.0" against "1.2"
    // gives 1. Callers may rely on the sign only.
    return int(x.size()) - int(y.size());
}

int compareReleaseVersions(const std::string& a, const std::string& b) {
    const size_t dashA = a.find('-'), dashB = b.find('-');
    // Without a dash, find gives npos and substr takes the whole text.
    if (const int order = compareVersions(a.substr(0, dashA), b.substr(0, dashB)))
        return order;
    // With equal numbers, the version without a dash suffix is the later one: "1.2.0-rc.1" against
    // "1.2.0" gives -1. Two suffixes are compared piece by piece, so "rc.2" comes before "rc.10".
    if (dashA == std::string::npos || dashB == std::string::npos)
        return dashA == dashB ? 0 : dashA == std::string::npos ? 1 : -1;
    return compareVersions(a.substr(dashA + 1), b.substr(dashB + 1));
}

std::string versionFromTag(const std::string& tag) {
    // One leading "v" is dropped: "v1.4.2" gives "1.4.2".
    std::string version = !tag.empty() && tag[0] == 'v' ? tag.substr(1) : tag;
    for (char c : version)
        if (!isTagCharacter(c))
            return {};
    return version;
}

std::string getPackageName(const std::string& version) { return "OrvaneNewlume-" + version + "-linux-x64.zip"; }
