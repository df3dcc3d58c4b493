// The start-up probe (probe/startupProbe.cpp, the game program with start routines of its own) run
// as a child by the game's tests, in a scratch folder that holds what the start of a game reads.
#pragma once
#include "support/scratchFolder.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

std::string readText(const std::filesystem::path& p);

// What the start of a game loads (the second game's resource entries, priorities, constants and a
// message file), so that a folder with the marker starts like a real one.
void writeStartOfGameFiles(const ScratchFolder& folder);

struct StartOptions {
    int output = -1;                      // the descriptor for standard output and error (-1: the null device)
    std::string data;                     // the folder given with --data (default: the scratch folder)
    std::vector<std::string> environment; // "NAME=value" in place of the test's own
    bool ownGroup = false;                // in a process group of its own, as a terminal starts it
    std::string starter;                  // a program that runs it (the dynamic loader, withoutNewProcesses), if named
};

// The probe started without waiting for it, in the folder.
pid_t startProbe(const ScratchFolder& folder, const std::string& mode, const StartOptions& start = {});

// Waits until the log holds the text `count` times, for a limit of `alone` at the machine's pace;
// whether it came.
bool waitForLogLine(const ScratchFolder& folder, const std::string& text, std::chrono::seconds alone, int count = 1);

// Waits for the child's end; kills it and gives -1 when it is not over within a limit of `alone` at
// the machine's pace.
int waitForEnd(pid_t pid, std::chrono::seconds alone);

// The program (in the mode), its game files in the folder; what it tells the terminal goes to
// terminal.txt there.
pid_t startWithGameFiles(ScratchFolder& folder, const std::string& mode, StartOptions start = {});

// The same on an X server. The settings in `more` ("NAME=value") are added to the environment, in
// place of the X server's own where they name the same; `starter`: as StartOptions has it.
pid_t startFramesOn(const std::string& display, ScratchFolder& folder, const std::string& mode = "frames",
                    const std::vector<std::string>& more = {}, const std::string& starter = "");
