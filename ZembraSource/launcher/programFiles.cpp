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
#include <cstring>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::atomic<ProgramFileMoveHook> moveHook{nullptr};
std::atomic<ProgramFileStepHook> stepHook{nullptr};
std::atomic<ProgramFileMoveHook> restoreHook{nullptr};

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
    explicit Journal(fs::path path, std::string text = {}) : path(std::move(path)), text(std::move(text)) {}
    bool add(const std::string& line) {
        text += line + "\n";
        std::string error;
        const WriteOutcome written = replaceFileContents(path.string(), text, &error);
        if (written == WriteOutcome::Written) {
            stepDone();
            return true;
        }
        // A line a power cut may still lose cannot be counted on for the next step.
        launcherLog("Update: ERROR: the install's journal %s: %s", describeUnsyncedOrFailedWrite(written), error);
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
    // A second name made but not synced is there: no copy over it, and the install stops.
    const WriteOutcome linked = linkFile(installed.string(), aside.string(), &error);
    if (linked != WriteOutcome::NotWritten)
        return linked == WriteOutcome::Written;
    return copyFileWhole(installed.string(), aside.string(), &error) == WriteOutcome::Written;
}

// Whether the installed file still is the one kept aside: its second name, or a whole copy of its
// bytes and mode. Then it was never replaced and nothing needs putting back.
bool isStillTheOldFile(const fs::path& installed, const fs::path& aside) {
    std::error_code error;
    if (fs::equivalent(installed, aside, error))
        return true;
    const fs::file_status a = fs::symlink_status(installed, error), b = fs::symlink_status(aside, error);
    if (!fs::is_regular_file(a) || !fs::is_regular_file(b) || a.permissions() != b.permissions())
        return false;
    const uintmax_t size = fs::file_size(installed, error);
    if (error || size != fs::file_size(aside, error) || error || size > maxUnpackedPackageBytes)
        return false;
    std::string installedBytes, asideBytes;
    return readRegularFileUpTo(installed.c_str(), "LAUNCHER", size_t(size), installedBytes) &&
           readRegularFileUpTo(aside.c_str(), "LAUNCHER", size_t(size), asideBytes) && installedBytes == asideBytes;
}

// Puts one file back: its old file renamed back over the new one (or, where the rename cannot be
// made, as from another device, copied whole over it), or the new one removed. A file that still
// is its old one only loses the copy kept aside. Before it changes the launcher's folder the journal
// says "restoring <name>": a restore cut off after that is not taken for a file never replaced.
bool restoreFile(const std::string& name, bool oldMovedAside, bool restoreBegun, const fs::path& oldFolder,
                 const fs::path& target, Journal& journal) {
    const fs::path installed = target / name, aside = oldFolder / name;
    std::error_code error;
    std::string why;
    bool restored = true;
    if (oldMovedAside && isStillTheOldFile(installed, aside)) {
        fs::remove(aside, error);
        if (restoreBegun)
            launcherLog("Update: %s was already put back by a restore that was cut off", name);
        else
            launcherLog("Update: %s was not replaced, it stays as it was", name);
        return true;
    }
    // Nothing there (the error then is ENOENT itself): the new file never moved in, or a restore
    // took it out.
    if (!oldMovedAside && fs::symlink_status(installed, error).type() == fs::file_type::not_found) {
        if (restoreBegun)
            launcherLog("Update: %s was placed, and already taken out by a restore that was cut off", name);
        else
            launcherLog("Update: %s was not placed", name);
        return true;
    }
    // The restore goes on whether or not its line is written (that failure is logged): putting the
    // file back matters more than what a later start would say of it.
    if (!restoreBegun)
        journal.add("restoring " + name);
    WriteOutcome back = WriteOutcome::Written;
    if (oldMovedAside) {
        const ProgramFileMoveHook hook = restoreHook.load();
        const bool refused = hook && !hook(name);
        if (refused)
            why = std::make_error_code(std::errc::cross_device_link).message();
        back = refused ? WriteOutcome::NotWritten : moveFileWhole(aside.string(), installed.string(), &why);
        if (back == WriteOutcome::NotWritten) {
            back = copyFileWhole(aside.string(), installed.string(), &why);
            if (back != WriteOutcome::NotWritten && !fs::remove(aside, error) && error) {
                restored = false;
                why = error.message();
            }
        }
        restored = restored && back != WriteOutcome::NotWritten;
    } else if (!fs::remove(installed, error) && error) {
        restored = false;
        why = error.message();
    }
    if (!restored)
        launcherLog("Update: %s COULD NOT BE RESTORED: %s", name, why);
    else if (back == WriteOutcome::NotSynced)
        launcherLog("Update: %s restored, but its folder could not be synced: %s", name, why);
    else if (oldMovedAside)
        launcherLog("Update: %s restored", name);
    else
        launcherLog("Update: %s, new to the folder, taken out again", name);
    return restored;
}

} // namespace

void setProgramFileMoveHook(ProgramFileMoveHook hook) { moveHook.store(hook); }

void setProgramFileStepHook(ProgramFileStepHook hook) { stepHook.store(hook); }

void setProgramFileRestoreHook(ProgramFileMoveHook hook) { restoreHook.store(hook); }

ProgramFilesResult replaceProgramFiles(const fs::path& packageFolder, const fs::path& oldFolder, const fs::path& target,
                                       const fs::path& journalPath) {
    std::error_code error;
    fs::create_directories(oldFolder, error);
    std::vector<std::string> names;
    for (fs::directory_iterator it(packageFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The player's settings and data, and the folder's lock that this install holds.
        if (name != "launcher.cfg" && name != "UserData" && name != folderLockFileName &&
            isKind(it->path(), fs::file_type::regular))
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
            launcherLog("Update: ERROR: %s in the launcher's folder is not a regular file", name);
            good = false;
            break;
        }
        MovedFile file{name, kind == fs::file_type::regular};
        // The journal names a file aside only once it is there whole: a restore trusts that name.
        std::string why;
        if (file.oldMovedAside) {
            if (!keepAside(installed, oldFolder / name, why)) {
                launcherLog("Update: ERROR: %s could not be moved aside: %s", name, why);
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
        WriteOutcome placed = WriteOutcome::NotWritten;
        if (!journal.add("placed " + name))
            why = "the journal could not be written";
        else if (hook && !hook(name))
            why = std::make_error_code(std::errc::operation_canceled).message();
        else
            placed = moveFileWhole((packageFolder / name).string(), installed.string(), &why);
        if (placed != WriteOutcome::Written) {
            // A move whose folder could not be synced is in place but may not stay: the file is put
            // back whatever happened, and one that stayed as it was is only told so.
            if (placed == WriteOutcome::NotSynced)
                launcherLog("Update: ERROR: %s was moved in, but its folder could not be synced: %s", name, why);
            else if (file.oldMovedAside)
                launcherLog("Update: ERROR: %s could not be replaced: %s", name, why);
            else
                launcherLog("Update: ERROR: %s could not be added: %s", name, why);
            restored = restoreFile(name, file.oldMovedAside, false, oldFolder, target, journal);
            good = false;
            break;
        }
        stepDone();
        moved.push_back(file);
        // A file the installed program did not have is new to the folder: nothing was replaced.
        if (file.oldMovedAside)
            launcherLog("Update: %s replaced", name);
        else
            launcherLog("Update: %s added", name);
    }
    if (good && journal.add("done"))
        return ProgramFilesResult::Replaced;
    for (const MovedFile& file : moved)
        restored = restoreFile(file.name, file.oldMovedAside, false, oldFolder, target, journal) && restored;
    // What could not be put back stays in the journal for the next start.
    if (!restored)
        return ProgramFilesResult::LeftToRestore;
    fs::remove(journalPath, error);
    return ProgramFilesResult::Unchanged;
}

namespace {

// The steps of a journal, in its order: a file kept aside, a file about to move in, a file about
// to be put back ("done" is the last line of a finished install).
struct JournalStep {
    enum Kind { Aside, Placed, Restoring } kind;
    std::string name;
};

enum class JournalRead { Unfinished, Finished, Unreadable, Damaged };

JournalRead readJournal(const fs::path& journalPath, std::string& text, std::vector<JournalStep>& steps) {
    if (!readRegularFileUpTo(journalPath.c_str(), "LAUNCHER", 1 << 20, text) || text.size() > (1u << 20))
        return JournalRead::Unreadable;
    for (std::string_view line : splitLines(text)) {
        if (line == "done")
            return JournalRead::Finished;
        const struct {
            const char* word;
            JournalStep::Kind kind;
        } words[] = {{"aside ", JournalStep::Aside}, {"placed ", JournalStep::Placed}, {"restoring ", JournalStep::Restoring}};
        const auto word = std::find_if(std::begin(words), std::end(words),
                                       [&](const auto& w) { return line.rfind(w.word, 0) == 0; });
        const std::string name =
            word != std::end(words) ? std::string(line.substr(std::strlen(word->word))) : std::string();
        if (!isSafePackagePath(name) || name.find('/') != std::string::npos)
            return JournalRead::Damaged;
        steps.push_back({word->kind, name});
    }
    return JournalRead::Unfinished;
}

bool hasStep(const std::vector<JournalStep>& steps, JournalStep::Kind kind, const std::string& name) {
    return std::any_of(steps.begin(), steps.end(), [&](const JournalStep& s) { return s.kind == kind && s.name == name; });
}

} // namespace

std::vector<std::string> journalFileNames(const fs::path& journalPath) {
    std::string text;
    std::vector<JournalStep> steps;
    std::vector<std::string> names;
    const JournalRead read = readJournal(journalPath, text, steps);
    if (read == JournalRead::Unfinished || read == JournalRead::Finished)
        for (const JournalStep& step : steps)
            if (std::find(names.begin(), names.end(), step.name) == names.end())
                names.push_back(step.name);
    return names;
}

bool restoreFromJournal(const fs::path& journalPath, const fs::path& oldFolder, const fs::path& target) {
    std::string text;
    std::vector<JournalStep> steps;
    switch (readJournal(journalPath, text, steps)) {
    case JournalRead::Finished:
        return true; // the install finished: nothing to put back
    case JournalRead::Unreadable:
        launcherLog("Update: ERROR: the journal of the last install cannot be read");
        return false;
    case JournalRead::Damaged:
        launcherLog("Update: ERROR: the journal of the last install is damaged");
        return false;
    case JournalRead::Unfinished:
        break;
    }
    launcherLog("Update: the last install did not finish, restoring the program files");
    Journal journal(journalPath, text);
    bool restored = true;
    std::vector<std::string> done;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        if (step->kind == JournalStep::Restoring || std::find(done.begin(), done.end(), step->name) != done.end())
            continue;
        done.push_back(step->name);
        const bool movedAside = hasStep(steps, JournalStep::Aside, step->name);
        const bool restoreBegun = hasStep(steps, JournalStep::Restoring, step->name);
        std::error_code error;
        if (movedAside && !fs::exists(fs::symlink_status(oldFolder / step->name, error))) {
            // Renamed back (only a restore takes the file aside away), then the restore was cut off.
            if (restoreBegun)
                launcherLog("Update: %s was already put back by a restore that was cut off", step->name);
            continue;
        }
        restored = restoreFile(step->name, movedAside, restoreBegun, oldFolder, target, journal) && restored;
    }
    std::error_code error;
    if (restored)
        fs::remove(journalPath, error);
    return restored;
}
