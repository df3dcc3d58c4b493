// The texture pack's download on a thread of its own, checked by size, ZIP signature and SHA-256
// before it takes the pack's name, and its removal. The interface thread starts, reads and stops it
// through atomics; the thread is joined at the launcher's end, never left running.
#include "launcher/texturePack.h"

#include "launcher/launcherFiles.h"

#include "data/data.h"

#include <sodium.h> // the digest's length

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

#ifndef ZEMBRA_TEXTURE_PACK_ADDRESS
#define ZEMBRA_TEXTURE_PACK_ADDRESS ""
#endif
#ifndef ZEMBRA_TEXTURE_PACK_SIZE
#define ZEMBRA_TEXTURE_PACK_SIZE ""
#endif
#ifndef ZEMBRA_TEXTURE_PACK_SHA256
#define ZEMBRA_TEXTURE_PACK_SHA256 ""
#endif

namespace {

constexpr char packName[] = "tovex_OrvaneV1.texture";
constexpr char olderPrefix[] = "tovex_Orvane";
constexpr int32_t packTimeLimitSeconds = 3600;
constexpr int32_t publishedPackMb = 330;

std::atomic<bool> texturePackDownloading{false};
std::atomic<int32_t> texturePackState{0};
std::atomic<bool> cancelDownload{false};
std::thread downloadThread; // started and joined on the interface thread only

std::mutex sourceMutex;
TexturePackSource sourceForTests;

TexturePackSource builtSource() {
    TexturePackSource source;
    source.address = ZEMBRA_TEXTURE_PACK_ADDRESS;
    const char* size = ZEMBRA_TEXTURE_PACK_SIZE;
    source.size = *size ? std::strtoull(size, nullptr, 10) : 0;
    source.sha256 = ZEMBRA_TEXTURE_PACK_SHA256;
    return source;
}

TexturePackSource currentSource() {
    std::lock_guard<std::mutex> lock(sourceMutex);
    return sourceForTests.address.empty() ? builtSource() : sourceForTests;
}

bool isSha256Text(const std::string& text) {
    if (text.size() != crypto_hash_sha256_BYTES * 2)
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool isWholeSource(const TexturePackSource& source) {
    return !source.address.empty() && source.size != 0 && isSha256Text(source.sha256);
}

// The pack's files are looked at only where the launcher's files are known to lie.
bool launcherFilesFolderKnown() { return !getLauncherFilesFolder().empty(); }

uint64_t fileSizeOr(const fs::path& path, uint64_t fallback) {
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    return error ? fallback : uint64_t(size);
}

bool beginsLikeZip(const fs::path& path) {
    unsigned char head[4] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return got == 4 && head[0] == 0x50 && head[1] == 0x4B && head[2] == 0x03 && head[3] == 0x04;
}

void removeOlderPacks(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::path& path = entries->path();
        const std::string name = path.filename().string();
        if (name == packName || name.compare(0, std::strlen(olderPrefix), olderPrefix) != 0 ||
            path.extension() != ".texture")
            continue;
        std::error_code ignored; // an older pack that stays is only space
        fs::remove(path, ignored);
        launcherLog("Texture pack: older version %s removed", name);
    }
}

// Checks and installs the downloaded part file; 2 installed, 3 refused (the part file gone). Each
// refusal says what went wrong with the sizes as they are.
int32_t installDownloadedPack(bool downloaded, const TexturePackSource& source) {
    const fs::path part = getTexturePackPartPath();
    const auto expected = static_cast<unsigned long long>(source.size);
    std::error_code ignored; // the part file is gone or goes at the next download
    std::error_code sizeError;
    const uintmax_t size = downloaded ? fs::file_size(part, sizeError) : 0;
    bool whole = false;
    if (!downloaded) {
        if (!cancelDownload.load()) // one the launcher's end stopped is told by the download's line
            launcherLog("Texture pack: ERROR: %s failed (%llu of %llu bytes received)", packName,
                        static_cast<unsigned long long>(getLastTransferBytes()), expected);
    } else if (sizeError)
        launcherLog("Texture pack: ERROR: the size of %s cannot be read: %s", packName, sizeError.message());
    else if (size != source.size)
        launcherLog("Texture pack: ERROR: %s is not whole (%llu of %llu bytes)", packName,
                    static_cast<unsigned long long>(size), expected);
    else if (!beginsLikeZip(part))
        launcherLog("Texture pack: ERROR: %s is not a ZIP archive (%llu bytes)", packName, static_cast<unsigned long long>(size));
    else
        whole = true;
    if (!whole) {
        fs::remove(part, ignored);
        return 3;
    }
    if (fileSha256(part) != toLowerAscii(source.sha256)) {
        launcherLog("Texture pack: ERROR: %s does not have the expected SHA-256", packName);
        fs::remove(part, ignored);
        return 3;
    }
    std::error_code renameError;
    fs::rename(part, getTexturePackPath(), renameError);
    if (renameError) {
        launcherLog("Texture pack: ERROR: %s could not be renamed: %s", packName, renameError.message());
        fs::remove(part, ignored);
        return 3;
    }
    removeOlderPacks(getUserDataPath());
    launcherLog("Texture pack: %s installed", packName);
    return 2;
}

void downloadTexturePack(TexturePackSource source) {
    std::error_code ignored; // a folder or part file that stays is met by the download itself
    fs::create_directories(getUserDataPath(), ignored);
    fs::remove(getTexturePackPartPath(), ignored);
    launcherLog("Texture pack: downloading %s", packName);
    source.transfer.cancel = &cancelDownload;
    source.transfer.logTopic = "Texture pack: ";
    source.transfer.sizeCap = source.size; // a longer answer is not the pack
    const bool downloaded = downloadFile(source.address, getTexturePackPartPath(), packTimeLimitSeconds, source.transfer);
    texturePackState.exchange(installDownloadedPack(downloaded, source));
    texturePackDownloading.exchange(false);
}

} // namespace

fs::path getTexturePackPath() { return getUserDataPath() / packName; }

fs::path getTexturePackPartPath() { return getUserDataPath() / (std::string(packName) + ".part"); }

void setTexturePackSourceForTests(const TexturePackSource& source) {
    std::lock_guard<std::mutex> lock(sourceMutex);
    sourceForTests = source;
}

int32_t getTexturePackState() {
    if (texturePackDownloading.load())
        return 1;
    if (texturePackState.load() == 3)
        return 3;
    if (!launcherFilesFolderKnown())
        return 0;
    std::error_code error;
    return fs::exists(getTexturePackPath(), error) ? 2 : 0;
}

uint32_t getTexturePackProgress() {
    const uint64_t expected = currentSource().size;
    if (expected == 0 || !launcherFilesFolderKnown())
        return 0;
    return uint32_t(fileSizeOr(getTexturePackPartPath(), 0) * 100 / expected);
}

int32_t getTexturePackSizeMb() {
    const uint64_t size = currentSource().size;
    // Without a size built in, the button still tells the player what the published pack weighs.
    return size ? int32_t((size + 500000) / 1000000) : publishedPackMb;
}

bool texturePackHasSource() { return isWholeSource(currentSource()); }

void startTexturePackDownload() {
    bool idle = false;
    if (!texturePackDownloading.compare_exchange_strong(idle, true))
        return;
    if (downloadThread.joinable())
        downloadThread.join(); // the last download's thread, already at its end
    const TexturePackSource source = currentSource();
    const char* refusal = nullptr;
    if (!launcherFilesFolderKnown())
        refusal = "Texture pack: ERROR: the launcher's folder is unknown, the pack is off";
    else if (!isWholeSource(source))
        refusal = "Texture pack: ERROR: this launcher was built without the pack's address, size and SHA-256";
    if (refusal) {
        launcherLog("%s", refusal);
        texturePackState.exchange(3);
        texturePackDownloading.exchange(false);
        return;
    }
    cancelDownload.store(false);
    texturePackState.exchange(1);
    downloadThread = std::thread(downloadTexturePack, source);
}

void stopTexturePackDownload() {
    cancelDownload.store(true);
    if (downloadThread.joinable())
        downloadThread.join();
}

void removeTexturePack() {
    if (texturePackDownloading.load())
        return;
    if (!launcherFilesFolderKnown()) {
        launcherLog("Texture pack: ERROR: the launcher's folder is unknown, the pack is off");
        return;
    }
    std::error_code ignored; // a pack that cannot be deleted shows as still there
    fs::remove(getTexturePackPath(), ignored);
    texturePackState.exchange(-1);
    launcherLog("Texture pack: %s removed", packName);
}
