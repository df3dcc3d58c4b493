#!/usr/bin/env python3
"""The ground floors' link, with the tree's own build files: a small tree of engine folders, built by
ZembraSource/KorvLib/CMakeLists.txt and cmake/Zembra.cmake as the real tree is, links while its
ground floors call nothing above them, and fails to link once `platform` or `data` calls up into a
folder whose object the program takes in anyway.

  floorLinkTest.py [CMAKE [NINJA]]"""
import os
import subprocess
import sys
import tempfile

from probeTrees import reported, writeTree

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CMAKE = sys.argv[1] if len(sys.argv) > 1 else "cmake"
NINJA = sys.argv[2] if len(sys.argv) > 2 else "ninja"

TREE = {
    "CMakeLists.txt": f"""cmake_minimum_required(VERSION 3.25)
project(FloorLink CXX)
find_package(Threads REQUIRED)
include([=[{SOURCE}/cmake/Zembra.cmake]=])
add_subdirectory(ZembraSource/KorvLib)
add_executable(program main.cpp)
target_link_libraries(program PRIVATE KorvLib)
""",
    "ZembraSource/KorvLib/CMakeLists.txt": f"include([=[{SOURCE}/ZembraSource/KorvLib/CMakeLists.txt]=])\n",
    "ZembraSource/KorvLib/platform/CMakeLists.txt": "korv_module(platform)\n",
    "ZembraSource/KorvLib/platform/cdDrive.cpp": "int discCount() { return 1; }\n",
    "ZembraSource/KorvLib/data/CMakeLists.txt": "korv_module(data)\ntarget_link_libraries(Korv_data PUBLIC Korv_platform)\n",
    "ZembraSource/KorvLib/data/pakArchive.cpp": "int discCount();\nint entryCount() { return discCount(); }\n",
    "ZembraSource/KorvLib/world/CMakeLists.txt": "korv_module(world)\n",
    "ZembraSource/KorvLib/world/gameState.cpp": "int entryCount();\nvoid resetGameState() {}\n"
                                                "int loadRoom() { return entryCount(); }\n",
    # The program takes in the world's object, which defines what a floor below might call.
    "main.cpp": "void resetGameState();\nint main() { resetGameState(); }\n",
}

# Each case: the file it adds, and whether the build links.
CASES = [
    ("ground floors that call nothing above them", {}, True),
    ("the platform calls the world",
     {"ZembraSource/KorvLib/platform/ejectDisc.cpp": "void resetGameState();\nvoid ejectDisc() { resetGameState(); }\n"},
     False),
    ("the data floor calls the world",
     {"ZembraSource/KorvLib/data/closePak.cpp": "void resetGameState();\nvoid closePak() { resetGameState(); }\n"},
     False),
]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        writeTree(root, TREE)
        build = os.path.join(root, "build")
        configured = subprocess.run([CMAKE, "-S", root, "-B", build, "-G", "Ninja", f"-DCMAKE_MAKE_PROGRAM={NINJA}"],
                                    capture_output=True, text=True)
        if configured.returncode != 0:
            print(f"FAILED: the tree does not configure:\n{configured.stdout}{configured.stderr}")
            return 1
        planted = []
        for what, files, links in CASES:
            for name in planted:  # each case starts from the tree that holds
                os.remove(os.path.join(root, name))
            writeTree(root, files)
            planted = list(files)
            result = subprocess.run([CMAKE, "--build", build], capture_output=True, text=True)
            output = result.stdout + result.stderr
            upward = "resetGameState" in output and "undefined reference" in output
            good = result.returncode == 0 if links else result.returncode != 0 and upward
            failures += reported(f"{what} {'links' if links else 'fails to link'}", good,
                                 f"exit {result.returncode}, output:\n{output}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
