# shellcheck shell=bash
# The machine's pace for the test scripts in bash: the rule of tests/support/machinePace.h (and of
# machinePace.py beside it). A wait that takes a second alone may take a minute on a machine busy with
# other work: its limit stretches with the load, read again at each look, the slowest pace seen
# counting, so that a slow machine makes a test slower, never red.
#   . machinePace.sh
#   pacedStart 60; until done || pacedExpired; do sleep 0.1; done

# Prints how many times slower than alone the machine runs now: 1 on an idle machine, one more for
# each process per core that this process may run on (`nproc`) that was ready to run over the last
# minute (the load average). Tests of this rule name a file in ZEMBRA_LOADAVG_FILE that stands for
# /proc/loadavg.
machineSlowness() {
    local load=0 _
    { read -r load _ <"${ZEMBRA_LOADAVG_FILE:-/proc/loadavg}"; } 2>/dev/null
    load=${load%%.*}
    [[ $load =~ ^[0-9]{1,6}$ ]] || load=0 # not a number, or none a machine could have
    echo $((10#$load / $(nproc) + 1))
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
