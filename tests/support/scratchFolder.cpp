#include "support/scratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "zembra-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    root = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

void ScratchFolder::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    fs::path p = root / name;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void ScratchFolder::write(const std::string& name, const std::string& text) const {
    write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ScratchFolder::read(const std::string& name) const {
    std::ifstream in(root / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ScratchFolder::readText(const std::string& name) const {
    const std::vector<uint8_t> bytes = read(name);
    return {bytes.begin(), bytes.end()};
}

CurrentDirectory::CurrentDirectory(const fs::path& folder) : previous(fs::current_path()) { fs::current_path(folder); }

CurrentDirectory::~CurrentDirectory() {
    std::error_code ignored;
    fs::current_path(previous, ignored);
}

int runCommand(const std::string& command) {
    int status = std::system(command.c_str());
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
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.append(chunk, n);
    pclose(pipe);
    return out;
}

bool haveTool(const std::string& program) { return runCommand("command -v " + program + " >/dev/null 2>&1") == 0; }

std::string sourceDir() { return ZEMBRA_SOURCE_DIR; }
