#!/usr/bin/python3
"""Builds the debris mesh object: rocks of planet crust as one chunk tree.

    make_debris.py [SOURCE [OUTPUT]]

SOURCE (default assets/meshes/debris.txt) describes each rock on one line;
OUTPUT (default assets/meshes/debris.bin) is the chunk tree of make_mesh.py:
one "vert" block holding every rock, one "mesh" part per rock, in source order.

Each rock starts as `points` points spread evenly over the unit sphere; their
convex hull has exactly 2 * points - 4 triangles. The points are then pushed in
and out (crags), the rock is stretched to its radii, a flat crust is cut off
its top and cleavage planes chip flat faces off its sides, and finally it is
fitted into its box. Faces are flat-shaded. The normal's length carries the
shade: faces turned toward `scorch` get shorter normals, so under lighting
that rescales (not renormalises) normals the burnt side stays darker.
Same source, same bytes.
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_mesh import mesh_tree  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def parse(lines):
    rocks = []
    for number, line in enumerate(lines, 1):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        if words[0] != "rock":
            raise ValueError(f"line {number}: expected 'rock'")
        fields = dict(w.split("=", 1) for w in words[1:])
        floats = lambda key: [float(x) for x in fields[key].split(",")]  # noqa: E731
        rocks.append({
            "seed": int(fields["seed"]), "points": int(fields["points"]),
            "radii": floats("radii"), "crag": float(fields["crag"]), "cuts": int(fields["cuts"]),
            "cut_depth": float(fields["cut_depth"]), "crust": float(fields["crust"]),
            "scorch": floats("scorch"), "dark": float(fields["dark"]), "box": floats("box"),
        })
    return rocks


def sphere_points(count, rng):
    """Jittered Fibonacci spiral: evenly spread, every point on the unit sphere."""
    golden = math.pi * (3.0 - math.sqrt(5.0))
    out = []
    for i in range(count):
        z = 1.0 - 2.0 * (i + 0.5 + rng.uniform(-0.3, 0.3)) / count
        z = max(-1.0, min(1.0, z))
        r = math.sqrt(1.0 - z * z)
        a = golden * i + rng.uniform(-0.35, 0.35)
        out.append(np.array([r * math.cos(a), r * math.sin(a), z]))
    return out


def convex_hull(points):
    """Incremental hull; faces are index triples wound counter-clockwise from outside."""
    p = points
    inside = (p[0] + p[1] + p[2] + p[3]) / 4.0

    def oriented(a, b, c):
        n = np.cross(p[b] - p[a], p[c] - p[a])
        return (a, c, b) if np.dot(n, inside - p[a]) > 0 else (a, b, c)

    faces = [oriented(0, 1, 2), oriented(0, 1, 3), oriented(0, 2, 3), oriented(1, 2, 3)]
    for i in range(4, len(p)):
        visible, kept = [], []
        for f in faces:
            n = np.cross(p[f[1]] - p[f[0]], p[f[2]] - p[f[0]])
            (visible if np.dot(n, p[i] - p[f[0]]) > 1e-12 else kept).append(f)
        if not visible:
            continue
        edges = {(f[k], f[(k + 1) % 3]) for f in visible for k in range(3)}
        horizon = [(a, b) for (a, b) in edges if (b, a) not in edges]
        faces = kept + [(a, b, i) for (a, b) in horizon]
    return faces


def build_rock(spec):
    rng = np.random.RandomState(spec["seed"])
    points = sphere_points(spec["points"], rng)
    faces = convex_hull(points)
    assert len(faces) == 2 * spec["points"] - 4, "a point fell inside the hull"

    radii = np.array(spec["radii"])
    shaped = []
    for q in points:
        shaped.append(q * (1.0 + spec["crag"] * rng.uniform(-1.0, 1.0)) * radii)
    # The old planet surface: a flat top.
    top = spec["crust"] * radii[2]
    shaped = [np.array([q[0], q[1], min(q[2], top)]) for q in shaped]
    # Cleavage planes: anything beyond a plane is moved onto it, leaving a flat chip.
    for _ in range(spec["cuts"]):
        n = rng.normal(size=3)
        n[2] = -abs(n[2]) * 0.5          # chips on the sides and underneath, not the crust
        n /= np.linalg.norm(n)
        d = spec["cut_depth"] * float(np.dot(np.abs(n), radii)) * rng.uniform(0.9, 1.1)
        shaped = [q - max(0.0, float(np.dot(n, q)) - d) * n for q in shaped]

    lo = np.min(shaped, axis=0)
    hi = np.max(shaped, axis=0)
    box = spec["box"]
    want_lo = np.array([box[0], box[2], box[4]])
    want_hi = np.array([box[1], box[3], box[5]])
    fitted = [want_lo + (q - lo) / (hi - lo) * (want_hi - want_lo) for q in shaped]

    scorch = np.array(spec["scorch"])
    scorch /= np.linalg.norm(scorch)
    vertices = []
    for a, b, c in faces:
        corners = (fitted[a], fitted[b], fitted[c])
        n = np.cross(corners[1] - corners[0], corners[2] - corners[0])
        length = np.linalg.norm(n)
        n = n / length if length > 0 else np.array([0.0, 0.0, 1.0])
        facing = max(0.0, float(np.dot(n, scorch)))
        shade = 1.0 - (1.0 - spec["dark"]) * facing ** 0.7
        for q, src in zip(corners, (a, b, c)):
            unit = points[src]
            s = 0.5 + math.atan2(unit[1], unit[0]) / (2.0 * math.pi)
            t = math.acos(max(-1.0, min(1.0, unit[2]))) / math.pi
            vertices.append(tuple(float(x) for x in (s, t, *(n * shade), *q)))
    return vertices


def main(argv):
    source = argv[1] if len(argv) > 1 else os.path.join(ROOT, "assets", "meshes", "debris.txt")
    output = argv[2] if len(argv) > 2 else os.path.join(ROOT, "assets", "meshes", "debris.bin")
    with open(source, encoding="utf-8") as f:
        rocks = parse(f)
    vertices, parts = [], []
    for spec in rocks:
        rock = build_rock(spec)
        parts.append((len(vertices), len(rock)))
        vertices += rock
    with open(output, "wb") as f:
        f.write(mesh_tree(vertices, parts))
    print(f"{output}: {len(vertices)} vertices, parts {parts}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
