"""Snowflake tiles: white flakes on transparent black that repeat seamlessly.

Every flake is evaluated with wrap-around distances, so a flake near one edge
continues on the opposite edge and the tile repeats without a seam.  Shapes are
rendered at 4x and box-filtered down for clean anti-aliased edges.
"""
import math
import random

import numpy as np

SS = 4  # supersampling factor


def _wrapped(d, size):
    """Signed wrap-around difference on a torus of the given size."""
    return (d + size / 2) % size - size / 2


def _disc(dx, dy, r):
    d = np.hypot(dx, dy)
    core = np.clip((r - d) / (0.6 * SS) + 0.5, 0, 1)
    halo = np.clip(1 - d / (r * 2.2), 0, 1) ** 2 * 0.35
    return np.maximum(core, halo)


def _segment(px, py, ax, ay, bx, by, half_width):
    vx, vy = bx - ax, by - ay
    t = np.clip(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0, 1)
    d = np.hypot(px - ax - t * vx, py - ay - t * vy)
    return np.clip((half_width - d) / (0.6 * SS) + 0.5, 0, 1)


def _crystal(dx, dy, r, turn):
    """A six-armed flake with a pair of side branches on every arm."""
    a = np.zeros_like(dx)
    w = max(0.55 * SS, r * 0.13)
    for k in range(6):
        ang = turn + k * math.pi / 3
        ex, ey = math.cos(ang) * r, math.sin(ang) * r
        a = np.maximum(a, _segment(dx, dy, 0, 0, ex, ey, w))
        for side in (-1, 1):
            bx, by = ex * 0.55, ey * 0.55
            ba = ang + side * math.pi / 3
            cx, cy = bx + math.cos(ba) * r * 0.35, by + math.sin(ba) * r * 0.35
            a = np.maximum(a, _segment(dx, dy, bx, by, cx, cy, w * 0.85))
    a = np.maximum(a, _disc(dx, dy, r * 0.22) * 1.0)
    return a


def tile(size, seed, count, rmin, rmax, crystals):
    """size x size RGBA, white, alpha = flakes; `crystals` of the flakes (the
    largest ones) are six-armed stars, the rest soft round flakes."""
    rnd = random.Random(seed)
    n = size * SS
    alpha = np.zeros((n, n), np.float32)
    # Poisson-ish placement: reject points too close to earlier ones (torus).
    placed = []
    tries = 0
    while len(placed) < count and tries < 20000:
        tries += 1
        x, y = rnd.uniform(0, size), rnd.uniform(0, size)
        gap = size / math.sqrt(count) * 0.55
        if all(math.hypot(_wrapped(x - px, size), _wrapped(y - py, size)) > gap for px, py in placed):
            placed.append((x, y))
    radii = sorted((rnd.uniform(rmin, rmax) for _ in placed), reverse=True)
    for i, ((x, y), r) in enumerate(zip(placed, radii)):
        cx, cy, rr = x * SS, y * SS, r * SS
        reach = int(rr * 2.5) + 2
        ix0, iy0 = int(cx) - reach, int(cy) - reach
        ys = np.arange(iy0, iy0 + 2 * reach) + 0.5
        xs = np.arange(ix0, ix0 + 2 * reach) + 0.5
        gx, gy = np.meshgrid(xs - cx, ys - cy)
        if i < crystals:
            a = _crystal(gx, gy, rr * 1.5, rnd.uniform(0, math.pi / 3))
        else:
            a = _disc(gx, gy, rr)
        a *= rnd.uniform(0.8, 1.0)
        rows = (np.arange(iy0, iy0 + 2 * reach) % n)[:, None]
        cols = (np.arange(ix0, ix0 + 2 * reach) % n)[None, :]
        alpha[rows, cols] = np.maximum(alpha[rows, cols], a)
    alpha = alpha.reshape(size, SS, size, SS).mean(axis=(1, 3))
    out = np.zeros((size, size, 4), np.uint8)
    out[..., :3] = 255
    out[..., 3] = np.clip(alpha * 255 + 0.5, 0, 255).astype(np.uint8)
    # Transparent ground stays black in colour where nothing is near a flake;
    # the caller's bleed gives it the flakes' white so filtering never darkens.
    out[out[..., 3] == 0, :3] = 0
    return out
