# shellcheck shell=bash
# The machine's pace for the test scripts in bash: the rule of tests/support/machinePace.h (and of
# machinePace.py beside it). A wait that takes a second alone may take a minute on a machine busy with
# other work: its limit stretches with the load, read again at each look, the slowest pace seen
# counting, so that a slow machine makes a test slower, never red.
#   . machinePace.sh
#   pacedStart 60; until done || pacedExpired; do sleep 0.1; done

# Prints how many cores this process may run on: its CPU affinity, as sched_getaffinity(2) gives it
# (taskset asks that call), which the C++ and python forms count too; not `nproc`, which follows
# OMP_NUM_THREADS and OMP_THREAD_LIMIT. 1 when it cannot be read.
allowedCores() {
    local list range count=0 IFS=,
    list=$(taskset -c -p "$BASHPID" 2>/dev/null) || list=
    list=${list##*: } # "pid 123's current affinity list: 0-3,6"
    for range in $list; do
        if [[ $range =~ ^([0-9]+)-([0-9]+)$ ]]; then
            count=$((count + BASH_REMATCH[2] - BASH_REMATCH[1] + 1))
        elif [[ $range =~ ^[0-9]+$ ]]; then
            count=$((count + 1))
        fi
    done
    echo $((count > 0 ? count : 1))
}

# Prints how many times slower than alone the machine runs now: 1 on an idle machine, one more for
# each process per core that this process may run on (allowedCores) that was ready to run over the
# last minute (the load average). Tests of this rule name a file in ZEMBRA_LOADAVG_FILE that stands
# for /proc/loadavg.
machineSlowness() {
    local load=0 _
    { read -r load _ <"${ZEMBRA_LOADAVG_FILE:-/proc/loadavg}"; } 2>/dev/null
    load=${load%%.*}
    [[ $load =~ ^[0-9]{1,6}$ ]] || load=0 # not a number, or none a machine could have
    echo $((10#$load / $(allowedCores) + 1))
}

# pacedStart SECONDS: starts the script's limit of SECONDS on an idle machine (one at a time).
pacedStart() {
    pacedAlone=$1
    pacedBegun=${EPOCHREALTIME//[.,]/}
    pacedSlowness=$(machineSlowness)
}

# Whether the limit has run out; the pace is read again.
pacedExpired() {
    local now
    now=$(machineSlowness)
    [ "$now" -gt "$pacedSlowness" ] && pacedSlowness=$now
    [ $((${EPOCHREALTIME//[.,]/} - pacedBegun)) -ge $((pacedAlone * pacedSlowness * 1000000)) ]
}

# Prints what the limit has grown to, in seconds, for a failure's message.
pacedGranted() { echo $((pacedAlone * pacedSlowness)); }
