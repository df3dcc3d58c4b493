"""The machine's pace for the test scripts in python3: the rule of tests/support/machinePace.h (and
of machinePace.sh beside it). A wait that takes a second alone may take a minute on a machine busy
with other work: its limit stretches with the load, read again at each look, the slowest pace seen
counting, so that a slow machine makes a test slower, never red.

  import machinePace          (with this folder on sys.path)
  limit = machinePace.Limit(60)
  while not done() and not limit.expired(): ...
"""
import os
import time


def slowness():
    """How many times slower than alone the machine runs now: 1 on an idle machine, one more for each
    process per core that this process may run on (its CPU affinity, as sched_getaffinity gives it)
    that was ready to run over the last minute (the load average). Tests of this rule name a file in ZEMBRA_LOADAVG_FILE that
    stands for /proc/loadavg."""
    stand = os.environ.get("ZEMBRA_LOADAVG_FILE")
    try:
        if stand:
            with open(stand) as f:
                load = float(f.read().split()[0])
        else:
            load = os.getloadavg()[0]
    except (OSError, ValueError, IndexError):
        load = 0
    if not 0 <= load < 1e6:  # not a number, or none a machine could have
        load = 0
    return int(load) // max(len(os.sched_getaffinity(0)), 1) + 1


class Limit:
    """A limit that would take `alone` seconds on an idle machine."""

    def __init__(self, alone):
        self.start = time.monotonic()
        self.alone = alone
        self.slowness = slowness()

    def expired(self):
        self.slowness = max(self.slowness, slowness())
        return time.monotonic() - self.start >= self.alone * self.slowness

    def granted(self):
        """What the limit has grown to, in seconds, for a failure's message."""
        return self.alone * self.slowness
