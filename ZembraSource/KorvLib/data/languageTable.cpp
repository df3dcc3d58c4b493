/*
 * Holds the fixed language tables and two linear searches that return pointers into them, valid
 * for the whole run and not to be freed.
 */
#include "data/data.h"
#include "data/languageTable.h"

#include "data/folderListing.h"

const LanguageFolder languageFolders[] = {
    {"ENGLISH", "English"}, {"FRANCAIS", "French"}, {"ITALIANO", "Italian"}, {"ESPAGNOL", "Spanish"}, {"DEUTSCH", "German"},
};
const size_t languageFolderCount = sizeof languageFolders / sizeof languageFolders[0];

// The order is the file format: code 0 is FRANCAIS and 4 is ITALIANO, so moving a row changes
// which language readInstalledLanguage reports.
const char* const installedLanguages[] = {"FRANCAIS", "ENGLISH", "ESPAGNOL", "DEUTSCH", "ITALIANO"};
const size_t installedLanguageCount = sizeof installedLanguages / sizeof installedLanguages[0];

const LanguageFolder* findLanguageFolder(const std::string& language) {
    for (const LanguageFolder& row : languageFolders)
        if (language == row.language)
            return &row;
    return nullptr;
}

const LanguageFolder* findLanguageFolderNoCase(const std::string& folderName) {
    for (const LanguageFolder& row : languageFolders)
        if (equalsNoCase(folderName, row.folder))
            return &row;
    return nullptr;
}
