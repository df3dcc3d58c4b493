#!/usr/bin/env python3
"""Peak memory of runs of the game program on the demo data set, each as long (60 seconds unless
told otherwise) and ended with SIGTERM, side by side:
- in play, when Xvfb and xdotool are installed: the program on a virtual X server, driven by real
  key events from what its log shows (through the title, the menu, the hero and the opening, then
  walking through the door and into the lantern, taking it and walking on);
- at the title on offscreen video;
- at the title under heaptrack, when it is installed, for the peak of the heap.
/usr/bin/time -v gives each run's largest resident set. Audio is the dummy driver. There is no
goal: the figures are for the record.

Usage: peakMemory.py <benchmark build folder> [seconds]"""
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

from programRuns import demo_copy, report

TITLE_LINE = "[FADE] in:"
OPENING_LINE = "[MAIN] Start routine: floor 7 room 1"
PLAY_LINE = "[MAIN] Start routine: floor 0 room 0, play"
INVENTORY_LINE = "[MLOOP] Inventory opened"
FOUND_LINE = "[INV] Object 1 offered"
SECOND_ROOM_LINE = "[MLOOP] Camera 0 of room 1"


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


def read_log(folder):
    try:
        with open(os.path.join(folder, "zembra.log"), errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def start_virtual_display():
    """An Xvfb server on a free display: (process, display name), or (None, None)."""
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        return None, None
    reader, writer = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(writer), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                              pass_fds=[writer], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(writer)
    number = b""
    with os.fdopen(reader, "rb") as pipe:
        number = pipe.readline().strip()
    if not number:
        server.kill()
        server.wait()
        return None, None
    return server, ":" + number.decode()


class Driver(threading.Thread):
    """Plays the program on the virtual display until told to stop, from what its log shows."""

    def __init__(self, display, folder, deadline):
        super().__init__(daemon=True)
        self.environment = dict(os.environ, DISPLAY=display)
        self.folder = folder
        self.deadline = deadline
        self.stopping = threading.Event()

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def hold(self, key, seconds):
        self.xdotool("keydown", key)
        self.stopping.wait(seconds)
        self.xdotool("keyup", key)

    def wait_for(self, line, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < min(end, self.deadline) and not self.stopping.is_set():
            if line in read_log(self.folder):
                return True
            self.stopping.wait(0.1)
        return False

    def run(self):
        if not self.wait_for(TITLE_LINE, 30):
            return
        self.xdotool("mousemove", "700", "400", "click", "1")  # the pointer's click gives the window the keys
        # Enter through the title, the menu's new game, the left hero and its description.
        for _ in range(12):
            if self.stopping.is_set() or OPENING_LINE in read_log(self.folder):
                break
            self.hold("Return", 0.3)
            self.stopping.wait(1.5)
        # One short Enter skips the opening.
        for _ in range(6):
            if not self.wait_for(OPENING_LINE, 1) or self.stopping.is_set() or PLAY_LINE in read_log(self.folder):
                break
            self.hold("Return", 0.05)
            self.stopping.wait(1.0)
        if not self.wait_for(PLAY_LINE, 10):
            return
        self.stopping.wait(1.0)
        if INVENTORY_LINE in read_log(self.folder):  # a held Enter reached the game
            self.hold("Escape", 0.2)
        # On through the door and into the lantern; take it; then walk about.
        walked = 0
        while not self.stopping.is_set() and walked < 12 and FOUND_LINE not in read_log(self.folder):
            self.hold("Up", 1.0)
            walked += 1
        self.hold("Return", 0.2)
        turns = ["Left", "Right"]
        while not self.stopping.is_set():
            self.hold(turns[walked % 2], 0.4)
            self.hold("Up", 1.5)
            walked += 1


def end_run(run, name="Zembra"):
    target = program_below(run.pid, name)
    if target:
        os.kill(target, signal.SIGTERM)


def peak_kilobytes(stderr):
    match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", stderr or "")
    return int(match.group(1)) if match else None


def main():
    build = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    program = os.path.join(build, "ZembraSource", "game", "Zembra")
    demo = os.path.join(build, "demo")
    offscreen = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    runs, folders = {}, {}
    server, display, driver = None, None, None
    heaptrack = shutil.which("heaptrack")
    try:
        folders["title"] = demo_copy(demo, "zembra-memory-")
        runs["title"] = subprocess.Popen(["/usr/bin/time", "-v", program, "--data", folders["title"]], cwd=folders["title"],
                                         env=offscreen, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        server, display = start_virtual_display()
        if server:
            folders["play"] = demo_copy(demo, "zembra-memory-")
            x11 = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="x11", DISPLAY=display)
            runs["play"] = subprocess.Popen(["/usr/bin/time", "-v", program, "--data", folders["play"]], cwd=folders["play"],
                                            env=x11, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            driver = Driver(display, folders["play"], time.monotonic() + seconds)
            driver.start()
        if heaptrack:
            folders["heap"] = demo_copy(demo, "zembra-memory-")
            runs["heap"] = subprocess.Popen([heaptrack, "-o", os.path.join(folders["heap"], "heap"), program, "--data",
                                             folders["heap"]], cwd=folders["heap"], env=offscreen,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(seconds)
        if driver:
            driver.stopping.set()
            driver.join()
        for run in runs.values():
            end_run(run)
        outputs = {name: run.communicate(timeout=60) for name, run in runs.items()}

        status = 0
        for name in ("play", "title"):
            if name not in runs:
                continue
            log = read_log(folders[name])
            peak = peak_kilobytes(outputs[name][1])
            reached = TITLE_LINE in log if name == "title" else PLAY_LINE in log
            where = "at the title" if name == "title" else "in play"
            if name == "play" and reached:
                steps = [("the second room", SECOND_ROOM_LINE), ("the lantern taken", "[INV] Object 1 offered (mode 0): taken")]
                seen = [what for what, line in steps if line in log]
                where += " (" + ", ".join(["the first room"] + seen) + ")"
            benchmark = f"peak resident set, {seconds:.0f} s of the demo {where}"
            if peak is None or not reached or "Stopped by SIGTERM" not in log:
                report(benchmark, "-", "the run did not get there or did not end by SIGTERM", "-", "-", "no")
                status = 1
                continue
            report(benchmark, f"{peak / 1024:.1f} MiB", "-", "-", "-", "-")
        if heaptrack:
            profile = next((os.path.join(folders["heap"], n) for n in os.listdir(folders["heap"]) if n.startswith("heap.")),
                           None)
            printed = subprocess.run(["heaptrack_print", "-f", profile, "--print-peaks=0", "--print-allocators=0",
                                      "--print-temporary=0", "--print-leaks=0"], capture_output=True, text=True) \
                if profile else None
            peak = re.search(r"peak heap memory consumption: (\S+)", printed.stdout) if printed else None
            if peak:
                report(f"peak heap (heaptrack), {seconds:.0f} s of the demo at the title", peak.group(1), "-", "-", "-", "-")
        return status
    finally:
        if driver:
            driver.stopping.set()
        for run in runs.values():
            if run.poll() is None:
                end_run(run)
                try:
                    run.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    run.kill()
                    run.wait()
        if server:
            server.terminate()
            server.wait()
        for folder in folders.values():
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
