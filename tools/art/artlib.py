"""Shared helpers for the picture generators (run with Debian's /usr/bin/python3).

Every embedded picture is written as raw bytes: rows top first, tightly packed,
1 (alpha), 3 (RGB) or 4 (RGBA, straight alpha) bytes per pixel.  The sizes come
from assets/images/MANIFEST.txt, so a generator cannot write a wrong size.
"""
import os
import subprocess
import tempfile

import numpy as np
from PIL import Image

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
IMAGES = os.path.join(ROOT, "assets", "images")


def manifest():
    """{file name: (width, height, bytes per pixel)} from MANIFEST.txt."""
    table = {}
    with open(os.path.join(IMAGES, "MANIFEST.txt")) as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            name, w, h, bpp = line.split()[:4]
            table[name] = (int(w), int(h), int(bpp))
    return table


def render_svg(svg_path, width, height):
    """Rasterises an SVG at exactly width x height; returns uint8 RGBA (h, w, 4), straight alpha."""
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "out.png")
        subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height),
                        "-o", png, svg_path], check=True)
        img = Image.open(png).convert("RGBA")
    if img.size != (width, height):
        img = img.resize((width, height), Image.LANCZOS)
    return np.array(img, dtype=np.uint8)


def bleed(rgba, passes=64):
    """Gives fully transparent pixels the colour of their nearest opaque-ish
    neighbours, so that bilinear filtering and mipmapping pull no dark fringe in.
    Alpha is left untouched."""
    rgba = rgba.copy()
    known = rgba[..., 3] > 0
    if known.all() or not known.any():
        return rgba
    rgb = rgba[..., :3].astype(np.float32) * known[..., None]
    weight = known.astype(np.float32)
    filled = known.copy()
    for _ in range(passes):
        if filled.all():
            break
        acc = np.zeros_like(rgb)
        wacc = np.zeros_like(weight)
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                if dx == 0 and dy == 0:
                    continue
                acc += np.roll(np.roll(rgb, dy, 0), dx, 1)
                wacc += np.roll(np.roll(weight, dy, 0), dx, 1)
        grow = (~filled) & (wacc > 0)
        rgb[grow] = acc[grow] / wacc[grow][:, None]
        weight[grow] = 1.0
        filled |= grow
    out_rgb = np.where(known[..., None], rgba[..., :3], np.clip(rgb + 0.5, 0, 255))
    rgba[..., :3] = out_rgb.astype(np.uint8)
    return rgba


def write_raw(name, pixels):
    """Writes assets/images/<name> after checking its size against the manifest.
    pixels: uint8 array (h, w) for 1 byte per pixel, (h, w, 3) or (h, w, 4)."""
    w, h, bpp = manifest()[name]
    pixels = np.ascontiguousarray(pixels, dtype=np.uint8)
    if pixels.ndim == 2:
        pixels = pixels[..., None]
    if pixels.shape != (h, w, bpp):
        raise ValueError(f"{name}: got {pixels.shape}, want {(h, w, bpp)}")
    with open(os.path.join(IMAGES, name), "wb") as f:
        f.write(pixels.tobytes())


def read_raw(name):
    """Reads assets/images/<name> as a uint8 array (h, w, bpp)."""
    w, h, bpp = manifest()[name]
    data = np.fromfile(os.path.join(IMAGES, name), dtype=np.uint8)
    return data.reshape(h, w, bpp)


def save_png(path, pixels):
    """Writes a preview PNG of a raw picture (any of the three layouts)."""
    pixels = np.asarray(pixels, dtype=np.uint8)
    if pixels.ndim == 3 and pixels.shape[2] == 1:
        pixels = pixels[..., 0]
    Image.fromarray(pixels).save(path)
