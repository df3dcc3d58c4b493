// Replacing the program files: each file by one rename within the launcher's folder, over the file
// it replaces, which was first linked (or copied whole) aside: at every moment a program's path holds
// a whole program, the old or the new, so a launcher killed halfway still starts. A journal in the
// update folder, written whole and synced at each step, lets that next start put everything back.
#include "launcher/launcherFiles.h"
#include "launcher/updater.h"

#include "data/data.h"
#include "platform/platform.h"

#include <algorithm>
#include <atomic>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::atomic<ProgramFileMoveHook> moveHook{nullptr};
std::atomic<ProgramFileStepHook> stepHook{nullptr};

void stepDone() {
    if (const ProgramFileStepHook hook = stepHook.load())
        hook();
}

struct MovedFile {
    std::string name;
    bool oldMovedAside = false;
};

// The journal's lines so far, rewritten whole (and synced) with each new one.
class Journal {
public:
    explicit Journal(fs::path path) : path(std::move(path)) {}
    bool add(const std::string& line) {
        text += line + "\n";
        std::string error;
        if (replaceFileContents(path.string(), text, &error)) {
            stepDone();
            return true;
        }
        launcherLog("Update: ERROR: the install's journal could not be written: %s", error.c_str());
        return false;
    }

private:
    fs::path path;
    std::string text;
};

bool isKind(const fs::path& path, fs::file_type type) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == type;
}

// Keeps the installed file aside in the folder for replaced files while it stays in place: a second
// link to it, or a whole copy where the file system has no links. Either exists there only whole.
bool keepAside(const fs::path& installed, const fs::path& aside, std::string& error) {
    std::error_code removed;
    fs::remove(aside, removed);
    if (removed) {
        error = removed.message();
        return false;
    }
    return linkFile(installed.string(), aside.string(), &error) ||
           copyFileWhole(installed.string(), aside.string(), &error);
}

// Puts one file back: its old file renamed back over the new one, or the new one removed.
bool restoreFile(const std::string& name, bool oldMovedAside, const fs::path& oldFolder, const fs::path& target) {
    std::error_code error;
    bool restored = true;
    if (oldMovedAside)
        restored = moveFileWhole((oldFolder / name).string(), (target / name).string(), nullptr);
    else
        restored = fs::remove(target / name, error) || !error;
    launcherLog("Update: %s %s", name.c_str(), restored ? "restored" : "COULD NOT BE RESTORED");
    return restored;
}

} // namespace

void setProgramFileMoveHook(ProgramFileMoveHook hook) { moveHook.store(hook); }

void setProgramFileStepHook(ProgramFileStepHook hook) { stepHook.store(hook); }

bool replaceProgramFiles(const fs::path& packageFolder, const fs::path& oldFolder, const fs::path& target,
                         const fs::path& journalPath) {
    std::error_code error;
    fs::create_directories(oldFolder, error);
    std::vector<std::string> names;
    for (fs::directory_iterator it(packageFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name != "launcher.cfg" && name != "UserData" && isKind(it->path(), fs::file_type::regular))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());

    Journal journal(journalPath);
    std::vector<MovedFile> moved;
    bool good = !error, restored = true;
    for (const std::string& name : names) {
        const fs::path installed = target / name;
        const fs::file_type kind = fs::symlink_status(installed, error).type();
        if (kind != fs::file_type::not_found && kind != fs::file_type::regular) {
            launcherLog("Update: ERROR: %s in the launcher's folder is not a regular file", name.c_str());
            good = false;
            break;
        }
        MovedFile file{name, kind == fs::file_type::regular};
        // The journal names a file aside only once it is there whole: a restore trusts that name.
        std::string why;
        if (file.oldMovedAside) {
            if (!keepAside(installed, oldFolder / name, why)) {
                launcherLog("Update: ERROR: %s could not be moved aside: %s", name.c_str(), why.c_str());
                good = false;
                break;
            }
            stepDone();
            if (!journal.add("aside " + name)) {
                good = false;
                break;
            }
        }
        const ProgramFileMoveHook hook = moveHook.load();
        bool placed = false;
        if (!journal.add("placed " + name))
            why = "the journal could not be written";
        else if (hook && !hook(name))
            why = std::make_error_code(std::errc::operation_canceled).message();
        else
            placed = moveFileWhole((packageFolder / name).string(), installed.string(), &why);
        if (!placed) {
            launcherLog("Update: ERROR: %s could not be replaced: %s", name.c_str(), why.c_str());
            if (file.oldMovedAside)
                restored = restoreFile(name, true, oldFolder, target);
            good = false;
            break;
        }
        stepDone();
        moved.push_back(file);
        launcherLog("Update: %s replaced", name.c_str());
    }
    if (good && journal.add("done"))
        return true;
    for (const MovedFile& file : moved)
        restored = restoreFile(file.name, file.oldMovedAside, oldFolder, target) && restored;
    // What could not be put back stays in the journal for the next start.
    if (restored)
        fs::remove(journalPath, error);
    return false;
}

bool restoreFromJournal(const fs::path& journalPath, const fs::path& oldFolder, const fs::path& target) {
    std::string text;
    if (!readRegularFileUpTo(journalPath.c_str(), "LAUNCHER", 1 << 20, text) || text.size() > (1u << 20)) {
        launcherLog("Update: ERROR: the journal of the last install cannot be read");
        return false;
    }
    struct Step {
        bool aside;
        std::string name;
    };
    std::vector<Step> steps;
    for (std::string_view line : splitLines(text)) {
        if (line == "done")
            return true; // the install finished: nothing to put back
        const bool aside = line.rfind("aside ", 0) == 0, placed = line.rfind("placed ", 0) == 0;
        const std::string name = aside || placed ? std::string(line.substr(aside ? 6 : 7)) : std::string();
        if (!isSafePackagePath(name) || name.find('/') != std::string::npos) {
            launcherLog("Update: ERROR: the journal of the last install is damaged");
            return false;
        }
        steps.push_back({aside, name});
    }
    launcherLog("Update: the last install did not finish, restoring the program files");
    bool restored = true;
    std::vector<std::string> done;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        if (std::find(done.begin(), done.end(), step->name) != done.end())
            continue;
        done.push_back(step->name);
        const bool movedAside =
            std::any_of(steps.begin(), steps.end(), [&](const Step& s) { return s.aside && s.name == step->name; });
        std::error_code error;
        if (movedAside && !fs::exists(fs::symlink_status(oldFolder / step->name, error)))
            continue; // already back
        restored = restoreFile(step->name, movedAside, oldFolder, target) && restored;
    }
    std::error_code error;
    if (restored)
        fs::remove(journalPath, error);
    return restored;
}
