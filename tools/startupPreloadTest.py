#!/usr/bin/env python3
"""bench/startupTime.py and its swap-time library (bench/swapTimes.cpp, which it preloads into the
programs it times) against stand-ins for the two programs, with the library built from its source as
the benchmark build builds it: from a build folder whose path holds a space and a colon (where
LD_PRELOAD cannot name a file), the library loads into both programs and the script gives its
figures; where the library does not load (a file that is no library), the script stops and says so
rather than time programs it does not watch.

  startupPreloadTest.py [C++ COMPILER]"""
import os
import shutil
import subprocess
import sys
import tempfile

from probeTrees import reported

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CXX = sys.argv[1] if len(sys.argv) > 1 else "c++"
SCRIPT = os.path.join(ROOT, "bench", "startupTime.py")

# Either program: a swap through SDL's call (which the library takes over) and, as the game program
# (given --data), the log line of the title's fade-in in its working folder, then a swap every 5 ms
# until the script stops it.
STAND_IN = r"""#include <SDL2/SDL.h>
#include <cstdio>
#include <unistd.h>
int main(int argc, char**) {
    SDL_GL_SwapWindow(nullptr);
    if (argc < 2)
        return 0;
    if (std::FILE* log = std::fopen("zembra.log", "w")) {
        std::fputs("[FADE] in: title\n", log);
        std::fclose(log);
    }
    for (int i = 0; i < 4000; ++i) {
        SDL_GL_SwapWindow(nullptr);
        usleep(5000);
    }
}
"""


def sdlFlags():
    return subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2"], check=True, capture_output=True,
                          text=True).stdout.split()


def built(top):
    """The stand-in and the library, built once: their paths."""
    source = os.path.join(top, "standIn.cpp")
    with open(source, "w", encoding="utf-8") as f:
        f.write(STAND_IN)
    program, library = os.path.join(top, "standIn"), os.path.join(top, "libswapTimes.so")
    subprocess.run([CXX, source, "-o", program, *sdlFlags()], check=True)
    subprocess.run([CXX, "-shared", "-fPIC", "-O2", os.path.join(ROOT, "bench", "swapTimes.cpp"), "-o", library,
                    *sdlFlags(), "-ldl"], check=True)
    return program, library


def benchFolder(top, program, library):
    """A benchmark build's folder for the script under `top`: the stand-in as the bare window and the
    game program, a demo archive, and the library (a path, or the bytes of the file in its place)."""
    build = os.path.join(top, "bench build: John's")
    for folder in ("bench", "ZembraSource/game", "demo"):
        os.makedirs(os.path.join(build, folder))
    shutil.copy(program, os.path.join(build, "bench", "bareWindow"))
    shutil.copy(program, os.path.join(build, "ZembraSource", "game", "Zembra"))
    open(os.path.join(build, "demo", "OBR_RESS.PAK"), "wb").close()
    if isinstance(library, str):
        shutil.copy(library, os.path.join(build, "bench", "libswapTimes.so"))
    else:
        with open(os.path.join(build, "bench", "libswapTimes.so"), "wb") as f:
            f.write(library)
    return build


# Each case: the library (None: the one built from its source), the script's exit code, lines it
# must print and must not.
CASES = [
    ("the library loads into both programs from a path holding a space and a colon", None, 0,
     ["start-up to the first presented frame: ours "], ["was not loaded"]),
    ("a library that does not load stops the script", b"", 1,
     ["the swap-time library was not loaded into {build}/bench/bareWindow,"], ["rounds:"]),
]


def main():
    failures = 0
    with tempfile.TemporaryDirectory(prefix="zembra-startupPreload-") as top:
        program, built_library = built(top)
        for index, (what, library, code, present, absent) in enumerate(CASES):
            build = benchFolder(os.path.join(top, str(index)), program, built_library if library is None else library)
            env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ZEMBRA_BENCH_SUMMARY")}
            ran = subprocess.run([sys.executable, SCRIPT, build, "2"], env=env, capture_output=True, text=True,
                                 stdin=subprocess.DEVNULL)
            said = ran.stdout + ran.stderr
            present = [line.format(build=build) for line in present]
            good = ran.returncode == code and all(p in said for p in present) and not any(a in said for a in absent)
            failures += reported(f"startupTime.py: {what}", good, f"exit {ran.returncode} (expected {code}):\n{said}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
