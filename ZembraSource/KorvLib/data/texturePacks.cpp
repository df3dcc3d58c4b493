/*
 * Serves files out of the .texture ZIP archives in the user data folder. The first lookup scans
 * that folder under a lock and builds one index from entry path to archive and entry; later
 * lookups read the index without locking. Index values point into the archives held beside it, so
 * the two are cleared and rebuilt together. Lookups pass the path through zipIndexPath before
 * searching.
 */
#include "data/data.h"
#include "data/texturePacks.h"

#include "data/dataFolders.h"
#include "data/gameDetection.h"
#include "platform/platform.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// Held by unique_ptr so each archive keeps its address while the vector grows: the index stores
// raw pointers to it.
std::vector<std::unique_ptr<ZipArchive>> texturePacks;
std::map<std::string, TexturePackFile> texturePackIndex;
// The scan runs once, at the first request from whichever thread; later readers see a finished
// index without taking the lock.
std::atomic<bool> texturePacksScanned{false};
std::mutex texturePackScanMutex;

void scanPacks(const fs::path& folder);

void scanTexturePacksOnce() {
    if (texturePacksScanned.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(texturePackScanMutex);
    // Checked again under the lock, since another thread may have finished the scan while this one
    // waited.
    if (!texturePacksScanned.load(std::memory_order_relaxed)) {
        scanPacks(getUserDataFolder());
        // Stored last, with release: a thread whose acquire load sees true also sees the filled
        // index.
        texturePacksScanned.store(true, std::memory_order_release);
    }
}

std::string lowerExtension(const fs::path& p) {
    std::string extension = p.extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return extension;
}

void scanPacks(const fs::path& folder) {
    texturePacks.clear();
    texturePackIndex.clear();

    std::vector<fs::path> packPaths;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && lowerExtension(it->path()) == ".texture")
            packPaths.push_back(it->path());
    }
    // A folder that cannot be opened or listed to its end gives no packs at all, rather than a
    // partial set.
    if (ec)
        return;
    // Directory order is unspecified; sorting fixes which pack wins when several hold the same
    // path.
    std::sort(packPaths.begin(), packPaths.end());

    for (const fs::path& packPath : packPaths) {
        const std::string name = packPath.filename().string();
        auto pack = std::make_unique<ZipArchive>();
        if (!pack->open(packPath)) {
            std::printf("[MAIN] Texture pack %s: not a ZIP file, not used\n", escapeControlCharacters(name).c_str());
            continue;
        }
        std::error_code timeError;
        fs::file_time_type written = fs::last_write_time(packPath, timeError);
        pack->lastWriteTime = timeError ? INT64_MIN : int64_t(written.time_since_epoch().count());
        int added = 0;
        for (const auto& [entryPath, entry] : pack->entries) {
            // Only stored (0) and deflated (8) entries are indexed.
            if (entry.method != 0 && entry.method != 8)
                continue;
            // emplace keeps an existing key, so with a.texture and b.texture holding the same
            // path, the one in a.texture is used and b's count leaves it out.
            if (texturePackIndex.emplace(entryPath, TexturePackFile{pack.get(), &entry}).second)
                ++added;
        }
        std::printf("[MAIN] Texture pack %s: %s\n", escapeControlCharacters(name).c_str(),
                    countedWords(added, "picture or mask", "pictures and masks").c_str());
        texturePacks.push_back(std::move(pack));
    }
}

} // namespace

// Rescans even if a scan has already run. This ends the life of pointers findTexturePackFile
// returned earlier, and lookups take no lock, so none may run meanwhile.
void scanTexturePacksIn(const fs::path& folder) {
    std::lock_guard<std::mutex> lock(texturePackScanMutex);
    scanPacks(folder);
    texturePacksScanned.store(true, std::memory_order_release);
}

const TexturePackFile* findTexturePackFile(const std::string& path) {
    scanTexturePacksOnce();
    auto found = texturePackIndex.find(zipIndexPath(path));
    return found == texturePackIndex.end() ? nullptr : &found->second;
}

bool texturePackHasFile(const std::string& path, int64_t* lastWriteTime) {
    const TexturePackFile* file = findTexturePackFile(path);
    if (!file)
        return false;
    if (lastWriteTime)
        *lastWriteTime = file->pack->lastWriteTime;
    return true;
}

void listTexturePackFiles(const std::string& prefix, std::vector<std::string>& out) {
    scanTexturePacksOnce();
    const std::string key = zipIndexPath(prefix);
    // Sorted keys put all paths with this prefix side by side, so the walk stops at the first
    // mismatch. Results are appended to out.
    for (auto it = texturePackIndex.lower_bound(key); it != texturePackIndex.end() && it->first.compare(0, key.size(), key) == 0;
         ++it)
        out.push_back(it->first);
}

bool readTexturePackFile(const std::string& path, ByteBuffer& out) {
    const TexturePackFile* file = findTexturePackFile(path);
    return file && file->pack->readEntry(*file->entry, out);
}

const char* getTexturePackGameFolder() {
    switch (gameId) {
    case VELD1: return "VELD1";
    case PIMB: return "PIMB";
    case VELD2: return "VELD2";
    case VELD3: return "VELD3";
    case ORVANE: return "ORVANE";
    default: return "VELD1";
    }
}
