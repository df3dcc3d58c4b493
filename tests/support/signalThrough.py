#!/usr/bin/env python3
"""Sends a signal to a process that a shell script holds by its /proc folder, open on a descriptor
this program inherits: the signal reaches that process, or none once it has ended and been reaped,
whatever process has taken its number since (a shell reaps its children as soon as they end, so a
number it knows may name another process by the time it signals it).

  signalThrough.py SIGNAL DESCRIPTOR     SIGNAL as kill names it (TERM, KILL)

Exits 0 when the signal was sent, 1 when the process is gone.
"""
import signal
import sys

try:
    signal.pidfd_send_signal(int(sys.argv[2]), getattr(signal, "SIG" + sys.argv[1]))
except OSError:
    sys.exit(1)
