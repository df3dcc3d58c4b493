// The release description and its versions: any bytes as the answer, its tag taken and ordered
// against the launcher's version and against itself.
#include "launcher/updater.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    std::string tag, why;
    const JsonMember member = readJsonString(answer, "tag_name", tag, &why);
    // A value only when found; a reason exactly when the answer is no JSON object. Decoding never
    // lengthens a string: an escape of 2 or 6 bytes gives at most 3, a surrogate pair's 12 give 4.
    if ((member != JsonMember::Found && !tag.empty()) || why.empty() != (member != JsonMember::NotJson) ||
        tag.size() > answer.size())
        __builtin_trap();
    const std::string version = versionFromTag(tag);
    if (version.find('/') != std::string::npos)
        __builtin_trap();
    // An order: a version equals itself, and two versions order the same both ways.
    if (compareReleaseVersions(version, version) != 0 || compareVersions(answer, answer) != 0)
        __builtin_trap();
    const int forth = compareReleaseVersions(version, "1.0.4"), back = compareReleaseVersions("1.0.4", version);
    if ((forth > 0) != (back < 0) || (forth == 0) != (back == 0))
        __builtin_trap();
    (void)getPackageName(version);
    return 0;
}
