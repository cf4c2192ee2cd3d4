#!/usr/bin/python3
"""Builds the embedded terminal font from its text art.

Reads assets/font/glyphs.txt (one 8 x 8 grid per glyph, in alphabet order) and
writes assets/font/glyphs.bin: 75 glyphs of 64 alpha bytes, rows top first.
'#' is alpha 255, '+' alpha 250, '.' clear. The space, the last alphabet
character, has no glyph.

Run:   /usr/bin/python3 tools/make_font.py [--preview out.png]
"""
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SOURCE = os.path.join(ROOT, "assets", "font", "glyphs.txt")
OUTPUT = os.path.join(ROOT, "assets", "font", "glyphs.bin")

ALPHABET = "abcdefghijklmnopqrstuvwxyz().:,?!@_ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\\-/\" "
GLYPH_COUNT = len(ALPHABET) - 1          # the space has no bitmap
SIZE = 8
VALUES = {"#": 255, "+": 250, ".": 0}


def parse(path):
    """[(character, 64 bytes)] in file order; raises ValueError on malformed art."""
    glyphs = []
    current, rows = None, []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.startswith("#") and current is None or not line.strip() and current is None:
                continue
            if current is None:
                if not line.startswith("glyph ") or len(line) != len("glyph ") + 1:
                    raise ValueError(f"{path}:{number}: expected 'glyph <character>'")
                current = line[-1]
                continue
            if len(line) != SIZE or any(c not in VALUES for c in line):
                raise ValueError(f"{path}:{number}: glyph {current!r}: row must be 8 of '#', '+', '.'")
            rows.append(bytes(VALUES[c] for c in line))
            if len(rows) == SIZE:
                glyphs.append((current, b"".join(rows)))
                current, rows = None, []
    if current is not None:
        raise ValueError(f"{path}: glyph {current!r} has {len(rows)} rows")
    return glyphs


def main(argv):
    glyphs = parse(SOURCE)
    order = "".join(c for c, _ in glyphs)
    if order != ALPHABET[:GLYPH_COUNT]:
        raise SystemExit(f"glyph order {order!r}\n  differs from {ALPHABET[:GLYPH_COUNT]!r}")
    data = b"".join(bits for _, bits in glyphs)
    with open(OUTPUT, "wb") as f:
        f.write(data)
    print(f"{OUTPUT}: {len(glyphs)} glyphs, {len(data)} bytes")
    if len(argv) == 3 and argv[1] == "--preview":
        import numpy as np
        from PIL import Image
        cols = 19
        sheet = np.zeros((4 * 10 * 2, cols * 10 * 2), np.uint8)
        for i, (_, bits) in enumerate(glyphs):
            cell = np.frombuffer(bits, np.uint8).reshape(SIZE, SIZE).repeat(2, 0).repeat(2, 1)
            y, x = (i // cols) * 20 + 2, (i % cols) * 20 + 2
            sheet[y:y + 16, x:x + 16] = cell
        Image.fromarray(sheet).save(argv[2])


if __name__ == "__main__":
    main(sys.argv)
