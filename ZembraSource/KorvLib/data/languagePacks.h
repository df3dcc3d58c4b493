// Language packs: another language's files beside the game, as a folder, a ".language" ZIP file
// (fifth game) or a CD image of another edition, in the "Languages" folder.
#pragma once
#include "data/cdImage.h"
#include "data/zipArchive.h"

#include <filesystem>
#include <string>

// Looks for a pack of the fifth game's files for a language ("English", any case); sets the file
// layer's language-pack globals and logs; true when a pack was selected.
bool selectLanguagePack(const std::string& language);
// Looks for a pack of the third game's files for a language in upper case ("ENGLISH").
bool selectLanguageCd(const std::string& language);
// The chosen pack's folder ("Languages/English/"), empty when none.
const std::string& getLanguagePackPrefix();

// Whether an entry of the folder has that name (compared in upper case).
bool folderHasFile(const std::filesystem::path& folder, const std::string& name);
// The installed language of a third-game data folder (its KESTOV3.CFG), empty when none.
std::string readInstalledLanguage(const std::filesystem::path& folder);
// Opens the first CD image of the folder (".bin", ".img", ".iso", with the ".cue" beside it) that
// holds folderInImage/name; the image is left open.
bool openCdImageHolding(const std::filesystem::path& folder, const std::string& name, CdImage& image,
                        const std::string& folderInImage);
// Opens the ".language" ZIP named after the pack folder's last component in its parent folder;
// true when it holds FRANCAIS.PAK, SAMPLES.PAK and LISTLIFE.PAK at its root, each stored (method 0).
bool openLanguageZip(const std::filesystem::path& packPath, ZipArchive& zip);
// A CD image of the folder holding the fifth game's FRANCAIS.PAK, SAMPLES.PAK and LISTLIFE.PAK.
bool openOrvaneLanguageCdImage(const std::filesystem::path& folder, CdImage& image);

// The launcher's names for the same checks.
inline bool folderHasFileNoCase(const std::filesystem::path& folder, const std::string& name) {
    return folderHasFile(folder, name);
}
inline bool findCdImageWithFile(const std::filesystem::path& folder, const std::string& name, CdImage& image,
                                const std::string& folderInImage) {
    return openCdImageHolding(folder, name, image, folderInImage);
}
inline bool findOrvaneLanguageCdImage(const std::filesystem::path& folder, CdImage& image) {
    return openOrvaneLanguageCdImage(folder, image);
}
