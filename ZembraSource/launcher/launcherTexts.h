// The launcher's texts in its five interface languages (en, es, fr, it, de) and the interface
// language of the run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct LauncherSettings;
struct SDL_Window;

constexpr int launcherTextRows = 82;
constexpr int launcherLanguageCount = 5;
// Row r in language l is entry r x 5 + l.
extern const char* const launcherTexts[launcherTextRows * launcherLanguageCount];
extern const char* const languageCodes[launcherLanguageCount];
extern const char* const languageNames[launcherLanguageCount];
// The interface language of the run, 0 to 4.
extern int32_t uiLanguageIndex;

// Row r of launcherTexts in the interface language.
const char* launcherText(int row);
// The five language names in order, for the interface-language choice.
std::vector<std::string> listInterfaceLanguageNames();
// The position of a code among languageCodes (exact, with case), 0 for any other.
int32_t findInterfaceLanguage(const std::string& code);
// Start of the run: the interface language from the settings (an unknown code shows English and
// is kept as it is).
void setInterfaceLanguageFromSettings(const LauncherSettings& settings);
// The player's choice (0 to 4): the index, the settings' code, launcher.cfg saved, the window
// retitled (when there is one) and "Interface language: <code>" logged.
void changeInterfaceLanguage(int32_t language, LauncherSettings& settings, SDL_Window* window);
