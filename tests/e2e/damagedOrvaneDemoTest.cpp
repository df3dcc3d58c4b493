// The second demo (the fifth game's formats) damaged on purpose, each of its archives and videos cut
// to half its length (or in the middle of an entry the play reads) in turn, and played in-process from
// the start video to the quit: the game either ends through the file error (its line and exit 1) or
// logs what it could not read and plays on to the end. Never a signal, a hang or a sanitizer report:
// each play runs in a child of its own (a death test), bounded by a limit at the machine's pace.
#include "orvanePlayer.h"

#include "data/data.h"

#include "support/machinePace.h"
#include "support/scratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

namespace {

constexpr const char* kCopiesVariable = "ZEMBRA_DAMAGED_ORVANE_COPIES"; // the parent's copies, for the children
constexpr std::chrono::seconds kChildLimit{120}; // a play takes a few seconds alone, at the machine's pace

struct Damage {
    const char* file;
    std::string line;          // what the log must say of it
    int cutEntry = -1;         // cut in the middle of this entry rather than at half the file
};

// Where a PAK archive's entry has half its bytes: past the entry's head (its extra head bytes, the
// sizes, method, a name) and half the entry.
uintmax_t middleOfEntry(const fs::path& file, int index) {
    std::ifstream in(file, std::ios::binary);
    const auto word = [&in](uintmax_t at) {
        uint8_t b[4] = {};
        in.seekg(std::streamoff(at));
        in.read(reinterpret_cast<char*>(b), 4);
        return uint32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
    };
    const uintmax_t entry = word(4 + 4 * uintmax_t(index)), extra = word(entry);
    const uintmax_t head = entry + (extra > 4 ? extra : 4);
    const uintmax_t nameLength = word(head + 10) & 0xFFFF;
    return head + 12 + nameLength + (word(head + 4) / 2);
}

// Plays the copy in `folder` and ends the process: 1 after the file error, 0 after the play.
[[noreturn]] void playDamagedCopy(const fs::path& folder) {
    endProcessAfterPacedLimit(kChildLimit);
    std::fflush(stdout);
    dup2(2, 1); // the log, where the death test reads
    dataFolderPath = folder.string() + "/";
    fs::current_path(folder);
    orvaneDemo::OrvanePlay player;
    orvaneDemo::play(player, false);
    std::printf("[TEST] The play ended%s%s\n", player.timedOut.empty() ? "" : ", waiting for ", player.timedOut.c_str());
    std::fflush(stdout);
    std::exit(0);
}

bool endedSafely(int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1); }

} // namespace

// One test per cut file, so that the plays can run side by side.
class DamagedOrvaneDemo : public testing::TestWithParam<Damage> {};

TEST_P(DamagedOrvaneDemo, CutShortEndsSafely) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Damage& damage = GetParam();
    std::optional<ScratchFolder> parentCopy;
    if (!std::getenv(kCopiesVariable)) {
        parentCopy.emplace();
        orvaneDemo::copyOrvaneDemo(parentCopy->path());
        const fs::path file = parentCopy->path() / damage.file;
        fs::resize_file(file, damage.cutEntry >= 0 ? middleOfEntry(file, damage.cutEntry) : fs::file_size(file) / 2);
        setenv(kCopiesVariable, parentCopy->path().c_str(), 1);
    }
    SCOPED_TRACE(std::string(damage.file) + (damage.cutEntry >= 0 ? " cut in entry " + std::to_string(damage.cutEntry)
                                                                  : std::string(" cut to half its length")));
    EXPECT_EXIT(playDamagedCopy(std::getenv(kCopiesVariable)), endedSafely,
                testing::AllOf(Not(HasSubstr("Sanitizer")), Not(HasSubstr("runtime error")), HasSubstr(damage.line),
                               testing::AnyOf(HasSubstr("[FILE] Error"), HasSubstr("[TEST] The play ended"))));
    if (parentCopy)
        unsetenv(kCopiesVariable);
}

namespace {

// The test's name: the file's, in letters and digits, and the entry cut.
std::string caseName(const testing::TestParamInfo<Damage>& info) {
    std::string name;
    for (const char* c = info.param.file; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return info.param.cutEntry >= 0 ? name + "_entry" + std::to_string(info.param.cutEntry) : name;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(EachFile, DamagedOrvaneDemo,
                         testing::Values(
                             Damage{"OBR_RESS.PAK", "OBR_RESS", 54}, // the shade table, read at the start
                             Damage{"640/OBR_RESS.PAK", "[TEST] The play ended\n"},
                             Damage{"CAMERX00.PAK", "[TEST] The play ended\n"}, // the cameras' own pictures, without a word
                             Damage{"CAMERA00.PAK", "[PAK] Warning: entry 0 of 'CAMERA00' is cut short", 0}, // the camera table
                             Damage{"FRANCAIS.PAK", "FRANCAIS"}, Damage{"SAL00.PAK", "SAL00"}, Damage{"CAMSAL00.PAK", "CAMSAL00"},
                             Damage{"CAMERA00.PAK", "CAMERA00"}, Damage{"ANIM00.PAK", "ANIM00"}, Damage{"PURSUIT.PAK", "PURSUIT"},
                             Damage{"LISTBODY.PAK", "[LIFE] Body 3 not found"}, // the chaser, in the archive's second half
                             Damage{"LISTANIM.PAK", "LISTANIM"}, Damage{"LISTLIFE.PAK", "LISTLIFE"},
                             Damage{"LISTTRAK.PAK", "[TEST] The play ended\n"}, Damage{"SAMPLES.PAK", "[SOUND] Sample missing 0"},
                             Damage{"MUSIC.PAK", "MUSIC"}, Damage{"cd/ORVANE/AN0.MUX", "AN0.MUX"},
                             Damage{"ANIM2D/AN2.SMK", "AN2.SMK"}),
                         caseName);
