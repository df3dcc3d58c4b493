#!/usr/bin/env python3
"""The structure check against small source trees of its own: each probe adds a few files to a tree
that holds, and the check must find the breach it plants (or none, for the probes that hold). Each
tree's sources are compiled by the real compiler under Ninja, so the dependency records that the
check reads are real ones.

  checkStructureTest.py [CXX [NINJA]]"""
import concurrent.futures
import os
import subprocess
import sys
import tempfile

from probeTrees import reported, writeTree

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "checkStructure.py")
CXX = sys.argv[1] if len(sys.argv) > 1 else "c++"
NINJA = sys.argv[2] if len(sys.argv) > 2 else "ninja"

# A tree that holds: a face with one record header, and a folder that calls what the face declares.
BASE = {
    "ZembraSource/KorvLib/data/data.h": """#pragma once
#include "data/records.h"
#include "data/entryReader.h"
class Cache {
public:
    int get(int index);
};
int loadEntry(int index);
""",
    "ZembraSource/KorvLib/data/records.h": """#pragma once
#include "data/moreRecords.h"
struct Entry {
    int size = 0;
    void (*destroy)(void*) = nullptr;
    Entry() = default;
    bool operator==(const Entry&) const = default;
};
class Walker {
    int step(); // private: only the folder's own code reaches it
};
""",
    "ZembraSource/KorvLib/data/moreRecords.h": """#pragma once
struct Extent {
    int sector = 0;
};
""",
    "ZembraSource/KorvLib/data/entryReader.h": """#pragma once
struct EntryReader {
    int u16();
};
""",
    "ZembraSource/KorvLib/data/internal.h": """#pragma once
class Pool {
public:
    void submit();
};
int internalCount();
""",
    "ZembraSource/KorvLib/world/world.h": "#pragma once\n",
    "ZembraSource/KorvLib/world/user.cpp": """#include "data/data.h"
int use(Cache& cache, EntryReader& reader) {
    Entry entry;
    Extent extent;
    return cache.get(1) + loadEntry(2) + reader.u16() + entry.size + extent.sector;
}
""",
}


def upwardInclude(form):
    """The probe of the renderer including the options window's face written as `form`."""
    resolved = "" if form[1:-1] == "options/options.h" else ' (that is "options/options.h")'
    return (f"the renderer includes the options window's face as {form}",
            {"ZembraSource/KorvLib/options/options.h": "#pragma once\nvoid drawOptionsWindow();\n",
             "ZembraSource/KorvLib/render/render.h": "#pragma once\n",
             "ZembraSource/KorvLib/render/displayFrame.cpp": f"#include {form}\nvoid endFrame() {{ drawOptionsWindow(); }}\n"},
            f"includes {form}{resolved}: `render` reaches `options` only through the hooks")


OPTIONS_FACE = {"ZembraSource/KorvLib/options/options.h": "#pragma once\nvoid drawOptionsWindow();\n",
                "ZembraSource/KorvLib/render/render.h": "#pragma once\n"}
GAME_FACE = {"ZembraSource/game/game.h": "#pragma once\nvoid onGraphicsReady();\n"}
LAUNCHER_FACE = {"ZembraSource/launcher/launcher.h": "#pragma once\nint launcherMain(int argc, char** argv);\n"}
READS_OPTIONS = "ZembraSource/KorvLib/render/displayFrame.cpp: reads ZembraSource/KorvLib/options/options.h: " \
                "`render` reaches `options` only through the hooks"


def includeWrittenAs(what, text):
    """The renderer reaching the options window's face by an include the compiler reads as written."""
    return (f"the renderer includes the options window's face {what}",
            {**OPTIONS_FACE, "ZembraSource/KorvLib/render/displayFrame.cpp": text + "void endFrame() { drawOptionsWindow(); }\n"},
            READS_OPTIONS)


# A source that the probes' build leaves out: what a build that has not made every object gives.
UNBUILT = {"ZembraSource/KorvLib/world/later.cpp"}

# Each probe: what it adds or replaces, and a piece of the breach line it must give (None: holds).
PROBES = [
    ("the tree as it is", {}, None),
    ("a function of a record header called from another folder",
     {"ZembraSource/KorvLib/data/records.h": BASE["ZembraSource/KorvLib/data/records.h"] + "int recordCount();\n",
      "ZembraSource/KorvLib/world/count.cpp": '#include "data/data.h"\nint count() { return recordCount(); }\n'},
     'recordCount is used outside `data`'),
    ("a member function of a record header's class called from another folder",
     {"ZembraSource/KorvLib/data/records.h": BASE["ZembraSource/KorvLib/data/records.h"] +
      "class Loader {\npublic:\n    Loader();\n    int load(int index);\n};\n",
      "ZembraSource/KorvLib/world/load.cpp": '#include "data/data.h"\nint load(Loader& l) { return l.load(3); }\n'},
     "`Loader::load` is a member function in a record header"),
    ("an inline member function of a struct in a header that a record header includes",
     {"ZembraSource/KorvLib/data/moreRecords.h": "#pragma once\nstruct Extent {\n    int sector = 0;\n"
      "    int end() const { return sector + 1; }\n};\n",
      "ZembraSource/KorvLib/world/end.cpp": '#include "data/data.h"\nint end(const Extent& e) { return e.end(); }\n'},
     "`Extent::end` is a member function in a record header"),
    ("a class declared in the face, its members called from another folder",
     {"ZembraSource/KorvLib/world/cache.cpp": '#include "data/data.h"\nint fetch(Cache& c) { return c.get(4); }\n'},
     None),
    ("an internal header's class included from another folder",
     {"ZembraSource/KorvLib/world/pool.cpp": '#include "data/internal.h"\nvoid run(Pool& p) { p.submit(); }\n'},
     'includes "data/internal.h": an internal header of `data`'),
    ("the renderer includes the options window's face",
     {"ZembraSource/KorvLib/options/options.h": "#pragma once\nvoid drawOptionsWindow();\n",
      "ZembraSource/KorvLib/render/render.h": "#pragma once\n",
      "ZembraSource/KorvLib/render/displayFrame.cpp": '#include "options/options.h"\nvoid endFrame() { drawOptionsWindow(); }\n'},
     '`render` reaches `options` only through the hooks'),
    *[upwardInclude(form) for form in ("<options/options.h>", '"../options/options.h"', '"../../KorvLib/options/options.h"',
                                       '"render/../options/options.h"', '"./../options/options.h"')],
    ("the platform includes the world's face in angle brackets",
     {"ZembraSource/KorvLib/platform/window.cpp": "#include <world/world.h>\n"},
     "includes <world/world.h>: `platform` is a ground floor and never includes `world`"),
    ("an internal header included by a path from the including file",
     {"ZembraSource/KorvLib/world/pool.cpp": '#include "../data/internal.h"\nvoid run(Pool& p) { p.submit(); }\n'},
     'includes "../data/internal.h" (that is "data/internal.h"): an internal header of `data`'),
    ("a folder's own header beside the including file, a face in angle brackets, a test's helper by a path",
     {"ZembraSource/KorvLib/data/pool.cpp": '#include "internal.h"\nvoid run(Pool& p) { p.submit(); }\n',
      "ZembraSource/KorvLib/world/face.cpp": "#include <data/data.h>\n#include <vector>\n",
      "tests/render/goldenPicture.h": "#pragma once\n",
      "tests/e2e/play.cpp": '#include "../render/goldenPicture.h"\n'},
     None),
    ("the game program and the launcher include the options window's face",
     {"ZembraSource/KorvLib/options/options.h": "#pragma once\nvoid drawOptionsWindow();\n",
      "ZembraSource/game/graphicsReady.cpp": '#include "options/options.h"\nvoid drawOptionsUi() { drawOptionsWindow(); }\n',
      "ZembraSource/launcher/optionsWindows.cpp": '#include "options/options.h"\n'},
     None),
    ("the world includes and calls the game program",
     {**GAME_FACE, "ZembraSource/KorvLib/world/gameData.cpp": '#include "game/game.h"\nvoid loadGame() { onGraphicsReady(); }\n'},
     ['world/gameData.cpp:1: includes "game/game.h": `world` depends on the game program',
      "ZembraSource/KorvLib/world/gameData.cpp: reads ZembraSource/game/game.h: `world` depends on the game program"]),
    ("the platform includes the game program's face in angle brackets",
     {**GAME_FACE, "ZembraSource/KorvLib/platform/cdDrive.cpp": "#include <game/game.h>\n"},
     ["includes <game/game.h>: `platform` depends on the game program",
      "platform/cdDrive.cpp: reads ZembraSource/game/game.h: `platform` depends on the game program"]),
    ("the world includes the launcher's face",
     {**LAUNCHER_FACE, "ZembraSource/KorvLib/world/gameData.cpp": '#include "launcher/launcher.h"\n'},
     "world/gameData.cpp: reads ZembraSource/launcher/launcher.h: `world` depends on the launcher"),
    ("the rendering library includes the game program's face",
     {**GAME_FACE, "ZembraSource/gpu/gpu.h": "#pragma once\n", "ZembraSource/gpu/texture.cpp": '#include "game/game.h"\n'},
     "gpu/texture.cpp: reads ZembraSource/game/game.h: `gpu` depends on the game program"),
    includeWrittenAs("through a macro", "#define H <options/options.h>\n#include H\n"),
    includeWrittenAs("with a comment inside the line", "#include /**/ <options/options.h>\n"),
    includeWrittenAs("over a line continuation", "#include \\\n<options/options.h>\n"),
    includeWrittenAs("by #include_next", "#include_next <options/options.h>\n"),
    *[(f"the renderer reaches the options window's face through a {suffix} file",
       {**OPTIONS_FACE, f"ZembraSource/KorvLib/render/frameSteps{suffix}": "#define FACE <options/options.h>\n#include FACE\n",
        "ZembraSource/KorvLib/render/displayFrame.cpp": f'#include "render/frameSteps{suffix}"\nvoid endFrame() {{ drawOptionsWindow(); }}\n'},
       READS_OPTIONS) for suffix in (".inl", ".ipp")],
    ("the data floor reads the world's face through a header of its own",
     {"ZembraSource/KorvLib/data/entryReader.h": "#pragma once\n#define WORLD <world/world.h>\n#include WORLD\nstruct EntryReader {\n    int u16();\n};\n",
      "ZembraSource/KorvLib/data/entryReader.cpp": '#include "data/entryReader.h"\nint EntryReader::u16() { return 0; }\n'},
     "data/entryReader.cpp: reads ZembraSource/KorvLib/world/world.h: `data` is a ground floor and never reads `world`"),
    ("a source the build has not compiled",
     {next(iter(UNBUILT)): "int later() { return 1; }\n"},
     "ZembraSource/KorvLib/world/later.cpp: no dependency record"),
    ("a comment names a file that is gone",
     {"ZembraSource/KorvLib/world/user.cpp": "// The loader (see loaderStandIn.cpp) gives the entries.\n" +
      BASE["ZembraSource/KorvLib/world/user.cpp"]},
     "world/user.cpp:1: a comment names loaderStandIn.cpp, which is no file of the tree"),
    ("comments name files of the tree, paths and patterns",
     {"ZembraSource/KorvLib/world/user.cpp": "// Entries as data.h and records.h say; <name>Fuzz.cpp, sys/stat.h.\n" +
      BASE["ZembraSource/KorvLib/world/user.cpp"],
      "tools/CMakeLists.txt": "# The user (user.cpp) and the probes of each *Fuzz.cpp.\n"},
     None),
    ("a face part holds member functions",
     {"ZembraSource/KorvLib/data/entryReader.h": "#pragma once\nstruct EntryReader {\n    int u16() { return 0; }\n};\n"},
     None),
]


def buildTree(root, skipped=()):
    """Compiles the tree's sources under Ninja into root/build, as the real build does: with the
    include folders of the real build and the compiler's dependency records. Returns the build
    folder and Ninja's output where a source does not compile."""
    build = os.path.join(root, "build")
    os.makedirs(build)
    lines = [f"cxx = {CXX}",
             "rule cxx",
             "  command = $cxx -std=c++20 -I$root/ZembraSource/KorvLib -I$root/ZembraSource -I$root/tests -MD -MF $out.d -c $in -o $out",
             "  depfile = $out.d",
             "  deps = gcc",
             f"root = {root}"]
    for base, _, names in os.walk(os.path.join(root, "ZembraSource")):
        for name in sorted(names):
            source = os.path.relpath(os.path.join(base, name), root)
            if name.endswith(".cpp") and source not in skipped:
                lines.append(f"build {source}.o: cxx $root/{source}")
    with open(os.path.join(build, "build.ninja"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    result = subprocess.run([NINJA, "-C", build], capture_output=True, text=True)
    return build, None if result.returncode == 0 else result.stdout + result.stderr


def runCheck(files, skipped=(), built=True):
    with tempfile.TemporaryDirectory() as root:
        writeTree(root, files)
        build, failed = buildTree(root, skipped) if built else (os.path.join(root, "build"), None)
        if failed:
            return None, f"the probe's tree does not compile:\n{failed}"
        result = subprocess.run([sys.executable, CHECK, "sources", root, build, NINJA], capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr


def runProbe(probe):
    what, changes, breach = probe
    skipped = [name for name in changes if name in UNBUILT]
    return runCheck({**BASE, **changes}, skipped)


# The program check: libraries of a small program, each (library, {source: text}), and a piece of the
# breach line it must give (None: holds). The program calls the LIFE interpreter, as the game does.
PROGRAM_MAIN = "void processFoundLife(int);\nvoid loadGame();\nint main() { processFoundLife(0); loadGame(); }\n"
PROGRAM_BASE = {"Korv_world": {"lifeInterpreter.cpp": "void processFoundLife(int) {}\n",
                               "gameData.cpp": "void loadGame() {}\n"},
                "ZembraGame": {"graphicsReady.cpp": "void onGraphicsReady() {}\n"}}
PROGRAM_PROBES = [
    ("a program whose engine calls nothing above it", {}, None),
    ("the world calls the game program",
     {"Korv_world": {**PROGRAM_BASE["Korv_world"],
                     "gameData.cpp": "void onGraphicsReady();\nvoid loadGame() { onGraphicsReady(); }\n"}},
     "Korv_world calls up into ZembraGame: _Z15onGraphicsReadyv"),
    ("the platform calls the launcher",
     {"Korv_platform": {"cdDrive.cpp": "int launcherMain(int, char**);\nint eject() { return launcherMain(0, nullptr); }\n"},
      "ZembraLauncherCore": {"launcherMain.cpp": "int launcherMain(int, char**) { return 0; }\n"}},
     "Korv_platform calls up into ZembraLauncherCore: _Z12launcherMainiPPc"),
]


def runProgramCheck(libraries):
    with tempfile.TemporaryDirectory() as root:
        archives = []
        for library, sources in libraries.items():
            objects = []
            os.makedirs(os.path.join(root, library))
            for name, text in sources.items():
                source = os.path.join(root, library, name)
                with open(source, "w", encoding="utf-8") as f:
                    f.write(text)
                objects.append(source[:-len(".cpp")] + ".o")
                subprocess.run([CXX, "-c", source, "-o", objects[-1]], check=True)
            archives.append(os.path.join(root, f"lib{library}.a"))
            subprocess.run(["ar", "rcs", archives[-1], *objects], check=True)
        main = os.path.join(root, "main.cpp")
        with open(main, "w", encoding="utf-8") as f:
            f.write(PROGRAM_MAIN)
        program = os.path.join(root, "program")
        subprocess.run([CXX, main, "-o", program, *archives], check=True)
        result = subprocess.run([sys.executable, CHECK, "program", program, *archives], capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr


def judged(what, breach, code, output):
    """Whether a probe gave what it must (every piece of its breach, or no breach), reported; 1 if not."""
    if breach is None:
        good = code == 0 and "structure: fine" in output
    else:
        good = code == 1 and all(b in output for b in ([breach] if isinstance(breach, str) else breach))
    return reported(what, good, f"expected {'no breach' if breach is None else repr(breach)}; exit {code}, output:\n{output}")


def main():
    failures = sum(judged(what, breach, *runProgramCheck({**PROGRAM_BASE, **changes}))
                   for what, changes, breach in PROGRAM_PROBES)
    # The probes of the sources compile and check trees of their own, side by side.
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        results = list(pool.map(runProbe, PROBES))
    failures += sum(judged(what, breach, *result) for (what, _, breach), result in zip(PROBES, results))
    failures += judged("a tree that was never built", "no dependency records of a Ninja build", *runCheck(BASE, built=False))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
