#!/usr/bin/env python3
"""Peak memory of a run of the game program on the demo data set: the program (the benchmark
build's, an optimised one) runs for a while (60 seconds unless told otherwise) on offscreen video
and dummy audio, at the title, and is stopped with SIGTERM; /usr/bin/time -v gives its largest
resident set. When heaptrack is installed, a second run beside the first one gives the peak of the
heap. There is no goal: the figures are for the record.

Usage: peakMemory.py <benchmark build folder> [seconds]"""
import os
import re
import shutil
import signal
import subprocess
import sys
import time

from programRuns import demo_copy, report


def descendants(pid):
    """Every process below pid."""
    found, queue = [], [pid]
    while queue:
        parent = queue.pop()
        try:
            with open(f"/proc/{parent}/task/{parent}/children") as f:
                children = [int(c) for c in f.read().split()]
        except OSError:
            children = []
        found += children
        queue += children
    return found


def program_below(pid, name):
    for child in descendants(pid):
        try:
            with open(f"/proc/{child}/comm") as f:
                if f.read().strip() == name:
                    return child
        except OSError:
            pass
    return None


def main():
    build = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    program = os.path.join(build, "ZembraSource", "game", "Zembra")
    demo = os.path.join(build, "demo")
    environment = dict(os.environ)
    environment.setdefault("SDL_VIDEODRIVER", "offscreen")
    environment.setdefault("SDL_AUDIODRIVER", "dummy")
    folders = [demo_copy(demo, "zembra-memory-")]
    runs = [subprocess.Popen(["/usr/bin/time", "-v", program, "--data", folders[0]], cwd=folders[0], env=environment,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)]
    heaptrack = shutil.which("heaptrack")
    if heaptrack:
        folders.append(demo_copy(demo, "zembra-memory-"))
        runs.append(subprocess.Popen([heaptrack, "-o", os.path.join(folders[1], "heap"), program, "--data", folders[1]],
                                     cwd=folders[1], env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     text=True))
    try:
        time.sleep(seconds)
        for run in runs:
            target = program_below(run.pid, "Zembra")
            if target:
                os.kill(target, signal.SIGTERM)
        outputs = [run.communicate(timeout=60) for run in runs]
        with open(os.path.join(folders[0], "zembra.log"), errors="replace") as f:
            log = f.read()
        ok = "[FADE] in:" in log and "Stopped by SIGTERM" in log
        match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", outputs[0][1] or "")
        if not match or not ok:
            report(f"peak memory, {seconds:.0f} s of the demo", "-", "the run did not reach the title or end by SIGTERM",
                   "-", "-", "no")
            return 1
        report(f"peak resident set, {seconds:.0f} s of the demo at the title", f"{int(match.group(1)) / 1024:.1f} MiB",
               "-", "-", "-", "-")
        if heaptrack:
            profile = next((os.path.join(folders[1], n) for n in os.listdir(folders[1]) if n.startswith("heap.")), None)
            printed = subprocess.run(["heaptrack_print", "-f", profile, "--print-peaks=0", "--print-allocators=0",
                                      "--print-temporary=0", "--print-leaks=0"], capture_output=True, text=True)
            peak = re.search(r"peak heap memory consumption: (\S+)", printed.stdout)
            if peak:
                report(f"peak heap (heaptrack), {seconds:.0f} s of the demo at the title", peak.group(1), "-", "-", "-", "-")
        return 0
    finally:
        for run in runs:
            if run.poll() is None:
                run.kill()
        for folder in folders:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
