"""What the scripts that run the game program share: a scratch copy of the demo data set (the
program writes its log and options beside its data) and the rows of the summary table that
bench/runAll prints at the end of `make bench`."""
import os
import shutil
import tempfile


def demo_copy(demo, prefix):
    """A fresh folder holding the demo's archives; the caller removes it."""
    folder = tempfile.mkdtemp(prefix=prefix)
    for name in os.listdir(demo):
        if name.upper().endswith((".PAK", ".OBR")):
            shutil.copy(os.path.join(demo, name), folder)
    return folder


def report(benchmark, ours, peer, ratio, goal, met):
    """Prints a row and appends it, tab-separated, to the file named by ZEMBRA_BENCH_SUMMARY."""
    print(f"{benchmark}: ours {ours}, peer {peer}, ratio {ratio}, goal {goal}: {met}")
    path = os.environ.get("ZEMBRA_BENCH_SUMMARY")
    if path:
        with open(path, "a") as f:
            f.write("\t".join([benchmark, ours, peer, ratio, goal, met]) + "\n")
