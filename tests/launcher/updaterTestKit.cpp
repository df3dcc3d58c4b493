/*
 * Builds the inputs of the updater's tests by running openssl, sha256sum, zip, python3 and the
 * release script through the shell, with paths and entry names passed through shellQuoted. Package
 * files are first staged in the scratch folder and then zipped from there, and the ZIP builders
 * report failure by an empty path. InstalledLauncher lays out an old installation, unpacks a newer
 * release beside it and lists checksums, so that a test can compare the folder before and after an
 * install.
 */
#include "updaterTestKit.h"

#include "launcher/updater.h"

#include <gtest/gtest.h>

// When openssl fails, publicHex stays empty, and the script is not asked for a key that does not
// exist.
ReleaseKey::ReleaseKey(const ScratchFolder& scratch, const std::string& name) : path(scratch.file(name)) {
    if (runCommand("openssl genpkey -algorithm ed25519 -out " + shellQuoted(path)) == 0)
        publicHex = commandOutput(shellQuoted(sourceDir() + "/tools/release/signRelease.sh") + " --public-key " +
                                  shellQuoted(path) + " | tr -d '\\n'");
}

int signRelease(const ReleaseKey& key, const std::string& version, const std::string& package) {
    return runCommand(shellQuoted(sourceDir() + "/tools/release/signRelease.sh") + " " + shellQuoted(key.path) + " " +
                      shellQuoted(version) + " " + shellQuoted(package));
}

std::string sha256Of(const std::string& path) { return commandOutput("sha256sum " + shellQuoted(path) + " | cut -c1-64"); }

std::string makePackage(const ScratchFolder& scratch, const std::string& version,
                        const std::vector<std::pair<std::string, std::string>>& files) {
    // The staging folder holds nothing but the top folder, so that is what the ZIP has at its
    // root: for version 1.0.5, Zembra becomes the entry OrvaneNewlume-1.0.5/Zembra.
    const std::string top = "OrvaneNewlume-" + version;
    for (const auto& [name, contents] : files)
        scratch.write("release-" + version + "/" + top + "/" + name, contents);
    return zipOfFolder(scratch, getPackageName(version), "release-" + version, "");
}

std::string zipOfNames(const ScratchFolder& scratch, const std::string& zip, const std::vector<std::string>& names) {
    // writestr takes names that need not exist on disk, so a ZIP can hold entries such as "../x"
    // that zipping a folder would not give.
    std::string command = "python3 -c 'import sys, zipfile\n"
                          "with zipfile.ZipFile(sys.argv[1], \"w\") as z:\n"
                          "    [z.writestr(n, b\"x\") for n in sys.argv[2:]]' " +
                          shellQuoted(scratch.file(zip));
    for (const std::string& name : names)
        command += " " + shellQuoted(name);
    return runCommand(command) == 0 ? scratch.file(zip) : std::string();
}

std::string zipOfFolder(const ScratchFolder& scratch, const std::string& zip, const std::string& folder,
                        const std::string& options) {
    // The cd makes entry names relative to the folder. The options go in unquoted, so one string
    // can carry several of them or none.
    return runCommand("cd " + shellQuoted(scratch.file(folder)) + " && zip -q -r -X " + options + " " +
                      shellQuoted(scratch.file(zip)) + " .") == 0
               ? scratch.file(zip)
               : std::string();
}

InstalledLauncher::InstalledLauncher() {
    // These five names come again in unpackedRelease with other contents, so sums() shows which
    // files an install replaced.
    scratch.write("install/ZembraLauncher", std::string("old launcher"));
    scratch.write("install/Zembra", std::string("old game"));
    scratch.write("install/libextra.so", std::string("old library"));
    scratch.write("install/launcher.cfg", std::string("player's settings"));
    scratch.write("install/UserData/Orvane/Saves/save1", std::string("player's save"));
}

std::string InstalledLauncher::sums() const {
    // Pruned paths never reach -print. The C locale fixes the sort order on each machine, and -d
    // '\n' keeps names with spaces whole.
    return commandOutput("cd " + shellQuoted(folder().string()) +
                         " && find . \\( -path ./Update -o -path ./zembra.lock \\) -prune -o -type f -print | LC_ALL=C sort | "
                         "xargs -d '\\n' sha256sum");
}

std::filesystem::path InstalledLauncher::unpackedRelease() const {
    const std::string package = makePackage(scratch, "1.0.5",
                                            {{"ZembraLauncher", "new launcher"},
                                             {"Zembra", "new game"},
                                             {"libextra.so", "new library"},
                                             {"launcher.cfg", "package's settings"},
                                             {"zembra.lock", "package's lock"},
                                             {"UserData/Orvane/Saves/save1", "package's save"}});
    EXPECT_TRUE(unpackUpdatePackage(package, update() / "new"));
    return findPackageFolder(update() / "new");
}

// The hook is handed just a file name, so a test sets this path before the install starts.
std::filesystem::path lostOldFile;

// True lets a move go ahead. The old game is removed before the false is returned, so it is
// already gone when the install starts to undo its moves.
bool loseTheOldGameAndFailTheLauncher(const std::string& name) {
    if (name != "ZembraLauncher")
        return true;
    std::filesystem::remove(lostOldFile);
    return false;
}
