"""What the tools' probes share: a small tree of files written under a root, and each probe's line."""
import os


def writeTree(root, files):
    """Writes {path from the root: text}, making the folders."""
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def reported(what, good, detail):
    """Prints the probe's line, and what went wrong where it failed; 1 for a failed probe, else 0."""
    print(f"{'ok' if good else 'FAILED'}: {what}")
    if not good:
        print(f"  {detail}")
    return 0 if good else 1
