#include "data/data.h"
#include "data/dataFile.h"

#include "data/folderListing.h"
#include "platform/platform.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

std::string languagePackPrefix;
bool languageCdImageInUse = false;
bool languageZipInUse = false;
CdImage languageCdImage;
ZipArchive languageZip;
std::string languageCdFolder = "KESTOV3";
CdImage gameCdImage;

std::map<std::string, ByteBuffer> languagePackFileCache;
std::map<std::string, ByteBuffer> gameCdFileCache;
std::mutex fileCacheMutex;

namespace {

bool isFile(const std::string& path) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    return !ec && fs::exists(status) && !fs::is_directory(status);
}

// The rest of the name after the prefix (letters compared without case), or null.
const char* skipPrefixNoCase(const char* name, const char* prefix) {
    return startsWithNoCase(name, prefix) ? name + std::strlen(prefix) : nullptr;
}

// The language ZIP's entry of a name when the pack is a ZIP and the entry is stored: a language pack
// holds the game's archives as they are, and a deflated entry is not one of its files.
const ZipEntry* storedLanguageZipEntry(const char* name) {
    const ZipEntry* entry = languageZipInUse ? languageZip.findEntry(name) : nullptr;
    return entry && entry->method == 0 ? entry : nullptr;
}

// The bytes cached under the name: looked up under the lock, else read by `read` (still under it,
// so that threads asking at once share one read) and kept. Null when the read fails.
template <typename Read>
const ByteBuffer* readCachedFile(std::map<std::string, ByteBuffer>& cache, const char* name, const Read& read) {
    std::lock_guard<std::mutex> lock(fileCacheMutex);
    auto cached = cache.find(name);
    if (cached != cache.end())
        return &cached->second;
    ByteBuffer bytes;
    if (!read(bytes))
        return nullptr;
    return &cache.emplace(name, std::move(bytes)).first->second;
}

// The one search order of the file layer. With `into` it opens the file there (a failed read from
// an image or archive goes on to the next place); without it, it tells whether the file is found.
bool searchDataFile(const char* name, DataFile* into) {
    if (!name || !*name)
        return false;

    if (!languagePackPrefix.empty()) {
        std::string packPath = resolvePathNoCase(languagePackPrefix, name);
        if (!packPath.empty() && isFile(packPath)) {
            if (!into)
                return true;
            into->file = openRegularFileLogged(packPath.c_str(), "FILE");
            return into->file != nullptr; // nothing else is tried
        }
        // A "cd/ORVANE/" name is first looked for without its prefix in the image.
        const char* rest = stripCdPrefix(name);
        if (languageCdImageInUse && rest) {
            if (!into) {
                if (languageCdImage.hasFile(languageCdFolder, rest))
                    return true;
            } else if (languageCdImage.readFile(languageCdFolder, rest, into->buffer)) {
                into->memory = &into->buffer;
                return true;
            }
        }
        if (!into) {
            if (storedLanguageZipEntry(name))
                return true;
            if (languageCdImageInUse && languageCdImage.hasFile(languageCdFolder, name))
                return true;
        } else {
            const ZipEntry* zipEntry = rest ? storedLanguageZipEntry(name) : nullptr;
            if (zipEntry && languageZip.readEntry(*zipEntry, into->buffer)) {
                into->memory = &into->buffer;
                return true;
            }
            if (const ByteBuffer* bytes = readLanguagePackFile(name)) {
                into->memory = bytes;
                return true;
            }
        }
    }

    std::string path = findInDataFolder(name);
    if (isFile(path)) {
        if (!into)
            return true;
        into->file = openRegularFileLogged(path.c_str(), "FILE");
        if (into->file)
            return true;
    }

    std::string folder, file;
    bool prefixed = false;
    if (!findInGameCdImage(name, folder, file, &prefixed))
        return false;
    if (!into)
        return true;
    if (prefixed) {
        if (!readGameCdImageFile(folder, file, into->buffer))
            return false;
        into->memory = &into->buffer;
        return true;
    }
    into->memory = readGameCdFileCached(name);
    return into->memory != nullptr;
}

} // namespace

bool pathExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::status(path, ec));
}

std::string findInDataFolder(const char* name) {
    std::string path = dataFolderPath + name;
    if (pathExists(path))
        return path;
    std::string found = resolvePathNoCase(dataFolderPath, name);
    if (!found.empty())
        return found;
    // The high-resolution archives of the Windows edition may lie in "320/".
    if (equalsNoCase(name, "OBR_RESS.PAK") || equalsNoCase(name, "LISTHYB.PAK")) {
        std::string inSub = resolvePathNoCase(dataFolderPath, "320/" + toUpperAscii(name));
        if (!inSub.empty())
            return inSub;
    }
    return path;
}

bool dataFileExists(const char* name) { return searchDataFile(name, nullptr); }

const char* stripCdPrefix(const char* name) { return name ? skipPrefixNoCase(name, "cd/ORVANE/") : nullptr; }

const ByteBuffer* readLanguagePackFile(const char* name) {
    const ZipEntry* zipEntry = storedLanguageZipEntry(name);
    if (!zipEntry && !(languageCdImageInUse && languageCdImage.hasFile(languageCdFolder, name)))
        return nullptr;
    return readCachedFile(languagePackFileCache, name, [&](ByteBuffer& bytes) {
        // The ZIP's entry when there is one, else (or when it cannot be read) the CD image's file.
        if (zipEntry && languageZip.readEntry(*zipEntry, bytes))
            return true;
        return languageCdImageInUse && languageCdImage.readFile(languageCdFolder, name, bytes);
    });
}

bool gameCdImageHasFile(const std::string& folder, const std::string& name) {
    return openGameCdImage() && gameCdImage.hasFile(folder, name);
}

bool readGameCdImageFile(const std::string& folder, const std::string& name, ByteBuffer& out) {
    return openGameCdImage() && gameCdImage.readFile(folder, name, out);
}

bool findInGameCdImage(const char* name, std::string& folder, std::string& file, bool* prefixed) {
    folder = getGameCdFolder();
    if (folder.empty() || !name)
        return false;
    file = name;
    bool hasPrefix = false;
    if (const char* rest = stripCdPrefix(name)) {
        file = rest;
        hasPrefix = true;
    } else if (const char* anim = skipPrefixNoCase(name, "../ANIM2D/")) {
        file = anim;
        folder = "ANIM2D";
        hasPrefix = true;
    } else if (const char* anim2 = skipPrefixNoCase(name, "ANIM2D/")) {
        file = anim2;
        folder = "ANIM2D";
        hasPrefix = true;
    }
    if (prefixed)
        *prefixed = hasPrefix;
    if (gameCdImageHasFile(folder, file))
        return true;
    if (!hasPrefix && gameCdImageHasFile(folder, "320/" + file)) {
        file = "320/" + file;
        return true;
    }
    return false;
}

const ByteBuffer* readGameCdFileCached(const char* name) {
    std::string folder, file;
    if (!findInGameCdImage(name, folder, file))
        return nullptr;
    return readCachedFile(gameCdFileCache, name, [&](ByteBuffer& bytes) { return readGameCdImageFile(folder, file, bytes); });
}

bool DataFile::open(const char* name) {
    close();
    return searchDataFile(name, this);
}

size_t DataFile::read(void* destination, size_t count) {
    if (file)
        return std::fread(destination, 1, count, file);
    if (!memory || position < 0 || uint64_t(position) >= memory->size())
        return 0;
    size_t n = std::min(count, memory->size() - size_t(position));
    std::memcpy(destination, memory->data() + position, n);
    position += int64_t(n);
    return n;
}

void DataFile::seek(int64_t offset, int origin) {
    if (file) {
        fseeko(file, off_t(offset), origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
    } else if (memory) {
        int64_t base = origin == 0 ? 0 : origin == 1 ? position : int64_t(memory->size());
        // Saturates instead of wrapping round: reads test the position.
        if (offset > 0 && base > INT64_MAX - offset)
            position = INT64_MAX;
        else if (offset < 0 && base < INT64_MIN - offset)
            position = INT64_MIN;
        else
            position = base + offset;
    }
}

int64_t DataFile::getSize() {
    if (memory)
        return int64_t(memory->size());
    if (!file)
        return 0;
    off_t here = ftello(file);
    fseeko(file, 0, SEEK_END);
    off_t size = ftello(file);
    fseeko(file, here, SEEK_SET);
    return size < 0 ? 0 : int64_t(size);
}

void DataFile::close() {
    if (file)
        std::fclose(file);
    file = nullptr;
    memory = nullptr;
    position = 0;
    buffer.clear();
    buffer.shrink_to_fit();
}
