"""Turns the keyframe files assets/curves/curveNN.keys into the embedded point
files assets/curves/curveNN.bin: 500 points of (int16 x, int16 y), one per
100 ms, little-endian; the recorded part (52 to 296 points) is followed by (0, 0).

Keyframes are lines "time_s x y" ('#' starts a comment). Between keyframes the
path is a monotone cubic Hermite spline: it passes through every key smoothly and
never overshoots a key (a coordinate that stops or turns at a key has a zero
tangent there; elsewhere the tangent is the harmonic mean of the two slopes).
Needs only the Python standard library. Run: /usr/bin/python3 tools/make_curves.py"""
import os
import struct
import sys

POINTS = 500
MIN_RECORDED, MAX_RECORDED = 52, 296
ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
FOLDER = os.path.join(ROOT, "assets", "curves")


def read_keys(path):
    keys = []
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if line:
                keys.append(tuple(float(v) for v in line))
    times = [k[0] for k in keys]
    if len(keys) < 2 or times[0] != 0.0 or any(b <= a for a, b in zip(times, times[1:])):
        raise ValueError(f"{path}: need at least two keys, starting at 0 s, times increasing")
    return keys


def sample(keys, t):
    n = len(keys)
    i = 0
    while i + 2 < n and keys[i + 1][0] <= t:
        i += 1
    (t0, *p0), (t1, *p1) = keys[i], keys[i + 1]
    def tangent(k):
        if k == 0 or k == n - 1:
            return [0.0, 0.0]
        (ta, *a), (tm, *m), (tb, *b) = keys[k - 1], keys[k], keys[k + 1]
        out = []
        for av, mv, bv in zip(a, m, b):
            left, right = (mv - av) / (tm - ta), (bv - mv) / (tb - tm)
            out.append(0.0 if left * right <= 0 else 2.0 / (1.0 / left + 1.0 / right))
        return out
    m0, m1 = tangent(i), tangent(i + 1)
    h = t1 - t0
    s = min(max((t - t0) / h, 0.0), 1.0)
    h00, h10 = 2 * s**3 - 3 * s**2 + 1, s**3 - 2 * s**2 + s
    h01, h11 = -2 * s**3 + 3 * s**2, s**3 - s**2
    return [h00 * a + h10 * h * ma + h01 * b + h11 * h * mb for a, b, ma, mb in zip(p0, p1, m0, m1)]


def build(path):
    keys = read_keys(path)
    recorded = int(round(keys[-1][0] * 10)) + 1
    if not MIN_RECORDED <= recorded <= MAX_RECORDED:
        raise ValueError(f"{path}: {recorded} recorded points, want {MIN_RECORDED}..{MAX_RECORDED}")
    out = bytearray()
    for k in range(POINTS):
        if k < recorded:
            x, y = (int(round(v)) for v in sample(keys, k * 0.1))
            if not (0 <= x <= 639 and 0 <= y <= 382):
                raise ValueError(f"{path}: point {k} ({x}, {y}) leaves the 640 x 383 screen area")
            out += struct.pack("<hh", x, y)
        else:
            out += struct.pack("<hh", 0, 0)
    return bytes(out)


def main():
    for i in range(17):
        path = os.path.join(FOLDER, f"curve{i:02d}.keys")
        with open(path[:-5] + ".bin", "wb") as f:
            f.write(build(path))
    return 0


if __name__ == "__main__":
    sys.exit(main())
