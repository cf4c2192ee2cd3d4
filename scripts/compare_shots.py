#!/usr/bin/python3
"""Compares two folders of PNG shots pixel for pixel.

    compare_shots.py DIR_A DIR_B NAME... [--tolerance N]

Each NAME must exist in both folders with the same size. Prints, per shot, how
many pixels differ and the largest difference in any channel; exits 1 when a
shot is missing or any channel differs by more than the tolerance (default 0).
"""
import sys

import numpy as np
from PIL import Image


def main(argv):
    tolerance = 0
    if "--tolerance" in argv:
        i = argv.index("--tolerance")
        tolerance = int(argv[i + 1])
        del argv[i:i + 2]
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    dir_a, dir_b, names = argv[0], argv[1], argv[2:]
    ok = True
    for name in names:
        try:
            a = np.asarray(Image.open(f"{dir_a}/{name}").convert("RGB"), dtype=np.int16)
            b = np.asarray(Image.open(f"{dir_b}/{name}").convert("RGB"), dtype=np.int16)
        except OSError as error:
            print(f"{name}: cannot read: {error}")
            ok = False
            continue
        if a.shape != b.shape:
            print(f"{name}: sizes differ: {a.shape[1]}x{a.shape[0]} and {b.shape[1]}x{b.shape[0]}")
            ok = False
            continue
        diff = np.abs(a - b)
        worst = int(diff.max())
        pixels = int(np.count_nonzero(diff.max(axis=2)))
        verdict = "same" if worst == 0 else ("within tolerance" if worst <= tolerance else "DIFFERENT")
        print(f"{name}: {pixels} of {a.shape[0] * a.shape[1]} pixels differ, largest channel difference {worst}: {verdict}")
        ok = ok and worst <= tolerance
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
