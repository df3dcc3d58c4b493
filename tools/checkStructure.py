#!/usr/bin/env python3
"""Checks the structure of the source tree and of the built program; prints every breach and exits 1.

  checkStructure.py sources ROOT BUILD [NINJA]
      - no weak symbol in our sources (`__attribute__((weak))`, `[[gnu::weak]]`, `[[using gnu: weak]]`,
        `#pragma weak`, `_Pragma("weak x")`, `asm(".weak x")`), nor a weak reference
        (`__attribute__((weakref("x")))` and the other spellings of the attribute);
      - every source file that a comment names (`name.cpp`, `name.h`, `name.py`, `name.sh`) is a
        file of the tree, so no comment sends a reader to a file that is gone;
      - code outside a subsystem folder includes only that folder's face (`world/world.h`) and the
        record headers the face itself includes; tests may include the internals of the folder
        they test (tests/world/life tests world), and so may the fuzz targets and benchmarks, which
        exercise one folder's internals each; tests may also drive the platform's mechanisms (window,
        frame hand-over) through its internal headers; every include is judged by the file it
        names, however it is written (<world/world.h>, "../world/world.h");
      - a narrow face (the native LIFE scripts' run-time) is included only by the callers it is for;
      - `platform` includes nothing of the other folders but `gpu`, `data` nothing but `platform`;
      - the engine reaches `options` (the options window, the custom pictures) only through the
        hooks that the game program installs: no other engine folder includes it, only the game
        program, the launcher and the tests, fuzz targets and benchmarks;
      - `platform` runs only four hooks of its own: the game program's frame and the step between
        frames (game thread), the main pass (main thread) and the quit steps; every other step
        of a frame belongs to the renderer's frame;
      - `gpu` and `mixer` include nothing of KorvLib;
      - no KorvLib folder, nor `gpu` or `mixer`, includes anything of the game program
        (ZembraSource/game) or the launcher (ZembraSource/launcher);
      - the rules between folders hold for every header the compiler read to make each object of
        ZembraSource, as the build's own dependency records (`ninja -t deps` of BUILD) list them,
        however the include was written (a macro, a comment inside the line, a line continuation,
        `#include_next`, a header included by a header): the ground floors read nothing above them,
        only the game program and the launcher read `options`, `gpu` and `mixer` nothing of
        KorvLib, no KorvLib folder anything of the game program or the launcher. Each breach names
        the source whose compile read the header, and the line of its include where the source
        compiled on its own reads it (the build's compile_commands.json gives the command). Every
        source of KorvLib, `gpu` and `mixer` must have a current record: a build that has not made
        them, or a file of the tree changed after the object made from it, fails the check (build
        first) rather than passing it;
      - each function and global is declared in one header only (its owner's);
      - the headers a face includes are record headers: what code outside the folder calls or
        reads is declared in the face itself. A class of a record header offers no public member
        functions (constructors, destructors and operators aside): a class whose members other
        folders call is a service of its folder and is declared in full in the face; one that only
        its folder calls lives in a header the face does not include. A face's parts (FACE_PARTS)
        count as the face;
      - no line of the launcher's log (`launcherLog`, `launcherLogLine`) takes the C string of a
        text (`.c_str()`, `.data()`), which ends at the text's first NUL: the log takes texts whole.
      - every custom command and target of the build's CMake files that runs a command asks for
        VERBATIM, so that the shell gets each path as one word whatever the checkout's path holds
        (spaces, apostrophes).

  checkStructure.py program PROGRAM LIBRARY...
      - no object of our libraries defines an explicitly weak symbol (a weak definition outside the
        COMDAT groups that carry inline functions, templates and their like), in whatever section,
        nor refers weakly to a symbol (a weak reference lets the program link without the symbol's
        definition), but for the references the compiler itself makes weak; none of the program's
        symbols is one of them;
      - the ground floors do not call up: no symbol that `platform` needs is defined by another
        library but `gpu`, no symbol that `data` needs by another library but `platform`; no symbol
        that `gpu` or `mixer` needs is defined by a KorvLib library or a program's; no engine
        library but `options` needs a symbol that `options` defines; no engine library needs a
        symbol that the game program's library (ZembraGame) or the launcher's (ZembraLauncherCore)
        defines. The build gives the check every static library that the program links
        (cmake/structureCheck.cmake);
      - `processFoundLife` is defined once in our libraries, by the LIFE interpreter (no stand-in),
        and where the program links it, that strong definition is the one it has.
"""
import json
import os
import re
import shlex
import subprocess
import sys

KORV_FOLDERS = ["platform", "data", "world", "render", "audio", "frontend", "options", "generated"]
LIBRARY_FOLDERS = ["gpu", "mixer"]  # our own libraries beside KorvLib
UPPER = ["world", "render", "audio", "frontend", "options", "generated", "game"]
# What each ground floor may include of the other folders.
FLOOR_MAY_INCLUDE = {"platform": {"platform", "gpu"}, "data": {"data", "platform"}}
# The programs put together above the engine: no engine folder (nor gpu, mixer) depends on them.
PROGRAM_FOLDERS = {"game": "the game program", "launcher": "the launcher"}
# Their libraries, as the program check names them.
PROGRAM_LIBRARIES = ("ZembraGame", "ZembraLauncherCore")
# Features that the engine reaches only through hooks: the folders of ZembraSource that may include
# them (beside themselves, the tests, fuzz targets and benchmarks).
HOOKED_FEATURES = {"options": {"game", "launcher"}}

# Faces for one kind of caller, beside their folder's face: header -> the paths that may include it.
NARROW_FACES = {
    "world/life/nativeLifeRuntime.h": ("ZembraSource/KorvLib/generated/", "ZembraSource/KorvLib/world/life/nativeLife",
                                       "tests/"),
}

# Headers that a face includes as parts of itself, kept in files of their own, with the reason.
FACE_PARTS = {
    "platform/engineHooks.h": "the face's table of hooks",
    "data/entryReader.h": "the bounded reader of bytes that every parser uses",
    "data/byteWriters.h": "the byte writers, the reader's counterpart",
    "data/byteBuffer.h": "the buffer that whole files are read into",
}

SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".c", ".inc", ".inl", ".ipp")
# An include in either form: the opening mark (" or <) and the path written.
INCLUDE = re.compile(r'^\s*#\s*include\s*(["<])([^">]+)[">]', re.M)
# The build's include folders, in the order the compiler searches them.
INCLUDE_ROOTS = ["ZembraSource/KorvLib", "ZembraSource", "tests"]
# `weak` or `weakref` anywhere in a GNU attribute list (beside other attributes), in either spelling,
# also in a list that opens with `using gnu:`; the pragma, also in its operator form
# (`_Pragma("weak x")`); and the assembler's directives (`.weak`, `.weakref`) in an asm statement.
WEAK = re.compile(r"__attribute__\s*\(\((?:[^()]|\([^()]*\))*?\b(?:__)?weak(?:ref)?(?:__)?\b"
                  r"|\[\[(?:[^\]]|\][^\]])*?\b(?:gnu|__gnu__)\s*::\s*(?:__)?weak(?:ref)?(?:__)?\b"
                  r"|\[\[\s*using\s+(?:gnu|__gnu__)\s*:(?!:)(?:[^\]]|\][^\]])*?\b(?:__)?weak(?:ref)?(?:__)?\b"
                  r"|^\s*#\s*pragma\s+weak\b"
                  r"|\b_Pragma\s*\(\s*(?:u8|[LuU])?(?:\"|R\"[^(\s]*\()\s*weak\b"
                  r"|\b(?:__)?asm(?:__)?\b[\w\s]*\([^;]*?\.weak(?:ref)?\b", re.M)


def sourceFiles(root, folders):
    for folder in folders:
        top = os.path.join(root, folder)
        for base, dirs, files in os.walk(top):
            dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "build")
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(base, name)


def folderOfHeader(path):
    """The subsystem folder an include path names ("world/life/x.h" -> "world"), or None."""
    first = path.split("/", 1)[0]
    return first if first in KORV_FOLDERS or first in LIBRARY_FOLDERS else None


def faceOf(folder):
    return f"{folder}/{folder}.h"


def includedFile(root, includer, mark, written):
    """The file of the tree that an include names, from the root, as the compiler finds it: for the
    quoted form first beside the including file, then in each include folder. Where no such file
    exists, the one it would name: beside the including file for a path that starts with . or ..,
    in the first include folder for any other."""
    beside = [os.path.join(os.path.dirname(includer), written)] if mark == '"' else []
    candidates = [os.path.normpath(c) for c in beside + [os.path.join(root, base, written) for base in INCLUDE_ROOTS]]
    found = next((c for c in candidates if os.path.isfile(c)), None)
    if found is None:
        found = candidates[0] if beside and written.startswith(("./", "../")) else candidates[len(beside)]
    return os.path.relpath(found, root).replace(os.sep, "/")


def includedHeader(root, includer, mark, written):
    """The include path from the sources' include folder ("options/options.h") of the file an
    include names, however it is written (<options/options.h>, "../options/options.h"); None for a
    file outside ZembraSource."""
    path = includedFile(root, includer, mark, written)
    for base in ("ZembraSource/KorvLib/", "ZembraSource/"):
        if path.startswith(base):
            return path[len(base):]
    return None


def includesOf(root, path, text):
    """(match, header) of each include of a file's text, header as includedHeader gives it."""
    return [(m, includedHeader(root, path, m.group(1), m.group(2))) for m in INCLUDE.finditer(text)]


def allowedFromOutside(root, folder, cache={}):
    """The face of a folder and the record headers that the face includes, and those that they
    include in turn: what the face brings along is what it offers."""
    if folder not in cache:
        base = os.path.join(root, "ZembraSource") if folder in LIBRARY_FOLDERS else os.path.join(root, "ZembraSource", "KorvLib")
        allowed = set()
        pending = [faceOf(folder)]
        while pending:
            header = pending.pop()
            if header in allowed:
                continue
            allowed.add(header)
            path = os.path.join(base, header)
            if os.path.exists(path):
                with open(path, encoding="utf-8", errors="replace") as f:
                    pending += [included for _, included in includesOf(root, path, f.read())
                                if included and folderOfHeader(included) == folder]
        cache[folder] = allowed
    return cache[folder]


def ownerOfFile(root, path):
    """Which folder's internals a file may include: its subsystem folder, or the one its tests test."""
    rel = os.path.relpath(path, root).replace(os.sep, "/")
    parts = rel.split("/")
    if parts[0] == "ZembraSource" and len(parts) > 2:
        if parts[1] == "KorvLib" and len(parts) > 3:
            return parts[2], rel
        return parts[1], rel  # gpu, mixer, game, launcher
    if parts[0] == "tests" and len(parts) > 2:
        if parts[1] == "support":  # helpers shared by the tests of several folders
            return "*", rel
        return ("world" if parts[1] == "life" else parts[1]), rel
    if parts[0] in ("fuzz", "bench"):
        return "*", rel
    return None, rel


def checkSources(root):
    breaches = []
    folders = ["ZembraSource", "tests", "bench", "fuzz", "tools"]
    for path in sourceFiles(root, folders):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        owner, rel = ownerOfFile(root, path)
        for match in WEAK.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            breaches.append(f"{rel}:{line}: weak symbol (every function has one plain definition)")
        for match, included in includesOf(root, path, text):
            program = included.split("/", 1)[0] if included else None
            folder = folderOfHeader(included) if included else None
            if folder is None and program not in PROGRAM_FOLDERS:
                continue
            line = text.count("\n", 0, match.start()) + 1
            mark, written = match.group(1), match.group(2)
            where = f"{rel}:{line}: includes {mark}{written}{'>' if mark == '<' else mark}"
            if written != included:
                where += f" (that is \"{included}\")"
            if folder is None:
                if isEngineFile(owner, rel):
                    breaches.append(f"{where}: {upwardToProgram(owner, program)}")
                continue
            if included in NARROW_FACES:
                if not rel.startswith(NARROW_FACES[included]):
                    breaches.append(f"{where}: a face only for {', '.join(NARROW_FACES[included])}")
                continue
            if owner in FLOOR_MAY_INCLUDE and rel.startswith("ZembraSource/"):
                if folder not in FLOOR_MAY_INCLUDE[owner]:
                    breaches.append(f"{where}: `{owner}` is a ground floor and never includes `{folder}`")
                    continue
            if folder in HOOKED_FEATURES and rel.startswith("ZembraSource/") and owner != folder and \
                    owner not in HOOKED_FEATURES[folder]:
                breaches.append(f"{where}: `{owner}` reaches `{folder}` only through the hooks that the game program "
                                f"installs (engineHooks.h)")
                continue
            if owner in LIBRARY_FOLDERS and rel.startswith("ZembraSource/") and folder != owner:
                breaches.append(f"{where}: `{owner}` knows nothing of KorvLib")
                continue
            if folder == owner or owner == "*":
                continue
            # Tests stand up a window and frames through the platform's mechanisms.
            if folder == "platform" and rel.startswith("tests/"):
                continue
            if included not in allowedFromOutside(root, folder):
                breaches.append(f"{where}: an internal header of `{folder}`; include its face \"{faceOf(folder)}\"")
    return breaches


def isEngineFile(owner, rel):
    """Whether a file is part of the engine library or of gpu and mixer (not of the programs above)."""
    return rel.startswith("ZembraSource/") and (owner in KORV_FOLDERS or owner in LIBRARY_FOLDERS)


def upwardToProgram(owner, program):
    return f"`{owner}` depends on {PROGRAM_FOLDERS[program]} (ZembraSource/{program}), which is put together above the engine"


def floorMayRead(floor):
    """The folders whose headers a ground floor may read, through the folders it may include."""
    readable = set()
    pending = [floor]
    while pending:
        folder = pending.pop()
        if folder in readable:
            continue
        readable.add(folder)
        pending += FLOOR_MAY_INCLUDE.get(folder, ())
    return readable


def folderOfPath(rel):
    """The folder of ZembraSource a file of the tree lies in ("world", "gpu", "game"), or None."""
    parts = rel.split("/")
    if parts[0] != "ZembraSource" or len(parts) < 3:
        return None
    if parts[1] == "KorvLib":
        return parts[2] if len(parts) > 3 and parts[2] in KORV_FOLDERS else None
    return parts[1] if parts[1] in LIBRARY_FOLDERS or parts[1] in PROGRAM_FOLDERS else None


RECORD_HEAD = re.compile(r"^(\S.*): #deps \d+, deps mtime \d+ \((\w+)\)$")

# Characters that ninja's reader of the compiler's dependency files (Ninja 1.11) takes for a gap
# between two paths: it keeps the pieces of a path that holds one ("/tmp/John's here/a.h" becomes
# "/tmp/John" and "s here/a.h"), the character is lost, and a piece that a record already holds is
# not listed again ("/tmp/John's here/b.h" then leaves only "s here/b.h").
PATH_BREAKS = "'\"&?;#|<>*`"


def joinedPaths(build, pieces, known):
    """The files a record names, its paths joined again from their pieces: a piece that names no
    file of the disk on its own follows a piece before it (itself joined) through the lost
    character, where that names a file, or the start of a folder entry (a piece with more to come).
    A piece that names nothing whatever the joins (a file gone since) stays as ninja keeps it.
    `known`: the answers of the disk so far, shared between records."""

    def isFile(path):
        if path not in known:
            known[path] = os.path.isfile(os.path.join(build, path))
        return known[path]

    def begins(path):
        """Whether a file or folder of the disk begins with the path."""
        folder, name = os.path.split(os.path.join(build, path))
        if (folder, None) not in known:
            try:
                known[(folder, None)] = os.listdir(folder)
            except OSError:
                known[(folder, None)] = []
        return any(entry.startswith(name) for entry in known[(folder, None)])

    paths = []
    heads = []  # the joined pieces with more to come, the latest first
    for piece in pieces:
        if isFile(piece):
            paths.append(piece)
            continue
        joins = [head + mark + piece for head in heads for mark in PATH_BREAKS]
        whole = next((path for path in joins if isFile(path)), None)
        if whole is not None:
            paths.append(whole)
        else:
            start = next((path for path in [piece, *joins] if begins(path)), None)
            if start is not None:
                heads.insert(0, start)
            else:
                paths.append(piece)
    return paths


def dependencyRecords(build, ninja):
    """{object: (state, [files read])} from the build's dependency records, paths as ninja keeps
    them (relative to the build folder or absolute; a path that ninja cut is joined again, see
    PATH_BREAKS); None where the build has no records."""
    if not os.path.isfile(os.path.join(build, ".ninja_deps")):
        return None
    try:
        output = subprocess.run([ninja, "-C", build, "-t", "deps"], check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    records = {}
    files = None
    for line in output.splitlines():
        head = RECORD_HEAD.match(line)
        if head:
            files = []
            records[head.group(1)] = (head.group(2), files)
        elif line.startswith("    ") and files is not None:
            files.append(line[4:])
    known = {}
    return {target: (state, joinedPaths(build, files, known)) for target, (state, files) in records.items()}


def readsBySource(paths, target):
    """{source: [files read]} of one record, paths from the root (None for files outside the tree's
    folders). A record of a batch lists each of its sources, each followed by the headers first read
    while compiling it; a record of one source lists that source first. Where the record holds no
    source of the tree (a file the build writes), the object's path stands for it."""
    reads = {}
    current = None
    for path in paths:
        if path is None:
            continue
        if path.endswith((".cpp", ".c")):
            current = path
            reads.setdefault(current, [])
        else:
            if current is None:
                current = target
                reads.setdefault(current, [])
            reads[current].append(path)
    return reads


def compileCommands(build):
    """{source's real path: (folder, arguments)} of the build's sources compiled one by one, from its
    compile_commands.json (a batch's own entry names the batch, not the source)."""
    try:
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
            entries = json.load(f)
    except (OSError, ValueError):
        return {}
    commands = {}
    for entry in entries:
        arguments = entry.get("arguments") or shlex.split(entry.get("command", ""))
        source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        commands[source] = (entry["directory"], arguments)
    return commands


LINE_MARKER = re.compile(r'^# (\d+) "((?:[^"\\]|\\.)*)"((?: \d)*)$', re.M)
DROPPED_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
DROPPED = {"-c", "-MD", "-MMD", "-fsyntax-only"}


def includeLines(command, source, headers):
    """{header's real path: the line of the source's include through which the compiler first read
    it}, from the preprocessor's line markers: any include that the source itself writes, however
    written (a macro, a comment, a continuation, #include_next), and for a header read through
    another header the line that includes that one. Headers it never reads alone are left out."""
    directory, arguments = command
    kept = []
    skip = False
    for argument in arguments:
        if skip:
            skip = False
        elif argument in DROPPED_WITH_VALUE:
            skip = True
        elif argument not in DROPPED:
            kept.append(argument)
    result = subprocess.run(kept + ["-E"], cwd=directory, capture_output=True, text=True, errors="replace")
    if result.returncode != 0:
        return {}
    with open(source, encoding="utf-8", errors="replace") as f:
        sourceLines = f.read().split("\n")
    lines = {}
    group = None
    current = None
    for marker in LINE_MARKER.finditer(result.stdout):
        number, name, flags = int(marker.group(1)), marker.group(2), marker.group(3).split()
        path = os.path.realpath(os.path.join(directory, name.replace('\\"', '"').replace("\\\\", "\\")))
        if "1" in flags:
            if current == source:
                group = [path]
            elif group is not None:
                group.append(path)
        elif "2" in flags and path == source and group is not None:
            line = number - 1  # the marker gives the line after the include
            while line > 1 and sourceLines[line - 2].endswith("\\"):
                line -= 1
            for header in group:
                lines.setdefault(header, line)
            group = None
        current = path
    return {header: lines[header] for header in headers if header in lines}


def checkDependencies(root, build, ninja):
    """The rules between folders, judged by every file the compiler read to make each object, each
    breach named by the source whose compile read the header; and every record current."""
    records = dependencyRecords(build, ninja)
    if records is None:
        return [f"{build}: no dependency records of a Ninja build (.ninja_deps, `{ninja} -t deps`): build the "
                f"tree first (cmake --build {build}); the check judges what the compiler read"]
    realRoot = os.path.realpath(root)
    inTree = {}

    def treePath(path):
        """The path of a file read from the root, or None for a file outside the source tree."""
        if path not in inTree:
            real = os.path.realpath(os.path.join(build, path))
            rel = os.path.relpath(real, realRoot).replace(os.sep, "/")
            inTree[path] = None if rel.startswith("../") or folderOfPath(rel) is None else rel
        return inTree[path]

    breaches = []
    recorded = set()
    found = {}  # (source, header) -> the breach's reason, in the order found
    changed = {}  # a file of the tree newer than an object made from it -> that object
    modified = {}  # a file of the tree -> its time of change
    for target, (state, files) in sorted(records.items()):
        paths = [treePath(f) for f in files]
        recorded.update(p for p in paths if p)
        reads = readsBySource(paths, target)
        if not any(folderOfPath(source) for source in reads):
            continue
        if state != "VALID":
            breaches.append(f"{target}: its dependency record is stale ({state}): build the tree first")
            continue
        # A file edited after the object was made: the record tells what the compiler read then.
        try:
            made = os.stat(os.path.join(build, target)).st_mtime_ns
        except OSError:
            made = -1
        for path in dict.fromkeys(p for p in paths if p):
            if path not in modified:
                modified[path] = os.stat(os.path.join(root, path)).st_mtime_ns
            if path not in changed and modified[path] > made:
                changed[path] = target
        for source, headers in reads.items():
            owner = folderOfPath(source)
            for path in headers:
                folder = folderOfPath(path)
                if folder == owner or (source, path) in found:
                    continue
                if folder in PROGRAM_FOLDERS:
                    if owner in KORV_FOLDERS or owner in LIBRARY_FOLDERS:
                        found[(source, path)] = upwardToProgram(owner, folder)
                elif owner in FLOOR_MAY_INCLUDE and folder not in floorMayRead(owner):
                    found[(source, path)] = f"`{owner}` is a ground floor and never reads `{folder}`"
                elif folder in HOOKED_FEATURES and owner not in HOOKED_FEATURES[folder]:
                    found[(source, path)] = (f"`{owner}` reaches `{folder}` only through the hooks that the game "
                                             f"program installs (engineHooks.h)")
                elif owner in LIBRARY_FOLDERS and folder in KORV_FOLDERS:
                    found[(source, path)] = f"`{owner}` knows nothing of KorvLib"
    for path, target in changed.items():
        breaches.append(f"{path}: changed after {target} was made from it: build the tree first "
                        f"(cmake --build {build}); the check judges what the compiler read")
    # Each breach names the source, and the line of its include where the source compiled alone reads
    # the header.
    commands = compileCommands(build) if found else {}
    bySource = {}
    for source, header in found:
        bySource.setdefault(source, []).append(header)
    lines = {}
    for source, headers in bySource.items():
        real = os.path.realpath(os.path.join(root, source))
        if real in commands:
            at = includeLines(commands[real], real, [os.path.realpath(os.path.join(root, h)) for h in headers])
            lines.update({(source, h): at[os.path.realpath(os.path.join(root, h))] for h in headers
                          if os.path.realpath(os.path.join(root, h)) in at})
    for (source, header), reason in found.items():
        line = f":{lines[(source, header)]}" if (source, header) in lines else ""
        breaches.append(f"{source}{line}: reads {header}: {reason}")
    for path in sourceFiles(root, [f"ZembraSource/KorvLib/{f}" for f in KORV_FOLDERS] +
                            [f"ZembraSource/{f}" for f in LIBRARY_FOLDERS]):
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        if rel.endswith(".cpp") and rel not in recorded:
            breaches.append(f"{rel}: no dependency record in {build}: build the tree first (cmake --build {build})")
    return breaches


# A declaration at file level: a function (ending in ";", not a body) or an extern variable.
DECLARATION = re.compile(r"^(?!typedef|using|return|static_assert|friend|extern)[A-Za-z_][^;{}()=#/]*?\b(operator\S+|\w+)\s*\([^;{}]*\)[^;{}()]*;"
                         r"|^extern\s+[^;(]*?\b(\w+)\s*(?:\[[^\]]*\])*\s*;"
                         r"|^extern\s+[^;(]*\(\s*\*\s*(\w+)", re.M)


# A source file's name in a comment: not a part of a path or of a pattern ("<name>Bench.cpp").
NAMED_FILE = re.compile(r"(?<![\w/.<>*-])([A-Za-z_][\w]*\.(?:cpp|h|py|sh))\b")
COMMENTED_SUFFIXES = SOURCE_SUFFIXES + (".py", ".sh", ".txt", ".cmake")


def commentsOf(path, text):
    """The comment lines of a file: `//` comments in C++, `#` comments elsewhere."""
    cpp = path.endswith(SOURCE_SUFFIXES)
    for number, line in enumerate(text.split("\n"), 1):
        if cpp:
            at = line.find("//")
            if at >= 0:
                yield number, line[at:]
        elif line.lstrip().startswith("#") and not line.lstrip().startswith("#!"):
            yield number, line


def checkCommentNames(root):
    """Every source file a comment names exists somewhere in the tree."""
    names = set()
    commented = []
    for base, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "build")
        for name in files:
            names.add(name)
            if name.endswith(COMMENTED_SUFFIXES):
                commented.append(os.path.join(base, name))
    breaches = []
    for path in sorted(commented):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        for number, comment in commentsOf(path, text):
            for named in NAMED_FILE.findall(comment):
                if named not in names:
                    breaches.append(f"{rel}:{number}: a comment names {named}, which is no file of the tree")
    return breaches


def checkDeclaredOnce(root):
    """Every function and global is declared in one header only."""
    breaches = []
    seen = {}
    for path in sourceFiles(os.path.join(root, "ZembraSource"), ["KorvLib", "game"]):
        if not path.endswith(".h"):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        rel = os.path.relpath(path, root)
        for match in DECLARATION.finditer(text):
            name = match.group(1) or match.group(2) or match.group(3)
            seen.setdefault(name, set()).add(rel)
    for name, headers in sorted(seen.items()):
        if len(headers) > 1:
            breaches.append(f"{name} is declared in {len(headers)} headers: {', '.join(sorted(headers))}")
    return breaches


def checkRecordHeaders(root):
    """The headers a face includes hold records: every call or global that code outside the folder
    uses is declared in the face itself."""
    breaches = []
    korv = os.path.join(root, "ZembraSource", "KorvLib")
    for folder in KORV_FOLDERS:
        records = sorted(allowedFromOutside(root, folder) - {faceOf(folder)} - set(FACE_PARTS))
        if not records:
            continue
        outside = set()
        for path in sourceFiles(root, ["ZembraSource", "tests"]):
            owner, rel = ownerOfFile(root, path)
            if owner in (folder, "*"):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                outside.update(re.findall(r"\b\w+\b", re.sub(r"//.*", "", f.read())))
        for record in records:
            path = os.path.join(korv, record)
            if not os.path.exists(path):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for match in DECLARATION.finditer(text):
                name = match.group(1) or match.group(2) or match.group(3)
                if name in outside:
                    breaches.append(f"{record}: {name} is used outside `{folder}`; declare it in the face \"{faceOf(folder)}\"")
    return breaches


def withoutCommentsAndLiterals(text):
    """The text with comments, strings and characters blanked (line breaks kept, for line numbers)."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    return pattern.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


# The launcher's log lines, and what cuts a text at its first NUL when one is put in them.
LAUNCHER_LOG_CALL = re.compile(r"\b(launcherLog|launcherLogLine)\s*\(")
C_STRING_OF_TEXT = re.compile(r"\.\s*(?:c_str|data)\s*\(\s*\)")


def checkLauncherLogTexts(root):
    """No call of the launcher's log takes the C string of a text."""
    breaches = []
    for path in sourceFiles(os.path.join(root, "ZembraSource"), ["launcher"]):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = withoutCommentsAndLiterals(f.read())
        rel = os.path.relpath(path, root)
        for call in LAUNCHER_LOG_CALL.finditer(text):
            depth, end = 1, call.end()
            while end < len(text) and depth:
                depth += {"(": 1, ")": -1}.get(text[end], 0)
                end += 1
            for cut in C_STRING_OF_TEXT.finditer(text, call.end(), end):
                line = text.count("\n", 0, cut.start()) + 1
                breaches.append(f"{rel}:{line}: {call.group(1)} takes the C string of a text ({cut.group(0)}), which ends "
                                "at its first NUL; pass the text itself")
    return breaches


# A custom command or target of the build's CMake files: its arguments, to the closing parenthesis.
CUSTOM_COMMAND = re.compile(r"^[ \t]*(add_custom_command|add_custom_target)[ \t]*\(", re.M | re.I)


def cmakeArguments(text, start):
    """The arguments of the CMake call whose parenthesis opens before `start`, without comments and
    quoted texts (kept as "" so that a word in a comment or a message does not count)."""
    words, depth, at = [], 1, start
    while at < len(text) and depth:
        c = text[at]
        if c == "#":
            at = text.find("\n", at)
            at = len(text) if at < 0 else at
            continue
        if c == '"':
            end = at + 1
            while end < len(text) and text[end] != '"':
                end += 2 if text[end] == "\\" else 1
            words.append('""')
            at = end + 1
            continue
        depth += {"(": 1, ")": -1}.get(c, 0)
        words.append(c if depth else "")
        at += 1
    return "".join(words)


def checkCustomCommands(root):
    """Every custom command and target that runs a command asks CMake for VERBATIM: without it CMake
    hands the shell a path escaped for some characters and not others (a space, not an apostrophe),
    and a checkout under a folder such as "John's projects" does not build."""
    breaches = []
    for base, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "build" and
                         not os.path.exists(os.path.join(base, d, "CMakeCache.txt")))
        for name in sorted(files):
            if name != "CMakeLists.txt" and not name.endswith(".cmake"):
                continue
            path = os.path.join(base, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            for call in CUSTOM_COMMAND.finditer(text):
                words = cmakeArguments(text, call.end()).split()
                if "COMMAND" in words and "VERBATIM" not in words:
                    line = text.count("\n", 0, call.start()) + 1
                    breaches.append(f"{rel}:{line}: {call.group(1)} without VERBATIM: the shell reads its paths "
                                    "(an apostrophe in the checkout's path breaks the build)")
    return breaches


def matchingBrace(text, start):
    """The index just past the brace that closes the one at text[start]."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


CLASS_HEAD = re.compile(r"\b(class|struct|union)\s+(\w+)\s*(?:final\s*)?(?::[^;{}()]*)?\{")
ACCESS_LABEL = re.compile(r"^\s*(public|private|protected)\s*:(?!:)")
MEMBER_FUNCTION = re.compile(r"^(?!\s*(?:using|typedef|friend|static_assert)\b)[^=(]*?(operator\b[^(]*|~?\b\w+)\s*\((?!\s*[*&^])")


def publicMemberFunctions(text):
    """(class, member, line) of the public member functions declared in a header's classes, nested
    ones included; constructors, destructors and operators are left out."""
    text = withoutCommentsAndLiterals(text)
    found = []
    for head in CLASS_HEAD.finditer(text):
        if re.search(r"\benum\s*$", text[:head.start()]):
            continue
        kind, name = head.group(1), head.group(2)
        access = "private" if kind == "class" else "public"
        position, end = head.end(), matchingBrace(text, head.end() - 1) - 1
        statement, statementStart = "", position
        while position < end:
            c = text[position]
            if c == "{" or c == ";":
                label = ACCESS_LABEL.match(statement)
                while label:
                    access = label.group(1)
                    statement = statement[label.end():]
                    label = ACCESS_LABEL.match(statement)
                flat = statement
                while re.search(r"<[^<>]*>", flat):
                    flat = re.sub(r"<[^<>]*>", "", flat)
                member = MEMBER_FUNCTION.match(flat)
                if member and access == "public" and not re.match(r"\s*(?:class|struct|union|enum)\b", flat):
                    function = member.group(1).strip()
                    if not function.startswith(("operator", "~")) and function != name:
                        line = text.count("\n", 0, statementStart + len(statement) - len(statement.lstrip())) + 1
                        found.append((name, function, line))
                if c == "{":
                    position = matchingBrace(text, position)
                    if member:  # an inline body ends the statement, a brace initialiser does not
                        statement, statementStart = "", position
                    continue
                statement, statementStart = "", position + 1
            else:
                statement += c
                label = ACCESS_LABEL.match(statement)
                if label and not statement[label.end():].strip():
                    access = label.group(1)
                    statement, statementStart = "", position + 1
            position += 1
    return found


def checkRecordClasses(root):
    """The classes of record headers offer no public member functions: a class whose members other
    folders call is declared in its folder's face."""
    breaches = []
    korv = os.path.join(root, "ZembraSource", "KorvLib")
    for folder in KORV_FOLDERS:
        for record in sorted(allowedFromOutside(root, folder) - {faceOf(folder)} - set(FACE_PARTS)):
            path = os.path.join(korv, record)
            if not os.path.exists(path):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for name, function, line in publicMemberFunctions(text):
                breaches.append(f"{record}:{line}: `{name}::{function}` is a member function in a record header of "
                                f"`{folder}`; a class that other folders call belongs in the face \"{faceOf(folder)}\", "
                                f"one that only `{folder}` calls in a header the face does not include")
    return breaches


# The hooks that the platform's mechanisms themselves run: twice a frame the game program's frame
# (its close, which ends with the hand-over, and its open, which starts with it) and once the step
# between frames, once a pass of the main thread its main pass, and the quit steps.
PLATFORM_RUNS = {"drawFrameHook", "betweenFramesHook", "mainPassHook", "quitHook"}
HOOK = re.compile(r"^extern\s+[^;(]*\(\s*\*\s*(\w+Hook)\s*\)", re.M)


def checkPlatformHooks(root):
    """platform runs no hook of engineHooks.h but those of PLATFORM_RUNS."""
    korv = os.path.join(root, "ZembraSource", "KorvLib")
    hooks = os.path.join(korv, "platform", "engineHooks.h")
    if not os.path.exists(hooks):
        return []
    with open(hooks, encoding="utf-8", errors="replace") as f:
        others = set(HOOK.findall(f.read())) - PLATFORM_RUNS
    breaches = []
    for path in sourceFiles(korv, ["platform"]):
        if os.path.basename(path).startswith("engineHooks."):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = re.sub(r"//.*", "", f.read())
        for name in sorted(others & set(re.findall(r"\b\w+Hook\b", text))):
            rel = os.path.relpath(path, root)
            breaches.append(f"{rel}: runs {name}; the platform runs only {', '.join(sorted(PLATFORM_RUNS))}")
    return breaches


def run(command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


# A weak definition is explicit when its section belongs to no COMDAT group: the compiler emits the
# definitions that each user carries (inline functions and variables, templates, vtables, their
# guards) in groups, one kept per program, and a weak one outside a group was asked for, whatever
# section it sits in (`.text.unlikely` for a cold function, `.text.name` with -ffunction-sections).
FILE_LINE = re.compile(r"^File: .*\((.+)\)$")
GROUP_MEMBER = re.compile(r"^\s+\[\s*(\d+)\]\s+\S+$")
# The references that the compiler makes weak of itself, whatever the source asks: the C++ run-time's
# handlers that a class's table of virtual functions names for a pure or deleted one, and the function
# that starts another file's thread_local variable (which has none when it starts as a constant).
COMPILER_WEAK_REFERENCES = re.compile(r"__cxa_pure_virtual|__cxa_deleted_virtual|_ZTH\w+")


def explicitWeakSymbols(library):
    """{symbol: (object, whether it defines it)} of the weak definitions of a library's objects that lie
    outside COMDAT groups, and of their weak references but the compiler's own."""
    found = {}
    member = os.path.basename(library)
    grouped = {}
    inGroup = False
    for line in run(["readelf", "-W", "-g", "-s", library]).splitlines():
        header = FILE_LINE.match(line)
        if header:
            member = header.group(1)
            continue
        if line.startswith("COMDAT group section"):
            inGroup = True
            continue
        if not line.strip():
            inGroup = False
            continue
        entry = GROUP_MEMBER.match(line)
        if inGroup and entry:
            grouped.setdefault(member, set()).add(entry.group(1))
            continue
        fields = line.split()
        # Num: Value Size Type Bind Vis Ndx Name
        if len(fields) < 8 or not fields[0].endswith(":") or fields[4] != "WEAK":
            continue
        if fields[6].isdigit() and fields[6] not in grouped.get(member, ()):
            found[fields[7]] = (member, True)
        elif fields[6] == "UND" and not COMPILER_WEAK_REFERENCES.fullmatch(fields[7]):
            found.setdefault(fields[7], (member, False))
    return found


def symbolTable(path, *options):
    """(type, name) pairs of nm's output."""
    pairs = []
    for line in run(["nm", *options, path]).splitlines():
        fields = line.split()
        if len(fields) >= 2 and len(fields[-2]) == 1:
            pairs.append((fields[-2], fields[-1]))
    return pairs


def definedSymbols(library):
    return {name for kind, name in symbolTable(library, "--defined-only") if kind not in "wWvVuU"}


def libraryOf(folder):
    """The library a folder builds: Korv_<folder> for KorvLib's, the folder's own name for gpu and mixer."""
    return folder if folder in LIBRARY_FOLDERS else f"Korv_{folder}"


def checkProgram(program, libraries):
    breaches = []
    byName = {os.path.basename(l)[len("lib"):-len(".a")] if l.endswith(".a") else l: l for l in libraries}

    weak = {}
    for name, library in byName.items():
        for symbol, (member, defines) in explicitWeakSymbols(library).items():
            weak[symbol] = (f"{name}: {member}", defines)
            breaches.append(f"{name}: {member} {'defines the weak symbol' if defines else 'refers weakly to'} {symbol}")
    programSymbols = symbolTable(program)
    for kind, symbol in programSymbols:
        if kind in "wWvV" and symbol in weak:
            where, defines = weak[symbol]
            what = "weak definition of our own" if defines and kind in "WV" else "weak reference to"
            breaches.append(f"{os.path.basename(program)}: {what} {symbol} (from {where})")

    # The ground floors link below the engine: nothing they need may come from above.
    defined = {name: definedSymbols(library) for name, library in byName.items()}
    floors = {libraryOf(floor): [n for n in defined if n not in {libraryOf(f) for f in may}]
              for floor, may in FLOOR_MAY_INCLUDE.items()}
    # gpu and mixer stand apart from the engine: nothing they need comes from KorvLib or a program.
    for folder in LIBRARY_FOLDERS:
        floors[folder] = [n for n in defined if n.startswith("Korv_") or n in PROGRAM_LIBRARIES]
    # The engine reaches the hooked features only through the hooks that the game program installs.
    for feature in HOOKED_FEATURES:
        library = f"Korv_{feature}"
        if library in defined:
            for folder in KORV_FOLDERS:
                if folder != feature and f"Korv_{folder}" in byName:
                    floors.setdefault(f"Korv_{folder}", []).append(library)
    # Nothing of the engine comes from the programs put together above it.
    programs = [library for library in PROGRAM_LIBRARIES if library in defined]
    for name in byName:
        if name.startswith("Korv_"):
            floors.setdefault(name, []).extend(programs)
    for floor, above in floors.items():
        if floor not in byName:
            continue
        needed = {name for kind, name in symbolTable(byName[floor], "--undefined-only")}
        for other in sorted(set(above)):
            for symbol in sorted(needed & defined[other]):
                breaches.append(f"{floor} calls up into {other}: {symbol}")

    # The real LIFE interpreter runs found lives: the libraries hold one definition, the
    # interpreter's, and the program has that one wherever its link needs it (no weak stand-in).
    found = [(kind, name) for kind, name in programSymbols
             if name.startswith("_Z16processFoundLife") and "." not in name]
    if found and (len(found) != 1 or found[0][0] != "T"):
        breaches.append(f"{os.path.basename(program)}: processFoundLife must be defined once, found {found}")
    owners = [member for name, library in byName.items()
              for member, symbol in objectsDefining(library, "_Z16processFoundLife") if "." not in symbol]
    if len(owners) != 1 or not owners[0].startswith("lifeInterpreter"):
        breaches.append(f"processFoundLife must be defined once, by the LIFE interpreter; defined by {owners}")
    return breaches


def objectsDefining(library, prefix):
    """(object, symbol) pairs of the strong definitions whose name starts with prefix."""
    pairs = []
    for line in run(["nm", "-A", "--defined-only", library]).splitlines():
        fields = line.rsplit(None, 2)  # library:member:address, type, name; the library's path may hold spaces
        if len(fields) == 3 and fields[2].startswith(prefix) and fields[1] in "TDBR":
            member = fields[0].split(":")[-2]
            pairs.append((member, fields[2]))
    return pairs


def main(argv):
    if len(argv) in (4, 5) and argv[1] == "sources":
        breaches = checkSources(argv[2]) + checkDeclaredOnce(argv[2]) + checkRecordHeaders(argv[2]) + checkRecordClasses(argv[2])
        breaches += checkPlatformHooks(argv[2]) + checkCommentNames(argv[2]) + checkLauncherLogTexts(argv[2])
        breaches += checkCustomCommands(argv[2])
        breaches += checkDependencies(argv[2], argv[3], argv[4] if len(argv) == 5 else "ninja")
    elif len(argv) >= 4 and argv[1] == "program":
        breaches = checkProgram(argv[2], argv[3:])
    else:
        print(__doc__)
        return 2
    for breach in breaches:
        print(breach)
    if breaches:
        print(f"{len(breaches)} breach(es) of the structure")
        return 1
    print("structure: fine")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
