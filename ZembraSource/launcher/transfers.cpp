// The launcher's downloads, by libcurl in the process. The answer goes straight to its file (or
// text) as it arrives, so a reader of the file's size sees the download grow.
#include "launcher/transfers.h"

#include "launcher/launcher.h"
#include "launcher/launcherFiles.h"

#include <curl/curl.h>
#include <sodium.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// Both values are per thread, so transfers running side by side don't overwrite each other's
// outcome. They must be read on the thread that ran the transfer, before it starts another.
thread_local int32_t lastTransferCode = 0;
thread_local uint64_t lastTransferBytes = 0;

// What the callbacks of one transfer share.
struct TransferSink {
    const TransferSettings* settings = nullptr;
    // onBytes keeps received at or below cap, which makes its subtraction of the two unable to
    // wrap.
    uint64_t cap = 0;
    uint64_t received = 0;
    bool overCap = false;
    // fd is used only while text is null, so each transfer sets exactly one of the two.
    int fd = -1;          // the target file, or
    std::string* text = nullptr; // the text
};

// A write may take fewer bytes than asked, so the loop goes on with the rest: of 16384 bytes with
// 10000 written, 6384 remain. A signal's interruption is retried; a write of 0 bytes counts as a
// failure, so the loop cannot spin.
bool writeAllTo(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

size_t onBytes(char* bytes, size_t one, size_t count, void* user) {
    TransferSink& sink = *static_cast<TransferSink*>(user);
    const size_t size = one * count;
    // Comparing with the room left avoids a sum that could overflow. With a cap of 1024 and 1000
    // received, a piece of 24 bytes passes and one of 25 is refused whole.
    if (size > sink.cap - sink.received) {
        // Returning less than size makes libcurl stop with its write error; this flag lets
        // runTransfer tell the cap from a failing disk.
        sink.overCap = true;
        return 0;
    }
    sink.received += size;
    if (sink.text) {
        sink.text->append(bytes, size);
    } else if (!writeAllTo(sink.fd, bytes, size)) {
        return 0; // libcurl's write error
    }
    return size;
}

// A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK. libcurl also calls this
// while no bytes arrive, so a cancel is noticed during a stall too.
int onProgress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
    const TransferSink& sink = *static_cast<const TransferSink*>(user);
    if (sink.settings->cancel && sink.settings->cancel->load())
        return 1;
    if (sink.settings->progress && !sink.settings->progress(sink.received, total > 0 ? uint64_t(total) : 0))
        return 1;
    return 0;
}

// Threads that arrive together wait here until the one global initialisation is over.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Runs one transfer into the sink; libcurl's code.
CURLcode runTransfer(const std::string& address, int32_t timeLimitSeconds, TransferSink& sink) {
    initialiseCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl)
        return CURLE_FAILED_INIT;
    // libcurl takes a timeout of 0 as no limit, so the least is one second.
    const long limit = std::max<long>(1, timeLimitSeconds);
    const std::string agent = std::string("ZembraLauncher/") + getLauncherVersion();
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!sink.settings->caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, sink.settings->caFile.c_str());
    // An HTTP status of 400 or more becomes an error code, so a server's error page is not taken
    // for the answer.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // several threads may transfer at once
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, limit);
    // Connecting gets at most 30 seconds of the whole limit: 10 of 10, but 30 of 600.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(limit, 30L));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, lowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(std::max<int32_t>(1, sink.settings->lowSpeedSeconds)));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1"); // a proxy never serves this machine
    // This refuses an answer whose announced size is over the cap before its body arrives; onBytes
    // catches one that announces no size. The cap is unsigned and curl_off_t signed, hence the
    // bound.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(std::min<uint64_t>(sink.cap, INT64_MAX)));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // Progress calls are off by default in libcurl; without this line onProgress would not run and
    // the cancel flag would go unread.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (sink.overCap)
        code = CURLE_FILESIZE_EXCEEDED; // the cap met while the answer streamed in
    return code;
}

// Both downloadFile and fetchText end here on success and failure alike, which keeps the two
// per-thread values in step with the latest transfer.
bool noteOutcome(const std::string& address, CURLcode code, const TransferSink& sink) {
    lastTransferCode = int32_t(code);
    lastTransferBytes = sink.received;
    // A transfer the launcher's end cancelled did not fail: it was stopped, and the log says why.
    const bool stopped = code == CURLE_ABORTED_BY_CALLBACK && sink.settings->cancel && sink.settings->cancel->load();
    if (stopped)
        launcherLog("%sdownload of %s stopped: the launcher is closing", sink.settings->logTopic, address);
    else if (code != CURLE_OK)
        launcherLog("%sERROR: download of %s failed (curl %d)", sink.settings->logTopic, address, int(code));
    return code == CURLE_OK;
}

} // namespace

bool downloadFile(const std::string& address, const std::filesystem::path& target, int32_t timeLimitSeconds,
                  const TransferSettings& settings) {
    TransferSink sink;
    sink.settings = &settings;
    sink.cap = settings.sizeCap ? settings.sizeCap : defaultFileSizeCap;
    // Opening truncates an earlier file before any byte is requested. If it fails, nothing is
    // transferred and the outcome is a write error with 0 bytes.
    sink.fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (sink.fd < 0)
        return noteOutcome(address, CURLE_WRITE_ERROR, sink);
    CURLcode code = runTransfer(address, timeLimitSeconds, sink);
    // A file that is not whole on disk is no download: it is synced before anyone renames it.
    if (code == CURLE_OK && ::fsync(sink.fd) != 0)
        code = CURLE_WRITE_ERROR;
    // The close runs whatever the code is, but its failure counts only after a success, so an
    // earlier error keeps its own code.
    if (::close(sink.fd) != 0 && code == CURLE_OK)
        code = CURLE_WRITE_ERROR;
    if (code != CURLE_OK) {
        std::error_code ignored; // a part nobody may take for the whole; a failure leaves it to the caller's cleanup
        std::filesystem::remove(target, ignored);
    }
    return noteOutcome(address, code, sink);
}

bool fetchText(const std::string& address, int32_t timeLimitSeconds, std::string& text,
               const TransferSettings& settings) {
    // Pieces are appended straight to the caller's string, so it starts empty here and is emptied
    // again after a failure: no partial answer is left in it.
    text.clear();
    TransferSink sink;
    sink.settings = &settings;
    sink.cap = settings.sizeCap ? settings.sizeCap : defaultTextSizeCap;
    sink.text = &text;
    const CURLcode code = runTransfer(address, timeLimitSeconds, sink);
    if (code != CURLE_OK)
        text.clear();
    return noteOutcome(address, code, sink);
}

int32_t getLastTransferCode() { return lastTransferCode; }

uint64_t getLastTransferBytes() { return lastTransferBytes; }

std::string fileSha256(const std::filesystem::path& path) {
    // sodium_init may be called repeatedly; it returns 1 when already initialised, and only a
    // negative result is a failure.
    if (sodium_init() < 0)
        return {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {};
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::vector<unsigned char> piece(size_t(1) << 20);
    size_t got = 0;
    while ((got = std::fread(piece.data(), 1, piece.size(), file)) > 0)
        crypto_hash_sha256_update(&state, piece.data(), got);
    // fread returns 0 both at the end and on an error, so the stream is asked which it was, before
    // it is closed. A digest of a partly read file is dropped below.
    const bool readWhole = !std::ferror(file);
    std::fclose(file);
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    if (!readWhole)
        return {};
    // Two digits for each of the 32 bytes plus the closing zero that sodium_bin2hex writes: 65
    // characters.
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}
