#!/usr/bin/env python3
"""The fuzz targets that write their files by name (an archive, a save) keep them in the temporary
folder that the environment names (TMPDIR), as every other target does, and leave nothing there:
each runs once, on the empty input, with TMPDIR a fresh folder whose time of change is set back.
A run that made its files elsewhere (the system's /tmp, which no leftover check of the tests sees)
leaves that time as it was.

  fuzzTemporaryFolderTest.py <fuzzReplay> <target>..."""
import os
import shutil
import subprocess
import sys
import tempfile

from probeTrees import reported

from_past = 1_000_000_000  # 2001, long before any run


def runIn(replay, target, folder):
    """Runs the target with TMPDIR the folder: (whether it made and removed its files there, what it said)."""
    os.utime(folder, (from_past, from_past))
    env = dict(os.environ, TMPDIR=folder, ZEMBRA_FUZZ_RUNS="0")
    ran = subprocess.run([replay, target], env=env, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    said = ran.stdout + ran.stderr
    left = sorted(os.listdir(folder))
    if ran.returncode != 0:
        return False, f"exit {ran.returncode}:\n{said}"
    if os.stat(folder).st_mtime <= from_past:
        return False, f"nothing was made in TMPDIR={folder}: the files went elsewhere\n{said}"
    if left:
        return False, f"left in TMPDIR: {left}\n{said}"
    return True, said


def main():
    replay, targets = sys.argv[1], sys.argv[2:]
    failures = 0
    for target in targets:
        folder = tempfile.mkdtemp(prefix="zembra-fuzzTemporary-")
        try:
            failures += reported(f"{target} keeps its files in TMPDIR and removes them", *runIn(replay, target, folder))
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
