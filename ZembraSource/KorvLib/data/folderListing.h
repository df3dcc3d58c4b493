// Names found without regard to letter case in folders: copies of the game data come in any case
// on file systems that keep it. Each folder's listing is read once and kept, and read again only
// when the folder changes.
#pragma once
#include <filesystem>
#include <string>

// The entry of `folder` named `name` without regard to case (exact name first); empty when none.
// `folder` may be empty for the current directory.
std::filesystem::path findEntryNoCase(const std::filesystem::path& folder, const std::string& name);

// Resolves a relative name with "/" separators ("ANIM2D/FOO.PAK") inside `folder` one component
// at a time without regard to case; "." and ".." are kept as they are. Gives the folder text
// followed by the resolved name, or empty when a component is missing.
std::string resolvePathNoCase(const std::string& folder, const std::string& relativeName);

// Drops every kept listing (tests that rebuild folders under the same name).
void forgetFolderListings();
