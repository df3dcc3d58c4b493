/*
 * Chooses where another language's files come from and records the choice in globals shared with
 * the file layer: a folder prefix, flags for a CD image or ZIP in use, and the opened image or
 * archive. The two select functions each clear the earlier choice, turn the language into a folder
 * under "Languages" through the language table, and then try the forms a pack can take. As both
 * write the same globals, the last one called decides. The other functions are the searches and
 * completeness checks they are built on.
 */
#include "data/data.h"
#include "data/languagePacks.h"
#include "platform/platform.h"

#include "data/dataFile.h"
#include "data/folderListing.h"
#include "data/languageTable.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const orvanePackFiles[] = {"FRANCAIS.PAK", "SAMPLES.PAK", "LISTLIFE.PAK"};

// A folder's entries in name order (the listing order of a file system is no order at all).
std::vector<fs::directory_entry> sortedEntries(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    // With the error code a missing or unreadable folder gives an empty list instead of an
    // exception; an empty path means the current folder.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
    for (; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    return entries;
}

// "Languages/<folder name>/", found without regard to case when it exists.
std::string languageFolder(const std::string& folderName) {
    // Without a match the plain spelling is kept, so callers have a path to test and to name in
    // the log.
    std::string found = resolvePathNoCase("", "Languages/" + folderName);
    return (found.empty() ? "Languages/" + folderName : found) + "/";
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Drops the prefix and the two flags only; languageCdImage and languageZip keep their contents.
void clearLanguagePack() {
    languagePackPrefix.clear();
    languageCdImageInUse = false;
    languageZipInUse = false;
}

// Gives text for the log, such as "SAMPLES.PAK, LISTLIFE.PAK"; an empty result means that the
// folder is complete.
std::string joinMissing(const fs::path& folder, const std::vector<std::string>& required) {
    std::string missing;
    for (const std::string& name : required) {
        if (!folderHasFile(folder, name))
            missing += (missing.empty() ? "" : ", ") + name;
    }
    return missing;
}

} // namespace

bool folderHasFile(const fs::path& folder, const std::string& name) { return !findEntryNoCase(folder, name).empty(); }

std::string readInstalledLanguage(const fs::path& folder) {
    fs::path config = findEntryNoCase(folder, "KESTOV3.CFG");
    if (config.empty())
        return {};
    if (!checkRegularFile(config.string().c_str(), "MAIN"))
        return {};
    std::ifstream in(config, std::ios::binary);
    char head[4];
    if (!in.read(head, 4))
        return {};
    // Byte 1 gives "ENGLISH"; 5 or more lies past the table and gives an empty string, as does a
    // file shorter than four bytes.
    const uint8_t code = uint8_t(head[3]);
    return code < installedLanguageCount ? installedLanguages[code] : std::string();
}

bool openCdImageHolding(const fs::path& folder, const std::string& name, CdImage& image, const std::string& folderInImage) {
    for (const fs::directory_entry& entry : sortedEntries(folder)) {
        const std::string extension = toLowerAscii(entry.path().extension().string());
        if (extension != ".bin" && extension != ".img" && extension != ".iso")
            continue;
        // "disc.bin" is paired with "disc.cue". Candidates come in name order, so the same image
        // wins on every file system.
        fs::path cue = findFileNoCase(entry.path().parent_path(), entry.path().stem().string() + ".cue");
        if (image.open(entry.path(), cue) && image.hasFile(folderInImage, name))
            return true;
    }
    return false;
}

bool openOrvaneLanguageCdImage(const fs::path& folder, CdImage& image) {
    // The search ends at the first image with FRANCAIS.PAK; the other two archives are looked for
    // in that image alone.
    return openCdImageHolding(folder, "FRANCAIS.PAK", image, "ORVANE") && image.hasFile("ORVANE", "SAMPLES.PAK") &&
           image.hasFile("ORVANE", "LISTLIFE.PAK");
}

// For "Languages/English" this looks in "Languages" for an entry such as "english.LANGUAGE". A
// folder of that name is passed over, but the first regular file that matches decides the result.
bool openLanguageZip(const fs::path& packPath, ZipArchive& zip) {
    fs::path parent = packPath.parent_path();
    fs::path resolvedParent = parent.empty() ? parent : findEntryNoCase(parent.parent_path(), parent.filename().string());
    // Needed because sortedEntries reads an empty path as the current folder and would search
    // there instead.
    if (!parent.empty() && resolvedParent.empty())
        return false;
    const std::string wantedStem = packPath.filename().string();
    for (const fs::directory_entry& entry : sortedEntries(resolvedParent)) {
        if (toLowerAscii(entry.path().extension().string()) != ".language" ||
            !equalsNoCase(entry.path().stem().string(), wantedStem))
            continue;
        std::error_code ec;
        if (!entry.is_regular_file(ec))
            continue;
        if (!zip.open(entry.path()))
            return false;
        // A pack counts only when each of its three archives is stored (method 0), as the launcher asks.
        for (const char* name : orvanePackFiles) {
            const ZipEntry* file = zip.findEntry(name);
            if (!file || file->method != 0)
                return false;
        }
        return true;
    }
    return false;
}

// Opens the pack in a local archive, so the check leaves the selected languageZip alone.
bool hasStoredLanguageZip(const fs::path& packPath) {
    ZipArchive zip;
    return openLanguageZip(packPath, zip);
}

std::string findMissingOrvaneLanguageFiles(const fs::path& folder) {
    // Same order as in selectLanguagePack: an image counts only while FRANCAIS.PAK is not in the
    // folder itself.
    if (!folderHasFile(folder, "FRANCAIS.PAK")) {
        CdImage image;
        if (openOrvaneLanguageCdImage(folder, image))
            return {};
    }
    return joinMissing(folder, {orvanePackFiles[0], orvanePackFiles[1], orvanePackFiles[2]});
}

// Compares with the folder names, not the third game's names: "FRENCH" finds the row, "FRANCAIS"
// does not. An existing folder settles the matter, by its CD image or its own files; the ZIP is
// tried only when there is no such folder.
bool selectLanguagePack(const std::string& language) {
    clearLanguagePack();
    const LanguageFolder* row = findLanguageFolderNoCase(language);
    if (!row)
        return false;
    const std::string folder = languageFolder(row->folder);

    if (isDirectory(folder)) {
        if (!folderHasFile(folder, "FRANCAIS.PAK") && openOrvaneLanguageCdImage(folder, languageCdImage)) {
            languagePackPrefix = folder;
            languageCdImageInUse = true;
            languageCdFolder = "ORVANE";
            std::printf("[MAIN] Language CD image: %s (%s)\n", escapeControlCharacters(languageCdImage.path.string()).c_str(),
                        countedWords(static_cast<long long>(languageCdImage.files.size()), "file", "files").c_str());
            return true;
        }
        std::string missing = joinMissing(folder, {orvanePackFiles[0], orvanePackFiles[1], orvanePackFiles[2]});
        if (!missing.empty()) {
            std::printf("[MAIN] Language folder %s not used: it lacks %s\n", escapeControlCharacters(folder).c_str(),
                        escapeControlCharacters(missing).c_str());
            return false;
        }
        languagePackPrefix = folder;
        return true;
    }

    // The final slash is cut off because the path's last component would otherwise be empty, and
    // it is the name the ZIP is matched by.
    if (openLanguageZip(folder.substr(0, folder.size() - 1), languageZip)) {
        languagePackPrefix = folder;
        languageZipInUse = true;
        std::printf("[MAIN] Language pack: %s (%s)\n", escapeControlCharacters(languageZip.path.string()).c_str(),
                    countedWords(static_cast<long long>(languageZip.entries.size()), "file", "files").c_str());
        return true;
    }
    std::printf("[MAIN] Language folder %s not found: the installed language\n", escapeControlCharacters(folder).c_str());
    return false;
}

// Needs the exact upper-case name: "FRANCAIS" leads to the folder "French" and the file
// FRANCAIS.PAK. A text without a row, such as an empty one, still clears the earlier pack.
bool selectLanguageCd(const std::string& language) {
    clearLanguagePack();
    languageCdFolder = "KESTOV3";
    const LanguageFolder* row = findLanguageFolder(language);
    if (!row)
        return false;
    const std::string folder = languageFolder(row->folder);
    const std::string pakName = language + ".PAK";

    if (folderHasFile(folder, pakName)) {
        std::string installed = readInstalledLanguage(dataFolderPath.empty() ? "." : dataFolderPath);
        if (installed.empty())
            installed = "ENGLISH";
        std::vector<std::string> required = {pakName, "LISTSAMP.PAK", "LISTLIFE.PAK"};
        // True when exactly one of the two languages is French: ENGLISH over an installed FRANCAIS
        // needs OBJETS.OBR, DEUTSCH over an installed ENGLISH does not.
        if ((installed == "FRANCAIS") != (language == "FRANCAIS"))
            required.push_back("OBJETS.OBR");
        std::string missing = joinMissing(folder, required);
        if (!missing.empty()) {
            std::printf("[MAIN] Language folder %s not used: it lacks %s\n", escapeControlCharacters(folder).c_str(),
                        escapeControlCharacters(missing).c_str());
            return false;
        }
        languagePackPrefix = folder;
        return true;
    }

    // Reached only when the language's PAK is not in the folder itself; a folder that has it but
    // lacks another file was refused above.
    if (openCdImageHolding(folder, pakName, languageCdImage, "KESTOV3")) {
        languagePackPrefix = folder;
        languageCdImageInUse = true;
        std::printf("[MAIN] Language CD image: %s (%s, %s)\n", escapeControlCharacters(languageCdImage.path.string()).c_str(),
                    countedWords(static_cast<long long>(languageCdImage.files.size()), "file", "files").c_str(),
                    countedWords(languageCdImage.countAudioTracks(), "audio track", "audio tracks").c_str());
        return true;
    }
    return false;
}

const std::string& getLanguagePackPrefix() { return languagePackPrefix; }
