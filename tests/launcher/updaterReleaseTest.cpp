// The updater against a python HTTPS server of the test's own on 127.0.0.1: the check's states from
// the release description, its failures with libcurl's codes, and installs of releases signed by
// throw-away keys, good and refused.
#include "httpsTestServer.h"
#include "support/logCapture.h"
#include "support/machinePace.h"
#include "updaterTestKit.h"

#include "launcher/launcher.h"
#include "launcher/launcherPlay.h"
#include "launcher/launcherScreens.h"
#include "launcher/updater.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The updater works out a transfer's time limit once, when the transfer starts; a test's limit
// follows the machine's pace as the test runs. So the transfers a test waits for are given an hour,
// and this guard looks at the test's limit at the machine's pace every tenth of a second: once it
// has run out it cancels the transfers as the launcher's end does, and the test fails saying so.
class TransfersGuard {
public:
    explicit TransfersGuard(std::chrono::seconds alone)
        : limit(alone), watcher([this] {
              std::unique_lock<std::mutex> lock(mutex);
              while (!stopping && !limit.expired())
                  stopped.wait_for(lock, std::chrono::milliseconds(100));
              if (stopping)
                  return;
              pastLimit = "the test ran past its limit of " + std::to_string(limit.granted().count()) +
                          " s at the machine's pace: its transfers were cancelled";
              lock.unlock();
              waitWhileReplacingFiles();
          }) {}
    ~TransfersGuard() { stop(); }
    // Stops looking; what went past the limit, if anything did.
    std::string stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        stopped.notify_all();
        if (watcher.joinable())
            watcher.join();
        return pastLimit;
    }

private:
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    PacedLimit limit;
    std::string pastLimit;
    std::thread watcher; // last: it starts once the rest is there
};

class UpdaterRelease : public testing::Test {
protected:
    static constexpr int32_t anHour = 3600;
    UpdaterFilesHere files;
    HttpsTestServer server;
    InstalledLauncher installed;
    ReleaseKey key{installed.scratch, "release.pem"};
    UpdaterSettings settings;
    TransfersGuard guard{std::chrono::seconds(120)};

    void SetUp() override {
        ASSERT_TRUE(server.running()) << server.serverLog();
        ASSERT_FALSE(key.publicHex.empty());
        settings.launcherFolder = installed.folder().string();
        settings.latestAddress = server.url("latest.json");
        settings.downloadBase = server.url("");
        settings.publicKeyHex = key.publicHex;
        settings.caFile = server.caFile();
        settings.checkTimeLimit = anHour;
        settings.packageTimeLimit = anHour;
        setUpdaterSettings(settings);
    }
    void TearDown() override {
        EXPECT_EQ(guard.stop(), "") << files.log();
        waitWhileReplacingFiles();
        setUpdaterSettings(builtUpdaterSettings());
    }
    // Serves a package as the release of `version`: the package, and unless `signer` is null its
    // manifest (naming `manifestVersion`) and signature.
    void publish(const std::string& version, const std::string& package, const ReleaseKey* signer,
                 const std::string& manifestVersion) {
        ASSERT_FALSE(package.empty());
        const std::string name = "published/" + getPackageName(version);
        fs::create_directories(installed.scratch.path() / "published");
        fs::copy_file(package, installed.scratch.file(name), fs::copy_options::overwrite_existing);
        fs::remove(installed.scratch.file(name + ".manifest.sig"));
        if (signer) {
            ASSERT_EQ(signRelease(*signer, manifestVersion, installed.scratch.file(name)), 0);
        }
        for (const char* suffix : {"", ".manifest", ".manifest.sig"})
            if (fs::exists(installed.scratch.file(name + suffix)))
                server.serve("v" + version + "/" + getPackageName(version) + suffix, installed.scratch.read(name + suffix));
    }
    std::string newRelease(const std::string& version) {
        return makePackage(installed.scratch, version,
                           {{"ZembraLauncher", "new launcher " + version},
                            {"Zembra", "new game"},
                            {"libextra.so", std::string(50000, 'n')},
                            {"launcher.cfg", "package's settings"},
                            {"UserData/Orvane/Saves/save1", "package's save"}});
    }
    // Waits for a started check or install to end (the state it shows), then joins its thread.
    int32_t stateAfterThread() {
        while (getUpdateState() == 1 || getUpdateState() == 5)
            usleep(2000);
        return getUpdateState();
    }
};

} // namespace

TEST_F(UpdaterRelease, TheCheckTakesTheStateFromTheReleaseDescription) {
    const std::string listed = R"(, "assets": [{"name": "OrvaneNewlume-1.0.5-linux-x64.zip"}]})";
    struct Case {
        std::string answer;
        int32_t state;
        const char* line;
        const char* latest;
    };
    const Case cases[] = {
        {R"({"tag_name": "v1.0.5")" + listed, 3, "Update: latest release v1.0.5 (newer)\n", "1.0.5"},
        {R"({"tag_name": "v1.0.5"})", 2, "Update: latest release v1.0.5 (newer, its package is not ready yet)\n", "1.0.5"},
        {R"({"tag_name": "1.0.4"})", 2, "Update: latest release 1.0.4 (not newer)\n", "1.0.4"},
        {R"({"tag_name": "v1.0.4")" + listed, 2, "Update: latest release v1.0.4 (not newer)\n", "1.0.4"},
        {R"({"tag_name": ""})", 4, "Update: ERROR: the release's tag_name \"\" is not a version\n", ""},
        {R"({"name": "v1.0.5"})", 4, "Update: ERROR: the release's answer has no tag_name\n", ""},
        // The tag is the top-level object's, its escapes decoded.
        {R"({"author": {"tag_name": "v9.9.9"}, "assets": [{"tag_name": "v9"}], "tag_name": "v1.0.\u0035")" + listed, 3,
         "Update: latest release v1.0.5 (newer)\n", "1.0.5"},
        {R"({"author": {"tag_name": "v9.9.9"}})", 4, "Update: ERROR: the release's answer has no tag_name\n", ""},
        {R"({"tag\u005fname": "v1.0.4"})", 2, "Update: latest release v1.0.4 (not newer)\n", "1.0.4"},
        {R"({"tag_name": 105})", 4, "Update: ERROR: the release's tag_name is not a string\n", ""},
        {R"({"tag_name": "v1.0.5")", 4,
         "Update: ERROR: the release's answer is not a JSON object (at its end: a \",\" or \"}\" was expected)\n", ""},
        {R"(<html>"tag_name": "v1.0.5"</html>)", 4,
         "Update: ERROR: the release's answer is not a JSON object (at byte 0: a \"{\" was expected)\n", ""},
        {R"({"tag_name": "v1.0.5-\ud83d\ude00"})", 4,
         "Update: ERROR: the release's tag_name \"v1.0.5-\xf0\x9f\x98\x80\" is not a version\n", ""},
        {R"({"tag_name": "v1.0.5-\udc00"})", 4,
         "Update: ERROR: the release's tag_name \"v1.0.5-\xef\xbf\xbd\" is not a version\n", ""},
        // A tag that is there but names no version is told whole, what it holds escaped.
        {R"({"tag_name": "v"})", 4, "Update: ERROR: the release's tag_name \"v\" is not a version\n", ""},
        {R"({"tag_name": "v1.0/5"})", 4, "Update: ERROR: the release's tag_name \"v1.0/5\" is not a version\n", ""},
        {std::string("{\"tag_name\": \"v1.0.5\0.1\"}", 25), 4,
         "Update: ERROR: the release's tag_name \"v1.0.5\\x00.1\" is not a version\n", ""},
        {R"({"tag_name": "v1.0.5\u0000"})", 4, "Update: ERROR: the release's tag_name \"v1.0.5\\x00\" is not a version\n", ""},
    };
    for (const Case& c : cases) {
        setUpdateStateForTests(0, "");
        server.serve("latest.json", bytesOf(c.answer));
        startUpdateCheck();
        EXPECT_EQ(stateAfterThread(), c.state) << c.answer;
        EXPECT_EQ(getLatestVersion(), c.latest) << c.answer;
        EXPECT_NE(files.log().find(c.line), std::string::npos) << c.answer << "\n" << files.log();
    }
}

TEST_F(UpdaterRelease, AFailedCheckLogsLibcurlsCode) {
    struct Case {
        std::string address;
        int32_t timeLimit;
        const char* code;
    };
    const Case cases[] = {
        {server.url("missing.json"), anHour, "(curl 22)"},
        {server.url("slow/latest.json"), 1, "(curl 28)"}, // the check's own time limit runs out
        {server.url("redirect-http/latest.json"), anHour, "(curl 1)"},
    };
    server.serve("latest.json", bytesOf(R"({"tag_name": "v1.0.5"})"));
    for (const Case& c : cases) {
        settings.latestAddress = c.address;
        settings.checkTimeLimit = c.timeLimit;
        setUpdaterSettings(settings);
        checkForUpdate();
        EXPECT_EQ(getUpdateState(), 4) << c.address;
        EXPECT_NE(files.log().find(c.address + " failed " + c.code), std::string::npos) << files.log();
    }
    server.stop();
    settings.latestAddress = server.url("latest.json");
    setUpdaterSettings(settings);
    checkForUpdate();
    EXPECT_EQ(getUpdateState(), 4);
    EXPECT_NE(files.log().find("failed (curl 7)"), std::string::npos);

    // Without the release's address, or without the launcher's folder, there is no check.
    settings.latestAddress.clear();
    setUpdaterSettings(settings);
    checkForUpdate();
    EXPECT_EQ(getUpdateState(), 4);
    EXPECT_NE(files.log().find("Update: no release address was built in, no check"), std::string::npos);
    setUpdaterSettings(UpdaterSettings{});
    checkForUpdate();
    removeUpdateLeftovers();
    EXPECT_EQ(getUpdateState(), 4);
    EXPECT_NE(files.log().find("Update: the launcher's folder is not known, the updater is off"), std::string::npos);
}

// A start that finds no display ends its update check before it says so: the check's last line
// (here its transfer, stopped as it waited for an answer) comes before the launcher's error, which
// is the log's last line. The launcher runs in a child process of its own (it ends SDL).
TEST_F(UpdaterRelease, AStartWithoutADisplayEndsTheCheckBeforeItsLastLine) {
    // No whole answer until the client goes (the answer is there: a missing one is refused at once).
    server.serve("latest.json", bytesOf(R"({"tag_name": "v1.0.5"})"));
    settings.latestAddress = server.url("slow/latest.json");
    setUpdaterSettings(settings);
    guard.stop(); // the child has no thread but its own; its run is the entry's to bound
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
            unsetenv(name);
        char program[] = "ZembraLauncher";
        char* argv[] = {program, nullptr};
        _exit(launcherMain(1, argv));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string log = files.log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << log;
    EXPECT_NE(log.find("Update: looking for a newer version than 1.0.4\n"), std::string::npos) << log;
    // The check its own end cancelled is told as stopped, not as a failed download.
    EXPECT_NE(log.find("Update: download of " + settings.latestAddress + " stopped: the launcher is closing\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Update: ERROR"), std::string::npos) << log;
    EXPECT_EQ(lastLineOf(log),
              "ERROR: could not create the window: no display was found (neither an X server nor Wayland answered)\n")
        << log;
}

TEST_F(UpdaterRelease, ASignedNewerReleaseReplacesTheProgramFiles) {
    const std::string package = newRelease("1.0.5");
    publish("1.0.5", package, &key, "1.0.5");
    setUpdateStateForTests(3, "1.0.5");
    startUpdateInstall();
    ASSERT_EQ(stateAfterThread(), 6) << files.log();
    EXPECT_NE(files.log().find("Update: done, the launcher must be opened again"), std::string::npos);
    for (const char* name : {"ZembraLauncher", "Zembra", "libextra.so"}) {
        const std::string member = std::string("OrvaneNewlume-1.0.5/") + name;
        EXPECT_EQ(sha256Of((installed.folder() / name).string()),
                  commandOutput("unzip -p " + shellQuoted(package) + " " + shellQuoted(member) + " | sha256sum | cut -c1-64"))
            << name;
    }
    EXPECT_EQ(access((installed.folder() / "ZembraLauncher").c_str(), X_OK), 0);
    EXPECT_EQ(access((installed.folder() / "Zembra").c_str(), X_OK), 0);
    EXPECT_EQ(installed.scratch.readText("install/launcher.cfg"), "player's settings");
    EXPECT_EQ(installed.scratch.readText("install/UserData/Orvane/Saves/save1"), "player's save");
    EXPECT_FALSE(fs::exists(installed.update() / "new"));
    EXPECT_FALSE(fs::exists(installed.update() / getPackageName("1.0.5")));

    // Installed is final for the run; the next start removes the replaced files.
    startUpdateCheck();
    startUpdateInstall();
    EXPECT_EQ(getUpdateState(), 6);
    removeUpdateLeftovers();
    EXPECT_FALSE(fs::exists(installed.update()));
    EXPECT_NE(files.log().find("Update: leftovers of the last update removed"), std::string::npos);
}

TEST_F(UpdaterRelease, AReleaseThatDoesNotHoldChangesNothing) {
    ScratchFolder bad;
    const ReleaseKey other(bad, "other.pem");
    bad.write("linked/ZembraLauncher", std::string("x"));
    ASSERT_EQ(symlink("/etc/passwd", bad.file("linked/Zembra").c_str()), 0);
    const std::string changed = newRelease("1.0.5");
    struct Case {
        const char* what;
        std::string version; // each case its own release, so that nothing of another is served
        std::string package;
        const ReleaseKey* signer;
        std::string manifestVersion;
        const char* line;
    };
    const Case cases[] = {
        {"one byte changed", "1.0.5", changed, &key, "1.0.5", "the package does not match its manifest"},
        {"unsigned", "1.0.6", newRelease("1.0.6"), nullptr, "1.0.6", ".manifest failed (curl 22)"},
        {"another key", "1.0.7", newRelease("1.0.7"), &other, "1.0.7", "signature does not match"},
        {"another version", "1.0.8", newRelease("1.0.8"), &key, "1.0.9", "the manifest is of another release (1.0.9)"},
        {"an older version", "1.0.3", newRelease("1.0.3"), &key, "1.0.3", "1.0.3 is not newer than 1.0.4"},
        {"..", "1.0.10", zipOfNames(bad, "dots.zip", {"ZembraLauncher", "../Zembra"}), &key, "1.0.10",
         "an entry outside its folder: ../Zembra"},
        {"absolute", "1.0.11", zipOfNames(bad, "absolute.zip", {"ZembraLauncher", "/tmp/Zembra"}), &key, "1.0.11",
         "an entry outside its folder: /tmp/Zembra"},
        {"link", "1.0.12", zipOfFolder(bad, "link.zip", "linked", "-y"), &key, "1.0.12",
         "a link or another entry that is not a file: Zembra"},
        {"no programs", "1.0.13", zipOfNames(bad, "none.zip", {"a/b/ZembraLauncher", "a/b/Zembra"}), &key, "1.0.13",
         "the package has no ZembraLauncher and Zembra"},
    };
    const std::string before = installed.sums();
    for (const Case& c : cases) {
        publish(c.version, c.package, c.signer, c.manifestVersion);
        if (c.package == changed) { // one byte changed after signing
            std::vector<uint8_t> bytes = installed.scratch.read("published/" + getPackageName("1.0.5"));
            bytes[bytes.size() / 2] ^= 0x20;
            server.serve("v1.0.5/" + getPackageName("1.0.5"), bytes);
        }
        setUpdateStateForTests(7, c.version);
        startUpdateInstall();
        EXPECT_EQ(stateAfterThread(), 7) << c.what;
        EXPECT_EQ(installed.sums(), before) << c.what;
        const std::string log = files.log();
        EXPECT_NE(log.find(c.line), std::string::npos) << c.what << "\n" << log;
        EXPECT_NE(log.rfind("Update: failed, nothing was changed"), std::string::npos) << c.what;
        EXPECT_FALSE(fs::exists(installed.update() / "new")) << c.what;
        EXPECT_FALSE(fs::exists(installed.update() / getPackageName(c.version))) << c.what;
    }
}

// The version an install names in its lines is shown whole, and so is the address it fetches.
TEST_F(UpdaterRelease, TheInstallsLinesShowTheWholeVersion) {
    setUpdateStateForTests(7, std::string("1.0.20\0x", 8));
    startUpdateInstall();
    EXPECT_EQ(stateAfterThread(), 7);
    const std::string log = files.log();
    EXPECT_NE(log.find("\nUpdate: installing 1.0.20\\x00x\n"), std::string::npos) << log;
    EXPECT_NE(log.find("/v1.0.20\\x00x/" + getPackageName("1.0.20\\x00x") + ".manifest failed"), std::string::npos) << log;
}

TEST_F(UpdaterRelease, TheEndCancelsTransfersAndNoInstallMovesFilesAfterIt) {
    // A check waiting on a server that never answers ends with the launcher.
    server.serve("latest.json", bytesOf(R"({"tag_name": "v1.0.5"})"));
    settings.latestAddress = server.url("slow/latest.json");
    setUpdaterSettings(settings);
    startUpdateCheck();
    waitWhileReplacingFiles();
    EXPECT_EQ(getUpdateState(), 4);
    EXPECT_NE(files.log().find("Update: download of " + settings.latestAddress + " stopped: the launcher is closing\n"),
              std::string::npos)
        << files.log();
    EXPECT_EQ(files.log().find("ERROR"), std::string::npos) << files.log();

    // Once the launcher is closing no check or install starts.
    setUpdateStateForTests(7, "1.0.5");
    startUpdateInstall();
    startUpdateCheck();
    EXPECT_EQ(getUpdateState(), 7);
}

namespace {

std::atomic<bool> closerStarted{false}, closerCalling{false}, closerDone{false}, closedWhileMoving{false};
std::thread closer; // set on the install's thread; read once closerStarted says it is

// In the install's thread before each file moves in: the first starts the launcher's end on another
// thread, the last waits until that end is under way; none may see it finished.
bool closeWhileMoving(const std::string& name) {
    if (name == "Zembra") {
        closer = std::thread([] {
            closerCalling.store(true);
            waitWhileReplacingFiles();
            closerDone.store(true);
        });
        closerStarted.store(true);
    }
    if (name == "libextra.so")
        while (!closerCalling.load())
            usleep(1000);
    if (closerDone.load())
        closedWhileMoving.store(true);
    return true;
}

} // namespace

TEST_F(UpdaterRelease, TheEndWaitsForFilesBeingMoved) {
    publish("1.0.5", newRelease("1.0.5"), &key, "1.0.5");
    setProgramFileMoveHook(closeWhileMoving);
    setUpdateStateForTests(3, "1.0.5");
    startUpdateInstall();
    while (!closerStarted.load() && getUpdateState() == 5)
        usleep(1000);
    ASSERT_TRUE(closer.joinable()) << files.log();
    closer.join();
    setProgramFileMoveHook(nullptr);
    EXPECT_TRUE(closerDone.load());
    EXPECT_FALSE(closedWhileMoving.load());
    EXPECT_EQ(getUpdateState(), 6) << files.log();
    EXPECT_EQ(installed.scratch.readText("install/Zembra"), "new game");
}

namespace {

// Pipes between the test and a launcher it runs in a child process: the child says when its install
// stands between two files, then waits for the test's word to go on.
int standing[2] = {-1, -1}, goOn[2] = {-1, -1};

// In the child: says that it stands, and waits for the test's word to go on; false when either fails.
bool standUntilToldToGoOn() {
    const char byte = 1;
    char answer = 0;
    return write(standing[1], &byte, 1) == 1 && read(goOn[0], &answer, 1) == 1;
}

bool standBeforeTheSecondFile(const std::string& name) { return name != "ZembraLauncher" || standUntilToldToGoOn(); }

} // namespace

// Two launchers of one folder: while the first installs, the second's start leaves the update and
// the program files alone, and so does its own install; the first's install then finishes, or, when
// it is killed, the next start undoes it.
TEST_F(UpdaterRelease, ASecondLauncherLeavesAnInstallUnderWayAlone) {
    publish("1.0.5", newRelease("1.0.5"), &key, "1.0.5");
    for (const bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "the first launcher killed" : "the first launcher going on");
        const std::string before = installed.sums();
        ASSERT_EQ(pipe(standing), 0);
        ASSERT_EQ(pipe(goOn), 0);
        const pid_t first = fork();
        ASSERT_GE(first, 0);
        if (first == 0) {
            setProgramFileMoveHook(standBeforeTheSecondFile);
            installUpdate("1.0.5");
            _exit(getUpdateState() == 6 ? 0 : 1);
        }
        close(standing[1]);
        close(goOn[0]);
        char byte = 0;
        ASSERT_EQ(read(standing[0], &byte, 1), 1) << files.log();
        const std::string halfway = installed.sums();
        EXPECT_NE(halfway, before);

        // The second launcher.
        removeUpdateLeftovers();
        EXPECT_EQ(installed.sums(), halfway);
        EXPECT_TRUE(fs::exists(installed.journal()));
        EXPECT_NE(files.log().find("Update: another launcher is installing an update or clearing up after one: its files "
                                   "and the program files are left alone\n"),
                  std::string::npos)
            << files.log();
        installUpdate("1.0.5");
        EXPECT_EQ(getUpdateState(), 8);
        EXPECT_EQ(installed.sums(), halfway);
        EXPECT_NE(files.log().find("Update: another launcher is installing an update or clearing up after one: nothing was "
                                   "changed\n"),
                  std::string::npos);

        int status = 0;
        if (killed)
            kill(first, SIGKILL);
        else
            EXPECT_EQ(write(goOn[1], &byte, 1), 1);
        ASSERT_EQ(waitpid(first, &status, 0), first);
        close(standing[0]);
        close(goOn[1]);
        if (killed) {
            EXPECT_TRUE(WIFSIGNALED(status));
            removeUpdateLeftovers();
            EXPECT_EQ(installed.sums(), before);
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << files.log();
            EXPECT_EQ(installed.scratch.readText("install/Zembra"), "new game");
            EXPECT_EQ(installed.scratch.readText("install/ZembraLauncher"), "new launcher 1.0.5");
            removeUpdateLeftovers();
        }
        EXPECT_FALSE(fs::exists(installed.update())) << files.log();
        EXPECT_EQ(files.log().find("COULD NOT BE RESTORED"), std::string::npos) << files.log();
    }
}

namespace {

bool standAtTheFirstRestore(const std::string&) {
    static bool stood = false;
    if (stood)
        return true;
    stood = true;
    return standUntilToldToGoOn();
}

// Runs the body in a child process that says through `standing` when it stands, and waits there
// for the test's word through `goOn`; the child's pid once it stands, or -1.
pid_t runUntilItStands(void (*body)()) {
    if (pipe(standing) != 0 || pipe(goOn) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    close(standing[1]);
    close(goOn[0]);
    char byte = 0;
    const bool stood = child > 0 && read(standing[0], &byte, 1) == 1;
    close(standing[0]);
    return stood ? child : -1;
}

} // namespace

// A launcher that meets another one clearing up after an install cut off leaves it alone, and its
// words do not say that the other is installing.
TEST_F(UpdaterRelease, AnInstallMetWhileAnotherLauncherClearsUpTellsBothWhatItMayBeDoing) {
    publish("1.0.5", newRelease("1.0.5"), &key, "1.0.5");
    const std::string before = installed.sums();
    const pid_t installer = runUntilItStands([] {
        setProgramFileMoveHook(standBeforeTheSecondFile);
        installUpdate("1.0.5");
    });
    ASSERT_GT(installer, 0) << files.log();
    close(goOn[1]);
    int status = 0;
    kill(installer, SIGKILL);
    ASSERT_EQ(waitpid(installer, &status, 0), installer);
    ASSERT_TRUE(fs::exists(installed.journal()));

    const pid_t sweeper = runUntilItStands([] {
        setProgramFileRestoreHook(standAtTheFirstRestore);
        removeUpdateLeftovers();
    });
    ASSERT_GT(sweeper, 0) << files.log();
    installUpdate("1.0.5");
    EXPECT_EQ(getUpdateState(), 8);
    const std::string log = files.log();
    EXPECT_NE(log.find("Update: another launcher is installing an update or clearing up after one: nothing was changed\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("another launcher is installing an update:"), std::string::npos) << log;
    const char byte = 1;
    EXPECT_EQ(write(goOn[1], &byte, 1), 1);
    close(goOn[1]);
    ASSERT_EQ(waitpid(sweeper, &status, 0), sweeper);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(installed.sums(), before) << files.log();
    EXPECT_FALSE(fs::exists(installed.update())) << files.log();
}

// An install whose undoing failed says so, in the log and in the popup's state, in place of
// "nothing was changed".
TEST_F(UpdaterRelease, AnInstallThatCouldNotBeUndoneSaysSo) {
    publish("1.0.5", newRelease("1.0.5"), &key, "1.0.5");
    lostOldFile = installed.update() / "old/Zembra";
    setProgramFileMoveHook(loseTheOldGameAndFailTheLauncher);
    setUpdateStateForTests(3, "1.0.5");
    startUpdateInstall();
    EXPECT_EQ(stateAfterThread(), 9);
    setProgramFileMoveHook(nullptr);
    const std::string log = files.log();
    EXPECT_NE(log.find("Update: failed, and program files could not be put back: the next start restores them\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("nothing was changed"), std::string::npos) << log;
}
