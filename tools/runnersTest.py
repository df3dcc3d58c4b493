#!/usr/bin/env python3
"""The runner scripts against stand-ins for what they run: .ci/run must tell `make test` that it runs in
CI, bench/runAll must fail, naming the benchmark, when one gives no figure, and every goal of the
Makefile must run from a checkout whose path holds a space, or quotes, a semicolon, a backslash and a
dollar sign, with a home folder whose path holds a space, and run the tests on every core it may run
on whatever OMP_NUM_THREADS says.

  runnersTest.py [C++ COMPILER [CMAKE]]
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

from probeTrees import reported

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CXX = sys.argv[1] if len(sys.argv) > 1 else "c++"
CMAKE = sys.argv[2] if len(sys.argv) > 2 else "cmake"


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


# Stand-ins for what the goals run, each noting its command line (a word a line, as the program got
# them) in the log that GOALS_LOG names. cmake makes the folders and the programs a build would make.
NOTE_CALL = 'printf "%s\\n" "== $(basename "$0")" "$@" >> "$GOALS_LOG"\n'
GOAL_STAND_INS = {
    "cmake": "#!/bin/sh\n" + NOTE_CALL + """[ "$1" = "--build" ] || { mkdir -p "$4"; exit 0; }
case "$2" in
  */release)
    for program in ZembraSource/game/Zembra ZembraSource/launcher/ZembraLauncher tools/demo/makeDemo; do
      mkdir -p "$2/$(dirname "$program")" && cp "$STAND_INS/program" "$2/$program"
    done
    mkdir -p "$2/demo" "$2/demo-orvane" && : > "$2/demo/OBR_RESS.PAK" && : > "$2/demo-orvane/PURSUIT.PAK" ;;
esac
""",
    # Every option of the sanitizers, kept for the sanitized programs to read.
    "ctest": "#!/bin/sh\n" + NOTE_CALL + 'printf "%s" "${LSAN_OPTIONS-}" > "$GOALS_LOG.lsan"\n'
             'printf "%s" "${TSAN_OPTIONS-}" > "$GOALS_LOG.tsan"\n',
    # What the built programs do: note their call, and the launcher whether the game lies beside it.
    "program": "#!/bin/sh\n" + NOTE_CALL + '[ -x "$(dirname "$0")/Zembra" ] && echo "the game beside it" >> "$GOALS_LOG"\n'
               "exit 0\n",
    # Every package is there: scripts/install-deps installs nothing.
    "dpkg-query": '#!/bin/sh\nfor word in "$@"; do case "$word" in -*) ;; *) echo "$word ii";; esac; done\n',
    "apt-get": "#!/bin/sh\n" + NOTE_CALL + "exit 1\n",
}
# The goals and what each must pass on: a piece of its log, or the sanitizer whose options it sets. The
# tests run on every core that make may run on, with OpenMP's thread count set to one.
GOALS = [
    ("test", ["== ctest", "-j{cores}"], "lsan"),
    ("tsan", ["== ctest", "tsan", "-j{cores}"], "tsan"),
    ("run", ["== Zembra", "--data", "{home}/Zembra/UserData/Demo"], None),
    ("launcher", ["== ZembraLauncher", "the game beside it"], None),
    ("bench", ["== cmake", "{build}/bench"], None),
    ("fuzz", ["== cmake", "{build}/fuzz"], None),
]
# A program that leaks (so that the leak checker reads its suppressions) and one under the thread
# checker (which reads them as it starts): each says whether the options of a goal name a file it
# reads.
SANITIZED = {"lsan": ("-fsanitize=address", "#include <cstdlib>\nvoid* volatile kept;\n"
                                             "int main() { kept = std::malloc(7); kept = nullptr; }\n"),
             "tsan": ("-fsanitize=thread", "int main() { return 0; }\n")}


def sanitizerReads(root, kind, options):
    """Whether the sanitizer takes the options and reads the suppressions they name."""
    flag, text = SANITIZED[kind]
    source = os.path.join(root, f"{kind}.cpp")
    with open(source, "w", encoding="utf-8") as f:
        f.write(text)
    program = os.path.join(root, kind)
    built = subprocess.run([CXX, flag, source, "-o", program], capture_output=True, text=True)
    if built.returncode != 0:
        return False, f"{CXX} {flag} failed:\n{built.stderr}"
    env = {k: v for k, v in os.environ.items() if not k.endswith("SAN_OPTIONS")}
    env[f"{kind.upper()}_OPTIONS"] = options
    ran = subprocess.run([program], env=env, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    said = ran.stdout + ran.stderr
    # The leak is reported once the suppressions are read; the thread checker starts only then.
    good = "suppressions" not in said and "expected '='" not in said and (
        "7 byte(s) leaked" in said if kind == "lsan" else ran.returncode == 0)
    return good, f"with {kind.upper()}_OPTIONS={options}:\n{said}"


# The folders the checkout lies in: one whose name holds a space, and one whose name holds what CMake
# cannot take in its folders' paths (reached through a link) and what the shell and the sanitizers'
# options quote.
CHECKOUT_FOLDERS = ("My Games", 'John\'s "best" games; \\ & $HOME')
# What CMake cannot take in the path of a folder (scripts/checkoutForCMake).
NOT_FOR_CMAKE = '"\\;$'


def foldersForCMake(checkout, did):
    """The build folders given to cmake (after -B), and the folders given to it (-S, -B) that it
    cannot take, as it makes them absolute, or that are not the checkout and its build folder."""
    lines = did.splitlines()
    given = {flag: [lines[i + 1] for i, line in enumerate(lines[:-1]) if line == flag] for flag in ("-S", "-B")}
    real = os.path.realpath(checkout)
    wrong = [path for flag, paths in given.items() for path in paths
             if any(c in os.path.join(checkout, path) for c in NOT_FOR_CMAKE) or not (
                 os.path.realpath(os.path.join(checkout, path)) == real if flag == "-S" else
                 os.path.realpath(os.path.join(checkout, path)).startswith(os.path.join(real, "build") + os.sep))]
    return given["-B"], wrong


def goalsFromACheckoutIn(folder):
    """Each goal of the Makefile in a copy of what it runs, in the folder given, with stand-ins for
    the build and the programs: (goal, whether it ran as it should, what it did)."""
    results = []
    with tempfile.TemporaryDirectory() as top:
        checkout = os.path.join(top, folder, "zembra")
        for part in ("Makefile", ".ci/run", "scripts/install-deps", "scripts/checkoutForCMake", "bench/runAll",
                     "fuzz/runAll", "tests/sanitizers/lsan.supp", "tests/sanitizers/tsan.supp"):
            os.makedirs(os.path.dirname(os.path.join(checkout, part)), exist_ok=True)
            shutil.copy(os.path.join(ROOT, part), os.path.join(checkout, part))
        shutil.copytree(os.path.join(ROOT, "scripts", "packages"), os.path.join(checkout, "scripts", "packages"))
        for script in SCRIPTS:
            with open(os.path.join(checkout, "bench", script), "w", encoding="utf-8") as f:
                f.write(benchScript([MEASURED.replace("a pass", script)], 0))
        standIns = os.path.join(top, "stand ins")
        for name, text in GOAL_STAND_INS.items():
            writeProgram(os.path.join(standIns, name), text)
        home = os.path.join(top, "My Home")
        env = {k: v for k, v in os.environ.items() if k not in ("CI", "MAKEFLAGS", "MFLAGS", "MAKELEVEL", "JOBS")}
        env.update(PATH=standIns + os.pathsep + env.get("PATH", ""), STAND_INS=standIns, HOME=home,
                   XDG_DATA_HOME=os.path.join(home, "data files"), XDG_CACHE_HOME=os.path.join(home, "cache files"),
                   OMP_NUM_THREADS="1", OMP_THREAD_LIMIT="1")
        for goal, pieces, sanitizer in GOALS:
            log = os.path.join(top, f"{goal}.log")
            env["GOALS_LOG"] = log
            ran = subprocess.run(["make", goal], cwd=checkout, env=env, capture_output=True, text=True,
                                 stdin=subprocess.DEVNULL)
            did = open(log, encoding="utf-8").read() if os.path.exists(log) else ""
            given, wrong = foldersForCMake(checkout, did)
            build = os.path.dirname(given[0]) if given else "no build folder given"
            pieces = [piece.format(home=env["XDG_DATA_HOME"], cores=len(os.sched_getaffinity(0)), build=build)
                      for piece in pieces]
            good = ran.returncode == 0 and all(piece in did.splitlines() for piece in pieces) and not wrong
            detail = f"exit {ran.returncode}\n{ran.stdout}{ran.stderr}called:\n{did}"
            if wrong:
                detail += f"folders given to cmake that it cannot take or that are not the checkout's: {wrong}\n"
            if good and sanitizer:
                good, said = sanitizerReads(top, sanitizer, open(f"{log}.{sanitizer}", encoding="utf-8").read())
                detail += said
            results.append((goal, good, detail))
    return results


# CMake given a folder whose path it cannot take (its own scripts would read another path): the build
# folder, or the checkout by a link whose name holds it; each must stop before anything is written
# outside the build folder.
REFUSED_FOLDERS = [("a build folder", None, 'the "best" build'), ("a checkout", 'the "sources"', "build")]
REFUSAL = "holds a character that CMake 3.25 cannot take"


def cmakeRefuses(link, build):
    """CMake on this tree, reached through a link named `link` (None: the tree's own path), building in
    the folder `build`: (whether it refused in its own words and wrote nothing beside the build folder,
    what it said)."""
    with tempfile.TemporaryDirectory() as top:
        source = ROOT
        if link:
            source = os.path.join(top, link)
            os.symlink(ROOT, source)
        ran = subprocess.run([CMAKE, "-S", source, "-B", os.path.join(top, build), "-G", "Ninja"], capture_output=True,
                             text=True, stdin=subprocess.DEVNULL)
        said = ran.stdout + ran.stderr
        beside = sorted(set(os.listdir(top)) - {build, link})
        return ran.returncode != 0 and REFUSAL in " ".join(said.split()) and not beside, f"exit {ran.returncode}, beside it {beside}:\n{said}"


def main():
    failures = 0
    for what, link, build in REFUSED_FOLDERS:
        failures += reported(f"cmake refuses {what} whose path holds what it cannot take", *cmakeRefuses(link, build))
    for folder in CHECKOUT_FOLDERS:
        for goal, good, detail in goalsFromACheckoutIn(folder):
            failures += reported(f"make {goal} in a checkout under {folder!r}", good, detail)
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
