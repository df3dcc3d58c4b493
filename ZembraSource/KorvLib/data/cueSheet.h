// Cue sheets: the text of a sheet, read with a bound on its size.
#pragma once
#include <filesystem>
#include <string>

// Cue sheets are a few kilobytes; anything far larger is not one.
constexpr size_t maxCueSheetBytes = 1u << 20;

// Reads a cue sheet's text; false when it cannot be read or is larger than maxCueSheetBytes.
bool readCueSheetText(const std::filesystem::path& cuePath, std::string& text);
// The plain file name that a FILE line names: the last component of the name, so that a sheet
// never reaches outside its own folder; empty for "", "." and "..".
std::string plainCueFileName(const std::string& name);
