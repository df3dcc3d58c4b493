// Cases whose outcome depends on who runs them, run in a child as a player's account that is not
// root: as this account when it is not root, else as "nobody" (65534), so that a run as root meets
// the refusals a player's run meets.
#pragma once
#include <cerrno>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

enum class Account { ThisOne, Player };

// The player's account of such a run.
inline uid_t playerAccount() { return ::geteuid() == 0 ? 65534 : ::geteuid(); }

// In a forked child: enters `folder`, then becomes the account. The folders above `folder` may be
// closed to the player (a root's home): the child reaches what lies inside it by relative paths, so
// `folder` itself must let the player pass (mode 0711). False when either could not be done.
inline bool becomeAccount(Account account, const char* folder) {
    if (::chdir(folder) != 0)
        return false;
    if (account == Account::ThisOne || ::geteuid() != 0)
        return true;
    const gid_t group = 65534;
    return ::setgroups(0, nullptr) == 0 && ::setgid(group) == 0 && ::setuid(playerAccount()) == 0 && ::geteuid() != 0;
}

// Runs `body` in a forked child as that account in `folder` (becomeAccount). Gives body's result
// (0 to 124), 125 when the child could not become the account, else 128 and the signal that ended it.
inline int runInChildAs(Account account, const char* folder, const std::function<int()>& body) {
    std::fflush(stdout); // not written twice, by the child too
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(becomeAccount(account, folder) ? body() : 125);
    if (child < 0)
        return 125;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
