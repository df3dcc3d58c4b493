// The demo folder damaged on purpose, one file cut short at a time, and played in-process as the
// play test plays it, up to where the file is read and a little beyond: a file the game cannot go
// without ends the program through the file error (its line and exit 1); one it can do without is
// logged and play goes on. Never a signal, a hang or a sanitizer report: each play runs in a child
// of its own (a death test), bounded by a limit at the machine's pace.
#include "demoPlayer.h"

#include "data/data.h"

#include "support/logCapture.h"
#include "support/machinePace.h"
#include "support/scratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

namespace {

// The children run the test's body again: they find the parent's copies through this variable.
constexpr const char* kCopiesVariable = "ZEMBRA_DAMAGED_DEMO_COPIES";
constexpr std::chrono::seconds kChildLimit{60}; // a play takes about a second alone, at the machine's pace

struct Case {
    const char* file;
    long length;             // bytes kept; below 0: that many bytes fewer than the file has
    DemoScript::Phase until; // the play ends once this phase is over
    bool rightHero;          // the right hero plays (its bodies and animations are LISTBODY, LISTANIM)
    // What the log must say (its "[PAK] Warning" lines exactly once); the first line tells the end:
    // the file error (exit 1), or where the play ended (exit 0).
    std::vector<std::string> lines;
};

// The damage in words: "VARS.OBR cut to 1 bytes", "LISTLIFE.PAK cut 20 bytes short".
std::string describe(const Case& c) {
    return std::string(c.file) + (c.length >= 0 ? " cut to " + std::to_string(c.length) + " bytes"
                                                : " cut " + std::to_string(-c.length) + " bytes short");
}
void PrintTo(const Case& c, std::ostream* out) { *out << describe(c); }

MATCHER_P(HasOnce, line, "has \"" + line + "\" exactly once") { return countOf(arg, line) == 1; }

// Plays the copy in `folder` and ends the process: 0 when the play came to its end.
[[noreturn]] void playCopy(const fs::path& folder, const Case& c) {
    endProcessAfterPacedLimit(kChildLimit);
    std::fflush(stdout);
    dup2(2, 1); // the log, where the death test reads
    dataFolderPath = folder.string() + "/";
    fs::current_path(folder);
    DemoScript play;
    play.lastPhase = c.until;
    play.rightHero = c.rightHero;
    play.waitLimit = 30; // the play is short: what a damaged file does shows at once
    play.menuFrames = 6;
    play.firstRoomFrames = 8;
    playDemo(play, false);
    std::printf("[TEST] The play ended in the phase %s%s%s\n", DemoScript::phaseName(play.endedIn),
                play.timedOut.empty() ? "" : ", waiting for ", play.timedOut.c_str());
    std::fflush(stdout);
    std::exit(0);
}

// Plays the case in a child of its own, on a copy of the demo with the case's file cut short. The
// child runs the test's body again up to the play: it uses the parent's copy.
void playDamagedCopy(const Case& c) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::optional<ScratchFolder> parentCopy;
    if (!std::getenv(kCopiesVariable)) {
        parentCopy.emplace();
        copyDemoData(parentCopy->path());
        const fs::path file = parentCopy->path() / c.file;
        const long length = c.length >= 0 ? c.length : long(fs::file_size(file)) + c.length;
        fs::resize_file(file, uintmax_t(length));
        setenv(kCopiesVariable, parentCopy->path().c_str(), 1);
    }
    SCOPED_TRACE(describe(c));
    std::vector<testing::Matcher<const std::string&>> says = {Not(HasSubstr("Sanitizer")), Not(HasSubstr("runtime error"))};
    for (const std::string& line : c.lines) { // an entry that cannot be had is looked for, and logged, once
        if (line.rfind("[PAK] Warning", 0) == 0)
            says.push_back(HasOnce(line));
        else
            says.push_back(HasSubstr(line));
    }
    const int exitCode = c.lines[0].rfind("[FILE]", 0) == 0 ? 1 : 0;
    EXPECT_EXIT(playCopy(std::getenv(kCopiesVariable), c), testing::ExitedWithCode(exitCode), testing::AllOfArray(says));
    if (parentCopy)
        unsetenv(kCopiesVariable);
}

std::string fileError(const char* name) { return "[FILE] Error: " + std::string(name) + "\n"; }
std::string ended(const char* how) { return std::string("[TEST] The play ended in the phase ") + how + "\n"; }
std::string missing(const char* archive, int entry) {
    return "[PAK] Warning: DOS buffer skipover - loadPak index " + std::to_string(entry) + " for '" + archive +
           "' (numFiles=0)\n";
}
std::string cutShort(const char* archive, int entry) {
    return "[PAK] Warning: entry " + std::to_string(entry) + " of '" + archive + "' is cut short by the end of the file";
}

using P = DemoScript;
const char* const kSecondFloorStarts = "[MAIN] Start routine: floor 0 room 0, play\n";

} // namespace

// One test per cut file, so that the plays can run side by side.
class DamagedDemoPlay : public testing::TestWithParam<Case> {};

TEST_P(DamagedDemoPlay, EndsThroughTheFileErrorOrPlaysOn) { playDamagedCopy(GetParam()); }

namespace {

// The test's name: the file's, in letters and digits, and the bytes kept (or the bytes fewer).
std::string caseName(const testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* c = info.param.file; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    const long length = info.param.length;
    return name + (length >= 0 ? "_cutTo" + std::to_string(length) : "_cutBy" + std::to_string(-length));
}

} // namespace

// A new game reads the world's objects, variables and scripts and opens on floor 7. The floor's
// rooms and cameras and its camera pictures are read through the file error; the rest is refused
// or skipped with a log line, and the game goes on without it.
INSTANTIATE_TEST_SUITE_P(
    FilesReadWhenAGameStarts, DamagedDemoPlay,
    testing::ValuesIn(std::vector<Case>{
        {"ETAGE07.PAK", 6, P::opening, false, {fileError("ETAGE07"), "[PAK] Error: entry 0 of 'ETAGE07' has no readable header"}},
        {"CAMERA07.PAK", 6, P::opening, false, {fileError("CAMERA07")}},
        // The objects cannot be had: no game starts, and the menu comes back.
        {"OBJETS.OBR",
         -20,
         P::opening,
         false,
         {ended("opening, waiting for the opening"), "[OBJ] OBJETS.OBR refused: 138 bytes do not hold the 3 objects it announces",
          "[MLOOP] The game data could not be loaded; the game does not start\n" + std::string(kSecondFloorStarts)}},
        {"VARS.OBR", 1, P::play, false, {ended("play"), "[LIFE] Variable 0 out of bounds (size 0) in script 0: ignored"}},
        {"LISTLIFE.PAK",
         6,
         P::play,
         false,
         {ended("play"), missing("LISTLIFE", 2), "[LIFE] Life script 2 not found in LISTLIFE",
          "[LIFE] Life script 0 not found in LISTLIFE"}},
        {"LISTLIFE.PAK",
         -20,
         P::play,
         false,
         {ended("play"), cutShort("LISTLIFE", 2), "[LIFE] Script 2: read past the end of its 25 words, run stopped"}},
        {"LISTSAMP.PAK",
         6,
         P::opening,
         false,
         {ended("opening"), missing("LISTSAMP", 0), "[MAIN] [SOUND] Sample missing 0 by object 0"}},
        {"PRIORITY.OBR", 1, P::opening, false, {ended("opening"), "[MAIN] [SOUND] Sample 0 by object 0"}},
        // No script of the demo follows a track: the archive is never read.
        {"LISTTRAK.PAK", 6, P::play, false, {ended("play")}},
    }),
    caseName);

// Play reads floor 0, its pictures, the tune, and the chosen hero's bodies and animations (the
// right hero's are LISTBODY and LISTANIM, the left hero's LISTBOD2 and LISTANI2).
INSTANTIATE_TEST_SUITE_P(
    FilesReadInPlay, DamagedDemoPlay,
    testing::ValuesIn(std::vector<Case>{
        {"ETAGE00.PAK", 6, P::play, false, {fileError("ETAGE00"), kSecondFloorStarts}},
        {"ETAGE00.PAK", -20, P::play, false, {ended("play"), cutShort("ETAGE00", 1)}},
        {"CAMERA00.PAK", 6, P::play, false, {fileError("CAMERA00"), kSecondFloorStarts}},
        {"LISTMUS.PAK", 6, P::play, false, {ended("play"), missing("LISTMUS", 0), "[MUSIC] LISTMUS entry 0 not found, skipping"}},
        {"LISTBOD2.PAK",
         6,
         P::play,
         false,
         {ended("play"), missing("LISTBOD2", 0), "[LIFE] Body 0 not found (life 0, object 0): object hidden"}},
        {"LISTBOD2.PAK", -20, P::play, false, {ended("play"), cutShort("LISTBOD2", 1)}},
        {"LISTANI2.PAK", 6, P::turnRight, false, {ended("turn right"), missing("LISTANI2", 0)}},
        {"LISTBODY.PAK",
         6,
         P::play,
         true,
         {ended("play"), missing("LISTBODY", 0), "[LIFE] Body 0 not found (life 0, object 0): object hidden"}},
        {"LISTANIM.PAK", 6, P::turnRight, true, {ended("turn right"), missing("LISTANIM", 0)}},
    }),
    caseName);
