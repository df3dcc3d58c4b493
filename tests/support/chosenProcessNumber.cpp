#include "support/chosenProcessNumber.h"

#include "support/machinePace.h"

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kNextNumber = "/proc/sys/kernel/ns_last_pid";
// Numbers a test may run through: at a few tens of microseconds each, a few seconds.
constexpr long kNumbersToRunThrough = 65536;

long numberCount() {
    long count = 0;
    std::ifstream("/proc/sys/kernel/pid_max") >> count;
    return count;
}

// Makes `wanted` the next number given; false where this account may not.
bool chooseNext(pid_t wanted) {
    const int file = open(kNextNumber, O_WRONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const std::string last = std::to_string(wanted - 1);
    const bool written = write(file, last.data(), last.size()) == ssize_t(last.size());
    close(file);
    return written;
}

bool mayChooseNext() {
    long last = 0;
    std::ifstream(kNextNumber) >> last;
    return last > 0 && chooseNext(pid_t(last + 1)); // no change but for what started meanwhile
}

bool isRunning(pid_t pid) {
    struct stat folder;
    return stat(("/proc/" + std::to_string(pid)).c_str(), &folder) == 0;
}

} // namespace

std::string processNumberUnchosenWhy() {
    if (mayChooseNext() || numberCount() <= kNumbersToRunThrough)
        return "";
    return "process numbers cannot be chosen here: " + std::string(kNextNumber) +
           " is not this account's to write (root with CAP_SYS_ADMIN) and pid_max is " + std::to_string(numberCount());
}

pid_t startSleeperAt(pid_t wanted) {
    const long count = numberCount();
    const bool choosing = mayChooseNext();
    if (!choosing && count > kNumbersToRunThrough)
        return -1;
    PacedLimit limit(std::chrono::seconds(60));
    pid_t previous = 0;
    for (long started = 0; started <= count + 1000; ++started) {
        if (started % 1024 == 1023 && limit.expired())
            return -1;
        if (choosing && !chooseNext(wanted))
            return -1;
        // vfork: each number passed costs no copy of this process's memory.
        const pid_t child = vfork();
        if (child == 0) {
            if (getpid() == wanted)
                execlp("sleep", "sleep", "3600", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (child < 0)
            return -1;
        if (child == wanted)
            return waitpid(child, nullptr, WNOHANG) == 0 ? child : -1; // sleep did not start
        waitpid(child, nullptr, 0);
        // Passed: another process took it (numbers in use are skipped).
        const auto after = [count](pid_t from, pid_t to) { return (to - from + count) % count; };
        if (choosing ? isRunning(wanted) : previous > 0 && after(previous, wanted) < after(previous, child))
            return -1;
        previous = child;
    }
    return -1;
}
