"""The planet's day texture (day_map, 512 x 256 RGBA): equirectangular, row 0 the
north pole, column 0 longitude -180.  Colour from the NASA Visible Earth image,
slightly wintry (December: snow over the northern continents and the mountains,
Scandinavia white against a dark sea so that Lapland reads from orbit).  Alpha is
the water mask: 0 over sea and large lakes, 255 over land, from the Natural Earth
land shapes with the big lakes cut out where the photo shows open water.
"""
import os

import numpy as np
from PIL import Image, ImageFilter

import artlib
import maps_noise
import maps_topo as topo

W, H = 512, 256
MAPS = os.path.join(artlib.ROOT, "assets", "art", "maps")
SHAPES = os.path.join(MAPS, "countries-50m.json")
PHOTO = os.path.join(MAPS, "earth_day_nasa.jpg")
FINE_W, FINE_H = 2048, 1024   # the photo's size; masks are worked out at this size


def photo():
    """The NASA day image as float32 (1024, 2048, 3), 0..255."""
    return np.asarray(Image.open(PHOTO).convert("RGB"), np.float32)


def land_coverage(width, height, scratch):
    """Fraction of each pixel covered by Natural Earth land, float32 (height, width)."""
    topology, arcs = topo.load(SHAPES)
    body = "".join(topo.wrapped_group("l%d" % i, topo.polygon_path(arcs, g, width, height), width,
                                      'fill="#fff" fill-rule="evenodd"')
                   for i, g in enumerate(topology["objects"]["land"]["geometries"]))
    path = os.path.join(scratch, "land_%dx%d.svg" % (width, height))
    with open(path, "w") as f:
        f.write(topo.svg_document(width, height, body))
    return artlib.render_svg(path, width, height)[..., 3].astype(np.float32) / 255.0


def _filter(mask, flt):
    img = Image.fromarray((mask * 255).astype(np.uint8)).filter(flt)
    return np.asarray(img, np.float32) / 255.0


def lake_coverage(width, height, scratch):
    """Fraction of each pixel that is a large inland lake, float32 (height, width).
    The land shapes include the lakes; the photo shows them as open blue water.  A
    pixel well inside the land whose blue clearly dominates is lake; an opening of
    5 pixels at the photo's size drops specks of shadow and coastal misfit."""
    src = photo()
    r, g, b = src[..., 0], src[..., 1], src[..., 2]
    land = land_coverage(FINE_W, FINE_H, scratch)
    deep_inland = _filter(land, ImageFilter.MinFilter(7)) > 0.99
    lake = ((b > r + 25) & (b > g + 5) & deep_inland).astype(np.float32)
    lake = _filter(_filter(lake, ImageFilter.MinFilter(5)), ImageFilter.MaxFilter(5))
    lake = _filter(lake, ImageFilter.MaxFilter(3)) * deep_inland  # cover the shore pixels
    img = Image.fromarray((lake * 255).astype(np.uint8)).resize((width, height), Image.BOX)
    return np.asarray(img, np.float32) / 255.0


def _smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0, 1)
    return t * t * (3 - 2 * t)


def make(scratch):
    """Returns the day map as uint8 (256, 512, 4)."""
    land = land_coverage(FINE_W, FINE_H, scratch)
    lakes = lake_coverage(FINE_W, FINE_H, scratch)
    solid = np.clip(land - lakes, 0, 1)

    src = photo()
    yy, xx = np.mgrid[0:FINE_H, 0:FINE_W]
    lat = 90.0 - (yy + 0.5) * 180.0 / FINE_H
    lon = (xx + 0.5) * 360.0 / FINE_W - 180.0
    lum = src.mean(axis=2)

    # December snow on land: the snow line lies near 55 N over the continents' cold
    # interiors, further north on the mild Atlantic and Pacific coasts, and noise
    # roughens it.  Bright bare ground (deserts) and high ground are not told apart
    # by the photo, so mountain snow comes from a few hand-placed ranges.
    points = maps_noise.sphere_points(FINE_W, FINE_H)
    noise = maps_noise.fbm(points, 6, 4.0, 21)
    patches = maps_noise.fbm(points, 5, 24.0, 22)
    snow_lat = 52.0 + 7.0 * np.exp(-((lon + 5.0) / 22.0) ** 2) + 5.0 * np.exp(-((lon + 125.0) / 12.0) ** 2)
    snow_lat += 6.0 * noise
    snow = _smoothstep(snow_lat - 3.0, snow_lat + 3.0, lat + 4.0 * patches)
    ranges = [  # (lon, lat, lon radius, lat radius) of snowy mountains
        (10.0, 46.3, 4.0, 1.3), (-110.0, 45.0, 8.0, 8.0), (-120.0, 55.0, 6.0, 6.0),
        (84.0, 31.0, 14.0, 4.5), (70.0, 38.0, 5.0, 2.5), (43.0, 42.5, 4.0, 1.2),
        (-70.0, -35.0, 2.0, 8.0), (5.0, 61.0, 5.0, 3.5), (140.0, 62.0, 15.0, 6.0)]
    for cx, cy, rx, ry in ranges:
        d = ((lon - cx) / rx) ** 2 + ((lat - cy) / ry) ** 2
        snow = np.maximum(snow, np.exp(-d * 1.5) * _smoothstep(-0.2, 0.3, patches + 0.1))
    snow *= solid
    # Forests stay visible through the snow: the darker the ground in the photo, the
    # darker and bluer the snow-covered pixel (boreal forest reads grey-blue, tundra
    # and fields white).
    ground = np.clip((lum - 35.0) / 90.0, 0, 1)[..., None]
    snow_colour = (np.array([120, 136, 160], np.float32)
                   + (np.array([246, 248, 252], np.float32) - np.array([120, 136, 160], np.float32)) * ground)
    rgb = src + (snow_colour - src) * (0.9 * snow)[..., None]

    # Sea ice (bright water in the photo) turns a cooler, dimmer blue-grey, so the
    # snowy land stays the brightest thing and the Arctic coasts keep their shape.
    ice = _smoothstep(90.0, 170.0, lum) * (1.0 - solid)
    rgb = rgb + (np.array([150, 170, 196], np.float32) - rgb) * (0.55 * ice)[..., None]

    # Lift the very dark sea a little toward a deep blue so the oceans read under the
    # dim fill lights, and warm the land a touch.
    sea = 1.0 - solid
    deep = np.array([10, 26, 78], np.float32)
    rgb = rgb + (np.maximum(rgb, deep) - rgb) * sea[..., None]
    rgb = rgb * (1.0 + 0.04 * (solid * (1 - snow))[..., None] * np.array([1.0, 0.4, -0.6]))

    img = Image.fromarray(np.clip(rgb + 0.5, 0, 255).astype(np.uint8)).resize((W, H), Image.LANCZOS)
    out = np.zeros((H, W, 4), np.uint8)
    out[..., :3] = np.asarray(img)
    mask = Image.fromarray((solid * 255).astype(np.uint8)).resize((W, H), Image.BOX)
    out[..., 3] = np.where(np.asarray(mask) >= 128, 255, 0)
    return out
