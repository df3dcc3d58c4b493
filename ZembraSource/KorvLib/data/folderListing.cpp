#include "data/data.h"
#include "data/folderListing.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct FolderListing {
    fs::file_time_type stamp;
    std::unordered_map<std::string, std::string> byUpperName; // first entry in name order wins
};

std::mutex listingMutex;
std::map<std::string, FolderListing> listings; // by absolute folder path

// The listing of a folder, read again when the folder's time stamp moved; null when it cannot be
// listed. Called with listingMutex held.
const FolderListing* listingOf(const fs::path& folder) {
    std::error_code ec;
    fs::path absolute = fs::absolute(folder.empty() ? fs::path(".") : folder, ec);
    if (ec)
        return nullptr;
    fs::file_time_type stamp = fs::last_write_time(absolute, ec);
    if (ec)
        return nullptr;
    fs::path normal = absolute.lexically_normal();
    if (normal.filename().empty())
        normal = normal.parent_path();
    std::string key = normal.string();
    auto found = listings.find(key);
    if (found != listings.end() && found->second.stamp == stamp)
        return &found->second;

    std::vector<std::string> names;
    fs::directory_iterator it(absolute, ec), end;
    for (; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec)
        return nullptr;
    std::sort(names.begin(), names.end());
    FolderListing listing;
    listing.stamp = stamp;
    for (const std::string& name : names)
        listing.byUpperName.emplace(toUpperAscii(name), name);
    return &(listings[key] = std::move(listing));
}

// The system reads a name only up to a NUL byte: such a name would stand for another entry (the
// part before the NUL, or its folder). No entry's name holds one.
bool holdsNul(const fs::path& p) { return p.native().find('\0') != std::string::npos; }

bool entryExists(const fs::path& p) {
    if (holdsNul(p))
        return false;
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec)) && !ec;
}

} // namespace

fs::path findEntryNoCase(const fs::path& folder, const std::string& name) {
    fs::path exact = folder / name;
    if (name.empty() || holdsNul(exact)) // a folder whose name holds one is listed as another
        return {};
    if (entryExists(exact))
        return exact;
    std::lock_guard<std::mutex> lock(listingMutex);
    const FolderListing* listing = listingOf(folder);
    if (!listing)
        return {};
    auto found = listing->byUpperName.find(toUpperAscii(name));
    if (found == listing->byUpperName.end())
        return {};
    return folder / found->second;
}

std::string resolvePathNoCase(const std::string& folder, const std::string& relativeName) {
    if (entryExists(folder + relativeName))
        return folder + relativeName;
    std::string resolved; // relative to folder
    size_t start = 0;
    while (start <= relativeName.size()) {
        size_t slash = relativeName.find('/', start);
        bool last = slash == std::string::npos;
        std::string part = relativeName.substr(start, last ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") {
            resolved += part;
        } else {
            fs::path here = folder + resolved;
            fs::path entry = findEntryNoCase(here.empty() ? fs::path() : here, part);
            if (entry.empty())
                return {};
            resolved += entry.filename().string();
        }
        if (last)
            break;
        resolved += '/';
        start = slash + 1;
    }
    return folder + resolved;
}

void forgetFolderListings() {
    std::lock_guard<std::mutex> lock(listingMutex);
    listings.clear();
}
