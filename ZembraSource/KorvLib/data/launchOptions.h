// Launch options of the command line ("--game", "--lang") and the language they settle.
#pragma once
#include <string>

extern std::string launchGame;     // lower case; empty when not given
extern std::string launchLanguage; // upper case; empty when not given

// Reads "--game" and "--lang" (each with the argument after it) and logs what it found.
void parseLaunchOptions(int argc, char** argv);
// Checks the game name and settles the language pack and the message file.
void applyLaunchOptions();
