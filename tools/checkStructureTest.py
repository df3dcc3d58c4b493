#!/usr/bin/env python3
"""The structure check against small source trees of its own: each probe adds a few files to a tree
that holds, and the check must find the breach it plants (or none, for the probes that hold)."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "checkStructure.py")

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


def runCheck(files):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        result = subprocess.run([sys.executable, CHECK, "sources", root], capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr


def main():
    failures = 0
    for what, changes, breach in PROBES:
        code, output = runCheck({**BASE, **changes})
        if breach is None:
            good = code == 0 and "structure: fine" in output
        else:
            good = code == 1 and breach in output
        print(f"{'ok' if good else 'FAILED'}: {what}")
        if not good:
            failures += 1
            print(f"  expected {'no breach' if breach is None else repr(breach)}; exit {code}, output:\n{output}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
