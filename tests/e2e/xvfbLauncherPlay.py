#!/usr/bin/env python3
"""Plays the launcher and the game it starts on a virtual X server, as a player with the mouse: the
launcher opens with the second demo as Orvane's data folder, its dot shows the folder valid (green),
a click on PLAY (and on "play anyway" when it asks about the files) starts the game program, whose
first menu appears; the game's window is then closed as a window manager closes it.

  xvfbLauncherPlay.py PROGRAM_FOLDER DEMO_FOLDER WORK_FOLDER

PROGRAM_FOLDER holds ZembraLauncher and Zembra. The demo is copied into WORK_FOLDER/demo and the
launcher's and the game's files go under WORK_FOLDER/home (XDG_DATA_HOME). The programs' terminal
output goes to WORK_FOLDER/out.txt; the steps reached to steps.txt; the findings to result.txt
("name value" lines: the green pixels of the dot, the exit status of the launcher and of the game).
This process is the programs' subreaper, so the game started by the launcher is its child too and its
exit status is known. Every wait is on what a log or the screen shows, within a minute at the
machine's pace (tests/support/machinePace.py: the load read again while it waits). Exits 0 when it
got through, 1 where it could not (steps.txt says why).
"""
import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import machinePace  # noqa: E402

program_folder, demo, work = sys.argv[1:4]
home = os.path.join(work, "home")
data = os.path.join(work, "demo")
launcher_log = os.path.join(home, "Zembra", "launcher.log")
game_log = os.path.join(home, "Zembra", "UserData", "Orvane", "zembra.log")
ACCENT = (226, 96, 40)   # the PLAY button's fill and the popups' accent buttons
VALID = (96, 196, 116)   # the dot of a valid data folder
SCREEN = (1920, 1200)
ALONE = 60               # each wait's limit on an idle machine, in seconds
started = []             # the processes to end at the script's end, as pidfds: each reaches its
                         # process, or none once it has been reaped, whatever process takes its number
results = {}


def step(text):
    with open(os.path.join(work, "steps.txt"), "a") as f:
        f.write("%.3f %s\n" % (time.time(), text))


def fail(text):
    step(text)
    sys.exit(1)


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def wait_for(what, test, pause=0.1):
    """Until the test gives a true value, which is returned."""
    limit = machinePace.Limit(ALONE)
    while not limit.expired():
        value = test()
        if value:
            return value
        time.sleep(pause)
    value = test()
    if value:
        return value
    fail("timed out after %d s waiting for %s" % (limit.granted(), what))


def run(what, arguments):
    """Runs a program to its end (within the limit); its standard output."""
    process = subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    limit = machinePace.Limit(ALONE)
    while True:
        try:
            return process.communicate(timeout=0.5)[0]
        except subprocess.TimeoutExpired:
            if limit.expired():
                process.kill()
                process.communicate()
                fail("%s still running after %d s" % (what, limit.granted()))


def xdotool(*arguments):
    return run("xdotool " + arguments[0], ["xdotool", *arguments]).split()


def click(window, point):
    """Pointer onto the point, then the button pressed and let go: the windowing library keeps a press
    for the next frame, so the UI sees it held in one frame and let go in a later one, with the
    pointer (which stays there) over the point in both."""
    xdotool("mousemove", "--window", str(window), str(point[0]), str(point[1]))
    xdotool("mousedown", "1")
    xdotool("mouseup", "1")
    step("clicked at %d, %d" % point)


def park_pointer(window):
    """The pointer to a corner of the screen outside the window."""
    attributes = WindowAttributes()
    display = x11.XOpenDisplay(None)
    x11.XGetWindowAttributes(display, window, ctypes.byref(attributes))
    x11.XCloseDisplay(display)
    for x, y in ((0, 0), (SCREEN[0] - 1, SCREEN[1] - 1)):
        if not (attributes.x <= x < attributes.x + attributes.width and attributes.y <= y < attributes.y + attributes.height):
            xdotool("mousemove", str(x), str(y))
            step("pointer parked at %d, %d" % (x, y))
            return
    fail("no corner of the screen lies outside the window")


# ---- The window's pixels, read with libX11 through ctypes ----
x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]


class XImage(ctypes.Structure):  # the fields up to the pixels' layout
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("pad", ctypes.c_char * 256)]


x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(WindowAttributes)]


def pixels_of(window):
    """The window's picture: its width, height and its rows, each of 4 bytes a pixel (b, g, r, unused);
    no rows unless the server gives 32 bits a pixel."""
    display = x11.XOpenDisplay(None)
    attributes = WindowAttributes()
    x11.XGetWindowAttributes(display, window, ctypes.byref(attributes))
    w, h = attributes.width, attributes.height
    address = x11.XGetImage(display, window, 0, 0, w, h, 0xFFFFFFFF, 2)  # ZPixmap
    rows = []
    if address:
        image = ctypes.cast(address, ctypes.POINTER(XImage)).contents
        if image.bits_per_pixel == 32:
            raw = ctypes.string_at(image.data, image.bytes_per_line * h)
            rows = [raw[y * image.bytes_per_line:y * image.bytes_per_line + 4 * w] for y in range(h)]
        x11.XDestroyImage(address)
    x11.XCloseDisplay(display)
    return w, h, rows


def channel_tables(colour, tolerance):
    """For each channel of a pixel (b, g, r): which of its 256 values lie within the tolerance of the colour's."""
    return [bytes(1 if abs(v - c) <= tolerance else 0 for v in range(256)) for c in reversed(colour)]


def row_mask(row, tables):
    """One byte a pixel of the row: 1 where each of its channels is in its table, else 0. Whole rows at
    a time: a window holds a million pixels, too many to look at one by one here."""
    mask = -1
    for channel, table in enumerate(tables):
        mask &= int.from_bytes(row[channel::4].translate(table), "big")
    return mask.to_bytes(len(row) // 4, "big")


def count_colour(rows, colour):
    """How many pixels have exactly this (r, g, b)."""
    tables = channel_tables(colour, 0)
    return sum(row_mask(row, tables).count(1) for row in rows)


def accent_box(w, h, rows):
    """The box (left, top, right, bottom) of the tallest band of rows holding a long run of the
    accent's shades: the accent button on top (PLAY, or a popup's "play anyway"; frames and texts
    are a row or two high), as wide as the run in its middle row."""
    near = channel_tables(ACCENT, 48)
    runs = {}  # row: (length, start) of its longest run
    for y, row in enumerate(rows):
        best = max(((m.end() - m.start(), m.start()) for m in re.finditer(b"\x01+", row_mask(row, near))), default=(0, 0))
        if best[0] >= 80:
            runs[y] = best
    bands, band = [], []
    for y in sorted(runs):
        if band and y != band[-1] + 1:
            bands.append(band)
            band = []
        band.append(y)
    if band:
        bands.append(band)
    bands = [b for b in bands if len(b) >= 15]
    if not bands:
        return None
    tallest = max(bands, key=len)
    length, start = runs[tallest[len(tallest) // 2]]
    return start, tallest[0], start + length - 1, tallest[-1]


def end_started():
    for process in started:
        try:
            signal.pidfd_send_signal(process, signal.SIGKILL)
        except OSError:
            pass


def stop_all(*_):
    end_started()
    sys.exit(1)


signal.signal(signal.SIGTERM, stop_all)
signal.signal(signal.SIGINT, stop_all)
PR_SET_CHILD_SUBREAPER = 36
ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)

os.makedirs(os.path.join(home, "Zembra"), exist_ok=True)
shutil.copytree(demo, data)
with open(os.path.join(home, "Zembra", "launcher.cfg"), "w") as f:
    f.write('orvane.dataFolder = "%s"\n' % data)

try:
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
                            pass_fds=[write_end], stderr=subprocess.DEVNULL)
    started.append(os.pidfd_open(xvfb.pid))
    os.close(write_end)
    display = os.read(read_end, 16).decode().strip()
    if not display:
        fail("Xvfb did not start")
    os.environ.update({"DISPLAY": ":" + display, "XDG_DATA_HOME": home, "SDL_VIDEODRIVER": "x11", "SDL_AUDIODRIVER": "dummy",
                       "LIBGL_ALWAYS_SOFTWARE": "1", "LP_NUM_THREADS": "0", "DBUS_SESSION_BUS_ADDRESS": "disabled:"})
    step("display :" + display)

    out = open(os.path.join(work, "out.txt"), "w")
    launcher = subprocess.Popen([os.path.join(program_folder, "ZembraLauncher")], stdout=out, stderr=subprocess.STDOUT,
                                cwd=work)
    started.append(os.pidfd_open(launcher.pid))
    wait_for("the launcher's window", lambda: "Window " in read(launcher_log))
    window = int(xdotool("search", "--sync", "--pid", str(launcher.pid))[0])
    step("launcher window %d" % window)
    # The pointer starts at the screen's centre, over the launcher's window, where it would hover
    # whatever lies there: it is put off the window (the windows are centred; the launcher reads the
    # pointer where it really is) before anything is looked at.
    park_pointer(window)
    wait_for("the data folder's check", lambda: "data folder OK" in read(launcher_log))

    # The dot: a valid folder shows it green. The screen is read again until the frame shows it.
    def green():
        _, _, rows = pixels_of(window)
        results["greenDot"] = count_colour(rows, VALID)
        return results["greenDot"] > 10
    wait_for("the green dot", green, 0.5)
    step("green dot")

    # PLAY: the accent button. The pointer stays on it until the click has had its effect: the game
    # started, or the popup about the files, whose "play anyway" is the accent button on top then,
    # apart from PLAY (which the pointer's hover only reshades and rings).
    def accent_button():
        w, h, rows = pixels_of(window)
        return accent_box(w, h, rows)

    def middle(box):
        return (box[0] + box[2]) // 2, (box[1] + box[3]) // 2

    def apart(a, b):
        return a[2] < b[0] or b[2] < a[0] or a[3] < b[1] or b[3] < a[1]
    play = wait_for("the PLAY button", accent_button, 0.5)
    click(window, middle(play))

    def started_or_popup():
        text = read(launcher_log)
        if "Zembra started" in text or "ERROR" in text:
            return "started"
        box = accent_button()
        return box if box and apart(box, play) else None
    answer = wait_for("the game's start or the files popup", started_or_popup, 0.5)
    if answer != "started":
        step("files popup")
        click(window, middle(answer))
    wait_for("the game's start", lambda: "Zembra started" in read(launcher_log) or "ERROR" in read(launcher_log))
    if "ERROR" in read(launcher_log):
        fail("the launcher logged an error")
    # Off the launcher's window and off the game's, whose menu follows the pointer. The launcher's
    # window may be gone already, so it is not asked where it is: the windows are centred, and the
    # screen's corner lies outside both.
    xdotool("mousemove", "0", "0")
    step("pointer parked at 0, 0")
    step("game started")
    wait_for("the launcher's end", lambda: launcher.poll() is not None)
    results["launcher"] = launcher.returncode
    step("launcher ended")

    # The game's first menu (after its start video): the menu fades in.
    wait_for("the game's menu", lambda: "[FADE] in" in read(game_log))
    step("game menu")
    # The game: this process's child now that the launcher is gone (it was the launcher's).
    children = read("/proc/%d/task/%d/children" % (os.getpid(), os.getpid())).split()
    games = [int(p) for p in children if int(p) != xvfb.pid]
    if len(games) != 1:
        fail("not one game process among the children: %s" % children)
    started.append(os.pidfd_open(games[0]))
    game_window = xdotool("search", "--sync", "--pid", str(games[0]))
    if not game_window:
        fail("no window of the game")
    closer = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "xvfbCloseWindow.py"),
                               game_window[0]])
    if wait_for("the close to be sent", lambda: closer.poll() is not None) and closer.returncode != 0:
        fail("the close could not be sent")
    step("close sent")

    def game_ended():
        pid, status = os.waitpid(games[0], os.WNOHANG)
        if pid:
            results["game"] = os.waitstatus_to_exitcode(status)
        return "game" in results
    wait_for("the game's end after the close", game_ended)
    step("game ended")
finally:
    with open(os.path.join(work, "result.txt"), "w") as f:
        for name, value in results.items():
            f.write("%s %s\n" % (name, value))
    end_started()
