/*
 * Hands a MIDI file to a Python script through the shell and parses the text it prints, a word and
 * the division followed by five-field event records, into an OracleSong.
 */
#include "midiOracle.h"
#include "audio/audio.h"

#include "support/scratchFolder.h"

#include <sstream>

const std::string& midoPython() {
    // The system interpreter carries the packaged library even when another python3 comes first.
    static const std::string chosen =
        runCommand("/usr/bin/python3 -c 'import mido' >/dev/null 2>&1") == 0 ? "/usr/bin/python3" : "python3";
    return chosen;
}

bool haveMido() { return runCommand(midoPython() + " -c 'import mido' >/dev/null 2>&1") == 0; }

OracleSong midoRead(const std::string& path) {
    OracleSong song;
    std::istringstream in(
        commandOutput(midoPython() + " " + shellQuoted(sourceDir() + "/tools/fixtures/midiEvents.py") + " " + shellQuoted(path)));
    std::string word;
    in >> word >> song.division;
    OracleEvent e;
    std::string kind;
    // Parsing ends at the first incomplete record; without any output the division stays 0 and the
    // events stay empty.
    while (in >> e.ms >> kind >> e.channel >> e.a >> e.b) {
        e.kind = std::stoi(kind, nullptr, 16);
        song.events.push_back(e);
    }
    return song;
}
