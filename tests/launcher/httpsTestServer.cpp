/*
 * Runs a python script as a child process that serves a scratch folder's files over HTTPS on the
 * loopback address. The constructor makes the certificate first, then spawns the script and blocks
 * until it prints its port on a pipe. Each early return leaves the port at 0, which callers read
 * as not running. The pid is positive only while there is a child to end.
 */
#include "httpsTestServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace {

// The first line a child prints on the pipe; empty when it ends without one.
std::string readFirstLine(int fd) {
    std::string line;
    char c = 0;
    for (;;) {
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || c == '\n')
            return line;
        line += c;
    }
}

} // namespace

bool makeThrowAwayCertificate(const std::string& certificate, const std::string& key) {
    // The key is left without a passphrase, so nothing prompts for one. Clients match an IP
    // address against subjectAltName.
    return runCommand("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                      " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
                      shellQuoted(key) + " -out " + shellQuoted(certificate) + " 2>/dev/null") == 0;
}

HttpsTestServer::HttpsTestServer() {
    std::filesystem::create_directories(scratch.path() / "files");
    certificate = scratch.file("cert.pem");
    if (!makeThrowAwayCertificate(certificate, scratch.file("key.pem")))
        return;

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return;
    const std::string script = sourceDir() + "/tools/fixtures/httpsServer.py";
    const std::string files = scratch.file("files"), key = scratch.file("key.pem"), log = scratch.file("server.log");
    char* argv[] = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()), const_cast<char*>(files.c_str()),
                    const_cast<char*>(certificate.c_str()), const_cast<char*>(key.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child runs these in order: the pipe must become its standard output before both original
    // ends are closed.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int spawned = posix_spawnp(&pid, "python3", &actions, nullptr, argv, environ);
    // This process closes its write end next, or a child that died silently would never give end
    // of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        // A failed spawn leaves the pid unspecified, and stop() must not signal it.
        pid = -1;
        ::close(pipeEnds[0]);
        return;
    }
    port = std::atoi(readFirstLine(pipeEnds[0]).c_str()); // waits for the server to listen
    ::close(pipeEnds[0]);
}

HttpsTestServer::~HttpsTestServer() { stop(); }

std::string HttpsTestServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port) + "/" + path;
}

void HttpsTestServer::serve(const std::string& name, const std::vector<uint8_t>& bytes) const {
    scratch.write("files/" + name, bytes);
}

void HttpsTestServer::stop() {
    // kill() with 0 or -1 would reach a whole group of processes.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    // Makes the destructor's call harmless after an explicit stop().
    pid = -1;
}

std::string HttpsTestServer::serverLog() const { return scratch.readText("server.log"); }
