#!/usr/bin/python3
"""Writes a mesh as a chunk tree that the demo draws straight from memory.

    make_mesh.py INPUT.obj OUTPUT.bin

Input is a simple Wavefront-OBJ subset: `v x y z`, `vt s t`, `vn x y z`,
`f a b c ...` with corners `v`, `v/vt`, `v//vn` or `v/vt/vn` (1-based, negative
counts from the end), and `o NAME` / `g NAME` to start a new drawable part.
Polygons are fanned into triangles; corners without a texture coordinate get
(0, 0), corners without a normal get the face normal.

Output (little-endian, every chunk a multiple of 4 bytes):
  ".vnu" container: tag, size, then children
    "vert": tag, size, format 0x2A2B (T2F_N3F_V3F), then 32 bytes a vertex:
            s, t, nx, ny, nz, x, y, z as 32-bit floats, one per triangle corner
    "mesh": tag, size 20, mode 4 (triangles), first vertex, vertex count
            (one per part, in input order)
"""
import struct
import sys

FORMAT_T2F_N3F_V3F = 0x2A2B
GL_TRIANGLES = 4


def chunk(tag, payload):
    assert len(tag) == 4 and len(payload) % 4 == 0
    return tag.encode("ascii") + struct.pack("<I", 8 + len(payload)) + payload


def index(token, count):
    i = int(token)
    return i - 1 if i > 0 else count + i


def face_normal(a, b, c):
    u = [b[k] - a[k] for k in range(3)]
    w = [c[k] - a[k] for k in range(3)]
    n = [u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]]
    length = sum(x * x for x in n) ** 0.5
    return [x / length for x in n] if length > 0 else [0.0, 0.0, 1.0]


def read_obj(lines):
    """Returns (vertices, parts): vertices as 8-float tuples, parts as (first, count)."""
    positions, texcoords, normals = [], [], []
    vertices, parts = [], []
    part_start = 0

    def close_part():
        nonlocal part_start
        if len(vertices) > part_start:
            parts.append((part_start, len(vertices) - part_start))
        part_start = len(vertices)

    for number, line in enumerate(lines, 1):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        kind, args = words[0], words[1:]
        if kind == "v":
            positions.append([float(x) for x in args[:3]])
        elif kind == "vt":
            texcoords.append([float(x) for x in args[:2]])
        elif kind == "vn":
            normals.append([float(x) for x in args[:3]])
        elif kind in ("o", "g"):
            close_part()
        elif kind == "f":
            if len(args) < 3:
                raise ValueError(f"line {number}: a face needs three corners")
            corners = []
            for corner in args:
                fields = corner.split("/") + ["", ""]
                p = positions[index(fields[0], len(positions))]
                t = texcoords[index(fields[1], len(texcoords))] if fields[1] else None
                n = normals[index(fields[2], len(normals))] if fields[2] else None
                corners.append((p, t, n))
            for k in range(1, len(corners) - 1):
                triangle = (corners[0], corners[k], corners[k + 1])
                flat = face_normal(*(c[0] for c in triangle))
                for p, t, n in triangle:
                    vertices.append(tuple((t or [0.0, 0.0]) + (n or flat) + p))
        else:
            continue  # materials, smoothing groups and the like carry nothing here
    close_part()
    return vertices, parts


def mesh_tree(vertices, parts):
    vert = struct.pack("<I", FORMAT_T2F_N3F_V3F) + b"".join(struct.pack("<8f", *v) for v in vertices)
    children = chunk("vert", vert)
    for first, count in parts:
        children += chunk("mesh", struct.pack("<3I", GL_TRIANGLES, first, count))
    return chunk(".vnu", children)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        vertices, parts = read_obj(f)
    if not vertices:
        sys.stderr.write("make_mesh.py: no faces in the input\n")
        return 1
    with open(argv[2], "wb") as f:
        f.write(mesh_tree(vertices, parts))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
