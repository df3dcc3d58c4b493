// The updater's parts below the states of launcherScreens.h: the release answer, release versions,
// the signed release manifest, the package and its unpacking, and the replacement of the program
// files with its journal. The states' calls (startUpdateCheck, getUpdateState...) are in launcherScreens.h and
// launcherPlay.h.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// ---- The release answer (JSON) ----
// What readJsonString found of a member.
enum class JsonMember { Found, Missing, NotAString, NotJson };
// The string value of the key's member in a JSON text's top-level object, its escapes decoded
// ("\u0000" is a NUL, a UTF-16 surrogate pair one character in UTF-8, a surrogate without its
// other half U+FFFD; other bytes, control characters too, as they stand); members of nested
// objects and arrays do not count, and of a name given twice the last does. The whole text is
// read: NotJson (value empty, the fault and where it was met in *why, which may be null) unless it
// is one JSON object; Missing or NotAString (value empty) when the object has no such member or
// its value is of another kind.
JsonMember readJsonString(std::string_view json, std::string_view key, std::string& value, std::string* why);

// ---- Release versions ----
// The pieces of a text between dots: none for an empty text, no empty last piece after a final dot.
std::vector<std::string> splitVersion(const std::string& text);
// Orders two dotted texts piece by piece (digits as numbers, others byte by byte); then the one with
// more pieces is the larger. Negative, zero or positive.
int compareVersions(const std::string& a, const std::string& b);
// Orders two release versions: the main parts (before the first "-"), then a version without a
// suffix above one with a suffix, then the suffixes.
int compareReleaseVersions(const std::string& a, const std::string& b);
// The version a release tag names: the tag without one leading lower-case "v"; empty when it holds
// anything but ASCII letters, digits, ".", "-" and "+".
std::string versionFromTag(const std::string& tag);
// The package of a version: "OrvaneNewlume-<version>-linux-x64.zip".
std::string getPackageName(const std::string& version);

// ---- The signed release manifest ----
// A release publishes beside its package "<package>.manifest", lines of "key value":
//   "OrvaneNewlume release manifest 1", then "version", "package", "size" and "sha256" (64 small hex
// digits), each once; and "<package>.manifest.sig", the Ed25519 signature (64 bytes) of the
// manifest's bytes.
struct ReleaseManifest {
    std::string version;
    std::string package;
    uint64_t size = 0;
    uint8_t sha256[32] = {};
};
constexpr const char* releaseManifestFirstLine = "OrvaneNewlume release manifest 1";
// Largest manifest read (it is a few lines).
constexpr size_t maxReleaseManifestSize = 4096;
// False (with the reason in *error) for a text that is not a whole manifest.
bool parseReleaseManifest(const std::string& text, ReleaseManifest& manifest, std::string* error);
// A public key written as 64 hex digits; false for anything else.
bool parsePublicKey(const std::string& hex, uint8_t key[32]);
// Whether the signature is the key's Ed25519 signature of the bytes.
bool verifyReleaseSignature(const std::string& bytes, const std::string& signature, const uint8_t key[32]);
// Whether the file is a regular file of exactly that size with that SHA-256 (read in pieces).
bool checkPackageFile(const std::filesystem::path& path, uint64_t size, const uint8_t sha256[32]);

// ---- The package ----
// The two programs, found at the package's top or in one folder at its top.
constexpr const char* launcherProgramName = "ZembraLauncher";
constexpr const char* gameProgramFileName = "Zembra";
// Whether an entry path of a package may be unpacked: relative, "/" separators, no empty, "." or
// ".." piece, no backslash, colon or control character, pieces of at most 255 bytes.
bool isSafePackagePath(const std::string& path);
// Whether an entry's Unix mode (0 when the writer gave none) is that of a regular file.
bool isRegularEntryMode(uint32_t unixMode);
// The most bytes a package's entries may unpack to, all together.
constexpr uint64_t maxUnpackedPackageBytes = uint64_t(512) << 20;
// Unpacks the package into the folder (which must be empty or missing) by the ZIP reader. A package
// with an unsafe path, a link or another kind of entry that is not a regular file, two entries of
// one name, or entries whose recorded sizes add up past maxUnpackedPackageBytes is refused before
// anything is written; one with an entry that cannot be read is refused then (logged, with why). The two programs get mode
// 0755, other files 0644 unless their own mode lets them run.
bool unpackUpdatePackage(const std::filesystem::path& package, const std::filesystem::path& folder);
// The folder of the unpacked package that holds both programs (regular files): the root, else the
// first folder directly in it (by name) that does; empty when none.
std::filesystem::path findPackageFolder(const std::filesystem::path& root);

// ---- Replacing the program files ----
// Moves the regular files directly in the package folder (not "launcher.cfg", "UserData" or the
// folder's lock file, folderLockFileName) into the target folder, each by one rename over the one it
// replaces, which was first linked (or copied whole) into the folder for replaced files: a
// program's path never stands empty or cut. The journal file (written whole and synced) names each
// file kept aside once it is there whole, each file before it moves in, and each file before it is
// put back. On a failure every moved file is put back (logged file by file: restored, or not
// replaced at all) and the result is Unchanged; when something could not be put back it is
// LeftToRestore and the journal stays for the next start. After success (Replaced) the journal ends
// with "done".
enum class ProgramFilesResult { Replaced, Unchanged, LeftToRestore };
ProgramFilesResult replaceProgramFiles(const std::filesystem::path& packageFolder, const std::filesystem::path& oldFolder,
                                       const std::filesystem::path& target, const std::filesystem::path& journal);
// Puts back what the journal of an unfinished replacement moved (nothing for a finished one); a file
// that was never replaced only loses its copy aside, and one that a restore cut off had already put
// back is told so. True when every file is back as it was (the journal is then removed).
bool restoreFromJournal(const std::filesystem::path& journal, const std::filesystem::path& oldFolder,
                        const std::filesystem::path& target);
// The names of the files that an install's journal names (kept aside, moved in or being put back),
// each once, in the journal's order; none when it cannot be read or is damaged.
std::vector<std::string> journalFileNames(const std::filesystem::path& journal);
// Tests: called with each file's name just before its new file is renamed into the target folder;
// a false answer makes that move fail (null: none).
using ProgramFileMoveHook = bool (*)(const std::string& name);
void setProgramFileMoveHook(ProgramFileMoveHook hook);
// Tests: called with each file's name just before its old file is renamed back into the target
// folder; a false answer makes that rename fail as one across file systems does (null: none).
void setProgramFileRestoreHook(ProgramFileMoveHook hook);
// Tests: called after each step of a replacement: a file kept aside, a journal line written, a file
// moved in (null: none).
using ProgramFileStepHook = void (*)();
void setProgramFileStepHook(ProgramFileStepHook hook);

// ---- The updater's settings and its thread bodies ----
struct UpdaterSettings {
    std::string launcherFolder;     // the folder of the programs; empty: the updater is off
    std::string latestAddress;      // https address of the latest release's description (JSON)
    std::string downloadBase;       // https address ending in "/": a release's files under "v<version>/"
    std::string publicKeyHex;       // the release key (64 hex digits)
    std::string caFile;             // certificates to trust in place of the system's (tests)
    int32_t checkTimeLimit = 30;    // seconds
    int32_t packageTimeLimit = 600; // seconds
};
// The settings the launcher was built with and its own folder.
UpdaterSettings builtUpdaterSettings();
// Tests: the settings to use from now on (the built ones by default); the state goes back to 0
// and a closed gate opens again.
void setUpdaterSettings(const UpdaterSettings& settings);
// The "Update" folder inside the launcher's folder (empty when the folder is not known).
std::filesystem::path getUpdateFolder();
// Thread bodies, also run directly by tests: the check (state 1 before it) and the install of a
// version (state 5 before it).
void checkForUpdate();
void installUpdate(const std::string& version);
// Tests: sets the state as a finished check would (and the latest version).
void setUpdateStateForTests(int32_t state, const std::string& latestVersion);
