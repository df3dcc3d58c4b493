#!/usr/bin/env python3
"""Checks that CTest cuts no entry of a build at a fixed limit and that every entry has a limit: no
entry has a TIMEOUT of its own, and every entry runs through pacedEntry with its limit on an idle
machine (`pacedEntry SECONDS PROGRAM ...`), which holds it to that limit at the machine's pace and
ends it whole (tests/runner/pacedEntry.cpp). Prints every breach and exits 1.

  checkEntryLimits.py CTEST BUILD
"""
import json
import os
import subprocess
import sys


def main():
    ctest, build = sys.argv[1:3]
    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"], capture_output=True, text=True)
    if listing.returncode != 0:
        print(f"{ctest} --show-only=json-v1 failed ({listing.returncode}):\n{listing.stdout}{listing.stderr}")
        return 1
    tests = json.loads(listing.stdout)["tests"]
    breaking = 0
    for test in tests:
        breaches = []
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        if "TIMEOUT" in properties:
            breaches.append(f"a fixed CTest limit of {properties['TIMEOUT']} s")
        command = test.get("command", [])
        if not command or os.path.basename(command[0]) != "pacedEntry":
            shown = os.path.basename(command[0]) if command else "nothing"
            breaches.append(f"runs {shown} without pacedEntry")
        elif len(command) < 3 or not command[1].isdigit() or int(command[1]) <= 0:
            breaches.append(f"gives pacedEntry no limit and program: {' '.join(command[1:3])}")
        if breaches:
            print(f"{test['name']}: {'; '.join(breaches)}")
            breaking += 1
    print(f"{len(tests)} entries, {breaking} of them not held to their limit at the machine's pace")
    return 1 if breaking else 0


if __name__ == "__main__":
    sys.exit(main())
