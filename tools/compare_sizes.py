#!/usr/bin/python3
"""Tells whether shots drawn at a larger size show what the 640 x 480 shots show.

    compare_sizes.py SMALL_DIR LARGE_DIR [--pairs OUT_DIR]

Every PNG of LARGE_DIR (a whole multiple of 640 x 480, e.g. 1280 x 960) is scaled
down to 640 x 480 by area averaging (each small pixel the mean of the large pixels
it covers) and compared with the shot of the same name in SMALL_DIR. A pair passes
when the SSIM of the luma is at least 0.95, the mean absolute difference at most 3
levels; every 16 x 16 block above 12 levels is listed (a sharper edge may explain
one, a missing effect may not). With --pairs, OUT_DIR/NAME gets the small shot and
the scaled-down one side by side, for a look. Exits 1 when any pair fails.
"""
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_frames import BLOCK, compare  # noqa: E402

SSIM_MIN = 0.95
MEAN_MAX = 3.0
BLOCK_SHOWN = 12.0


def area_down(rgb, width, height):
    h, w, _ = rgb.shape
    if w % width or h % height:
        raise ValueError(f"{w}x{h} is not a whole multiple of {width}x{height}")
    fx, fy = w // width, h // height
    return rgb.astype(np.float64).reshape(height, fy, width, fx, 3).mean(axis=(1, 3))


def blocks_above(a, b, limit):
    diff = np.abs(a - b).mean(axis=2)
    h, w = diff.shape
    means = diff[: h - h % BLOCK, : w - w % BLOCK].reshape(h // BLOCK, BLOCK, w // BLOCK, BLOCK).mean(axis=(1, 3))
    ys, xs = np.nonzero(means > limit)
    return [(int(x) * BLOCK, int(y) * BLOCK, float(means[y, x])) for y, x in zip(ys, xs)]


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--pairs"):
        print(__doc__)
        return 2
    small_dir, large_dir = argv[0], argv[1]
    pairs = argv[3] if len(argv) == 4 else None
    if pairs:
        os.makedirs(pairs, exist_ok=True)
    names = sorted(n for n in os.listdir(large_dir) if n.endswith(".png"))
    if not names:
        print(f"no pictures in {large_dir}")
        return 1
    ok = True
    for name in names:
        a = np.asarray(Image.open(os.path.join(small_dir, name)).convert("RGB")).astype(np.float64)
        big = np.asarray(Image.open(os.path.join(large_dir, name)).convert("RGB"))
        b = np.rint(area_down(big, a.shape[1], a.shape[0]))
        s, mean, block, (x, y) = compare(a, b)
        good = s >= SSIM_MIN and mean <= MEAN_MAX
        ok = ok and good
        above = blocks_above(a, b, BLOCK_SHOWN)
        shown = "; ".join(f"{bx},{by}: {v:.1f}" for bx, by, v in above[:6])
        more = f" (+{len(above) - 6} more)" if len(above) > 6 else ""
        print(f"{name}: ssim {s:.4f}  mean {mean:.3f}  worst block {block:.2f} at {x},{y}  "
              f"{'ok' if good else 'DIFFERENT'}{'  blocks above 12: ' + shown + more if above else ''}")
        if pairs:
            side = np.concatenate([a, b], axis=1).astype(np.uint8)
            Image.fromarray(side).save(os.path.join(pairs, name))
    print("pass" if ok else "FAIL")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
