#!/usr/bin/env python3
"""Times fotolark-disc --folder against cp -r, and fotolark-disc --zip against zip -0 -r.

The layout is that of compare_iso_tools.py (ALBUMS albums, PHOTOS photos of PHOTO_MB
megabytes with small thumbnails); cp and zip get the same files as a disc tree of hard links.
Everything is written into --work (default: a folder under the current one), so on the same
disk as the albums. fotolark-disc flushes every file before it reports success, so cp -r is
timed twice: as it is, and followed by sync -f (the flush it leaves out). Read-back is off
(--no-verify) in the main figures and timed once more on its own. Every command runs RUNS
times; the median counts.

usage: compare_hand_over.py FOTOLARK_DISC [--work DIR] [--albums 6] [--photos 600]
                            [--photo-mb 2.5] [--runs 3]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "discimage"))
from compare_iso_tools import make_layout, make_tree, warm  # noqa: E402


def timed(command, before=None):
    if before:
        before()
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, shell=isinstance(command, str))
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("fotolark_disc")
    parser.add_argument("--work", default=None)
    parser.add_argument("--albums", type=int, default=6)
    parser.add_argument("--photos", type=int, default=600)
    parser.add_argument("--photo-mb", type=float, default=2.5)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="fotolark-hand-over-bench-", dir=args.work or os.getcwd())
    try:
        base, tree, out = (os.path.join(work, name) for name in ("base", "tree", "out"))
        make_layout(base, args.albums, args.photos, int(args.photo_mb * 1048576))
        viewer = os.path.join(work, "Diorama.exe")
        with open(viewer, "wb") as f:
            f.write(b"MZ" + bytes(200000))
        make_tree(base, tree, viewer)
        warm(base)
        size_mb = sum(os.path.getsize(os.path.join(r, n)) for r, _, ns in os.walk(tree) for n in ns) / 1048576
        tool = [args.fotolark_disc, "--base", base, "--viewer", viewer, "--title", "Bench"]

        def clean():
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            subprocess.run(["sync", "-f", work], check=True)

        commands = {
            "fotolark-disc --folder": tool + ["--folder", out, "--no-verify"],
            "fotolark-disc --folder (verify)": tool + ["--folder", out],
            "cp -r": ["cp", "-r", tree, out + "/Bench"],
            "cp -r; sync -f": "cp -r '%s' '%s/Bench' && sync -f '%s'" % (tree, out, out),
            "fotolark-disc --zip": tool + ["--zip", out + "/bench.zip", "--no-verify"],
            "zip -0 -r": "cd '%s' && zip -0 -r -q '%s/bench.zip' ." % (tree, out),
        }
        times = {name: statistics.median(timed(c, clean) for _ in range(args.runs)) for name, c in commands.items()}
        print("%.0f MB in %d photos, median of %d runs, written under %s" % (size_mb, args.photos, args.runs, work))
        for name, seconds in times.items():
            print("  %-34s %7.2f s  %7.1f MB/s" % (name, seconds, size_mb / seconds))
        for ours, theirs in (("fotolark-disc --folder", "cp -r"), ("fotolark-disc --folder", "cp -r; sync -f"),
                             ("fotolark-disc --zip", "zip -0 -r")):
            print("  %-22s vs %-15s %.2fx the throughput" % (ours, theirs, times[theirs] / times[ours]))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
