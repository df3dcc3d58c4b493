#!/usr/bin/env python3
"""Checks that CTest cuts no entry of a build at a fixed limit: no entry has a TIMEOUT of its own, and
every entry that runs a test program (test_*) or the fuzz targets' replay runs it through pacedEntry,
which holds it to its limit at the machine's pace (tests/runner/pacedEntry.cpp). Prints every breach
and exits 1.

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
        programs = [os.path.basename(word) for word in test.get("command", [])]
        runs = [p for p in programs if (p.startswith("test_") or p == "fuzzReplay") and not p.endswith("_NOT_BUILT")]
        if runs and programs[0] != "pacedEntry":
            breaches.append(f"runs {runs[0]} without pacedEntry")
        if breaches:
            print(f"{test['name']}: {'; '.join(breaches)}")
            breaking += 1
    print(f"{len(tests)} entries, {breaking} of them not held to their limit at the machine's pace")
    return 1 if breaking else 0


if __name__ == "__main__":
    sys.exit(main())
