/*
 * Gives tests temporary folders and files, and small helpers around the shell, the current
 * directory and file times. The first request for the run's folder makes it or takes the one named
 * in the environment, and each ScratchFolder then makes its own folder inside. Clean-up sits in
 * destructors, which pass an error code so that a failed removal does not throw.
 */
#include "support/scratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fresh folder "zembra-test-XXXXXX" inside `parent`.
fs::path madeFolderIn(const fs::path& parent) {
    std::string pattern = (parent / "zembra-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so `pattern` holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

// The folder of all the scratch folders of a test program's run, removed when the program ends. A
// death test's child ends without running the destructors of its test, so it makes its scratch
// folders in its parent's (named by the environment to a child started anew, inherited by a forked
// one), which the parent removes.
constexpr const char* kRunFolderVariable = "ZEMBRA_TEST_SCRATCH";

struct RunFolder {
    fs::path path;
    pid_t owner = 0; // the process that made it and removes it
    RunFolder() {
        if (const char* parents = std::getenv(kRunFolderVariable)) {
            path = parents;
            // `owner` stays 0, which no process has as its own id, so the destructor leaves the
            // parent's folder alone.
            return;
        }
        path = madeFolderIn(fs::temp_directory_path());
        owner = getpid();
        setenv(kRunFolderVariable, path.c_str(), 1);
    }
    ~RunFolder() {
        // A forked child inherits the object with its parent's id in `owner`, so it returns here.
        if (owner != getpid())
            return;
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const fs::path& runFolder() {
    // Built on the first call, which also sets the variable; programs started later inherit it.
    static const RunFolder folder;
    return folder.path;
}

} // namespace

ScratchFolder::ScratchFolder() : root(madeFolderIn(runFolder())) {}

void keepCachesInTheRun() {
    const fs::path caches = runFolder() / "caches";
    std::error_code ignored;
    fs::create_directories(caches, ignored);
    setenv("XDG_CACHE_HOME", caches.c_str(), 1);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

void ScratchFolder::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    // `name` must be relative: joining an absolute path would replace `root`.
    fs::path p = root / name;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void ScratchFolder::write(const std::string& name, const std::string& text) const {
    write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ScratchFolder::read(const std::string& name) const {
    // A missing file reads as no bytes, just like an empty one.
    std::ifstream in(root / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ScratchFolder::readText(const std::string& name) const {
    const std::vector<uint8_t> bytes = read(name);
    return {bytes.begin(), bytes.end()};
}

ShortFolderPath::ShortFolderPath(const fs::path& folder)
    : descriptor(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      shortPath("/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(descriptor)) {
    if (descriptor < 0)
        std::abort();
}

ShortFolderPath::~ShortFolderPath() { close(descriptor); }

// The directory belongs to the whole process, so nested objects must end in reverse order.
CurrentDirectory::CurrentDirectory(const fs::path& folder) : previous(fs::current_path()) { fs::current_path(folder); }

CurrentDirectory::~CurrentDirectory() {
    std::error_code ignored;
    fs::current_path(previous, ignored);
}

std::string shellQuoted(const std::string& text) {
    // A quote inside closes the word, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int runCommand(const std::string& command) {
    int status = std::system(command.c_str());
    // A shell ended by a signal has no exit status and gives -1 too.
    if (status == -1 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char chunk[4096];
    size_t n;
    // Reads to the end of the output before pclose waits for the command.
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.append(chunk, n);
    pclose(pipe);
    return out;
}

bool haveTool(const std::string& program) { return runCommand("command -v " + program + " >/dev/null 2>&1") == 0; }

bool setLastChange(const std::string& path, std::time_t when) {
    // Access time first, then modification.
    const timespec times[2] = {{when, 0}, {when, 0}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::string sourceDir() { return ZEMBRA_SOURCE_DIR; }
