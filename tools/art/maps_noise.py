"""Seeded 3-D gradient noise sampled on the unit sphere, for equirectangular pictures
that must join at the left and right edges and stay smooth at the poles: every
pixel is looked up at its own point on the sphere, so there is no seam anywhere.
Deterministic for a given seed (numpy's PCG64 generator builds the tables).
"""
import numpy as np


def sphere_points(width, height):
    """Unit vectors (height, width, 3) of pixel centres; x 0 at longitude -180,
    row 0 at the north pole (+z)."""
    yy, xx = np.mgrid[0:height, 0:width]
    lon = (xx + 0.5) / width * 2.0 * np.pi - np.pi
    lat = np.pi / 2.0 - (yy + 0.5) / height * np.pi
    return np.stack((np.cos(lat) * np.cos(lon), np.cos(lat) * np.sin(lon), np.sin(lat)), axis=-1)


class Gradient3:
    """Classic lattice gradient noise in 3-D, values roughly in -1..1."""

    def __init__(self, seed):
        rng = np.random.default_rng(seed)
        self.perm = np.concatenate([rng.permutation(256)] * 2)
        g = rng.normal(size=(256, 3))
        self.grad = g / np.linalg.norm(g, axis=1, keepdims=True)

    def __call__(self, p):
        p = np.asarray(p, np.float64)
        i = np.floor(p).astype(np.int64)
        f = p - i
        i &= 255
        u = f * f * f * (f * (f * 6 - 15) + 10)
        perm, grad = self.perm, self.grad
        total = 0.0
        for cx in (0, 1):
            for cy in (0, 1):
                for cz in (0, 1):
                    h = perm[perm[perm[i[..., 0] + cx] + i[..., 1] + cy] + i[..., 2] + cz]
                    d = f - np.array((cx, cy, cz), np.float64)
                    dot = np.einsum("...k,...k->...", grad[h], d)
                    wx = u[..., 0] if cx else 1 - u[..., 0]
                    wy = u[..., 1] if cy else 1 - u[..., 1]
                    wz = u[..., 2] if cz else 1 - u[..., 2]
                    total = total + wx * wy * wz * dot
        return total * 1.4


def fbm(points, octaves, base, seed, gain=0.5, stretch=(1.0, 1.0, 1.0)):
    """Fractal sum of gradient noise at points (..., 3): octave k has frequency
    base * 2^k and amplitude gain^k; stretch scales the axes before sampling.
    Result roughly in -1..1."""
    noise = Gradient3(seed)
    p = points * np.asarray(stretch, np.float64)
    total = np.zeros(points.shape[:-1])
    amp, norm = 1.0, 0.0
    for k in range(octaves):
        shift = np.array((17.3, -41.9, 7.7)) * (k + 1)  # decorrelate the octaves
        total += amp * noise(p * (base * 2.0 ** k) + shift)
        norm += amp
        amp *= gain
    return total / norm


def fbm_equirect(width, height, octaves, base, seed):
    """fbm over an equirectangular picture, rescaled to 0..1 (min to max)."""
    v = fbm(sphere_points(width, height), octaves, base, seed)
    return (v - v.min()) / (v.max() - v.min())
