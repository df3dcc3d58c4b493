// Small text helpers shared by every reader of names and settings. Letter case is ASCII only (file
// names, keys and archive paths compare so, whatever the locale).
#pragma once
#include <string>
#include <string_view>

// Blanks and tabs: what separates words on a line of a setting or a cue sheet.
inline constexpr std::string_view kBlanks = " \t";
// Every space of the C locale: blanks, tabs, line ends, vertical tabs and form feeds.
inline constexpr std::string_view kSpaces = " \t\r\n\v\f";

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isSpace(char c) { return kSpaces.find(c) != std::string_view::npos; }

std::string toLowerAscii(std::string text);
std::string toUpperAscii(std::string text);
// Whether two texts are equal once both are upper-cased.
bool equalsNoCase(std::string_view a, std::string_view b);
// Whether text begins with prefix, letters compared without case.
bool startsWithNoCase(std::string_view text, std::string_view prefix);

// The text without any of `characters` at its start, at its end, or at both ends.
std::string_view trimStart(std::string_view text, std::string_view characters = kBlanks);
std::string_view trimEnd(std::string_view text, std::string_view characters = kBlanks);
std::string_view trimText(std::string_view text, std::string_view characters = kBlanks);
