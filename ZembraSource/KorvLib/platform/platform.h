// The platform layer: what it offers the other subsystems.
#pragma once
#include <string>

#include "platform/engineHooks.h"
#include "platform/gameClock.h"
#include "platform/staticDefaults.h"

// Log file: once, right after the folders are set up. Renames zembra.log to zembra.prev.log and
// sends standard output and standard error, unbuffered, to a new zembra.log.
void openLogFile();
// Flushes both standard streams once the log is open; called before the process exits.
void flushLog();
// Whether openLogFile has put the log in place.
bool isLogOpen();
// The folder of the program with its trailing separator; empty when the system cannot tell.
std::string getProgramFolder();
