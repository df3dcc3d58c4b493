#!/usr/bin/env python3
"""The structure check against small source trees of its own: each probe adds a few files to a tree
that holds, and the check must find the breach it plants (or none, for the probes that hold). Each
tree is built under Ninja by the build's own cmake/Zembra.cmake as the test build builds the real
tree, each library in batches and each file parsed on its own, so the dependency records that the
check reads are of the same kinds as the real ones.

  checkStructureTest.py [CXX [NINJA [CMAKE [PART/PARTS]]]]

With PART/PARTS (e.g. 2/3) it runs every PARTS-th probe from the PART-th on, of the source probes and
of the program check's (with the checks of an unbuilt tree and of the registered program check among
them) alike, so that the probes can run as several tests side by side."""
import os
import subprocess
import sys
import tempfile
import time

from probeTrees import reported, writeTree

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "checkStructure.py")
CXX = sys.argv[1] if len(sys.argv) > 1 else "c++"
NINJA = sys.argv[2] if len(sys.argv) > 2 else "ninja"
CMAKE = sys.argv[3] if len(sys.argv) > 3 else "cmake"
PART, PARTS = (int(n) for n in (sys.argv[4] if len(sys.argv) > 4 else "1/1").split("/"))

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


def readsOptions(source, line):
    """The breach of a renderer's source that reads the options window's face, at its include's line
    (None: where only the batch reads it)."""
    at = "" if line is None else f":{line}"
    return f"ZembraSource/KorvLib/render/{source}{at}: reads ZembraSource/KorvLib/options/options.h: " \
           "`render` reaches `options` only through the hooks"


def includeWrittenAs(what, text, line):
    """The renderer reaching the options window's face by an include the compiler reads as written."""
    return (f"the renderer includes the options window's face {what}",
            {**OPTIONS_FACE, "ZembraSource/KorvLib/render/displayFrame.cpp": text + "void endFrame() { drawOptionsWindow(); }\n"},
            readsOptions("displayFrame.cpp", line))


DOES_NOT_BUILD = "the probe's tree does not build"

# Custom commands and targets with VERBATIM (the word in a comment or a text is not the keyword, so
# each of the three is a breach without its last line), and a target that only depends on files.
CUSTOM_COMMANDS = """# The demo's files (VERBATIM) are written by the generator.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/demo/DATA.PAK
                   COMMAND makeDemo ${CMAKE_BINARY_DIR}/demo # VERBATIM
                   COMMENT "Writing the demo, VERBATIM"
  VERBATIM)
add_custom_target(demoData ALL COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/demo/done ("
  VERBATIM)
add_custom_command(TARGET demoData POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different a $<TARGET_FILE_DIR:demoData>/b
  VERBATIM)
add_custom_target(demoFiles ALL DEPENDS ${CMAKE_BINARY_DIR}/demo/DATA.PAK)
"""

# Weak symbols in the forms the compiler takes, on every line but 4 and 6.
WEAK_FORMS = """__attribute__((weak)) int defaultVolume() { return 3; }
int __attribute__ ((__weak__)) defaultSpeed() { return 1; }
#pragma weak frameCount
int frameCount;
  #  pragma   weak roomCount
int roomCount;
[[gnu::weak]] int soundLevel() { return 2; }
[[nodiscard, __gnu__::__weak__]] int musicLevel() { return 2; }
__attribute__((used, weak)) int voiceLevel() { return 2; }
__attribute__((visibility("default"), weak)) int textSpeed() { return 1; }
"""

# Weak symbols in the forms that name the attribute or the directive some other way, each with the
# lines it must be found on: an attribute list that opens with `using gnu:`, the pragma's operator
# form, and the assembler's own directive.
WEAK_SPELLINGS = [
    ("an attribute list under `using gnu:`",
     "[[using gnu: weak]] int menuLevel() { return 2; }\n"
     "int pageCount;\n"
     "[[ using __gnu__ : cold, __weak__ ]] int fadeLevel() { return 2; }\n"
     "[[using gnu: used]] [[using gnu:weak]] int clipLevel() { return 2; }\n",
     (1, 3, 4)),
    ("the pragma operator",
     '_Pragma("weak tickCount") int tickCount;\n'
     "int pageCount;\n"
     'int frameTotal; _Pragma ( "  weak frameTotal" )\n',
     (1, 3)),
    ("the assembler's directive",
     'asm(".weak clipCount");\nint clipCount;\n'
     '__asm__ (".globl fogCount\\n\\t"\n         ".weak fogCount");\nint fogCount;\n'
     'asm (".weakref fogAlias, fogCount");\n',
     (1, 3, 6)),
    ("a weak reference, in each spelling of the attribute",
     'static void saveHook() __attribute__((weakref("_Z12realSaveHookv")));\n'
     "int pageCount;\n"
     '[[gnu::weakref("_Z9saveLevelv")]] static int saveLevel();\n'
     '[[using gnu: weakref("_Z9fadeLevelv")]] static int fadeLevel();\n'
     'static int clipLevel() __attribute__((__weakref__, alias("_Z9clipLevelv")));\n'
     "int savedLevels() { return (saveHook ? 1 : 0) + (saveLevel ? saveLevel() : 0) + (fadeLevel ? 1 : 0) + (clipLevel ? 1 : 0); }\n",
     (1, 3, 4, 5)),
]

# A source that the probes' build leaves out: what a build that has not made every object gives.
UNBUILT = {"ZembraSource/KorvLib/world/later.cpp"}

# Each probe: what it adds or replaces, a piece of the breach line it must give (None: holds), and
# what it replaces after the build.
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
      "ZembraSource/KorvLib/world/gameData.cpp:1: reads ZembraSource/game/game.h: `world` depends on the game program"]),
    ("the platform includes the game program's face in angle brackets",
     {**GAME_FACE, "ZembraSource/KorvLib/platform/cdDrive.cpp": "#include <game/game.h>\n"},
     ["includes <game/game.h>: `platform` depends on the game program",
      "platform/cdDrive.cpp:1: reads ZembraSource/game/game.h: `platform` depends on the game program"]),
    ("the world includes the launcher's face",
     {**LAUNCHER_FACE, "ZembraSource/KorvLib/world/gameData.cpp": '#include "launcher/launcher.h"\n'},
     "world/gameData.cpp:1: reads ZembraSource/launcher/launcher.h: `world` depends on the launcher"),
    ("the rendering library includes the game program's face",
     {**GAME_FACE, "ZembraSource/gpu/gpu.h": "#pragma once\n", "ZembraSource/gpu/texture.cpp": '#include "game/game.h"\n'},
     "gpu/texture.cpp:1: reads ZembraSource/game/game.h: `gpu` depends on the game program"),
    includeWrittenAs("through a macro", "#define H <options/options.h>\n#include H\n", 2),
    includeWrittenAs("with a comment inside the line", "#include /**/ <options/options.h>\n", 1),
    includeWrittenAs("over a line continuation", "void startFrame();\n#include \\\n<options/options.h>\n", 2),
    includeWrittenAs("by #include_next", "#include_next <options/options.h>\n", 1),
    ("the renderer reads the options window's face only in its batch, by a macro an earlier file defines",
     {**OPTIONS_FACE, "ZembraSource/KorvLib/render/frameHooks.cpp": "#define FRAME_FACE <options/options.h>\n",
      "ZembraSource/KorvLib/render/frameSteps.cpp": "#ifdef FRAME_FACE\n#include FRAME_FACE\n#endif\n"},
     readsOptions("frameSteps.cpp", None)),
    ("a source given a macro include after its last build",
     {**OPTIONS_FACE, "ZembraSource/KorvLib/render/displayFrame.cpp": "void endFrame() {}\n"},
     ["ZembraSource/KorvLib/render/displayFrame.cpp: changed after", "build the tree first"],
     {"ZembraSource/KorvLib/render/displayFrame.cpp": "#define H <options/options.h>\n#include H\n"
                                                      "void endFrame() { drawOptionsWindow(); }\n"}),
    ("a source that uses what only an earlier file of its batch includes",
     {"ZembraSource/KorvLib/world/roomList.cpp": "#include <vector>\nstd::vector<int> rooms;\n",
      "ZembraSource/KorvLib/world/zoneList.cpp": "std::vector<int> zones;\n"},
     [DOES_NOT_BUILD, "world/zoneList.cpp", "error:"]),
    *[(f"the renderer reaches the options window's face through a {suffix} file",
       {**OPTIONS_FACE, f"ZembraSource/KorvLib/render/frameSteps{suffix}": "#define FACE <options/options.h>\n#include FACE\n",
        "ZembraSource/KorvLib/render/displayFrame.cpp": f'#include "render/frameSteps{suffix}"\nvoid endFrame() {{ drawOptionsWindow(); }}\n'},
       readsOptions("displayFrame.cpp", 1)) for suffix in (".inl", ".ipp")],
    ("the data floor reads the world's face through a header of its own",
     {"ZembraSource/KorvLib/data/entryReader.h": "#pragma once\n#define WORLD <world/world.h>\n#include WORLD\nstruct EntryReader {\n    int u16();\n};\n",
      "ZembraSource/KorvLib/data/entryReader.cpp": '#include "data/entryReader.h"\nint EntryReader::u16() { return 0; }\n'},
     "data/entryReader.cpp:1: reads ZembraSource/KorvLib/world/world.h: `data` is a ground floor and never reads `world`"),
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
    ("custom commands and targets that run a command without VERBATIM, in a folder's file and a module",
     {"tools/demo/CMakeLists.txt": CUSTOM_COMMANDS.replace("  VERBATIM)", ")"),
      "cmake/demoFiles.cmake": "function(demo_files)\n  Add_Custom_Target(demoFiles COMMAND cp a b)\nendfunction()\n"},
     [f"tools/demo/CMakeLists.txt:{line}: {call} without VERBATIM" for line, call in
      ((2, "add_custom_command"), (6, "add_custom_target"), (8, "add_custom_command"))] +
     ["cmake/demoFiles.cmake:2: Add_Custom_Target without VERBATIM"]),
    ("custom commands and targets with VERBATIM, and a target that runs no command",
     {"tools/demo/CMakeLists.txt": CUSTOM_COMMANDS}, None),
    ("a face part holds member functions",
     {"ZembraSource/KorvLib/data/entryReader.h": "#pragma once\nstruct EntryReader {\n    int u16() { return 0; }\n};\n"},
     None),
    ("the launcher's log takes the C string of a text, on one line and over several",
     {"ZembraSource/launcher/audioLog.cpp": """#include <string>
void launcherLog(const char* format, ...);
void launcherLogLine(const char* line);
void logNarrator(const std::string& voices, const std::string& folder) {
    launcherLog("Audio: narrator %s", voices.c_str());
    launcherLog("Game %d: data folder not valid: '%s'", 4,
                folder . c_str ( ));
    launcherLogLine(folder.data());
}
"""},
     [f"ZembraSource/launcher/audioLog.cpp:{line}: {call} takes the C string of a text" for line, call in
      ((5, "launcherLog"), (7, "launcherLog"), (8, "launcherLogLine"))]),
    ("the launcher's log takes texts whole; a C string elsewhere, in a literal or a comment",
     {"ZembraSource/launcher/audioLog.cpp": """#include <string>
template <class... Values> void launcherLog(const char* format, const Values&... values);
int logNarrator(const std::string& voices) {
    launcherLog("Audio: narrator %s (not \\".c_str()\\")", voices); // never voices.c_str()
    return int(voices.c_str()[0]);
}
"""},
     None),
    ("weak symbols in each form, in the engine and in a test's helper",
     {"ZembraSource/KorvLib/world/defaults.cpp": WEAK_FORMS,
      "tests/support/clockStandIn.h": "#pragma once\n#pragma weak tick\nextern int tick;\n"},
     [f"ZembraSource/KorvLib/world/defaults.cpp:{line}: weak symbol" for line in (1, 2, 3, 5, 7, 8, 9, 10)] +
     ["tests/support/clockStandIn.h:2: weak symbol"]),
    *[(f"weak symbols written as {what}", {"ZembraSource/KorvLib/world/defaults.cpp": text},
       [f"ZembraSource/KorvLib/world/defaults.cpp:{line}: weak symbol" for line in lines])
      for what, text, lines in WEAK_SPELLINGS],
]


SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KORV_FOLDERS = ["platform", "data", "world", "render", "audio", "frontend", "options", "generated"]

# The probes' tree is built by cmake/Zembra.cmake as the test build builds the real tree: each
# folder's library compiled in batches, and each of its files parsed on its own.
BUILD_FILES = {
    "CMakeLists.txt": f"""cmake_minimum_required(VERSION 3.25)
project(StructureProbes CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(ZEMBRA_TESTS ON)
set(ZEMBRA_UNITY_TESTS ON)
add_library(Threads::Threads INTERFACE IMPORTED) # nothing is linked
include([=[{SOURCE}/cmake/Zembra.cmake]=])
foreach(folder {' '.join(KORV_FOLDERS)})
  add_subdirectory(ZembraSource/KorvLib/${{folder}})
endforeach()
foreach(library gpu mixer game launcher)
  add_subdirectory(ZembraSource/${{library}})
endforeach()
""",
    **{f"ZembraSource/KorvLib/{folder}/CMakeLists.txt": f"korv_module({folder})\n" for folder in KORV_FOLDERS},
    **{f"ZembraSource/{library}/CMakeLists.txt": f"""file(GLOB sources CONFIGURE_DEPENDS ${{CMAKE_CURRENT_SOURCE_DIR}}/*.cpp)
if(sources)
  add_library(probe_{library} STATIC ${{sources}})
  target_include_directories(probe_{library} PUBLIC ${{KORV_ROOT}} ${{ZEMBRA_SOURCE_ROOT}})
  zembra_batch_library(probe_{library})
endif()
""" for library in ("gpu", "mixer", "game", "launcher")},
}


class ProbeTree:
    """A tree of the probes' files under a root of its own, configured once and built again for each
    probe: between probes only the files that differ are written and those no longer there removed."""

    def __init__(self, root):
        self.root = root
        self.build = os.path.join(root, "build")
        self.written = {}
        self.configured = None

    def write(self, files):
        files = {**BUILD_FILES, **files}
        for name in set(self.written) - set(files):
            os.remove(os.path.join(self.root, name))
        writeTree(self.root, {name: text for name, text in files.items() if self.written.get(name) != text})
        self.written = dict(files)

    def buildAll(self):
        """Builds the tree; Ninja's and CMake's output where it does not build, else None."""
        if self.configured is None:
            result = subprocess.run([CMAKE, "-S", self.root, "-B", self.build, "-G", "Ninja",
                                     f"-DCMAKE_MAKE_PROGRAM={NINJA}", f"-DCMAKE_CXX_COMPILER={CXX}"],
                                    capture_output=True, text=True)
            self.configured = result.returncode == 0
            if not self.configured:
                return result.stdout + result.stderr
        # Every object, which is what the check reads; the libraries' archives are left out. Ninja
        # first makes its build file again where the tree's files have changed.
        result = subprocess.run([NINJA, "-C", self.build, "build.ninja"], capture_output=True, text=True)
        if result.returncode == 0:
            targets = subprocess.run([NINJA, "-C", self.build, "-t", "targets", "all"], capture_output=True, text=True)
            objects = [line.split(":")[0] for line in targets.stdout.splitlines() if line.split(":")[0].endswith(".o")]
            result = subprocess.run([NINJA, "-C", self.build, *objects], capture_output=True, text=True)
        return None if result.returncode == 0 else result.stdout + result.stderr

    def check(self):
        result = subprocess.run([sys.executable, CHECK, "sources", self.root, self.build, NINJA],
                                capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr


def runProbe(tree, probe):
    """Builds the probe's tree and checks it: (exit, output). The files of UNBUILT come after the
    build, as a file added since; those of EDITED replace theirs after the build, newer than its
    objects."""
    what, changes, breach = probe[:3]
    edited = probe[3] if len(probe) > 3 else {}
    tree.write({name: text for name, text in {**BASE, **changes}.items() if name not in UNBUILT})
    failed = tree.buildAll()
    if failed:
        return None, f"{DOES_NOT_BUILD}:\n{failed}"
    later = {name: text for name, text in changes.items() if name in UNBUILT}
    tree.write({**tree.written, **later, **edited})
    for name in edited:
        ahead = time.time() + 5  # past the objects' time, however coarse the file system's clock
        os.utime(os.path.join(tree.root, name), (ahead, ahead))
    return tree.check()


PROBE_FOLDER = "John's probes & more \"quoted\" \\ "
LINKS_FOLDER = "John's links & more "
CHECKOUT_FOR_CMAKE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "scripts",
                                  "checkoutForCMake")


def runProbes(probes):
    """Runs the probes on one tree, one after the other (CTest runs the parts side by side); their
    results in order."""
    # Under a folder whose name holds what CMake cannot take in a folder's path (a double quote, a
    # backslash), reached as `make` reaches such a checkout, through a link; the link's path holds
    # the characters that ninja's records cut a path at, as a checkout's path may: the check reads
    # the paths whole all the same.
    with tempfile.TemporaryDirectory(prefix=PROBE_FOLDER) as real, \
            tempfile.TemporaryDirectory(prefix=LINKS_FOLDER) as links:
        root = subprocess.run(["sh", CHECKOUT_FOR_CMAKE, real, links], check=True, capture_output=True,
                              text=True).stdout.rstrip("\n")
        tree = ProbeTree(root)
        return [runProbe(tree, probe) for probe in probes]


def runUnbuilt(files):
    with tempfile.TemporaryDirectory() as root:
        writeTree(root, files)
        result = subprocess.run([sys.executable, CHECK, "sources", root, os.path.join(root, "build"), NINJA],
                                capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr


# The program check: libraries of a small program, each (library, {source: text or (text, compiler
# options)}), and a piece of the breach line it must give (None: holds). The program calls the LIFE
# interpreter, as the game does.
PROGRAM_MAIN = "void processFoundLife(int);\nvoid loadGame();\nint main() { processFoundLife(0); loadGame(); }\n"
PROGRAM_BASE = {"Korv_world": {"lifeInterpreter.cpp": "void processFoundLife(int) {}\n",
                               "gameData.cpp": "void loadGame() {}\n"},
                "ZembraGame": {"graphicsReady.cpp": "void onGraphicsReady() {}\n"}}
# The rendering library and the mixer, beneath the engine.
BENEATH = {"gpu": {"texture.cpp": "int uploadTexture() { return 1; }\n"},
           "mixer": {"voices.cpp": "void mixVoices() {}\n"}}
# Definitions that the compiler gives every user a copy of, all but one dropped by the link.
SHARED_COPIES = """inline int clamped(int x) { if (x > 100) throw x; return x + 1; }
[[gnu::cold]] inline int rarely(int x) { return x * 3; }
inline int shapeCount = 3;
template <class T> T twice(T v) { return v * 2; }
struct Shape {
    virtual ~Shape() = default;
    virtual int sides() const { return 0; }
};
int drawShapes(const Shape& s, int x) {
    static int calls;
    return clamped(x) + rarely(x) + twice(x) + shapeCount + s.sides() + ++calls;
}
"""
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
    ("the world defines weak symbols (a function, a variable with a value and one without), the program links one",
     {"Korv_world": {**PROGRAM_BASE["Korv_world"],
                     "gameData.cpp": "__attribute__((weak)) void loadGame() {}\n#pragma weak defaultVolume\n"
                                     "int defaultVolume = 3;\n__attribute__((__weak__)) int frameCount;\n"}},
     ["Korv_world: gameData.o defines the weak symbol _Z8loadGamev",
      "Korv_world: gameData.o defines the weak symbol defaultVolume",
      "Korv_world: gameData.o defines the weak symbol frameCount",
      "program: weak definition of our own _Z8loadGamev (from Korv_world: gameData.o)"]),
    ("the LIFE interpreter left out for a weak stand-in",
     {"Korv_world": {"lifeStandIn.cpp": "__attribute__((weak)) void processFoundLife(int) {}\n",
                     "gameData.cpp": "void loadGame() {}\n"}},
     ["processFoundLife must be defined once, found [('W', '_Z16processFoundLifei')]",
      "processFoundLife must be defined once, by the LIFE interpreter; defined by []"]),
    ("the world calls a function only through a weak reference, and the program links without the function",
     {"Korv_world": {**PROGRAM_BASE["Korv_world"],
                     "gameData.cpp": 'static void saveHook() __attribute__((weakref("_Z12realSaveHookv")));\n'
                                     "void loadGame() { if (saveHook) saveHook(); }\n"}},
     ["Korv_world: gameData.o refers weakly to _Z12realSaveHookv",
      "program: weak reference to _Z12realSaveHookv (from Korv_world: gameData.o)"]),
    ("what the compiler itself refers to weakly: a pure virtual function's handler, another file's thread_local",
     {"Korv_world": {**PROGRAM_BASE["Korv_world"],
                     "shapes.cpp": ("struct Shape {\n    virtual int sides() const = 0;\n    virtual ~Shape();\n};\n"
                                    "Shape::~Shape() {}\nextern thread_local int drawnShapes;\n"
                                    "int shapesSoFar() { return drawnShapes; }\n", ["-O2"]),
                     "shapeCount.cpp": "extern thread_local int drawnShapes;\nthread_local int drawnShapes = 0;\n"}},
     None),
    ("a weak cold function, which the optimiser puts in a section of its own",
     {"Korv_world": {**PROGRAM_BASE["Korv_world"],
                     "fadeDefaults.cpp": ("[[using gnu: weak, cold]] int fadeLevel() { return 2; }\n", ["-O2"])}},
     "Korv_world: fadeDefaults.o defines the weak symbol _Z9fadeLevelv"),
    ("what each user carries a copy of, optimised: inline functions (a cold one too), an inline variable, "
     "a template, a class with virtual members",
     {"Korv_world": {**PROGRAM_BASE["Korv_world"], "shapes.cpp": (SHARED_COPIES, ["-O2"])}},
     None),
    ("the platform and the renderer call the rendering library, the sound calls the mixer",
     {**BENEATH, "Korv_platform": {"window.cpp": "int uploadTexture();\nint presentWindow() { return uploadTexture(); }\n"},
      "Korv_render": {"displayFrame.cpp": "int uploadTexture();\nint endFrame() { return uploadTexture(); }\n"},
      "Korv_audio": {"gameSamples.cpp": "void mixVoices();\nvoid updateAudio() { mixVoices(); }\n"}},
     None),
    ("the rendering library calls the renderer, the mixer the sound",
     {"gpu": {"texture.cpp": "int endFrame();\nint uploadTexture() { return endFrame(); }\n"},
      "mixer": {"voices.cpp": "void updateAudio();\nvoid mixVoices() { updateAudio(); }\n"},
      "Korv_render": {"displayFrame.cpp": "int endFrame() { return 0; }\n"},
      "Korv_audio": {"gameSamples.cpp": "void updateAudio() {}\n"}},
     ["gpu calls up into Korv_render: _Z8endFramev", "mixer calls up into Korv_audio: _Z11updateAudiov"]),
    ("the data floor calls the rendering library and the mixer",
     {**BENEATH, "Korv_data": {"pictures.cpp": "int uploadTexture();\nvoid mixVoices();\n"
                                               "int readPicture() { mixVoices(); return uploadTexture(); }\n"}},
     ["Korv_data calls up into gpu: _Z13uploadTexturev", "Korv_data calls up into mixer: _Z9mixVoicesv"]),
]


def runProgramCheck(libraries):
    """The check of a program built from the libraries, in a folder whose path holds a space and an
    apostrophe, as a checkout's may."""
    with tempfile.TemporaryDirectory() as top:
        root = os.path.join(top, "John's programs")
        archives = []
        for library, sources in libraries.items():
            objects = []
            os.makedirs(os.path.join(root, library))
            for name, text in sources.items():
                text, options = (text, []) if isinstance(text, str) else text
                source = os.path.join(root, library, name)
                with open(source, "w", encoding="utf-8") as f:
                    f.write(text)
                objects.append(source[:-len(".cpp")] + ".o")
                subprocess.run([CXX, *options, "-c", source, "-o", objects[-1]], check=True)
            archives.append(os.path.join(root, f"lib{library}.a"))
            subprocess.run(["ar", "rcs", archives[-1], *objects], check=True)
        main = os.path.join(root, "main.cpp")
        with open(main, "w", encoding="utf-8") as f:
            f.write(PROGRAM_MAIN)
        program = os.path.join(root, "program")
        subprocess.run([CXX, main, "-o", program, *archives], check=True)
        result = subprocess.run([sys.executable, CHECK, "program", program, *archives], capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr


# The program check as the build registers it (cmake/structureCheck.cmake), on a tree shaped as the
# real one: the engine's folders (ZembraSource/KorvLib/CMakeLists.txt itself), the rendering library
# and the mixer beneath them, the game program above; its data floor calls the rendering library and
# the mixer. The registered check must be given both and so refuse the calls.
REGISTERED_TREE = {
    "CMakeLists.txt": f"""cmake_minimum_required(VERSION 3.25)
project(StructureRegistration CXX)
find_package(Threads REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
enable_testing()
include([=[{SOURCE}/cmake/Zembra.cmake]=])
include([=[{SOURCE}/cmake/structureCheck.cmake]=])
foreach(library gpu mixer)
  add_library(${{library}} STATIC ZembraSource/${{library}}/${{library}}.cpp)
endforeach()
add_subdirectory(ZembraSource/KorvLib)
add_library(ZembraGame STATIC ZembraSource/game/startGame.cpp)
target_link_libraries(ZembraGame PUBLIC KorvLib)
add_executable(Zembra ZembraSource/game/main.cpp)
target_link_libraries(Zembra PRIVATE ZembraGame)
zembra_structure_check(structure.program Zembra)
""",
    "ZembraSource/KorvLib/CMakeLists.txt": f"include([=[{SOURCE}/ZembraSource/KorvLib/CMakeLists.txt]=])\n",
    "ZembraSource/gpu/gpu.cpp": "int uploadTexture() { return 1; }\n",
    "ZembraSource/mixer/mixer.cpp": "void mixVoices() {}\n",
    "ZembraSource/KorvLib/platform/CMakeLists.txt": "korv_module(platform gpu)\n",
    "ZembraSource/KorvLib/platform/window.cpp": "int uploadTexture();\nint presentWindow() { return uploadTexture(); }\n",
    "ZembraSource/KorvLib/data/CMakeLists.txt": "korv_module(data Korv_platform)\n",
    "ZembraSource/KorvLib/data/pictures.cpp": "int uploadTexture();\nvoid mixVoices();\n"
                                               "int readPicture() { mixVoices(); return uploadTexture(); }\n",
    "ZembraSource/KorvLib/audio/CMakeLists.txt": "korv_module(audio mixer)\n",
    "ZembraSource/KorvLib/audio/gameSamples.cpp": "void mixVoices();\nvoid updateAudio() { mixVoices(); }\n",
    "ZembraSource/KorvLib/world/CMakeLists.txt": "korv_module(world)\n",
    "ZembraSource/KorvLib/world/lifeInterpreter.cpp": "int readPicture();\nvoid updateAudio();\n"
                                                       "void processFoundLife(int) { updateAudio(); readPicture(); }\n",
    "ZembraSource/game/startGame.cpp": "void processFoundLife(int);\nvoid startGame() { processFoundLife(0); }\n",
    "ZembraSource/game/main.cpp": "void startGame();\nint main() { startGame(); }\n",
}


def runRegisteredCheck():
    """Builds the tree and runs its registered program check: (exit, output)."""
    with tempfile.TemporaryDirectory() as root:
        writeTree(root, REGISTERED_TREE)
        build = os.path.join(root, "build")
        for command in ([CMAKE, "-S", root, "-B", build, "-G", "Ninja", f"-DCMAKE_MAKE_PROGRAM={NINJA}",
                         f"-DCMAKE_CXX_COMPILER={CXX}"], [NINJA, "-C", build, "Zembra"]):
            result = subprocess.run(command, capture_output=True, text=True)
            if result.returncode != 0:
                return None, f"{DOES_NOT_BUILD}:\n{result.stdout}{result.stderr}"
        ctest = os.path.join(os.path.dirname(CMAKE), "ctest")
        result = subprocess.run([ctest if os.path.isfile(ctest) else "ctest", "--test-dir", build, "-R", "^structure\\.program$",
                                 "--output-on-failure"], capture_output=True, text=True)
        return (1 if result.returncode else 0), result.stdout + result.stderr


def judged(what, breach, code, output):
    """Whether a probe gave what it must (every piece of its breach, or no breach), reported; 1 if not."""
    if breach is None:
        good = code == 0 and "structure: fine" in output
    else:
        pieces = [breach] if isinstance(breach, str) else breach
        good = code == (None if DOES_NOT_BUILD in pieces else 1) and all(b in output for b in pieces)
    return reported(what, good, f"expected {'no breach' if breach is None else repr(breach)}; exit {code}, output:\n{output}")


def main():
    failures = 0
    # The program check's probes, then the checks of whole trees: each (what, breach, run).
    checks = [(what, breach, lambda changes=changes: runProgramCheck({**PROGRAM_BASE, **changes}))
              for what, changes, breach in PROGRAM_PROBES]
    checks += [("a tree that was never built", "no dependency records of a Ninja build", lambda: runUnbuilt(BASE)),
               ("the registered program check is given the rendering library and the mixer",
                ["Korv_data calls up into gpu: _Z13uploadTexturev", "Korv_data calls up into mixer: _Z9mixVoicesv"],
                runRegisteredCheck)]
    failures += sum(judged(what, breach, *run()) for what, breach, run in checks[PART - 1::PARTS])
    # The probes of the sources build and check a tree of their own.
    probes = PROBES[PART - 1::PARTS]
    results = runProbes(probes)
    failures += sum(judged(probe[0], probe[2], *result) for probe, result in zip(probes, results))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
