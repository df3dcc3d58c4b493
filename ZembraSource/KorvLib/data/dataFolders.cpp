// Stand-in until the folder set-up is in: no user folder is in use, so the options file is
// found in the working folder.
#include "data/dataFolders.h"

std::string userFolder;

std::string& getUserFolder() { return userFolder; }
