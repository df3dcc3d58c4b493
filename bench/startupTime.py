#!/usr/bin/env python3
"""Start-up to the first presented frame: the game program on the demo data set against a bare SDL2
window with a GL 3.3 context that clears once and swaps (bench/bareWindow.cpp), in rounds that run
each once, one after the other. A preloaded library (bench/swapTimes.cpp) notes when each buffer
swap returns; a run's figures are times from just before its start. The bare window's is its one
swap. The program's first swap is the rendering library's start (it presents an empty back
buffer); its second is the first frame of the display layer's frame code, the program's first
presented frame. The program is stopped with SIGTERM once it has swapped past the line that starts
the title's fade-in, which also gives the time to the title's first frame. Goal: the first
presented frame at most 2 times the bare window's (median of the rounds' ratios).

Usage: startupTime.py <benchmark build folder> [rounds]"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from programRuns import demo_copy, report

TITLE_LINE = "[FADE] in:"
LIMIT_SECONDS = 20.0


def preloaded(stamps):
    """Whether the swap-time library was loaded into the last program run (it says so when loaded)."""
    try:
        with open(stamps) as f:
            return "loaded" in f.read().split("\n")
    except OSError:
        return False


def swap_times(path):
    try:
        with open(path) as f:
            return [float(line.split()[1]) for line in f if len(line.split()) == 2]
    except OSError:
        return []


def run_bare(bare, environment, stamps, library):
    start = time.monotonic()
    result = subprocess.run([bare], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=LIMIT_SECONDS, pass_fds=(library,))
    swaps = swap_times(stamps)
    if result.returncode != 0 or not swaps:
        return None
    return swaps[0] - start


def run_program(program, demo, environment, stamps, library):
    """Seconds to the first swap, the second and the first after the title's line, or None."""
    folder = demo_copy(demo, "zembra-start-")
    try:
        log = os.path.join(folder, "zembra.log")
        start = time.monotonic()
        child = subprocess.Popen([program, "--data", folder], cwd=folder, env=environment, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, pass_fds=(library,))
        title_seen = None
        try:
            while time.monotonic() - start < LIMIT_SECONDS and child.poll() is None:
                if title_seen is None:
                    try:
                        with open(log, errors="replace") as f:
                            if TITLE_LINE in f.read():
                                title_seen = time.monotonic()
                    except OSError:
                        pass
                elif any(t > title_seen for t in swap_times(stamps)):
                    break
                time.sleep(0.002)
        finally:
            if child.poll() is None:
                child.send_signal(signal.SIGTERM)
            try:
                child.wait(timeout=10)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()
        swaps = swap_times(stamps)
        if len(swaps) < 2 or title_seen is None:
            return None
        after = [t for t in swaps if t > title_seen]
        return swaps[0] - start, swaps[1] - start, (after[0] - start) if after else None
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    program = os.path.join(build, "ZembraSource", "game", "Zembra")
    demo = os.path.join(build, "demo")
    bare = os.path.join(build, "bench", "bareWindow")
    benchmark = "start-up to the first presented frame"
    goal = "<= 2 (program/bare window)"
    # The loader splits LD_PRELOAD at spaces and colons and knows no escape: the library is named by
    # a descriptor open on it, which each program inherits, whatever the build folder's path holds.
    try:
        library = os.open(os.path.join(build, "bench", "libswapTimes.so"), os.O_RDONLY)
    except OSError as error:
        report(benchmark, "-", f"no swap-time library ({error.strerror})", "-", goal, "no")
        return 1
    stamps = tempfile.NamedTemporaryFile(prefix="zembra-swaps-", delete=False).name
    environment = dict(os.environ, LD_PRELOAD=f"/proc/self/fd/{library}", ZEMBRA_SWAP_TIMES=stamps)
    environment.setdefault("SDL_VIDEODRIVER", "offscreen")
    environment.setdefault("SDL_AUDIODRIVER", "dummy")
    bares, starts, firsts, titles, ratios = [], [], [], [], []
    unloaded = None
    try:
        for _ in range(rounds):
            open(stamps, "w").close()
            b = run_bare(bare, environment, stamps, library)
            if not preloaded(stamps):
                unloaded = bare
                break
            open(stamps, "w").close()
            p = run_program(program, demo, environment, stamps, library)
            if not preloaded(stamps):
                unloaded = program
                break
            if b is None or p is None:
                continue
            bares.append(b)
            starts.append(p[0])
            firsts.append(p[1])
            if p[2] is not None:
                titles.append(p[2])
            ratios.append(p[1] / b)
    finally:
        os.unlink(stamps)
        os.close(library)
    if unloaded is not None:
        report(benchmark, "-", f"the swap-time library was not loaded into {unloaded}", "-", goal, "no")
        return 1
    if not ratios:
        report(benchmark, "-", "no run presented a frame", "-", goal, "no")
        return 1
    ms = lambda values: f"{statistics.median(values) * 1000:.0f} ms"
    listed = lambda values: ", ".join(f"{v * 1000:.0f}" for v in values) + " ms"
    print(f"{len(ratios)} rounds: bare window {listed(bares)}; the program's rendering library started "
          f"{listed(starts)}; its first frame {listed(firsts)}; the title's first frame {listed(titles)}")
    ratio = statistics.median(ratios)
    report(benchmark, ms(firsts), ms(bares) + " (bare window)", f"{ratio:.2f}", goal, "yes" if ratio <= 2 else "no")
    if titles:
        title_ratio = statistics.median(titles) / statistics.median(bares)
        report("start-up to the title's first frame", ms(titles), ms(bares) + " (bare window)", f"{title_ratio:.2f}", "-",
               "-")
    return 0


if __name__ == "__main__":
    sys.exit(main())
