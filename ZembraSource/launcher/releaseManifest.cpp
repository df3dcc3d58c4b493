// The release manifest and its Ed25519 signature, and the package's size and SHA-256 that it pins.
// Only the public key is in the launcher; the release is signed where its private key is kept.
#include "launcher/transfers.h"
#include "launcher/updater.h"

#include "data/data.h"

#include <sodium.h>

namespace {

// 64 hex digits into 32 bytes; false for anything else.
bool parseHex32(const std::string& hex, uint8_t bytes[32]) {
    // The length is checked first, so a short or overlong text never reaches the decoder.
    if (hex.size() != 64)
        return false;
    size_t length = 0;
    const char* end = nullptr;
    // Because an end pointer is passed, sodium_hex2bin can return 0 after stopping at a character
    // that is no hex digit. The length and the end position prove that all 64 digits were used.
    return sodium_hex2bin(bytes, 32, hex.data(), hex.size(), nullptr, &length, &end) == 0 && length == 32 &&
           end == hex.data() + hex.size();
}

bool parseSize(const std::string& text, uint64_t& size) {
    if (text.empty() || text.size() > 15) // a package is far below 10^15 bytes
        return false;
    size = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // "4096" grows as 4, 40, 409, 4096. At most 15 digits get here, so the 64-bit value cannot
        // overflow.
        size = size * 10 + uint64_t(c - '0');
    }
    return true;
}

} // namespace

// Reads "key value" lines after the fixed first line, in any order, skipping empty ones. Each of
// the four keys must come exactly once. On false the manifest may be partly filled, so use it only
// after true.
bool parseReleaseManifest(const std::string& text, ReleaseManifest& manifest, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    manifest = ReleaseManifest{};
    if (text.size() > maxReleaseManifestSize)
        return fail("the manifest is too large");
    const std::vector<std::string_view> lines = splitLines(text);
    if (lines.empty() || lines[0] != releaseManifestFirstLine)
        return fail("not a release manifest");
    bool seen[4] = {};
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string line(lines[i]);
        if (line.empty())
            continue;
        const size_t blank = line.find(' ');
        if (blank == std::string::npos)
            return fail("a line without a value: " + line.substr(0, 40));
        // Only the first blank separates, so further blanks belong to the value: a size written
        // after two blanks begins with a blank and is refused by parseSize.
        const std::string key = line.substr(0, blank), value = line.substr(blank + 1);
        static const char* const keys[4] = {"version", "package", "size", "sha256"};
        int index = -1;
        for (int k = 0; k < 4; ++k)
            if (key == keys[k])
                index = k;
        if (index < 0)
            return fail("an unknown key: " + key.substr(0, 40));
        // Without this a repeated key would silently replace the earlier value.
        if (seen[index])
            return fail("a key given twice: " + key);
        seen[index] = true;
        // For version and package, not being empty is the whole check; size and sha256 replace
        // this result with their parser's.
        bool good = !value.empty();
        if (index == 0)
            manifest.version = value;
        else if (index == 1)
            manifest.package = value;
        else if (index == 2)
            good = parseSize(value, manifest.size);
        else
            good = parseHex32(value, manifest.sha256);
        if (!good)
            return fail("a bad value of " + key);
    }
    for (bool s : seen)
        if (!s)
            return fail("a key is missing");
    return true;
}

bool parsePublicKey(const std::string& hex, uint8_t key[32]) { return parseHex32(hex, key); }

// The signature covers the exact bytes, so pass the text as received, not one rebuilt from parsed
// fields.
bool verifyReleaseSignature(const std::string& bytes, const std::string& signature, const uint8_t key[32]) {
    // The verify call takes no signature length and reads crypto_sign_BYTES, so a shorter string
    // must be turned away first. sodium_init gives 1 when already initialised, so only a negative
    // result is a failure.
    if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), key) == 0;
}

bool checkPackageFile(const std::filesystem::path& path, uint64_t size, const uint8_t sha256[32]) {
    std::error_code error;
    // symlink_status does not follow links, so a symbolic link is refused even if it points to a
    // matching file.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (error || !std::filesystem::is_regular_file(status) || std::filesystem::file_size(path, error) != size || error)
        return false;
    // 64 hex digits and the closing zero.
    char expected[65];
    sodium_bin2hex(expected, sizeof expected, sha256, 32);
    // The whole file is read only once type and size match. sodium_bin2hex writes lowercase, and
    // the comparison depends on case.
    return fileSha256(path) == expected;
}
