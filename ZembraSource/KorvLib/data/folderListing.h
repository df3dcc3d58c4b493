// Names found without regard to letter case in folders: copies of the game data come in any case
// on file systems that keep it. Each folder's listing is read once and kept, and read again only
// when the folder changes.
#pragma once
#include <filesystem>
#include <string>

// Drops every kept listing (tests that rebuild folders under the same name).
void forgetFolderListings();
