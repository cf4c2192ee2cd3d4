#!/usr/bin/python3
"""The gentle switch end to end: the real program renders a loading frame and an early
playback frame with and without --gentle. The default loading frame carries the flash
warning in green under the bar and the gentle one does not; nothing else differs.

    gentle_shots.py XMASDEMO WORK_DIR
"""
import os
import shutil
import subprocess
import sys

import numpy as np
from PIL import Image

BAND = (296, 332)        # screen rows of the two warning lines and a margin
AT = "L10,1/0"
NAMES = ("shot-L10.png", "shot-1-0.png")


def render(demo, folder, *extra):
    shutil.rmtree(folder, ignore_errors=True)
    run = subprocess.run([demo, "--shots", folder, "--at", AT, "--name-seed", "1", *extra],
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"{demo} {' '.join(extra)} failed ({run.returncode}): {run.stderr}")
    return {name: np.asarray(Image.open(os.path.join(folder, name)).convert("RGB")) for name in NAMES}


def main(demo, work):
    plain = render(demo, os.path.join(work, "default"))
    gentle = render(demo, os.path.join(work, "gentle"), "--gentle")
    problems = []
    if not np.array_equal(plain["shot-1-0.png"], gentle["shot-1-0.png"]):
        problems.append("1/0 differs between the default and the gentle show")
    a, b = plain["shot-L10.png"].astype(int), gentle["shot-L10.png"].astype(int)
    outside = np.ones(a.shape[0], bool)
    outside[BAND[0]:BAND[1]] = False
    if not np.array_equal(a[outside], b[outside]):
        problems.append("L10 differs outside the warning's rows")
    band = a[BAND[0]:BAND[1]]
    green = np.count_nonzero((band[..., 0] == 0) & (band[..., 1] == 255) & (band[..., 2] == 0))
    if green < 500:
        problems.append(f"the default L10 has {green} green pixels under the bar: no warning")
    if b[BAND[0]:BAND[1]].any():
        problems.append("the gentle L10 has something under the bar")
    for p in problems:
        print(p)
    print(f"warning: {green} green pixels under the bar; gentle show the same elsewhere" if not problems else "FAILED")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
