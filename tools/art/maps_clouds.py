"""The planet's cloud texture (cloud_map, 512 x 256 RGB): grey-blue cloud cover on
black, added on top of the lit day map.  Everything is sampled on the unit sphere
(maps_noise), so the left and right edges join and the poles have no pinch.

The cover follows the real belts: a narrow band near the equator, clear subtropics,
thick storm tracks at 40-65 degrees, thinner polar caps.  Sample points are sheared
in longitude by latitude (streaks along the belts), squeezed north-south, and
twisted around a few cyclone centres.  The sky over Lapland is left almost clear,
since the story's views look down on it.
"""
import numpy as np

import maps_noise

W, H = 512, 256


def _rotate(p, axis, angle):
    """Rodrigues rotation of points p (..., 3) about a unit axis by angle (...) radians."""
    c, s = np.cos(angle)[..., None], np.sin(angle)[..., None]
    cross = np.cross(axis, p)
    dot = (p @ axis)[..., None]
    return p * c + cross * s + axis * dot * (1 - c)


def _unit(lon, lat):
    lon, lat = np.radians(lon), np.radians(lat)
    return np.array((np.cos(lat) * np.cos(lon), np.cos(lat) * np.sin(lon), np.sin(lat)))


def _gauss(x, centre, width):
    return np.exp(-((x - centre) / width) ** 2)


# Cyclones: (longitude, latitude, radius in radians, twist in radians at the centre).
# Northern ones turn one way, southern ones the other.
CYCLONES = [(-35.0, 55.0, 0.40, 2.4), (-150.0, 48.0, 0.36, 2.2), (160.0, 52.0, 0.32, 2.0),
            (60.0, -50.0, 0.40, -2.3), (-100.0, -55.0, 0.36, -2.1), (150.0, -48.0, 0.30, -1.9),
            (-60.0, 40.0, 0.24, 1.6), (130.0, 20.0, 0.14, 2.0)]


def make():
    """Returns the cloud map as uint8 (256, 512, 3)."""
    p = maps_noise.sphere_points(W, H)
    lat = np.degrees(np.arcsin(np.clip(p[..., 2], -1, 1)))

    # twist around the cyclone centres
    q = p.copy()
    for lon0, lat0, radius, twist in CYCLONES:
        c = _unit(lon0, lat0)
        d = np.arccos(np.clip(p @ c, -1, 1))
        fall = np.clip(1 - d / radius, 0, 1) ** 3
        q = _rotate(q, c, twist * fall)
    # shear along the belts: each latitude is turned about the pole by its own angle
    shear = 0.35 * np.sin(np.radians(lat) * 5.0) + 0.15 * maps_noise.fbm(p, 3, 1.5, 31)
    q = _rotate(q, np.array((0.0, 0.0, 1.0)), shear)
    # gentle domain warp for billowy edges
    warp = np.stack([maps_noise.fbm(q, 4, 2.0, 40 + k) for k in range(3)], axis=-1)
    q = q + 0.12 * warp

    # streaks: more change north-south than east-west
    n = maps_noise.fbm(q, 7, 1.8, 7, gain=0.58, stretch=(1.0, 1.0, 3.4))
    n = 0.5 + 0.5 * n / np.abs(n).max()

    # cover by latitude: how much of the sky a belt holds
    cover = (0.08
             + 0.45 * _gauss(lat, 6.0, 6.0)
             + 0.72 * _gauss(np.abs(lat), 52.0, 12.0)
             + 0.25 * _gauss(np.abs(lat), 80.0, 10.0))
    threshold = 0.60 - 0.32 * cover
    density = np.clip((n - threshold) / 0.30, 0, 1)
    density = density * density * (3 - 2 * density)
    # a thin veil between the thick fields, streakier still
    veil = maps_noise.fbm(q, 6, 3.0, 8, stretch=(1.0, 1.0, 4.0))
    veil = np.clip((0.5 + 0.5 * veil - 0.55) / 0.30, 0, 1) * (0.15 + 0.35 * cover)
    density = np.maximum(density, veil)

    # clear sky over Lapland and most of Scandinavia
    lon = np.degrees(np.arctan2(p[..., 1], p[..., 0]))
    clearing = _gauss(lon, 22.0, 14.0) * _gauss(lat, 66.0, 7.0)
    density *= 1 - 0.9 * clearing

    # fine texture inside the clouds; thin parts bluish, thick cores near white
    detail = maps_noise.fbm(q, 4, 16.0, 9)
    density = np.clip(density * (0.85 + 0.25 * detail), 0, 1)
    thin = np.array([96, 112, 150], np.float32)
    thick = np.array([214, 222, 236], np.float32)
    t = density[..., None]
    rgb = t * (thin + (thick - thin) * t)
    return np.clip(rgb + 0.5, 0, 255).astype(np.uint8)
