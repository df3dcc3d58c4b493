// The launcher's settings file "launcher.cfg" beside the program: lines of "name = value", which
// the game program only reads.
#pragma once
#include <filesystem>
#include <string>

// The launcher file is a few lines; only its first mebibyte is read.
constexpr size_t maxLauncherFileBytes = 1u << 20;

// The text of a launcher file: at most its first maxLauncherFileBytes; empty when it is missing or
// is not a regular file.
std::string readLauncherText(const std::filesystem::path& path);
// The language the player chose for the program's own windows ("ui.language").
std::string readUiLanguageSetting();
