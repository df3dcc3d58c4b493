// Voice sets and the lookups of voice files.
#include "audio/narratorVoices.h"

#include "audio/audio.h"
#include "audio/gameCdDrive.h"
#include "audio/midiMusic.h"
#include "data/data.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// The order is the priority: with both 000012.voc and 000012.ogg in a folder, readVoice takes the
// .voc file.
constexpr const char* kVoiceExtensions[] = {".voc", ".wav", ".ogg"};

// Pads the number with zeros to six digits, so voice 123 with ".voc" becomes "000123.voc".
std::string voiceName(int number, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "%06d%s", number, extension);
    return name;
}

std::string utf8Name(const fs::path& path) {
    const std::u8string text = path.filename().u8string();
    return std::string(text.begin(), text.end());
}

// Whether a narrator's image holds the voices: "KESTOV"/"000000.VOC".
std::unique_ptr<CdImage> findVoiceImage(const fs::path& folder, bool& listed) {
    // The error_code forms of the directory calls report a missing or unreadable folder here
    // instead of throwing.
    std::error_code error;
    fs::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::string extension = toLowerAscii(it->path().extension().string());
        if (extension != ".iso" && extension != ".bin" && extension != ".img")
            continue;
        auto image = std::make_unique<CdImage>();
        // An image of some other disc fails the check for voice 0 and the search goes on, so the
        // first image that holds voices is taken.
        if (image->open(it->path(), fs::path()) && image->hasFile("KESTOV", "000000.VOC"))
            return image;
    }
    // Lets open tell a folder without an image, which may still hold loose files, from a folder
    // that could not be listed to its end.
    listed = !error;
    return nullptr;
}

} // namespace

// The buffer is emptied first and again on failure, so a caller trying several names never keeps
// bytes of a rejected file.
bool readWholeVoiceFile(const fs::path& path, ByteBuffer& bytes) {
    bytes.clear();
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error))
        return false;
    if (!readRegularFileUpTo(path.c_str(), "VO", size_t(kMaxVoiceFileBytes), bytes) || bytes.empty() ||
        bytes.size() > size_t(kMaxVoiceFileBytes)) {
        bytes.clear();
        return false;
    }
    return true;
}

bool NarratorVoices::open(const fs::path& setFolder) {
    folder = setFolder;
    name = utf8Name(setFolder);
    cdImage.reset();
    bool listed = true;
    cdImage = findVoiceImage(setFolder, listed);
    if (!cdImage && !listed)
        return false; // a folder that cannot be listed is no voice set
    ByteBuffer bytes;
    std::string extension;
    // Reading voice 0 is the test for a voice set. For an image it goes further than the search
    // did: the entry must also be readable and not empty.
    return readVoice(0, bytes, extension);
}

// Looks only at names and file type, so it is cheaper than readVoice but can say true for an empty
// file that readVoice then refuses.
bool NarratorVoices::hasVoice(int number) const {
    if (cdImage)
        return cdImage->hasFile("KESTOV", voiceName(number, ".VOC"));
    for (const char* extension : kVoiceExtensions) {
        std::error_code error;
        const fs::path found = findEntryNoCase(folder, voiceName(number, extension));
        if (!found.empty() && fs::is_regular_file(found, error))
            return true;
    }
    return false;
}

bool NarratorVoices::readVoice(int number, ByteBuffer& bytes, std::string& extension) const {
    // An image takes the place of loose files completely: a voice missing from it is not looked
    // for in the folder.
    if (cdImage) {
        extension = ".voc";
        return cdImage->readFile("KESTOV", voiceName(number, ".VOC"), bytes) && !bytes.empty();
    }
    for (const char* candidate : kVoiceExtensions) {
        if (readWholeVoiceFile(findEntryNoCase(folder, voiceName(number, candidate)), bytes)) {
            extension = candidate;
            return true;
        }
    }
    return false;
}

// Keeps the result for the last option text, failures included, so the folder is searched and the
// log line printed once per change of the option. Callers share ownership, so a set still in use
// outlives a switch to another narrator.
std::shared_ptr<NarratorVoices> getNarratorVoices() {
    static bool ran = false;
    static std::string lastName;
    static std::shared_ptr<NarratorVoices> cached;
    // The length is bounded by the array, so a text that fills it without a terminator is still
    // read within its limits.
    const std::string option(options.voices, strnlen(options.voices, sizeof options.voices));
    if (ran && option == lastName)
        return cached;
    ran = true;
    lastName = option;
    cached.reset();
    if (option.empty())
        return cached;
    // The option becomes a path component under "Voices", so it has to pass as a plain name before
    // it is joined to the path.
    if (!isPlainFileName(option)) {
        std::printf("[VO] Narrator %s: not a plain folder name, the game's narrator is used\n",
                    escapeControlCharacters(option).c_str());
        return cached;
    }
    auto set = std::make_shared<NarratorVoices>();
    if (set->open(fs::path("Voices") / option)) {
        std::printf("[VO] Narrator: %s (%s)\n", escapeControlCharacters(option).c_str(),
                    set->cdImage ? ("CD image " + escapeControlCharacters(utf8Name(set->cdImage->path))).c_str() : "voice files");
        cached = set;
    } else {
        const std::string shown = escapeControlCharacters(option);
        std::printf("[VO] Narrator %s: no voices in %s/%s, the game's narrator is used\n", shown.c_str(), "Voices",
                    shown.c_str());
    }
    return cached;
}

std::vector<std::string> listNarratorFolders(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        // A separate error variable, because the loop ends when `error` is set: an entry whose
        // type cannot be read is skipped and the listing goes on.
        std::error_code typeError;
        if (!it->is_directory(typeError))
            continue;
        NarratorVoices set;
        if (set.open(it->path()))
            names.push_back(utf8Name(it->path()));
    }
    // Directory iteration has no defined order, so the names are sorted to give the same list each
    // time.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> listNarrators() { return listNarratorFolders("Voices"); }

bool readVoiceFromCdImage(const std::string& name, ByteBuffer& bytes) {
    return (readGameCdImageFile("KESTOV", name, bytes) && !bytes.empty()) ||
           (readGameCdImageFile("KESTOV", name + ".VOC", bytes) && !bytes.empty());
}

bool readVoiceFile(const std::string& name, ByteBuffer& bytes) {
    // Each place is tried with the name as given and then with ".voc" added. Both forms are tried
    // on the CD before the working folder gets its turn.
    for (const char* extension : {"", ".voc"}) {
        if (findGameCd() &&
            readWholeVoiceFile(resolvePathNoCase((fs::path(getGameCdMountFolder()) / "").string(), "KESTOV/" + name + extension),
                               bytes))
            return true;
    }
    for (const char* extension : {"", ".voc"})
        if (readWholeVoiceFile(findEntryNoCase(fs::path(), name + extension), bytes))
            return true;
    return readVoiceFromCdImage(name, bytes);
}
