// The MIDI reading of the python mido library, used as the reference for our loader and converter.
#pragma once
#include <string>
#include <vector>

struct OracleEvent {
    double ms;
    int kind, channel, a, b;
};

struct OracleSong {
    int division = 0;
    std::vector<OracleEvent> events;
};

// Whether a python3 with mido is available.
bool haveMido();
// The python3 interpreter that carries mido (the system one when it does).
const std::string& midoPython();
// The channel and tempo messages of a MIDI file in playing order, as mido reads them.
OracleSong midoRead(const std::string& path);
