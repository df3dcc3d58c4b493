// The one positional read of the file layer: whole, short at the end, nothing at or past it, and
// the same answers after an earlier read failed; whether a file is there to be read; what a save
// cut off by a kill leaves beside the file; writers that say when their change is not on disk.
#include "platform/platform.h"
#include "platform/fileWrites.h"

#include "support/endedProcess.h"
#include "support/fileLockRule.h"
#include "support/logCapture.h"
#include "support/folderSyncRule.h"
#include "support/otherAccount.h"
#include "support/refusedCalls.h"
#include "support/runningWriter.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <ctime>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>

// A lock's result by its name, in a failure's message.
inline void PrintTo(FileLockResult result, std::ostream* out) {
    *out << (result == FileLockResult::Held ? "Held" : result == FileLockResult::Busy ? "Busy" : "Failed");
}

namespace {

// What a child wrote into its end of a pipe, once it closed it; this end is closed after.
std::string readToEnd(int fd) {
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(got));
    close(fd);
    return text;
}

// Gives a file the last change of a write cut off long ago, further back than any write lasts.
void ageBeyondAnyWrite(const std::string& path) {
    ASSERT_TRUE(setLastChange(path, std::time(nullptr) - leftoverAgeWithoutLocks - 60)) << path;
}

std::time_t lastChangeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mtime : -1;
}

// A temporary being written, cut off two hours ago: young enough that only a lock tells it from one
// being written, old enough that a sweep that touched it would show.
constexpr std::time_t twoHours = 2 * 60 * 60;

// What a child run as that account in `folder` logged (its standard output), and its result.
struct ChildRun {
    int result;
    std::string log;
};

ChildRun runLoggedAs(Account account, const std::filesystem::path& folder, const std::function<int()>& work) {
    int told[2];
    if (pipe(told) != 0)
        return {-1, "no pipe"};
    const int result = runInChildAs(account, folder.c_str(), [&] {
        close(told[0]);
        if (dup2(told[1], STDOUT_FILENO) < 0)
            return 124;
        const int worked = work();
        std::fflush(stdout);
        return worked;
    });
    close(told[1]);
    return {result, readToEnd(told[0])};
}

// The line a program says once where the file system of `folder` has no locks.
std::string locksUnavailableLine(const std::string& folder) {
    return "[FILE] File locks are not available in " + folder +
           " (No locks available): a temporary left by a write that was cut off is removed once it is 24 hours old\n";
}

TEST(ReadBytesAt, ReadsWhatLiesAtTheOffsetAndNoMore) {
    ScratchFolder folder;
    std::vector<uint8_t> file(10);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = uint8_t(0xA0 + i);
    folder.write("ten.bin", file);
    std::ifstream in(folder.file("ten.bin"), std::ios::binary);
    ASSERT_TRUE(in);

    struct Case {
        const char* what;
        uint64_t offset;
        size_t count;
        size_t expected; // bytes read, taken from file[offset...]
    };
    const Case cases[] = {
        {"inside", 2, 4, 4},
        {"the whole file", 0, 10, 10},
        {"short at the end", 7, 8, 3},
        {"nothing asked", 5, 0, 0},
        {"at the end", 10, 4, 0},
        {"past the end", 11, 4, 0},
        {"far past the end", uint64_t(1) << 40, 4, 0},
        {"beyond any offset", UINT64_MAX, 4, 0},
        {"inside again, after the reads that failed", 1, 2, 2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> got(c.count + 1, 0x55);
        EXPECT_EQ(readBytesAt(in, c.offset, got.data(), c.count), c.expected) << c.what;
        for (size_t i = 0; i < c.expected; ++i)
            EXPECT_EQ(got[i], file[size_t(c.offset) + i]) << c.what << ", byte " << i;
        for (size_t i = c.expected; i < got.size(); ++i)
            EXPECT_EQ(got[i], 0x55) << c.what << ": byte " << i << " written past what was read";
    }
}

TEST(ReadBytesAt, AStreamThatCannotBeReadGivesNothing) {
    std::ifstream missing("no such file here.bin", std::ios::binary);
    uint8_t byte = 0x55;
    EXPECT_EQ(readBytesAt(missing, 0, &byte, 1), 0u);
    EXPECT_EQ(byte, 0x55);
}

// A save slot is taken only by a file that can be read; a named pipe in its place would block the
// opening for ever, a folder cannot be read.
TEST(FileExists, OnlyAReadableRegularFile) {
    ScratchFolder folder;
    folder.write("save.bin", std::vector<uint8_t>{1, 2, 3});
    std::filesystem::create_directory(folder.path() / "folder");
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    EXPECT_TRUE(fileExists(folder.file("save.bin").c_str()));
    EXPECT_FALSE(fileExists(folder.file("missing.bin").c_str()));
    EXPECT_FALSE(fileExists(folder.file("folder").c_str()));
    EXPECT_FALSE(fileExists(folder.file("pipe").c_str()));
}

// A kill between the creation of a save's temporary and its rename leaves the temporary: the next
// start removes those nobody writes any more, whatever number they bear (of ended processes, of
// this process's number as an earlier run in a PID namespace leaves them, or of a number some
// other program has now), also one it may only read, and keeps those being written, here and in
// another process, as they were. So also on NFS, where an exclusive lock needs a descriptor open for
// writing.
void sweepOnlyThoseNobodyWrites(FileLocks locks) {
    FileLockRule rule(locks);
    ScratchFolder folder;
    const pid_t ended = endedProcessId();
    ASSERT_GT(ended, 0);
    const std::string gone = std::to_string(ended), parent = std::to_string(getppid()), self = std::to_string(getpid());
    // One another process is writing, and one this process is writing now (made after the other
    // process started, which would else hold it too).
    RunningWriter other(folder.file("settings.cfg"));
    ASSERT_TRUE(other.started()) << other.failure;
    std::string writing;
    const int fd = createTemporaryFor(folder.file("settings.cfg"), 0644, writing);
    ASSERT_GE(fd, 0);
    const std::string writingName = std::filesystem::path(writing).filename().string();
    const struct {
        std::string name;
        bool kept;
        bool readOnly = false;
    } files[] = {
        {"settings.cfg.tmp." + gone + ".0", false},
        {"settings.cfg.tmp." + gone + ".4294967295", false},
        {"settings.cfg.tmp." + gone + ".7", false, true},    // a copy of a read-only file
        {"settings.cfg.tmp." + self + ".4294967294", false}, // this number, not being written
        {"settings.cfg", true},
        {"settings.cfg.tmp." + parent + ".1", false}, // a number that runs, but nobody writes it
        {writingName, true},
        {"settings.cfg.tmp.x", true},
        {"settings.cfg.tmp." + gone, true},
        {"settings.cfg.tmp." + gone + ".0.old", true},
        {"settings.cfg.tmp." + gone + ".-1", true},
        {"settings.cfg.tmp.+" + gone + ".0", true},
        {"settings.cfg.tmp.0.0", true},
        {"settings.cfg.tmp.99999999999.0", true},
        {"other.cfg.tmp." + gone + ".0", true},
        {"settings.cfg.bak", true},
        {"my.settings.cfg.tmp." + gone + ".0", true},
    };
    std::vector<std::string> expected;
    const std::time_t twoHoursAgo = std::time(nullptr) - twoHours;
    for (const auto& file : files) {
        folder.write(file.name, "part of a save");
        ASSERT_TRUE(setLastChange(folder.file(file.name), twoHoursAgo));
        ASSERT_EQ(chmod(folder.file(file.name).c_str(), file.readOnly ? 0444 : 0644), 0);
        if (!file.kept)
            expected.push_back(file.name);
    }
    std::sort(expected.begin(), expected.end());
    std::filesystem::create_directory(folder.path() / ("settings.cfg.tmp." + gone + ".5")); // not a file
    EXPECT_EQ(removeLeftoverTemporaries(folder.file("settings.cfg")), expected);
    for (const auto& file : files) {
        EXPECT_EQ(std::filesystem::exists(folder.path() / file.name), file.kept) << file.name;
        if (file.kept) { // as they were
            EXPECT_EQ(lastChangeOf(folder.file(file.name)), twoHoursAgo) << file.name;
            EXPECT_EQ(folder.readText(file.name), "part of a save") << file.name;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(folder.path() / other.name()));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / ("settings.cfg.tmp." + gone + ".5")));
    // Once its writer lets go of it, its name is a leftover like any other.
    close(fd);
    EXPECT_EQ(removeLeftoverTemporaries(folder.file("settings.cfg")), std::vector<std::string>{writingName});
    EXPECT_TRUE(other.finish());
    EXPECT_EQ(folder.readText("settings.cfg"), "written = 1\n");
    // A path without a folder part is looked up in the current folder; a missing folder gives nothing.
    folder.write("settings.cfg.tmp." + gone + ".9", "part of a save");
    {
        CurrentDirectory inFolder(folder.path());
        EXPECT_EQ(removeLeftoverTemporaries("settings.cfg"), std::vector<std::string>{"settings.cfg.tmp." + gone + ".9"});
    }
    EXPECT_TRUE(removeLeftoverTemporaries(folder.file("missing/settings.cfg")).empty());
    // The sweep of a folder by the start of the names: a game's saves.
    for (const std::string& name : {"SAVE1.OBR.tmp." + gone + ".0", "SAVE1.png.tmp." + self + ".4294967293",
                                   "SAVE2.OBR.tmp." + gone + ".0", std::string("SAVE1.OBR.tmp.x"), "OTHER.tmp." + gone + ".0"})
        folder.write(name, "part of a save");
    EXPECT_EQ(removeLeftoverTemporariesOf(folder.path().string() + "/", "SAVE1."),
              (std::vector<std::string>{"SAVE1.OBR.tmp." + gone + ".0", "SAVE1.png.tmp." + self + ".4294967293"}));
    EXPECT_EQ(removeLeftoverTemporariesOf(folder.path().string(), "SAVE"),
              std::vector<std::string>{"SAVE2.OBR.tmp." + gone + ".0"});
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "SAVE1.OBR.tmp.x"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / ("OTHER.tmp." + gone + ".0")));
}

TEST(LeftoverTemporaries, OnlyThoseNobodyWritesGo) {
    for (const FileLocks locks : {FileLocks::Working, FileLocks::WritersOnly}) {
        SCOPED_TRACE(fileLocksName(locks));
        sweepOnlyThoseNobodyWrites(locks);
    }
}

// An earlier run of this process's number (a PID namespace gives the same one at every start) left
// temporaries at the very names this run's writes come to: each write passes over them, and the
// sweep removes them.
TEST(LeftoverTemporaries, ThoseBearingThisProcessNumberNeitherStayNorBlockAWrite) {
    ScratchFolder folder;
    folder.write("source.bin", "whole copy");
    struct Writer {
        const char* what;
        WriteOutcome (*write)(const std::string& path, std::string* error);
        const char* written;
    };
    const Writer writers[] = {
        {"a replacement",
         [](const std::string& path, std::string* error) { return replaceFileContents(path, "new = 1\n", error); }, "new = 1\n"},
        {"a whole copy",
         [](const std::string& path, std::string* error) {
             return copyFileWhole((std::filesystem::path(path).parent_path() / "source.bin").string(), path, error);
         },
         "whole copy"},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.what);
        const std::string path = folder.file("settings.cfg");
        // The names this process gives next, taken by an earlier run's leftovers.
        const std::string current = temporaryNameFor(path);
        const size_t dot = current.rfind('.');
        const unsigned long next = std::stoul(current.substr(dot + 1)) + 1;
        std::vector<std::string> planted;
        for (unsigned long n = next; n < next + 3; ++n) {
            planted.push_back(std::filesystem::path(current.substr(0, dot + 1) + std::to_string(n)).filename().string());
            folder.write(planted.back(), "part of an earlier run's save");
        }
        std::string error;
        EXPECT_EQ(writer.write(path, &error), WriteOutcome::Written) << error;
        EXPECT_EQ(folder.readText("settings.cfg"), writer.written);
        std::sort(planted.begin(), planted.end()); // told in the order of their names: .9 after .10
        EXPECT_EQ(removeLeftoverTemporaries(path), planted);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 2);
    }
}

// What a save writes through: its temporary is gone once the save is done, and one that a kill
// left before it is removed by the next start, while the saved file stays whole.
TEST(LeftoverTemporaries, ASaveKilledBeforeItsRenameLeavesOnlyWhatTheNextStartRemoves) {
    ScratchFolder folder;
    const std::string path = folder.file("settings.cfg");
    ASSERT_EQ(replaceFileContents(path, "old = 1\n", nullptr), WriteOutcome::Written);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // The temporary as the writers make it, written in part; its name told; then the kill.
        std::string temporary;
        const int fd = createTemporaryFor(path, 0644, temporary);
        (void)!write(fd, "new = ", 6);
        const std::string name = std::filesystem::path(temporary).filename().string();
        (void)!write(ready[1], name.data(), name.size());
        close(ready[1]);
        pause();
        _exit(0);
    }
    close(ready[1]);
    const std::string left = readToEnd(ready[0]);
    ASSERT_FALSE(left.empty());
    ASSERT_TRUE(std::filesystem::exists(folder.path() / left));
    EXPECT_TRUE(removeLeftoverTemporaries(path).empty()); // its writer still runs
    kill(writer, SIGKILL);
    ASSERT_EQ(waitpid(writer, nullptr, 0), writer);
    EXPECT_EQ(removeLeftoverTemporaries(path), std::vector<std::string>{left});
    EXPECT_EQ(folder.readText("settings.cfg"), "old = 1\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 1);
}

// Where the file system has no locks (an NFSv3 share without its lock service), a writer's
// temporary is written unlocked and nothing tells a leftover from one being written but its age: a
// program there says so once, removes what a writer killed long ago left, and keeps, untouched, what
// a writer left two hours ago and what another process is still writing, whose write then ends with
// its rename.
TEST(LeftoverTemporaries, WhereLocksFailThoseUntouchedPastAnyWriteGo) {
    ScratchFolder folder;
    const std::string path = folder.file("settings.cfg");
    folder.write("settings.cfg", "old = 1\n");
    const std::string gone = std::to_string(endedProcessId());
    const std::string killedLongAgo = "settings.cfg.tmp." + gone + ".0", killedLately = "settings.cfg.tmp." + gone + ".1";
    folder.write(killedLongAgo, "part of a save");
    ageBeyondAnyWrite(folder.file(killedLongAgo));
    folder.write(killedLately, "part of a save");
    const std::time_t cutOff = std::time(nullptr) - twoHours;
    ASSERT_TRUE(setLastChange(folder.file(killedLately), cutOff));
    FileLockRule locks(FileLocks::Missing);
    RunningWriter other(path);
    ASSERT_TRUE(other.started()) << other.failure;
    ASSERT_NE(other.name(), killedLongAgo);

    // The program on that share, its log apart: two starts' sweeps, then a save of its own.
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        close(told[0]);
        const std::string log = captureLog([&] {
            std::string removed;
            for (int start = 0; start < 2; ++start)
                for (const std::string& name : removeLeftoverTemporaries(path))
                    removed += "removed " + name + "\n";
            std::printf("%s", removed.c_str());
            std::printf("save %d\n", int(replaceFileContents(folder.file("other.cfg"), "other = 1\n", nullptr)));
        });
        (void)!write(told[1], log.data(), log.size());
        _exit(0);
    }
    close(told[1]);
    const std::string log = readToEnd(told[0]);
    ASSERT_EQ(waitpid(program, nullptr, 0), program);

    EXPECT_EQ(countOf(log, "[FILE] File locks are not available in " + folder.path().string() +
                               " (No locks available): a temporary left by a write that was cut off is removed once "
                               "it is 24 hours old\n"),
              1)
        << log;
    EXPECT_EQ(countOf(log, "\nremoved "), 1) << log;
    EXPECT_EQ(countOf(log, "\nremoved " + killedLongAgo + "\n"), 1) << log;
    EXPECT_EQ(countOf(log, "save 0\n"), 1) << log; // written, unlocked
    EXPECT_FALSE(std::filesystem::exists(folder.path() / killedLongAgo));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / killedLately));
    EXPECT_EQ(lastChangeOf(folder.file(killedLately)), cutOff); // its age still counts
    EXPECT_EQ(folder.readText(killedLately), "part of a save");
    EXPECT_TRUE(std::filesystem::exists(folder.path() / other.name()));
    EXPECT_TRUE(other.finish());
    EXPECT_EQ(folder.readText("settings.cfg"), "written = 1\n");
    EXPECT_EQ(folder.readText("other.cfg"), "other = 1\n");
    // Once as old as the other, the one left lately goes too.
    ageBeyondAnyWrite(folder.file(killedLately));
    EXPECT_EQ(removeLeftoverTemporaries(path), std::vector<std::string>{killedLately});
}

// A dead writer's copy of a read-only file is a temporary that a sweep run by a player (not root) may
// not open for writing: it is tested on a descriptor open for reading, by the shared lock that such a
// descriptor may take, also on NFS, where an exclusive one fails on it. It goes once nobody writes it,
// one a writer still holds stays, and nothing tells of a share without locks.
TEST(LeftoverTemporaries, ReadOnlyOnesGoOnceNobodyWritesThemWhoeverSweeps) {
    const pid_t ended = endedProcessId();
    ASSERT_GT(ended, 0);
    const std::string dead = "settings.cfg.tmp." + std::to_string(ended) + ".0";
    for (const FileLocks kind : {FileLocks::Working, FileLocks::WritersOnly}) {
        for (const Account account : {Account::ThisOne, Account::Player}) {
            SCOPED_TRACE(std::string(fileLocksName(kind)) + (account == Account::Player ? ", a player's sweep" : ""));
            FileLockRule rule(kind);
            ScratchFolder folder;
            ASSERT_EQ(chmod(folder.path().c_str(), 0711), 0);
            folder.write("config/" + dead, "part of a save");
            const std::time_t twoHoursAgo = std::time(nullptr) - twoHours;
            ASSERT_TRUE(setLastChange(folder.file("config/" + dead), twoHoursAgo));
            RunningWriter writer(folder.file("config/settings.cfg"));
            ASSERT_TRUE(writer.started()) << writer.failure;
            for (const std::string& name : {dead, writer.name()}) {
                ASSERT_EQ(chmod(folder.file("config/" + name).c_str(), 0444), 0);
                if (account == Account::Player) {
                    ASSERT_EQ(lchown(folder.file("config/" + name).c_str(), playerAccount(), gid_t(-1)), 0);
                }
            }
            if (account == Account::Player) { // the player's own folder
                ASSERT_EQ(lchown(folder.file("config").c_str(), playerAccount(), gid_t(-1)), 0);
            }

            const ChildRun sweep = runLoggedAs(account, folder.path(), [] {
                for (const std::string& name : removeLeftoverTemporaries("config/settings.cfg"))
                    std::printf("removed %s\n", name.c_str());
                return 0;
            });
            EXPECT_EQ(sweep.result, 0);
            EXPECT_EQ(sweep.log, "removed " + dead + "\n");
            EXPECT_FALSE(std::filesystem::exists(folder.path() / "config" / dead));
            EXPECT_TRUE(std::filesystem::exists(folder.path() / "config" / writer.name()));
            EXPECT_TRUE(writer.finish());
            EXPECT_EQ(folder.readText("config/settings.cfg"), "written = 1\n");
        }
    }
}

namespace {

// Makes `folder` read-only in a mount namespace of this process's own (in a user namespace of its
// own where it is not root); "" when it could, else why not, beginning with kNamespacesRefused where
// the system refuses the namespace or the mount.
std::string mountReadOnlyHere(const std::string& folder) {
    if (unshare(CLONE_NEWNS) != 0) {
        const int first = errno;
        if (!runningWriterDetail::enterOwnUserNamespace() || unshare(CLONE_NEWNS) != 0)
            return std::string(kNamespacesRefused) + " (a mount namespace: " + std::strerror(first) + ")";
    }
    struct statvfs system {};
    if (statvfs(folder.c_str(), &system) != 0)
        return "statvfs: " + std::string(std::strerror(errno));
    // A remount keeps what the mount it comes from has locked.
    unsigned long kept = 0;
    for (const auto& [from, to] : {std::pair{ST_NOSUID, MS_NOSUID}, {ST_NODEV, MS_NODEV}, {ST_NOEXEC, MS_NOEXEC},
                                   {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME}})
        if (system.f_flag & from)
            kept |= to;
    const struct {
        const char* what;
        const char* source;
        const char* target;
        unsigned long flags;
    } steps[] = {{"a private mount tree", nullptr, "/", MS_REC | MS_PRIVATE},
                 {"a bind mount", folder.c_str(), folder.c_str(), MS_BIND},
                 {"a read-only remount", nullptr, folder.c_str(), MS_REMOUNT | MS_BIND | MS_RDONLY | kept}};
    for (const auto& step : steps)
        if (mount(step.source, step.target, nullptr, step.flags, nullptr) != 0)
            return (errno == EPERM || errno == EACCES ? std::string(kNamespacesRefused) + " (" : std::string("(")) + step.what +
                   ": " + std::strerror(errno) + ")";
    if (chdir(folder.c_str()) != 0) // onto the mount: the current folder was the one beneath
        return "chdir: " + std::string(std::strerror(errno));
    return "";
}

} // namespace

// A data folder on a read-only mount may hold a temporary a writer left before it was mounted so: the
// game's sweep of its saves (the current folder, given as "") can never remove it and says nothing
// of it, also on NFS, where a descriptor that cannot be open for writing takes a shared lock only.
TEST(LeftoverTemporaries, OnAReadOnlyMountOneIsKeptWithoutAWord) {
    const std::string dead = "SAVE1.OBR.tmp." + std::to_string(endedProcessId()) + ".0";
    for (const FileLocks kind : {FileLocks::Working, FileLocks::WritersOnly}) {
        SCOPED_TRACE(fileLocksName(kind));
        FileLockRule rule(kind);
        ScratchFolder folder;
        folder.write(dead, "part of a save");
        ASSERT_TRUE(setLastChange(folder.file(dead), std::time(nullptr) - twoHours));
        const ChildRun sweep = runLoggedAs(Account::ThisOne, folder.path(), [&] {
            const std::string why = mountReadOnlyHere(folder.path().string());
            if (!why.empty()) {
                std::printf("%s", why.c_str());
                return why.rfind(kNamespacesRefused, 0) == 0 ? 77 : 2;
            }
            if (access(dead.c_str(), F_OK) != 0 || unlink(dead.c_str()) == 0 || errno != EROFS) {
                std::printf("the mount is not read-only here");
                return 2;
            }
            for (const std::string& name : removeLeftoverTemporariesOf("", "SAVE1."))
                std::printf("removed %s\n", name.c_str());
            return 0;
        });
        if (sweep.result == 77)
            GTEST_SKIP() << sweep.log;
        EXPECT_EQ(sweep.result, 0) << sweep.log;
        EXPECT_EQ(sweep.log, "");
        EXPECT_EQ(folder.readText(dead), "part of a save");
    }
}

// Where the file system has no locks, a program says so once, naming the folder whole however it was
// given (a game's save folder as the current one, ""); so does a process it forks after, whose log
// may be a file of its own.
TEST(LeftoverTemporaries, WhereLocksFailEachProcessSaysSoOnceNamingTheFolderWhole) {
    FileLockRule locks(FileLocks::Missing);
    ScratchFolder folder;
    const std::string being = "SAVE1.OBR.tmp." + std::to_string(endedProcessId()) + ".0"; // young: kept
    folder.write("saves/" + being, "part of a save");
    const std::string saves = std::filesystem::canonical(folder.path() / "saves").string();
    const struct {
        const char* what;
        const char* in; // the current folder, inside the scratch folder
        std::vector<std::string> (*sweep)();
    } forms[] = {
        {"the current folder, as \"\"", "saves", [] { return removeLeftoverTemporariesOf("", "SAVE1."); }},
        {"the current folder, as \".\"", "saves", [] { return removeLeftoverTemporariesOf(".", "SAVE1."); }},
        {"a folder in the current one", "", [] { return removeLeftoverTemporariesOf("saves", "SAVE1."); }},
        {"a file's path in the current folder", "saves", [] { return removeLeftoverTemporaries("SAVE1.OBR"); }},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        const ChildRun program = runLoggedAs(Account::ThisOne, folder.path() / form.in, [&] {
            for (int start = 0; start < 2; ++start)
                if (!form.sweep().empty())
                    return 1;
            // A child forked after it said so.
            const ChildRun child = runLoggedAs(Account::ThisOne, ".", [&] { return form.sweep().empty() ? 0 : 1; });
            std::printf("the child's: %d %s", child.result, child.log.c_str());
            return 0;
        });
        EXPECT_EQ(program.result, 0) << program.log;
        EXPECT_EQ(program.log, locksUnavailableLine(saves) + "the child's: 0 " + locksUnavailableLine(saves));
        EXPECT_EQ(folder.readText("saves/" + being), "part of a save");
    }
}

// The writers promise their change is on disk, folder entry included, when they return Written: a
// folder sync that fails after the change was made makes them say so, with the reason.
TEST(FileWriters, AFolderThatCannotBeSyncedIsToldApartFromNoWrite) {
    struct Writer {
        const char* what;
        WriteOutcome (*write)(const ScratchFolder& folder, std::string* error);
    };
    const Writer writers[] = {
        {"a link", [](const ScratchFolder& f, std::string* e) { return linkFile(f.file("source"), f.file("target"), e); }},
        {"a whole copy",
         [](const ScratchFolder& f, std::string* e) { return copyFileWhole(f.file("source"), f.file("target"), e); }},
        {"a move", [](const ScratchFolder& f, std::string* e) { return moveFileWhole(f.file("source"), f.file("target"), e); }},
        {"a replacement",
         [](const ScratchFolder& f, std::string* e) { return replaceFileContents(f.file("target"), "bytes", e); }},
    };
    for (const Writer& writer : writers) {
        for (const int code : {0, EACCES, EIO}) {
            SCOPED_TRACE(std::string(writer.what) + (code ? std::string(", ") + std::strerror(code) : ""));
            ScratchFolder folder;
            folder.write("source", "bytes");
            std::string error;
            WriteOutcome written = WriteOutcome::NotWritten;
            if (code) {
                FolderSyncRule rule(code);
                written = writer.write(folder, &error);
            } else {
                written = writer.write(folder, &error);
            }
            EXPECT_EQ(written, code ? WriteOutcome::NotSynced : WriteOutcome::Written) << error;
            if (code) {
                EXPECT_EQ(error, "cannot sync the folder " + folder.path().string() + ": " + std::strerror(code));
            }
            EXPECT_EQ(folder.readText("target"), "bytes");
        }
    }
}

} // namespace

namespace {

struct SweepIn {
    std::string path;
    int removed[2]; // a pipe for the names the sweep removed
};

int sweepAndTell(void* argument) {
    const SweepIn& in = *static_cast<SweepIn*>(argument);
    std::string names;
    for (const std::string& name : removeLeftoverTemporaries(in.path))
        names += name + "\n";
    (void)!write(in.removed[1], names.data(), names.size());
    return getpid() == 1 ? 0 : 9;
}

} // namespace

// Two programs in sandboxes of their own share the user's folder: each is process 1 of its own PID
// namespace, so a writer's number says nothing about it to the other. The sweep of one leaves the
// temporary the other is writing, and that write then ends with its rename; so also on NFS, and
// where the file system has no locks, where a leftover goes by its age.
TEST(LeftoverTemporaries, AWriterInAnotherPidNamespaceKeepsItsTemporary) {
    for (const FileLocks kind : {FileLocks::Working, FileLocks::WritersOnly, FileLocks::Missing}) {
        SCOPED_TRACE(fileLocksName(kind));
        FileLockRule locks(kind);
        ScratchFolder folder;
        const std::string path = folder.file("launcher.cfg");
        folder.write("launcher.cfg", "old = 1\n");
        RunningWriter writer(path, RunningWriter::Place::OwnPidNamespace);
        if (writer.failure.rfind(kNamespacesRefused, 0) == 0)
            GTEST_SKIP() << writer.failure;
        ASSERT_TRUE(writer.started()) << writer.failure;
        ASSERT_EQ(writer.name().rfind("launcher.cfg.tmp.1.", 0), 0u) << writer.name(); // process 1
        folder.write("launcher.cfg.tmp.1.4294967295", "left by an earlier run of process 1");
        ageBeyondAnyWrite(folder.file("launcher.cfg.tmp.1.4294967295"));
        SweepIn sweep{path, {-1, -1}};
        ASSERT_EQ(pipe(sweep.removed), 0);
        std::string why;
        const int swept = runInOwnPidNamespace(sweepAndTell, &sweep, why);
        close(sweep.removed[1]);
        const std::string removed = readToEnd(sweep.removed[0]);
        ASSERT_EQ(swept, 0) << why;
        EXPECT_EQ(removed, "launcher.cfg.tmp.1.4294967295\n");
        EXPECT_TRUE(std::filesystem::exists(folder.path() / writer.name()));
        EXPECT_TRUE(writer.finish());
        EXPECT_EQ(folder.readText("launcher.cfg"), "written = 1\n");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
                  1);
    }
}

// Where the system refuses namespaces and mounts (a default container, whose root lacks
// CAP_SYS_ADMIN), the tests that need them are skipped for a condition the README names, so that a
// CI run there passes with them listed as skipped; the program runs them anew under such a refusal.
TEST(LeftoverTemporaries, WhereNamespacesAreRefusedTheirTestsAreSkippedForANamedCondition) {
    const ChildRun run = runLoggedAs(Account::ThisOne, ".", [] {
        if (!refuseNamespacesAndMounts() || setenv("CI", "true", 1) != 0 || dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
            return 125;
        execl("/proc/self/exe", "test_platform",
              "--gtest_filter=LeftoverTemporaries.OnAReadOnlyMountOneIsKeptWithoutAWord:"
              "LeftoverTemporaries.AWriterInAnotherPidNamespaceKeepsItsTemporary",
              nullptr);
        return 126;
    });
    EXPECT_EQ(run.result, ZEMBRA_TEST_SKIPPED_CODE) << run.log;
    EXPECT_NE(run.log.find("[  SKIPPED ] 2 tests"), std::string::npos) << run.log;
    size_t reasons = 0;
    for (size_t at = run.log.find(std::string("Skipped\n") + kNamespacesRefused); at != std::string::npos;
         at = run.log.find(std::string("Skipped\n") + kNamespacesRefused, at + 1))
        ++reasons;
    EXPECT_EQ(reasons, 2u) << run.log;
}

namespace {

// What lockFileExclusively gives another process meanwhile.
FileLockResult lockInAnotherProcess(const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
        int lock = -1;
        _exit(int(lockFileExclusively(path, &lock, nullptr)));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return FileLockResult::Failed;
    return FileLockResult(WEXITSTATUS(status));
}

} // namespace

// Two programs that would change the same folder's files (two launchers installing an update) take
// its lock in turn, on a local disk and on NFS, where an exclusive lock needs a descriptor open for
// writing: a folder's lock is held on a lock file inside it, the program's own, made once and kept,
// which no sweep takes. A file's lock creates nothing and changes nothing. Where the file system has
// no locks, the lock fails and says why.
TEST(FileLock, TwoProcessesTakeAFoldersLockInTurn) {
    for (const FileLocks kind : {FileLocks::Working, FileLocks::WritersOnly, FileLocks::Missing}) {
        SCOPED_TRACE(fileLocksName(kind));
        FileLockRule rule(kind);
        ScratchFolder folder;
        const std::string lockFile = folder.file("zembra.lock");
        int lock = -1;
        std::string why;
        const FileLockResult held = lockFileExclusively(folder.path().string() + "/", &lock, &why);
        if (kind == FileLocks::Missing) {
            EXPECT_EQ(held, FileLockResult::Failed);
            EXPECT_EQ(why, "cannot lock " + lockFile + ": No locks available");
            EXPECT_EQ(lock, -1);
            continue;
        }
        ASSERT_EQ(held, FileLockResult::Held) << why;
        EXPECT_EQ(lockInAnotherProcess(folder.path().string()), FileLockResult::Busy);
        EXPECT_EQ(lockInAnotherProcess(folder.path().string() + "/"), FileLockResult::Busy);
        EXPECT_TRUE(removeLeftoverTemporariesOf(folder.path().string(), "").empty());
        unlockFile(lock);
        EXPECT_EQ(lockInAnotherProcess(folder.path().string()), FileLockResult::Held);
        EXPECT_EQ(folder.readText("zembra.lock"), "");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 1);

        // A file: opened for writing, neither made nor changed.
        folder.write("settings.cfg", "old = 1\n");
        const std::time_t before = std::time(nullptr) - twoHours;
        ASSERT_TRUE(setLastChange(folder.file("settings.cfg"), before));
        ASSERT_EQ(lockFileExclusively(folder.file("settings.cfg"), &lock, &why), FileLockResult::Held) << why;
        EXPECT_EQ(lockInAnotherProcess(folder.file("settings.cfg")), FileLockResult::Busy);
        unlockFile(lock);
        EXPECT_EQ(folder.readText("settings.cfg"), "old = 1\n");
        EXPECT_EQ(lastChangeOf(folder.file("settings.cfg")), before);
        EXPECT_EQ(lockFileExclusively(folder.file("missing"), &lock, &why), FileLockResult::Failed);
        EXPECT_EQ(why, "cannot lock " + folder.file("missing") + ": No such file or directory");
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
    }
}

namespace {

// What lockFileExclusively gives a process of that account on `folder` (relative to `in`), and why
// it failed.
std::pair<FileLockResult, std::string> lockAs(Account account, const std::filesystem::path& in, const char* folder) {
    const ChildRun run = runLoggedAs(account, in, [&] {
        int lock = -1;
        std::string why;
        const FileLockResult result = lockFileExclusively(folder, &lock, &why);
        std::printf("%s", why.c_str());
        return int(result);
    });
    return {FileLockResult(run.result), run.log};
}

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    uid_t owner = 0;
    mode_t mode = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return {};
    return {status.st_dev, status.st_ino, status.st_uid, status.st_mode};
}

} // namespace

// A player's program folder may hold a lock file the player may not write: another account's (a
// start with sudo leaves root's so; in a folder a group shares, another member's umask does). Whoever
// may write the folder takes its lock all the same, on a lock file of its own, which still excludes
// every other process of either account; while the other account's process holds the old one, it is
// not taken. So also on NFS, where an exclusive lock needs a descriptor open for writing. Where the
// share has no locks, the lock fails and says why, and nothing changes.
TEST(FileLock, ALockFileThePlayerMayNotWriteIsReplacedByTheirOwn) {
    const bool root = geteuid() == 0;
    for (const FileLocks kind : {FileLocks::Working, FileLocks::WritersOnly, FileLocks::Missing}) {
        SCOPED_TRACE(fileLocksName(kind));
        FileLockRule rule(kind);
        ScratchFolder folder;
        ASSERT_EQ(chmod(folder.path().c_str(), 0711), 0);
        std::filesystem::create_directory(folder.path() / "program");
        const std::string lockFile = folder.file("program/zembra.lock");
        // The other account's, held by its process (opened for writing before the player may not).
        const int other = open(lockFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(other, 0);
        ASSERT_EQ(root ? lchown(folder.file("program").c_str(), playerAccount(), gid_t(-1)) : chmod(lockFile.c_str(), 0444), 0);
        const FileIdentity before = identityOf(lockFile);
        ASSERT_EQ(syscall(SYS_flock, other, LOCK_EX | LOCK_NB), 0);
        const auto [whileHeld, heldWhy] = lockAs(Account::Player, folder.path(), "program");
        EXPECT_EQ(whileHeld, kind == FileLocks::Missing ? FileLockResult::Failed : FileLockResult::Busy) << heldWhy;
        close(other);
        EXPECT_EQ(identityOf(lockFile), before);

        if (kind == FileLocks::Missing) {
            EXPECT_EQ(lockAs(Account::Player, folder.path(), "program"),
                      std::pair(FileLockResult::Failed, std::string("cannot lock program/zembra.lock: No locks available")));
            EXPECT_EQ(identityOf(lockFile), before);
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "program"),
                                    std::filesystem::directory_iterator()),
                      1);
            continue;
        }
        // Let go: the player's process takes it, and holds it while the others try.
        int ready[2], hold[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(hold), 0);
        std::fflush(stdout);
        const pid_t player = fork();
        ASSERT_GE(player, 0);
        if (player == 0) {
            close(ready[0]);
            close(hold[1]);
            int lock = -1;
            const char result = becomeAccount(Account::Player, folder.path().c_str())
                                    ? char(lockFileExclusively("program", &lock, nullptr))
                                    : char(99);
            (void)!write(ready[1], &result, 1);
            char byte;
            while (read(hold[0], &byte, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(hold[0]);
        char held = 0;
        ASSERT_EQ(read(ready[0], &held, 1), 1);
        close(ready[0]);
        EXPECT_EQ(FileLockResult(held), FileLockResult::Held);
        EXPECT_EQ(lockAs(Account::Player, folder.path(), "program").first, FileLockResult::Busy);
        EXPECT_EQ(lockInAnotherProcess(folder.file("program")), FileLockResult::Busy);
        close(hold[1]);
        ASSERT_EQ(waitpid(player, nullptr, 0), player);

        // The player's own lock file now, and nothing else beside it.
        const FileIdentity now = identityOf(lockFile);
        EXPECT_NE(now.inode, before.inode);
        EXPECT_EQ(now.owner, playerAccount());
        EXPECT_TRUE(S_ISREG(now.mode) && (now.mode & S_IWUSR)) << std::oct << now.mode;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "program"),
                                std::filesystem::directory_iterator()),
                  1);
        EXPECT_EQ(lockInAnotherProcess(folder.file("program")), FileLockResult::Held);
        EXPECT_EQ(lockAs(Account::Player, folder.path(), "program").first, FileLockResult::Held);
        EXPECT_EQ(identityOf(lockFile), now);
    }
}

// A replacement of the lock file that another account's launcher left when it was cut off (its
// "zembra.lock.new", which the player may not write) is no reason to refuse the player the lock of a
// folder they may write: nobody holds it, so it goes, and the player's own lock file takes the old
// one's name. While another process holds it (a replacement under way), the lock is busy and nothing
// changes. So also on NFS, where a descriptor open for reading takes a shared lock only.
TEST(FileLock, AnotherAccountsLeftoverReplacementGoesUnlessItIsHeld) {
    const bool root = geteuid() == 0;
    for (const FileLocks kind : {FileLocks::Working, FileLocks::WritersOnly}) {
        SCOPED_TRACE(fileLocksName(kind));
        FileLockRule rule(kind);
        ScratchFolder folder;
        ASSERT_EQ(chmod(folder.path().c_str(), 0711), 0);
        folder.write("program/zembra.lock", "");
        const std::string lockFile = folder.file("program/zembra.lock"), leftover = lockFile + ".new";
        // The other account's, the leftover held by its process (opened for writing before the player may not).
        const int other = open(leftover.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(other, 0);
        for (const std::string& file : {lockFile, leftover})
            ASSERT_EQ(root ? lchown(folder.file("program").c_str(), playerAccount(), gid_t(-1)) : chmod(file.c_str(), 0444), 0);
        const FileIdentity lockBefore = identityOf(lockFile), leftoverBefore = identityOf(leftover);
        ASSERT_EQ(syscall(SYS_flock, other, LOCK_EX | LOCK_NB), 0);
        const auto [whileHeld, heldWhy] = lockAs(Account::Player, folder.path(), "program");
        EXPECT_EQ(whileHeld, FileLockResult::Busy) << heldWhy;
        EXPECT_EQ(identityOf(lockFile), lockBefore);
        EXPECT_EQ(identityOf(leftover), leftoverBefore);
        close(other);

        const auto [held, why] = lockAs(Account::Player, folder.path(), "program");
        EXPECT_EQ(held, FileLockResult::Held) << why;
        const FileIdentity now = identityOf(lockFile);
        EXPECT_NE(now.inode, lockBefore.inode);
        EXPECT_EQ(now.owner, playerAccount());
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "program"),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

// Where a lock stays refused to a player, its words name the file at fault and the true cause, say
// what to do, and nothing changes. The cases of a sticky folder need a second account (root's
// folder and lock file), so they run where the tests run as root.
TEST(FileLock, ARefusedLockSaysWhatToDo) {
    const bool root = geteuid() == 0;
    constexpr int none = -1;
    const struct {
        const char* what;
        mode_t folderMode; // the program folder's: the player's own, or root's where root runs the test
        bool playersFolder;
        mode_t lockMode;
        int leftoverMode; // of another account's zembra.lock.new, or none
        const char* why;
    } cases[] = {
        {"a folder the player may not write", 0555, false, 0444, none,
         "cannot lock program/zembra.lock: Permission denied (only an account that may write program can take its "
         "lock)"},
        {"a lock file the player may not even read", 0755, true, 0000, none,
         "cannot lock program/zembra.lock: Permission denied (another account's lock file, which this one may not read: "
         "remove it while no other copy of the program runs)"},
        {"a leftover replacement in a folder the player may not write", 0555, false, 0444, 0444,
         "cannot lock program/zembra.lock: Permission denied (only an account that may write program can take its "
         "lock)"},
        {"a leftover replacement the player may not even read", 0755, true, 0444, 0000,
         "cannot lock program/zembra.lock: Permission denied (program/zembra.lock.new is another account's, which this "
         "one may not read: remove it while no other copy of the program runs)"},
        {"a sticky folder", 01777, false, 0644, none,
         "cannot lock program/zembra.lock: Operation not permitted (program has the sticky bit: only the owner of "
         "program/zembra.lock or of the folder may replace it)"},
        {"a leftover replacement in a sticky folder", 01777, false, 0644, 0644,
         "cannot lock program/zembra.lock: Operation not permitted (program has the sticky bit: only the owner of "
         "program/zembra.lock.new or of the folder may remove it)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool sticky = c.folderMode & S_ISVTX;
        if (sticky && !root)
            continue; // the player's own folder and files: the sticky bit keeps nothing from them
        ScratchFolder folder;
        ASSERT_EQ(chmod(folder.path().c_str(), 0711), 0);
        folder.write("program/zembra.lock", "");
        const std::string lockFile = folder.file("program/zembra.lock"), leftover = lockFile + ".new";
        ASSERT_EQ(chmod(lockFile.c_str(), c.lockMode), 0);
        if (c.leftoverMode != none) {
            folder.write("program/zembra.lock.new", "");
            ASSERT_EQ(chmod(leftover.c_str(), mode_t(c.leftoverMode)), 0);
        }
        if (root && c.playersFolder) {
            ASSERT_EQ(lchown(folder.file("program").c_str(), playerAccount(), gid_t(-1)), 0);
        }
        ASSERT_EQ(chmod(folder.file("program").c_str(), root && !c.playersFolder && !sticky ? 0755 : c.folderMode), 0);
        const FileIdentity lockBefore = identityOf(lockFile), leftoverBefore = identityOf(leftover);
        EXPECT_EQ(lockAs(Account::Player, folder.path(), "program"), std::pair(FileLockResult::Failed, std::string(c.why)));
        EXPECT_EQ(identityOf(lockFile), lockBefore);
        EXPECT_EQ(identityOf(leftover), leftoverBefore);
        ASSERT_EQ(chmod(folder.file("program").c_str(), 0755), 0); // so that the folder can be removed
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "program"),
                                std::filesystem::directory_iterator()),
                  c.leftoverMode == none ? 1 : 2);
    }
}
