// A fresh temporary folder for one test, removed with everything in it when the test ends.
#pragma once
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return root; }
    // The path of a name inside the folder, as text.
    std::string file(const std::string& name) const { return (root / name).string(); }
    // Writes bytes or text to a file inside the folder, making its sub-folders.
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    void write(const std::string& name, const std::string& text) const;
    std::vector<uint8_t> read(const std::string& name) const;
    // The text of a file inside the folder (a log, a tool's output); empty when there is none.
    std::string readText(const std::string& name) const;

private:
    std::filesystem::path root;
};

// A short path to a folder, whatever the length and the characters of the folder's own path (a local
// socket's path holds 107 bytes, a cue sheet's quoted name no double quote):
// "/proc/<this process>/fd/<descriptor>", through a descriptor held open while the object lives, which
// the processes of this account may follow too.
class ShortFolderPath {
public:
    explicit ShortFolderPath(const std::filesystem::path& folder);
    ~ShortFolderPath();
    ShortFolderPath(const ShortFolderPath&) = delete;
    ShortFolderPath& operator=(const ShortFolderPath&) = delete;

    const std::string& path() const { return shortPath; }
    // The short path of a name inside the folder.
    std::string file(const std::string& name) const { return shortPath + "/" + name; }

private:
    int descriptor;
    std::string shortPath;
};

// Gives this test program, and every program it starts, a cache folder of the run's own
// (XDG_CACHE_HOME, in the folder of its scratch folders under TMPDIR, removed with it): the GL
// driver's shader cache and a window manager's log and sessions would go to the home folder, outside
// the temporary folder, and fail where the account has no home it may write. The shared main calls it.
void keepCachesInTheRun();

// Runs the current directory in a folder for the lifetime of the object.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::filesystem::path& folder);
    ~CurrentDirectory();

private:
    std::filesystem::path previous;
};

// Text as one word of a shell command, whatever it holds (a path with spaces or quotes).
std::string shellQuoted(const std::string& text);
// Runs a shell command; returns its exit status (-1 when it could not run).
int runCommand(const std::string& command);
// Runs a shell command and returns what it printed on standard output.
std::string commandOutput(const std::string& command);
// Whether a program is on the PATH.
bool haveTool(const std::string& program);
// Gives a file that last change and access, in seconds since the epoch; false
// when it cannot.
bool setLastChange(const std::string& path, std::time_t when);
// The root of the source tree (for tools/fixtures and the like).
std::string sourceDir();
