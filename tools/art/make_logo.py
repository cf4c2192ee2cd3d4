#!/usr/bin/python3
"""The logo (raw image 0): the word of assets/art/logo/letters.txt in a dotted
typeface, 288 x 32 alpha.

Each 'o' of the letter art becomes a round dot on a 4-pixel pitch (8 dot rows
fill the 32 pixel height); letters stand one dot column apart and the word is
centred across the 288 pixels. Dot edges are antialiased by 8 x 8 supersampling.
The file holds the 256 x 32 left part followed by the 32 x 32 right part.

Run:   /usr/bin/python3 tools/art/make_logo.py [--preview out.png]
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402

SOURCE = os.path.join(artlib.ROOT, "assets", "art", "logo", "letters.txt")
WIDTH, HEIGHT = 288, 32
LEFT = 256              # width of the first stored part
PITCH = 4               # pixels from dot centre to dot centre
RADIUS = 1.75           # dot radius in pixels
SUPERSAMPLE = 8


def read_letters(path):
    """(word, {character: list of rows}) from the letter art."""
    word, letters, name, rows = None, {}, None, []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("#") or not line.strip():
                continue
            if line.startswith("word "):
                word = line[5:]
            elif line.startswith("letter "):
                name, rows = line[7:], []
                letters[name] = rows
            else:
                rows.append(line)
    for name, rows in letters.items():
        if len(rows) != HEIGHT // PITCH or len({len(r) for r in rows}) != 1:
            raise SystemExit(f"letter {name!r}: want 8 rows of equal width")
    return word, letters


def dot_grid(word, letters):
    """Boolean (8, columns) grid of the whole word, one blank column between letters."""
    parts = []
    for i, ch in enumerate(word):
        grid = np.array([[c == "o" for c in row] for row in letters[ch]])
        parts.append(grid)
        if i + 1 < len(word):
            parts.append(np.zeros((grid.shape[0], 1), bool))
    return np.concatenate(parts, axis=1)


def render(grid):
    """288 x 32 uint8 alpha with a dot for every set grid cell, centred."""
    rows, cols = grid.shape
    x0 = (WIDTH - cols * PITCH) / 2.0
    s = SUPERSAMPLE
    yy, xx = np.mgrid[0:HEIGHT * s, 0:WIDTH * s]
    px, py = (xx + 0.5) / s, (yy + 0.5) / s
    col = np.floor((px - x0) / PITCH).astype(int)
    row = np.floor(py / PITCH).astype(int)
    inside = (col >= 0) & (col < cols) & (row >= 0) & (row < rows)
    lit = np.zeros_like(inside)
    lit[inside] = grid[row[inside], col[inside]]
    cx = x0 + (col + 0.5) * PITCH
    cy = (row + 0.5) * PITCH
    covered = lit & ((px - cx) ** 2 + (py - cy) ** 2 <= RADIUS ** 2)
    cover = covered.reshape(HEIGHT, s, WIDTH, s).mean(axis=(1, 3))
    return np.clip(cover * 255 + 0.5, 0, 255).astype(np.uint8)


def main(argv):
    word, letters = read_letters(SOURCE)
    alpha = render(dot_grid(word, letters))
    stored = np.concatenate((alpha[:, :LEFT].ravel(), alpha[:, LEFT:].ravel()))
    artlib.write_raw("00_logo.a", stored.reshape(HEIGHT, WIDTH))
    print(f"00_logo.a: '{word}', {stored.size} bytes")
    if len(argv) == 3 and argv[1] == "--preview":
        artlib.save_png(argv[2], alpha.repeat(2, 0).repeat(2, 1))


if __name__ == "__main__":
    main(sys.argv)
