// CD images inside the data subsystem: reading cue sheets and finding the files they name (the
// CdImage class itself is declared in the face).
#pragma once
#include "data/data.h"

#include <filesystem>
#include <string>

// A FILE line of a cue sheet: the file name (backslashes made "/") and the upper-cased type.
bool parseCueFileLine(const std::string& line, std::string& name, std::string& type);
// The entry of `folder` whose name matches `name` without regard to case; empty when none.
std::filesystem::path findFileNoCase(const std::filesystem::path& folder, const std::string& name);
// The file that the first FILE line of a cue sheet names, found without regard to case in the
// sheet's own folder; empty when the sheet cannot be read, has no FILE line or the file is absent.
std::filesystem::path findCueImageFile(const std::filesystem::path& cuePath);
