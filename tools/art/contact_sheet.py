#!/usr/bin/python3
"""Contact sheet of every embedded picture: reads assets/images/MANIFEST.txt and each
raw file it lists, and lays them out with their names and sizes in one PNG.

  RGBA pictures are shown over a grey checkerboard (straight alpha);
  1-byte pictures as grey;
  00_logo.a is shown as its 288 x 32 word: the file holds the 256 x 32 left part
  (8192 bytes) followed by the 32 x 32 right part (1024 bytes).
A file that is missing or of the wrong size gets a red cell saying so.

Needs Debian's python3-numpy and python3-pil (fonts-dejavu-core for the labels,
otherwise PIL's small built-in font).

Run:   /usr/bin/python3 tools/art/contact_sheet.py /tmp/art-c/contact_sheet.png
"""
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402

CELL_W, CELL_H = 340, 290     # one picture with its label, in sheet pixels
THUMB_W, THUMB_H = 320, 240   # the picture is fitted into this box
COLUMNS = 4
BACKGROUND = (46, 52, 64)
LABEL = (230, 234, 240)
FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def checkerboard(w, h, square=8):
    yy, xx = np.mgrid[0:h, 0:w]
    light = ((xx // square + yy // square) % 2).astype(bool)
    board = np.where(light[..., None], 200, 150).astype(np.float32)
    return np.repeat(board, 3, axis=2)


def load_picture(name, w, h, bpp):
    """Returns (RGB uint8 picture, note) for one manifest entry."""
    path = os.path.join(artlib.IMAGES, name)
    if not os.path.exists(path):
        return None, "missing"
    data = np.fromfile(path, dtype=np.uint8)
    if name == "00_logo.a":
        # 288 x 32 word stored as a 256 x 32 left part, then a 32 x 32 right part
        if data.size != 256 * 32 + 32 * 32:
            return None, "size %d, want 9216" % data.size
        left = data[:8192].reshape(32, 256)
        right = data[8192:].reshape(32, 32)
        grey = np.concatenate((left, right), axis=1)
        return np.repeat(grey[..., None], 3, axis=2), ""
    if data.size != w * h * bpp:
        return None, "size %d, want %d" % (data.size, w * h * bpp)
    pix = data.reshape(h, w, bpp)
    if bpp == 1:
        return np.repeat(pix, 3, axis=2), ""
    if bpp == 3:
        return pix, ""
    if bpp == 4:
        a = pix[..., 3:4].astype(np.float32) / 255.0
        rgb = pix[..., :3].astype(np.float32) * a + checkerboard(w, h) * (1 - a)
        return np.clip(rgb + 0.5, 0, 255).astype(np.uint8), ""
    return None, "%d bytes per pixel?" % bpp


def fit(img, w, h):
    """Scales a PIL image to fit w x h keeping its aspect; small pictures are enlarged
    by whole factors with nearest-neighbour so their pixels stay sharp."""
    scale = min(w / img.width, h / img.height)
    if scale >= 2:
        k = int(scale)
        return img.resize((img.width * k, img.height * k), Image.NEAREST)
    if scale >= 1:
        return img
    return img.resize((max(1, round(img.width * scale)), max(1, round(img.height * scale))), Image.LANCZOS)


def main(out_path):
    entries = list(artlib.manifest().items())
    rows = (len(entries) + COLUMNS - 1) // COLUMNS
    sheet = Image.new("RGB", (COLUMNS * CELL_W, rows * CELL_H), BACKGROUND)
    draw = ImageDraw.Draw(sheet)
    try:
        font = ImageFont.truetype(FONT_PATH, 13)
    except OSError:
        font = ImageFont.load_default()
    for k, (name, (w, h, bpp)) in enumerate(entries):
        cx, cy = (k % COLUMNS) * CELL_W, (k // COLUMNS) * CELL_H
        pix, note = load_picture(name, w, h, bpp)
        if pix is None:
            draw.rectangle((cx + 10, cy + 10, cx + 10 + THUMB_W, cy + 10 + THUMB_H), fill=(150, 30, 30))
            draw.text((cx + 20, cy + 20), note, fill=LABEL, font=font)
        else:
            thumb = fit(Image.fromarray(pix), THUMB_W, THUMB_H)
            x = cx + 10 + (THUMB_W - thumb.width) // 2
            y = cy + 10 + (THUMB_H - thumb.height) // 2
            sheet.paste(thumb, (x, y))
            draw.rectangle((x - 1, y - 1, x + thumb.width, y + thumb.height), outline=(90, 98, 112))
        label = "%s  %dx%d x%d" % (name, w, h, bpp)
        draw.text((cx + 10, cy + 10 + THUMB_H + 8), label, fill=LABEL, font=font)
    sheet.save(out_path)
    print("wrote", out_path, "(%d pictures)" % len(entries))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: contact_sheet.py OUT.png")
    main(sys.argv[1])
