// Launch options of the command line ("--game", "--lang") and the language they settle.
#pragma once
#include <string>
