// Downloads of the launcher (the release description, update packages, the texture pack): HTTPS
// only, certificates checked, redirects followed only to HTTPS, a time limit and a size cap per
// transfer. Any thread may run a transfer; each blocks until its transfer ends.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// What a transfer may be told beyond its address and time limit.
struct TransferSettings {
    // A file of certificates to trust in place of the system's (tests: their own server's).
    std::string caFile;
    // The most bytes the transfer may receive; 0: the kind's default (1 MiB for a text, 1 GiB for
    // a file). A larger answer fails with libcurl's code 63.
    uint64_t sizeCap = 0;
    // Called as bytes arrive with the bytes received so far and the announced total (0 when
    // unknown); false cancels the transfer (libcurl's code 42).
    std::function<bool(uint64_t received, uint64_t total)> progress;
    // Set by another thread when the launcher ends, to cancel the transfer (libcurl's code 42).
    const std::atomic<bool>* cancel = nullptr;
    // A transfer that stays under lowSpeedBytesPerSecond for this many seconds has stalled and
    // fails (libcurl's code 28), whatever its time limit.
    int32_t lowSpeedSeconds = 30;
    // The topic its failure line begins with.
    const char* logTopic = "Update: ";
};

constexpr long lowSpeedBytesPerSecond = 1024;

constexpr uint64_t defaultTextSizeCap = uint64_t(1) << 20;
constexpr uint64_t defaultFileSizeCap = uint64_t(1) << 30;

// Writes the answer of an HTTPS address to the target file; true when the whole answer came with a
// success status. A failure logs "<topic>ERROR: download of <address> failed (curl <code>)" with
// libcurl's code (22 an HTTP error, 7 no connection, 28 the time limit or a stall), a transfer the
// cancel flag stopped "<topic>download of <address> stopped: the launcher is closing"; either
// removes the target.
bool downloadFile(const std::string& address, const std::filesystem::path& target, int32_t timeLimitSeconds,
                  const TransferSettings& settings = {});
// The answer of an HTTPS address as text (the release description); failures as downloadFile's.
bool fetchText(const std::string& address, int32_t timeLimitSeconds, std::string& text,
               const TransferSettings& settings = {});
// libcurl's code of this thread's last failed transfer (0 after a success).
int32_t getLastTransferCode();
// The bytes this thread's last transfer received, whole or not.
uint64_t getLastTransferBytes();
// The SHA-256 of a file's bytes in lower-case hexadecimal, read in pieces; empty when it cannot be
// read whole.
std::string fileSha256(const std::filesystem::path& path);
