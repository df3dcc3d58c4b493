#!/usr/bin/env python3
"""The runner scripts against stand-ins for what they run: .ci/run must tell `make test` that it runs in
CI, and bench/runAll must fail, naming the benchmark, when one gives no figure."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def writeProgram(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def ciRunSaysItIsCi():
    """.ci/run in a copy of its folder, with a `make` on the PATH that writes the CI it was given."""
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, ".ci"))
        shutil.copy(os.path.join(ROOT, ".ci", "run"), os.path.join(root, ".ci", "run"))
        writeProgram(os.path.join(root, "bin", "make"), '#!/bin/sh\necho "$* CI=${CI-unset}" > "$(pwd)/made"\n')
        env = {k: v for k, v in os.environ.items() if k != "CI"}
        env["PATH"] = os.path.join(root, "bin") + os.pathsep + env.get("PATH", "")
        result = subprocess.run(["bash", os.path.join(root, ".ci", "run")], env=env, capture_output=True, text=True,
                                stdin=subprocess.DEVNULL)
        made = open(os.path.join(root, "made"), encoding="utf-8").read().strip() if os.path.exists(
            os.path.join(root, "made")) else "make was not run"
        return result.returncode == 0 and made == "test CI=true", f"exit {result.returncode}, make saw: {made}"


def benchProgram(rows, code):
    """A benchmark program that adds the rows given (tab-separated) to the summary and exits with code."""
    lines = "".join(f"printf '%s\\n' '{row}' >> \"$ZEMBRA_BENCH_SUMMARY\"\n" for row in rows)
    return f"#!/bin/sh\n{lines}exit {code}\n"


def benchScript(rows, code):
    """The same as a script of whole runs, which the runner starts with python3."""
    lines = "".join(f"    f.write({row + chr(10)!r})\n" for row in rows) or "    pass\n"
    return f"import os, sys\nwith open(os.environ['ZEMBRA_BENCH_SUMMARY'], 'a') as f:\n{lines}sys.exit({code})\n"


MEASURED = "a pass\t12 ms\t10 ms\t1.20\t<= 1.5\tyes"
NO_FIGURE = "a frame\t-\tno GL context or no room\t-\t<= 1.5\tno"
SCRIPTS = ("startupTime.py", "peakMemory.py")

# Each case: the rows and exit code of each benchmark (programs, and the scripts beside the runner; a
# script not named adds a measured row), the runner's exit code and lines it must print and must not.
BENCH_CASES = [
    ("every benchmark gives its figure", {"aBench": ([MEASURED], 0)}, 0, ["| a pass "], ["make bench:"]),
    ("a benchmark reports a row without our figure", {"aBench": ([MEASURED], 0), "frameBench": ([MEASURED, NO_FIGURE], 0)},
     1, ['make bench: frameBench printed no figure for "a frame" (no GL context or no room)'], ["make bench: aBench"]),
    ("a benchmark reports no row", {"quietBench": ([], 0)}, 1, ["make bench: quietBench printed no figure"], []),
    ("a benchmark fails", {"brokenBench": ([MEASURED], 3)}, 1, ["make bench: brokenBench ended with a failure"], []),
    ("a script of whole runs gives no figure", {"aBench": ([MEASURED], 0), "peakMemory.py": ([NO_FIGURE], 0)}, 1,
     ['make bench: peakMemory.py printed no figure for "a frame"'], ["make bench: startupTime.py"]),
]


def benchRunner(benchmarks):
    """bench/runAll over a build folder of stand-in benchmarks, with stand-ins for its scripts beside it."""
    with tempfile.TemporaryDirectory() as root:
        here = os.path.join(root, "bench")
        os.makedirs(here)
        shutil.copy(os.path.join(ROOT, "bench", "runAll"), os.path.join(here, "runAll"))
        for script in SCRIPTS:
            rows, code = benchmarks.get(script, ([MEASURED.replace("a pass", script)], 0))
            with open(os.path.join(here, script), "w", encoding="utf-8") as f:
                f.write(benchScript(rows, code))
        for name, (rows, code) in benchmarks.items():
            if name not in SCRIPTS:
                writeProgram(os.path.join(root, "build", "bench", name), benchProgram(rows, code))
        result = subprocess.run(["bash", os.path.join(here, "runAll"), os.path.join(root, "build")], capture_output=True,
                                text=True, stdin=subprocess.DEVNULL)
        return result.returncode, result.stdout + result.stderr


def main():
    failures = 0
    good, detail = ciRunSaysItIsCi()
    print(f"{'ok' if good else 'FAILED'}: .ci/run runs make test with CI=true")
    if not good:
        failures += 1
        print(f"  {detail}")
    for what, benchmarks, code, present, absent in BENCH_CASES:
        got, output = benchRunner(benchmarks)
        good = got == code and all(line in output for line in present) and not any(line in output for line in absent)
        print(f"{'ok' if good else 'FAILED'}: bench/runAll, {what}")
        if not good:
            failures += 1
            print(f"  expected exit {code} with {present} and without {absent}; exit {got}, output:\n{output}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
