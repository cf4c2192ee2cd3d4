"""Self-test of the seam check: seams it must pass and seams it must fail, then every
sample of a module written by this composer (the committed soundtrack by default).

    /usr/bin/python3 tools/compose/test_seams.py [MODULE.xm]

Exits non-zero on the first wrong verdict."""
import os
import sys

import numpy as np

import seams
import xm

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def pcm(x):
    return np.round(np.asarray(x) * 12000).astype(np.int16)


def saw(period, cycles):
    """Band-limited saw whose steep edge falls on frame 0 of every period."""
    t = np.arange(period * cycles)
    return sum(np.sin(2 * np.pi * k * t / period) / k for k in range(1, 40)) / 2


t = np.arange(4000)
decay = np.sin(2 * np.pi * t / 50) * np.exp(-t / 1500)
fade = decay * np.minimum(1, (len(t) - 1 - t) / 300)

# (what, pcm, loop, must pass)
CASES = [
    ("sine loop of whole cycles", pcm(np.sin(2 * np.pi * t[:640] / 64)), (0, 640), True),
    ("loop after an attack", pcm(np.sin(2 * np.pi * t / 64) * np.minimum(1, t / 400)), (1280, 2560), True),
    ("saw edge on the join", pcm(saw(96, 20)), (0, 96 * 20), True),
    ("sine loop of 10.3 cycles", pcm(np.sin(2 * np.pi * t[:659] / 64)), (0, 659), False),
    ("two voices, one a quarter cycle short", pcm(np.sin(2 * np.pi * t[:3200] / 64) / 2 +
                                               np.sin(2 * np.pi * t[:3200] * 20.25 / 3200) / 2), (0, 3200), False),
    ("loop start a quarter period late", pcm(np.sin(2 * np.pi * t[:640] / 64)), (16, 624), False),
    ("one-shot faded to rest", pcm(fade), None, True),
    ("one-shot cut mid-swing", pcm(decay[:3013]), None, False),
]


def main():
    failed = 0
    for what, data, loop, must_pass in CASES:
        _, jump, med, passes = seams.seam(data, loop)
        if passes != must_pass:
            failed += 1
            print(f"FAIL {what}: jump {jump:.1f}, median step {med:.0f}, "
                  f"{'rejected' if must_pass else 'accepted'}")
    module = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets", "music", "soundtrack.xm")
    samples = xm.read_samples(module)
    print(f"{module}: {len(samples)} samples")
    if not samples or not seams.check(samples):
        failed += 1
        print(f"FAIL {module}: a sample clicks at its seam")
    print("seam check self-test:", "FAILED" if failed else "passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
