// Processes where the system refuses some calls, by a seccomp filter that the process and those it
// starts keep: namespaces and mounts, as in a default container, whose root lacks CAP_SYS_ADMIN and
// whose filter refuses the calls that make them; or new processes, as at the process limit, which
// root would pass.
#pragma once
#include <cerrno>
#include <cstddef>
#include <endian.h>
#include <initializer_list>
#include <linux/filter.h>
#include <sched.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace refusedCalls {

enum class CloneRefused { WithAnyOfTheFlags, WithNoneOfTheFlags };

// From now on the calls fail with the error in this process and in those it starts, and so does a
// clone as the flags say (clone3, whose flags a filter cannot read, fails with ENOSYS, which makes
// the C library fall back to clone); false when the filter could not be set. Nothing is allocated:
// it may be called in a child forked from threads.
inline bool refuse(std::initializer_list<unsigned> calls, int error, unsigned flags, CloneRefused clone) {
    struct Filter {
        sock_filter steps[16];
        unsigned short size = 0;
        void push_back(sock_filter step) { steps[size++] = step; }
    } filter;
    if (calls.size() > sizeof filter.steps / sizeof filter.steps[0] - 8)
        return false;
    filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    // Each jump counts the steps it passes over to the answers at the end: allowed, refused, ENOSYS.
    unsigned char left = static_cast<unsigned char>(calls.size());
    for (const unsigned call : calls)
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, static_cast<unsigned char>(--left + 5), 0));
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 5, 0));
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 2));
    // The low half of the clone's flags.
    filter.push_back(
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args) + (__BYTE_ORDER == __LITTLE_ENDIAN ? 0 : 4)));
    if (clone == CloneRefused::WithAnyOfTheFlags)
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, flags, 1, 0));
    else
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, flags, 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(error) & SECCOMP_RET_DATA)));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)));
    const sock_fprog program{filter.size, filter.steps};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace refusedCalls

// From now on unshare, setns, mount and a clone into new namespaces fail in this process and in
// those it starts, with EPERM; false when the filter could not be set.
inline bool refuseNamespacesAndMounts() {
    return refusedCalls::refuse({__NR_unshare, __NR_setns, __NR_mount}, EPERM,
                                CLONE_NEWNS | CLONE_NEWUTS | CLONE_NEWIPC | CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET |
                                    CLONE_NEWCGROUP | CLONE_NEWTIME,
                                refusedCalls::CloneRefused::WithAnyOfTheFlags);
}

// From now on fork, vfork and a clone of a new process fail in this process and in those it starts
// with EAGAIN, as at the process limit; threads are made as before. False when the filter could not
// be set.
inline bool refuseNewProcesses() {
#if defined(__NR_fork)
    return refusedCalls::refuse({__NR_fork, __NR_vfork}, EAGAIN, CLONE_THREAD, refusedCalls::CloneRefused::WithNoneOfTheFlags);
#else
    // A system without these calls, where the C library forks through clone.
    return refusedCalls::refuse({}, EAGAIN, CLONE_THREAD, refusedCalls::CloneRefused::WithNoneOfTheFlags);
#endif
}
