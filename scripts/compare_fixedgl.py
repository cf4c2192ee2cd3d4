#!/usr/bin/python3
"""Compares the demo drawn through the GL layer with the demo on the platform's GL.

    compare_fixedgl.py NATIVE_BIN LAYER_BIN [--fps N] [--keep DIR]

Runs both programs (build/xmasdemo and build-fixedgl/xmasdemo; it builds
nothing) with --shots at two positions in every scene, four rows in and the
middle, both at once, and applies the picture rule of tools/compare_frames.py to
each pair. Prints each scene's worst figures and exits 1 naming every scene with
a pair beyond the rule (or a program that failed). --fps is passed to both
programs (fewer frames to render before each shot; default 60). With --keep the
shots stay in DIR/native and DIR/layer.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import compare_frames  # noqa: E402

ROWS = 64  # rows per pattern

# Each scene of the show by its first drawn layer and its start (order, row), in
# the order the show plays them; the last entry is the end of the show.
SCENES = [
    ("incoming_transmission", 0, 0), ("transmission_page_1", 1, 0), ("screenshot_panels", 13, 0),
    ("transmission_page_3", 18, 0), ("furniture_drop", 31, 0), ("button_press", 34, 0),
    ("rocket_launch", 34, 32), ("silo_launch", 36, 0), ("ring_tunnel", 36, 32), ("snowfall", 38, 0),
    ("window_scene", 42, 0), ("earth_lookat", 46, 0), ("map_route_1", 47, 0), ("frog_eyes", 48, 0),
    ("map_route_2", 49, 0), ("leaning_tower", 50, 0), ("map_route_3", 51, 0), ("ornament_scene", 52, 0),
    ("map_route_4", 54, 0), ("snowfield_rocket", 55, 0), ("window_scene_rocket", 57, 0),
    ("snowfield_glow", 59, 0), ("earth_explosion", 62, 0), ("transmission_page_5", 74, 0),
    ("transmission_ends", 76, 0), ("transmission_ends_2", 77, 0), (None, 78, 60),
]
# Scenes the layer does not yet draw within the rule: shot and reported, not
# failed (fixedgl/ENTRY_POINTS.md, "Still to come", says what differs).
PENDING = set()


def scene_positions():
    """[(scene, [position, ...])]: four rows in and the middle of every scene, in rows."""
    out = []
    for (name, order, row), (_, next_order, next_row) in zip(SCENES, SCENES[1:]):
        start, end = order * ROWS + row, next_order * ROWS + next_row
        out.append((name, [start + 4, (start + end) // 2]))
    return out


def shot_name(p):
    return f"shot-{p // ROWS}-{p % ROWS}.png"


def run_both(native, layer, root, positions, fps):
    at = ",".join(f"{p // ROWS}/{p % ROWS}" for p in positions)
    runs = []
    for binary, folder in ((native, "native"), (layer, "layer")):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        runs.append(subprocess.Popen([binary, "--shots", os.path.join(root, folder), "--at", at, "--name-seed", "1",
                                      "--fps", str(fps)],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True))
    ok = True
    for binary, run in zip((native, layer), runs):
        _, err = run.communicate()
        if run.returncode != 0:
            print(f"{binary} failed ({run.returncode}): {err.strip()}")
            ok = False
    return ok


def main(argv):
    opts = {"--keep": None, "--fps": "60"}
    for flag in opts:
        if flag in argv:
            i = argv.index(flag)
            if i + 1 >= len(argv):
                print(f"{flag} needs a value", file=sys.stderr)
                return 2
            opts[flag] = argv[i + 1]
            del argv[i:i + 2]
    keep = opts["--keep"]
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    scenes = scene_positions()
    positions = [p for _, ps in scenes for p in ps]
    with tempfile.TemporaryDirectory() as scratch:
        root = keep or scratch
        if not run_both(argv[0], argv[1], root, positions, int(opts["--fps"])):
            return 1
        failed = []
        for name, ps in scenes:
            pairs = []  # (ssim, mean, block, (x, y), shot) per position
            for p in ps:
                try:
                    a = np.asarray(Image.open(os.path.join(root, "native", shot_name(p))).convert("RGB"))
                    b = np.asarray(Image.open(os.path.join(root, "layer", shot_name(p))).convert("RGB"))
                except OSError as error:
                    print(f"{name}: cannot read {shot_name(p)}: {error}")
                    break
                pairs.append(compare_frames.compare(a, b) + (shot_name(p),))
            if len(pairs) != len(ps):
                failed.append(name)
                continue
            s = min(pair[0] for pair in pairs)
            mean = max(pair[1] for pair in pairs)
            _, _, block, (x, y), shot = max(pairs, key=lambda pair: pair[2])
            good = all(compare_frames.passes(*pair[:3]) for pair in pairs)
            verdict = "ok" if good else ("pending" if name in PENDING else "BEYOND THE RULE")
            print(f"{name:22s} worst ssim {s:.4f}  mean {mean:.3f}  block {block:.2f} "
                  f"({shot} at {x},{y})  {verdict}")
            if not good and name not in PENDING:
                failed.append(name)
        if failed:
            print(f"beyond the rule: {', '.join(failed)}")
            return 1
        print(f"all {len(scenes) - len(PENDING)} scenes within the rule")
        return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
