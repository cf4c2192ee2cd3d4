#!/usr/bin/python3
"""Tells whether two renderings of the show look the same to a viewer.

    compare_frames.py DIR_A DIR_B [NAME...]
    compare_frames.py --ref BIN_A --new BIN_B --from 59/0 --to 62/0 [--step 4] [--keep DIR]

The first form compares PNG pictures of the same name in two folders (every
common *.png when no NAME is given). The second form runs both programs with
--shots at every STEP-th row from FROM up to (not including) TO and compares
those: at the song's tempo (six ticks of 20 ms a row) four rows are 0.48 s, about
every 30th frame at 60 frames per second. With --keep the shots stay in DIR/a
and DIR/b for a look side by side, and a later run with the same DIR reuses the
reference shots when all of them are there.

A pair passes when all three hold:
  - SSIM of the luma (BT.601) over 7 x 7 windows, averaged over the picture, >= 0.97;
  - the mean absolute difference (per pixel the mean of R, G and B) <= 2 levels;
  - no 16 x 16 block has a mean absolute difference above 8 levels (a small object
    lost or moved, which barely moves the two picture-wide figures).
Prints one line per pair and exits 1 when any pair fails or is missing.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

SSIM_MIN = 0.97
MEAN_MAX = 2.0
BLOCK_MAX = 8.0
WINDOW = 7
BLOCK = 16


def luma(rgb):
    return rgb[..., 0] * 0.299 + rgb[..., 1] * 0.587 + rgb[..., 2] * 0.114


def window_means(x, n):
    """Mean over every n x n window lying wholly inside x (valid positions only)."""
    c = np.cumsum(np.cumsum(np.pad(x, ((1, 0), (1, 0))), axis=0), axis=1)
    s = c[n:, n:] - c[:-n, n:] - c[n:, :-n] + c[:-n, :-n]
    return s / float(n * n)


def ssim(a, b, n=WINDOW, data_range=255.0):
    """Mean SSIM of two grey pictures (float arrays), sample covariances per window."""
    a = a.astype(np.float64)
    b = b.astype(np.float64)
    ma, mb = window_means(a, n), window_means(b, n)
    unbias = n * n / (n * n - 1.0)
    va = (window_means(a * a, n) - ma * ma) * unbias
    vb = (window_means(b * b, n) - mb * mb) * unbias
    cov = (window_means(a * b, n) - ma * mb) * unbias
    c1 = (0.01 * data_range) ** 2
    c2 = (0.03 * data_range) ** 2
    s = ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2))
    return float(s.mean())


def worst_block(diff, n=BLOCK):
    """Largest mean of diff over the n x n blocks of a grid (partial edge blocks included)."""
    h, w = diff.shape
    ph, pw = -h % n, -w % n
    d = np.pad(diff, ((0, ph), (0, pw)))
    count = np.pad(np.ones_like(diff), ((0, ph), (0, pw)))
    sums = d.reshape(d.shape[0] // n, n, d.shape[1] // n, n).sum(axis=(1, 3))
    counts = count.reshape(sums.shape[0], n, sums.shape[1], n).sum(axis=(1, 3))
    means = sums / counts
    i = np.unravel_index(int(np.argmax(means)), means.shape)
    return float(means[i]), (int(i[1]) * n, int(i[0]) * n)


def compare(a_rgb, b_rgb):
    """(ssim, mean abs difference, worst block mean, its top-left x, y) of two RGB arrays."""
    a = a_rgb.astype(np.float64)
    b = b_rgb.astype(np.float64)
    diff = np.abs(a - b).mean(axis=2)
    block, where = worst_block(diff)
    return ssim(luma(a), luma(b)), float(diff.mean()), block, where


def passes(s, mean, block):
    return s >= SSIM_MIN and mean <= MEAN_MAX and block <= BLOCK_MAX


def compare_folders(dir_a, dir_b, names):
    if not names:
        names = sorted(n for n in os.listdir(dir_a) if n.endswith(".png"))
        if not names:
            print(f"no pictures in {dir_a}")
            return False
    ok = True
    worst = None
    for name in names:
        try:
            a = np.asarray(Image.open(os.path.join(dir_a, name)).convert("RGB"))
            b = np.asarray(Image.open(os.path.join(dir_b, name)).convert("RGB"))
        except OSError as error:
            print(f"{name}: cannot read: {error}")
            ok = False
            continue
        if a.shape != b.shape:
            print(f"{name}: sizes differ")
            ok = False
            continue
        s, mean, block, (x, y) = compare(a, b)
        good = passes(s, mean, block)
        ok = ok and good
        worst = (min(worst[0], s), max(worst[1], mean), max(worst[2], block)) if worst else (s, mean, block)
        print(f"{name}: ssim {s:.4f}  mean {mean:.3f}  worst block {block:.2f} at {x},{y}  "
              f"{'ok' if good else 'DIFFERENT'}")
    if worst:
        print(f"worst of {len(names)}: ssim {worst[0]:.4f}  mean {worst[1]:.3f}  block {worst[2]:.2f}  "
              f"{'pass' if ok else 'FAIL'}")
    return ok


def position(text):
    order, row = text.split("/")
    return int(order) * 64 + int(row)


def run_shots(binary, folder, positions):
    labels = [f"{p // 64}/{p % 64}" for p in positions]
    subprocess.run([binary, "--shots", folder, "--at", ",".join(labels)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return [f"shot-{p // 64}-{p % 64}.png" for p in positions]


def compare_programs(args):
    opts = {"--step": "4", "--keep": None}
    i = 0
    while i < len(args):
        if args[i] in ("--ref", "--new", "--from", "--to", "--step", "--keep") and i + 1 < len(args):
            opts[args[i]] = args[i + 1]
            i += 2
        else:
            print(f"unknown argument {args[i]}", file=sys.stderr)
            return 2
    if any(k not in opts for k in ("--ref", "--new", "--from", "--to")):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    positions = list(range(position(opts["--from"]), position(opts["--to"]), int(opts["--step"])))
    keep = opts["--keep"]
    with tempfile.TemporaryDirectory() as scratch:
        root = keep or scratch
        dir_a, dir_b = os.path.join(root, "a"), os.path.join(root, "b")
        os.makedirs(dir_a, exist_ok=True)
        os.makedirs(dir_b, exist_ok=True)
        names = [f"shot-{p // 64}-{p % 64}.png" for p in positions]
        # Kept reference shots are reused: the reference program does not change.
        if not keep or not all(os.path.exists(os.path.join(dir_a, n)) for n in names):
            run_shots(opts["--ref"], dir_a, positions)
        run_shots(opts["--new"], dir_b, positions)
        return 0 if compare_folders(dir_a, dir_b, names) else 1


def main(argv):
    if argv and argv[0].startswith("--"):
        return compare_programs(argv)
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    return 0 if compare_folders(argv[0], argv[1], argv[2:]) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
