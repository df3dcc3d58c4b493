// The demo folder damaged on purpose, one file at a time, under the real program: a file it needs
// at its start ends it with the file error and exit 1; one it can do without lets the title come
// up, and the program then ends cleanly when it is told to stop. Never a crash or a sanitizer report.
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Starts the program on the folder; stops it with SIGTERM once the title fades in (or after 30 s);
// returns its exit status as text.
std::string runOn(const ScratchFolder& folder) {
    const std::string script = "cd '" + folder.path().string() + "' && { '" + ZEMBRA_PROGRAM +
                               "' --data . > out.txt 2>&1 & pid=$!; for i in $(seq 300); do "
                               "grep -q 'FADE\\] in' zembra.log 2>/dev/null && break; kill -0 $pid 2>/dev/null || break; "
                               "sleep 0.1; done; kill -TERM $pid 2>/dev/null; wait $pid; echo $?; }";
    return commandOutput(script);
}

TEST(DamagedDemo, AFileCutShortEndsTheProgramCleanlyOrLetsTheTitleComeUp) {
    struct Case {
        const char* file;
        bool needed; // read at the start: its loss ends the program
    };
    for (const Case& c : {Case{"OBR_RESS.PAK", true}, Case{"ENGLISH.PAK", true}, Case{"DEFINES.OBR", false}}) {
        SCOPED_TRACE(c.file);
        ScratchFolder folder;
        for (const auto& file : fs::directory_iterator(ZEMBRA_DEMO_DIR))
            if (file.path().extension() == ".PAK" || file.path().extension() == ".OBR")
                fs::copy_file(file.path(), folder.path() / file.path().filename());
        fs::resize_file(folder.path() / c.file, 20); // the head of the entry table and no more
        const std::string status = runOn(folder);
        const std::string log = folder.readText("zembra.log") + folder.readText("out.txt");
        const std::string name = fs::path(c.file).stem().string();
        if (c.needed) {
            EXPECT_EQ(status, "1\n") << log;
            EXPECT_NE(log.find("[FILE] Error: " + name + "\n"), std::string::npos) << log;
            EXPECT_NE(log.find("a file of the game is missing or damaged: " + name), std::string::npos) << log;
        } else {
            EXPECT_NE(log.find("[FADE] in"), std::string::npos) << log;
            EXPECT_NE(log.find("[SDL] Stopped by SIGTERM (signal 15): exit code 143\n"), std::string::npos) << log;
        }
        EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
        EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(folder.path() / "crash_log.txt"));
    }
}

} // namespace
