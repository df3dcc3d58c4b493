// A writer in another process that has made its temporary beside a file and is still writing it,
// as the launcher and the game do at the same moment. Optionally in a PID namespace of its own,
// where it is process 1, as in a sandbox that shares the user's folder.
#pragma once
#include "platform/crashReport.h"
#include "platform/fileWrites.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The reason a test that needs a namespace of its own gives where none can be made: a container
// whose root lacks CAP_SYS_ADMIN (a default Debian container), a system that restricts user
// namespaces. The README names it among the conditions a CI machine may have.
constexpr const char* kNamespacesRefused = "namespaces and mounts are refused here";

namespace runningWriterDetail {

inline void writeText(const char* file, const std::string& text) {
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        (void)!::write(fd, text.data(), text.size());
        ::close(fd);
    }
}

// Enters a user namespace mapping this user to itself, where an unprivileged process may then make
// a PID namespace; true when it could.
inline bool enterOwnUserNamespace() {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER) != 0)
        return false;
    writeText("/proc/self/setgroups", "deny");
    writeText("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
    writeText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    return true;
}

inline bool enterOwnPidNamespace(std::string& why) {
    if (::unshare(CLONE_NEWPID) == 0)
        return true;
    const int first = errno;
    if (enterOwnUserNamespace() && ::unshare(CLONE_NEWPID) == 0)
        return true;
    why = std::string(kNamespacesRefused) + " (a PID namespace: " + std::strerror(first) + ")";
    return false;
}

inline int waitedStatus(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

} // namespace runningWriterDetail

// Runs `body` in a child that is process 1 of a PID namespace of its own; its result, or -1 when
// no such namespace can be made here (with the reason in `why`).
inline int runInOwnPidNamespace(int (*body)(void*), void* argument, std::string& why) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return -1;
    const pid_t outer = ::fork();
    if (outer == 0) {
        ::close(report[0]);
        std::string reason;
        if (!runningWriterDetail::enterOwnPidNamespace(reason)) {
            (void)!::write(report[1], reason.data(), reason.size());
            ::_exit(255);
        }
        ::close(report[1]);
        const pid_t first = ::fork(); // process 1 of the new namespace
        if (first == 0)
            ::_exit(body(argument));
        ::_exit(first < 0 ? 255 : runningWriterDetail::waitedStatus(first));
    }
    ::close(report[1]);
    char buffer[256];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
        why.append(buffer, size_t(got));
    ::close(report[0]);
    if (outer < 0)
        return -1;
    const int status = runningWriterDetail::waitedStatus(outer);
    return why.empty() ? status : -1;
}

namespace runningWriterDetail {

struct WriterPipes {
    std::string path;
    int go, told;
};

// The writer's body: its temporary made, its name told, then on "go" its bytes and the rename.
inline int writeWhenTold(void* argument) {
    const WriterPipes& pipes = *static_cast<WriterPipes*>(argument);
    std::string temporary;
    const int fd = createTemporaryFor(pipes.path, 0644, temporary);
    if (fd < 0)
        return 3;
    const std::string name = temporary.substr(temporary.find_last_of('/') + 1) + "\n";
    (void)!::write(pipes.told, name.data(), name.size());
    ::close(pipes.told);
    char byte = 0;
    if (::read(pipes.go, &byte, 1) != 1)
        return 4; // told to stop without finishing
    const char bytes[] = "written = 1\n";
    if (!writeAll(fd, bytes, sizeof bytes - 1))
        return 5;
    const bool renamed = ::rename(temporary.c_str(), pipes.path.c_str()) == 0;
    ::close(fd);
    return renamed ? 0 : 6;
}


} // namespace


class RunningWriter {
public:
    enum class Place { SameNamespace, OwnPidNamespace };
    RunningWriter(const std::string& path, Place place = Place::SameNamespace);
    ~RunningWriter();
    RunningWriter(const RunningWriter&) = delete;
    RunningWriter& operator=(const RunningWriter&) = delete;
    // Whether it runs, holding its temporary; when not, why in `failure` (beginning with
    // kNamespacesRefused where no PID namespace can be made here).
    bool started() const { return !temporaryName.empty(); }
    // The temporary's file name (without folder), e.g. "launcher.cfg.tmp.1.0".
    const std::string& name() const { return temporaryName; }
    // Lets it finish: its bytes, then the rename over the file. True when the rename was made.
    bool finish();
    std::string failure;

private:
    pid_t process = -1;
    int go = -1, told = -1;
    std::string temporaryName;
};

inline RunningWriter::RunningWriter(const std::string& path, Place place) {
    int goPipe[2], toldPipe[2];
    if (::pipe2(goPipe, O_CLOEXEC) != 0 || ::pipe2(toldPipe, O_CLOEXEC) != 0) {
        failure = "no pipes";
        return;
    }
    process = ::fork();
    if (process == 0) {
        ::close(goPipe[1]);
        ::close(toldPipe[0]);
        runningWriterDetail::WriterPipes pipes{path, goPipe[0], toldPipe[1]};
        if (place == Place::SameNamespace)
            ::_exit(runningWriterDetail::writeWhenTold(&pipes));
        std::string why;
        const int result = runInOwnPidNamespace(runningWriterDetail::writeWhenTold, &pipes, why);
        if (result < 0) { // why, told in place of a name
            why = "!" + why + "\n";
            (void)!::write(pipes.told, why.data(), why.size());
        }
        ::_exit(result < 0 ? 7 : result);
    }
    ::close(goPipe[0]);
    ::close(toldPipe[1]);
    go = goPipe[1];
    told = toldPipe[0];
    // Up to its line end: the processes between it and this one hold the pipe open too.
    char byte = 0;
    while (::read(told, &byte, 1) == 1 && byte != '\n')
        temporaryName += byte;
    if (!temporaryName.empty() && temporaryName[0] == '!') {
        failure = temporaryName.substr(1);
        temporaryName.clear();
    } else if (temporaryName.empty())
        failure = place == Place::OwnPidNamespace ? "the writer could not start in a PID namespace of its own"
                                                  : "the writer could not make its temporary";
}

inline bool RunningWriter::finish() {
    if (process <= 0)
        return false;
    const char byte = 1;
    (void)!::write(go, &byte, 1);
    ::close(go);
    go = -1;
    const int status = runningWriterDetail::waitedStatus(process);
    process = -1;
    return status == 0;
}

inline RunningWriter::~RunningWriter() {
    if (go >= 0)
        ::close(go); // ends the writer without its rename
    if (told >= 0)
        ::close(told);
    if (process > 0)
        runningWriterDetail::waitedStatus(process);
}
