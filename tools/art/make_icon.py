#!/usr/bin/python3
"""The program's icon, made from the demo's own embedded pictures: the snowy pine
(27_pine.rgba) under the star-burst (sun_sprite.a, tinted warm white) as the star
on its top, in front of falling snow (14_flakes_small.rgba, tiled) on a square of
night sky that fades from deep blue at the top to a lighter blue at the bottom,
with rounded corners.

It is drawn once at 256 x 256 and scaled down for the smaller sizes, and written
as packaging/icons/SIZExSIZE/xmasdemo.png for the hicolor theme (48, 128, 256).
The PNGs are committed; run this again after changing one of the three pictures.

Needs Debian's python3-numpy and python3-pil.

Run:   /usr/bin/python3 tools/art/make_icon.py
"""
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402

SIZES = (48, 128, 256)
BIG = 256
CORNER = 40                      # corner radius at 256 px
SKY_TOP = (10, 18, 52)           # deep night blue
SKY_BOTTOM = (46, 84, 150)       # lighter blue near the snow
STAR_TINT = (255, 244, 200)      # warm white of the star
TREE_BOX = (200, 200)            # the 128 x 128 pine scaled into this box
TREE_TOP = 48                    # y of the pine picture's top edge
STAR_SIZE = 112                  # star-burst sprite, px
STAR_CENTRE = (128, 62)          # where the star sits: the pine's tip


def sky():
    t = np.linspace(0.0, 1.0, BIG)[:, None, None]
    top = np.array(SKY_TOP, np.float32)
    bottom = np.array(SKY_BOTTOM, np.float32)
    rgb = top + (bottom - top) * t
    return np.broadcast_to(rgb, (BIG, BIG, 3)).astype(np.float32)


def over(base, rgb, alpha, x, y):
    """Blends a straight-alpha picture (alpha 0..1) onto base at x, y."""
    h, w = alpha.shape
    region = base[y:y + h, x:x + w]
    region[:] = region * (1.0 - alpha[..., None]) + rgb * alpha[..., None]


def snow(base):
    flakes = artlib.read_raw("14_flakes_small.rgba").astype(np.float32)
    tile = np.tile(flakes, (BIG // flakes.shape[0], BIG // flakes.shape[1], 1))
    over(base, tile[..., :3], tile[..., 3] / 255.0 * 0.8, 0, 0)


def pine(base):
    picture = Image.fromarray(artlib.read_raw("27_pine.rgba"), "RGBA")
    # Premultiplied while scaling, so that transparent pixels pull no colour in.
    scaled = picture.convert("RGBa").resize(TREE_BOX, Image.LANCZOS).convert("RGBA")
    pixels = np.asarray(scaled, np.float32)
    over(base, pixels[..., :3], pixels[..., 3] / 255.0, (BIG - TREE_BOX[0]) // 2, TREE_TOP)


def star(base):
    sprite = Image.fromarray(artlib.read_raw("sun_sprite.a")[..., 0], "L")
    glow = np.asarray(sprite.resize((STAR_SIZE, STAR_SIZE), Image.LANCZOS), np.float32) / 255.0
    # Added light: the star brightens what is behind it.
    x, y = STAR_CENTRE[0] - STAR_SIZE // 2, STAR_CENTRE[1] - STAR_SIZE // 2
    region = base[y:y + STAR_SIZE, x:x + STAR_SIZE]
    region += glow[..., None] * np.array(STAR_TINT, np.float32)


def rounded_mask():
    """Coverage of a square with rounded corners, 4 x 4 samples a pixel."""
    n = 4
    pos = (np.arange(BIG * n) + 0.5) / n
    y, x = np.meshgrid(pos, pos, indexing="ij")
    cx = np.clip(x, CORNER, BIG - CORNER)
    cy = np.clip(y, CORNER, BIG - CORNER)
    inside = (x - cx) ** 2 + (y - cy) ** 2 <= CORNER ** 2
    return inside.reshape(BIG, n, BIG, n).mean(axis=(1, 3))


def icon():
    base = sky()
    snow(base)
    pine(base)
    star(base)
    rgba = np.dstack((np.clip(base + 0.5, 0, 255), rounded_mask() * 255.0 + 0.5)).astype(np.uint8)
    return Image.fromarray(rgba, "RGBA")


def main():
    big = icon()
    out_root = os.path.join(artlib.ROOT, "packaging", "icons")
    for size in SIZES:
        picture = big if size == BIG else big.convert("RGBa").resize((size, size), Image.LANCZOS).convert("RGBA")
        folder = os.path.join(out_root, "%dx%d" % (size, size))
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "xmasdemo.png")
        # No text chunks or time stamp: the same pictures give the same bytes.
        picture.save(path, optimize=True)
        print("wrote", os.path.relpath(path, artlib.ROOT))


if __name__ == "__main__":
    main()
