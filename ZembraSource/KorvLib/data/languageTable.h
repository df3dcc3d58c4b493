// The languages of the packs: the name a game asks for, the pack folder's name, and the third
// game's installed-language codes.
#pragma once
#include <cstddef>
#include <string>

struct LanguageFolder {
    const char* language; // as the third game names it
    const char* folder;   // the folder inside "Languages"
};

extern const LanguageFolder languageFolders[];
extern const size_t languageFolderCount;
// KESTOV3.CFG's fourth byte indexes this table.
extern const char* const installedLanguages[];
extern const size_t installedLanguageCount;

// The row whose language is exactly the text, or null.
const LanguageFolder* findLanguageFolder(const std::string& language);
// The row whose folder name equals the text without regard to case, or null.
const LanguageFolder* findLanguageFolderNoCase(const std::string& folderName);
