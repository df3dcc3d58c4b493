// The launcher's settings file "launcher.cfg" beside the program: lines of "name = value", which
// the game program only reads.
#pragma once
#include <filesystem>
#include <string>

// The text of a launcher file, read whole (readSettingsFile); empty when it is missing or cannot be
// read whole (not a regular file, larger than maxLauncherFileBytes (data.h)...), which is noted for the log.
std::string readLauncherText(const std::filesystem::path& path);
// The log line saying why launcher.cfg was not read (with its line end), once; empty when it was.
std::string takeLauncherFileMessage();
// The language the player chose for the program's own windows ("ui.language").
std::string readUiLanguageSetting();
