#!/usr/bin/python3
"""Compares the demo drawn through the GL layer with the demo on the platform's GL.

    compare_fixedgl.py NATIVE_BIN LAYER_BIN [--fps N] [--keep DIR]

Runs both programs (build/xmasdemo and build-fixedgl/xmasdemo; it builds
nothing) with --shots at two positions in every scene of the timeline that
NATIVE_BIN --list-scenes prints, four rows in and the middle, both at once, and applies the picture rule of tools/compare_frames.py to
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
import scene_list  # noqa: E402

ROWS = scene_list.ROWS
# Scenes the layer does not yet draw within the rule: shot and reported, not
# failed (fixedgl/ENTRY_POINTS.md, "Still to come", says what differs).
PENDING = set()


def scene_positions(program):
    """[(scene, [position, ...])]: four rows in and the middle of every scene, in rows,
    from the timeline the program prints."""
    scenes = scene_list.read(program).scenes
    return [(a.name, [a.position + 4, (a.position + b.position) // 2]) for a, b in zip(scenes, scenes[1:])]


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
    scenes = scene_positions(argv[0])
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
