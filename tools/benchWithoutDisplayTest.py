#!/usr/bin/env python3
"""The benchmarks that make a window, each started alone where no display answers and nothing names a
video driver (as on a machine without a display, outside `make bench`): each ends by itself, says why
it measured nothing, on its output and in its rows of the summary table, and leaves nothing in its
temporary folder.

  benchWithoutDisplayTest.py PROGRAM...
"""
import os
import subprocess
import sys
import tempfile


def runAlone(program):
    """(whether it did all of the above, what it did)."""
    with tempfile.TemporaryDirectory() as root:
        temporary = os.path.join(root, "temporary")
        os.makedirs(temporary)
        summary = os.path.join(root, "summary")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        env.update(TMPDIR=temporary, ZEMBRA_BENCH_SUMMARY=summary)
        ran = subprocess.run([os.path.abspath(program)], cwd=root, env=env, capture_output=True, text=True, stdin=subprocess.DEVNULL)
        rows = [line.split("\t") for line in open(summary, encoding="utf-8").read().splitlines()] \
            if os.path.exists(summary) else []
        left = os.listdir(temporary)
        said = ran.stdout + ran.stderr
        # Each row without a figure of ours gives the reason in the peer's column, which the output says too.
        reasons = [row[2] for row in rows if len(row) >= 3 and row[1] == "-"]
        good = ran.returncode >= 0 and rows and len(reasons) == len(rows) and not left and \
            all(reason and reason != "not measured" and reason in said for reason in reasons)
        return good, f"exit {ran.returncode}, rows {rows}, left in the temporary folder {left}, output:\n{said}"


def main():
    failures = 0
    for program in sys.argv[1:]:
        good, detail = runAlone(program)
        print(f"{'ok' if good else 'FAILED'}: {os.path.basename(program)} without a display says why and leaves nothing")
        if not good:
            failures += 1
            print(f"  {detail}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
