#!/usr/bin/python3
"""Builds the ornament mesh: a square picture on a thin stalk.

    /usr/bin/python3 tools/make_ornament.py

Writes assets/meshes/ornament.obj (the editable form, readable by any OBJ viewer)
and converts it with tools/make_mesh.py into assets/meshes/ornament.bin, the chunk
tree the demo draws from memory. The shape is set by the constants below.

Part 0, "picture": two triangles, a PICTURE x PICTURE square in the plane z = 0
centred on the origin, facing +z, texture coordinates 0 .. 1 with t = 0 along the
top edge (the picture's first row is its top row).
Part 1, "stalk": a three-sided prism rising from y = 0 to y = STALK_HEIGHT,
STALK_HALF_WIDTH either side of x = 0, bowed toward +z by up to BOW low on its height, in
SEGMENTS pieces, with a triangle closing each end: 3 * 2 * SEGMENTS + 2 triangles.
"""
import math
import os
import subprocess
import sys

PICTURE = 0.15           # side of the picture square
STALK_HEIGHT = 0.3       # base at y = 0
STALK_HALF_WIDTH = 0.01  # x extent either side of the axis
STALK_BACK = -0.005      # z of the two back edges relative to the axis
STALK_FRONT = 0.005      # z of the front edge relative to the axis
BOW = 0.022              # z of the axis at the top of its bow (a half sine over the
BOW_END = 0.55           # lower BOW_END of the height; above it the axis is at z = 0, so
                         # the stalk stays behind the picture hung at z = 0.01)
SEGMENTS = 12

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
OBJ = os.path.join(ROOT, "assets", "meshes", "ornament.obj")
BIN = os.path.join(ROOT, "assets", "meshes", "ornament.bin")


def fmt(v):
    return " ".join(f"{c:.6f}" for c in v)


def picture(lines):
    h = PICTURE / 2
    lines.append("o picture")
    for x, y, s, t in ((-h, -h, 0, 1), (h, -h, 1, 1), (h, h, 1, 0), (-h, h, 0, 0)):
        lines.append(f"v {fmt((x, y, 0.0))}")
        lines.append(f"vt {fmt((s, t))}")
    lines.append("vn 0 0 1")
    # Counter-clockwise seen from +z.
    lines.append("f 1/1/1 2/2/1 3/3/1")
    lines.append("f 1/1/1 3/3/1 4/4/1")


def stalk(lines, first_vertex):
    """Rings of three corners (left back, right back, front) up the stalk."""
    lines.append("o stalk")
    rings = []
    for k in range(SEGMENTS + 1):
        f = k / SEGMENTS
        y = STALK_HEIGHT * f
        z = BOW * math.sin(math.pi * f / BOW_END) if f < BOW_END else 0.0
        rings.append([(-STALK_HALF_WIDTH, y, z + STALK_BACK), (STALK_HALF_WIDTH, y, z + STALK_BACK),
                      (0.0, y, z + STALK_FRONT)])
    index = first_vertex
    ids = []
    for ring in rings:
        row = []
        for p in ring:
            lines.append(f"v {fmt(p)}")
            index += 1
            row.append(index)
        ids.append(row)
    for k in range(SEGMENTS):
        lo, hi = ids[k], ids[k + 1]
        for side in range(3):
            a, b = side, (side + 1) % 3
            # Sides wound counter-clockwise seen from outside; flat face normals.
            lines.append(f"f {lo[b]} {lo[a]} {hi[a]}")
            lines.append(f"f {lo[b]} {hi[a]} {hi[b]}")
    lines.append(f"f {ids[0][0]} {ids[0][1]} {ids[0][2]}")
    lines.append(f"f {ids[-1][2]} {ids[-1][1]} {ids[-1][0]}")


def main():
    lines = ["# Ornament: a picture square and its stalk (made by tools/make_ornament.py)"]
    picture(lines)
    stalk(lines, 4)
    os.makedirs(os.path.dirname(OBJ), exist_ok=True)
    with open(OBJ, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return subprocess.call([sys.executable, os.path.join(ROOT, "tools", "make_mesh.py"), OBJ, BIN])


if __name__ == "__main__":
    sys.exit(main())
