// Data and user folders.
#pragma once
#include <string>

// The folder of the options file: the program folder's "UserData" sub-folder with a trailing
// separator, or empty when no user folder is in use (the file then lies in the working folder).
extern std::string userFolder;
std::string& getUserFolder();
