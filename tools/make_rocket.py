#!/usr/bin/python3
"""Builds the cartoon rocket mesh from the parameters below.

    make_rocket.py [OUTPUT.bin]     (default assets/meshes/rocket.bin)

The rocket lies along z with its nose toward -z: an ogive nose, a round body of
radius 1, a boat-tail and a flared nozzle that ends at z = +4 (where the exhaust
starts), four swept fins reaching radius 3.4 and a porthole with a frame. The
body is a surface of revolution with smooth normals (creases where the profile
turns sharply); the fins and the porthole frame are flat. Texture coordinates
are the sphere-map coordinates of each normal seen from behind (s, t = 0.5 +
0.5 n.xy), so the hull reads as chrome even without texture generation.

Output: one "vert" block of exactly 1 788 T2F_N3F_V3F vertices and one
GL_TRIANGLES part over all of them (the chunk tree of tools/make_mesh.py).
Every triangle is wound counter-clockwise seen from outside.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_mesh import mesh_tree  # noqa: E402

VERTEX_COUNT = 1788

SLICES = 16           # around the body
# Body profile from the nose tip to the nozzle exit: (z, radius, crease). A crease
# point gets the normals of the segments on either side instead of their average.
PROFILE = [
    (-6.24, 0.00, False),
    (-6.05, 0.18, False),
    (-5.80, 0.32, False),
    (-5.25, 0.56, False),
    (-4.60, 0.75, False),
    (-3.90, 0.88, False),
    (-3.20, 0.96, False),
    (-2.85, 0.99, False),
    (-2.50, 1.00, False),
    (-1.20, 1.00, False),
    (0.20, 1.00, False),
    (1.60, 1.00, False),
    (2.70, 1.00, False),
    (3.20, 0.92, False),
    (3.55, 0.74, True),   # waist where the nozzle bell begins
    (3.80, 0.80, False),
    (4.00, 0.90, True),   # nozzle lip
    (4.00, 0.00, False),  # nozzle exit, closed by a flat disc
]

# Fins: outline in the (radius, z) half-plane, counter-clockwise, root inside the body.
FIN_OUTLINE = [(0.90, 0.50), (3.40, 2.20), (3.40, 3.95), (0.90, 3.60)]
FIN_HALF_THICKNESS = 0.09
FIN_ANGLES = [0.0, 90.0, 180.0, 270.0]   # degrees about z; fins on +x, +y, -x, -y

# Porthole on the +y side: glass disc and a raised frame ring.
PORT_Z = -1.30
PORT_SEGMENTS = 12
PORT_GLASS_RADIUS = 0.32
PORT_FRAME_RADIUS = 0.45
PORT_LIFT = (0.03, 0.07)  # glass and frame stand this far off the hull


def normalize(v):
    length = math.sqrt(sum(c * c for c in v))
    return [c / length for c in v] if length > 0 else [0.0, 0.0, 1.0]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def sub(a, b):
    return [a[k] - b[k] for k in range(3)]


def vertex(p, n):
    return (0.5 + 0.5 * n[0], 0.5 + 0.5 * n[1], n[0], n[1], n[2], p[0], p[1], p[2])


def triangle(out, corners, outward):
    """Appends one triangle of (position, normal) corners, flipped to face `outward`."""
    (a, _), (b, _), (c, _) = corners
    if sum(x * y for x, y in zip(cross(sub(b, a), sub(c, a)), outward)) < 0:
        corners = [corners[0], corners[2], corners[1]]
    out.extend(vertex(p, n) for p, n in corners)


def segment_normal(p, q):
    """Outward normal (radial, z) of the profile segment p -> q (nose to tail)."""
    dz, dr = q[0] - p[0], q[1] - p[1]
    return normalize([dz, -dr]) if dz >= 0 else normalize([-dz, dr])


def body(out):
    rings = []
    for k, (z, r, crease) in enumerate(PROFILE):
        before = segment_normal(PROFILE[k - 1], PROFILE[k]) if k > 0 else None
        after = segment_normal(PROFILE[k], PROFILE[k + 1]) if k + 1 < len(PROFILE) else None
        if before is None:
            smooth = [0.0, -1.0]  # the tip looks forward
        elif after is None:
            smooth = before
        else:
            smooth = normalize([before[0] + after[0], before[1] + after[1]])
        rings.append((z, r, before if crease else smooth, after if crease else smooth))
    for k in range(len(rings) - 1):
        z0, r0, _, n0 = rings[k]
        z1, r1, n1, _ = rings[k + 1]
        facing = segment_normal(PROFILE[k], PROFILE[k + 1])
        for j in range(SLICES):
            a0, a1 = (2 * math.pi * j / SLICES, 2 * math.pi * (j + 1) / SLICES)

            def at(z, r, n, a):
                c, s = math.cos(a), math.sin(a)
                return ([r * c, r * s, z], [n[0] * c, n[0] * s, n[1]])

            mid = (a0 + a1) / 2
            outward = [facing[0] * math.cos(mid), facing[0] * math.sin(mid), facing[1]]
            p00, p01 = at(z0, r0, n0, a0), at(z0, r0, n0, a1)
            p10, p11 = at(z1, r1, n1, a0), at(z1, r1, n1, a1)
            if r0 == 0.0:
                triangle(out, [p00, p10, p11], outward)
            elif r1 == 0.0:
                triangle(out, [p00, p01, p10], outward)
            else:
                triangle(out, [p00, p10, p11], outward)
                triangle(out, [p00, p11, p01], outward)


def fins(out):
    for degrees in FIN_ANGLES:
        a = math.radians(degrees)
        radial = [math.cos(a), math.sin(a), 0.0]
        side = [-math.sin(a), math.cos(a), 0.0]

        def at(r, z, offset):
            return [radial[k] * r + side[k] * offset + (z if k == 2 else 0.0) for k in range(3)]

        def quad(points, n):
            triangle(out, [(points[0], n), (points[1], n), (points[2], n)], n)
            triangle(out, [(points[0], n), (points[2], n), (points[3], n)], n)

        t = FIN_HALF_THICKNESS
        for s in (1.0, -1.0):
            quad([at(r, z, s * t) for r, z in FIN_OUTLINE], [c * s for c in side])
        count = len(FIN_OUTLINE)
        for k in range(count):
            (r0, z0), (r1, z1) = FIN_OUTLINE[k], FIN_OUTLINE[(k + 1) % count]
            # Edge normal in the fin's plane: the outline runs counter-clockwise in (r, z).
            er, ez = normalize([z1 - z0, -(r1 - r0)])
            n = [radial[i] * er + (ez if i == 2 else 0.0) for i in range(3)]
            quad([at(r0, z0, t), at(r1, z1, t), at(r1, z1, -t), at(r0, z0, -t)], n)


def porthole(out):
    up = [0.0, 1.0, 0.0]
    glass_y, frame_y = 1.0 + PORT_LIFT[0], 1.0 + PORT_LIFT[1]

    def ring_point(radius, k, y):
        a = 2 * math.pi * k / PORT_SEGMENTS
        x, z = radius * math.cos(a), PORT_Z + radius * math.sin(a)
        # Follow the round hull so the disc sits on it.
        return [x, math.sqrt(max(0.0, y * y - x * x)), z]

    centre = [0.0, glass_y, PORT_Z]
    for k in range(PORT_SEGMENTS):
        p0, p1 = ring_point(PORT_GLASS_RADIUS, k, glass_y), ring_point(PORT_GLASS_RADIUS, k + 1, glass_y)
        triangle(out, [(centre, up), (p0, up), (p1, up)], up)
    for k in range(PORT_SEGMENTS):
        i0, i1 = ring_point(PORT_GLASS_RADIUS, k, frame_y), ring_point(PORT_GLASS_RADIUS, k + 1, frame_y)
        o0, o1 = ring_point(PORT_FRAME_RADIUS, k, frame_y), ring_point(PORT_FRAME_RADIUS, k + 1, frame_y)
        triangle(out, [(i0, up), (o0, up), (o1, up)], up)
        triangle(out, [(i0, up), (o1, up), (i1, up)], up)


def build():
    out = []
    body(out)
    fins(out)
    porthole(out)
    return out


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    target = argv[1] if len(argv) > 1 else os.path.join(here, "..", "assets", "meshes", "rocket.bin")
    vertices = build()
    if len(vertices) != VERTEX_COUNT:
        sys.stderr.write(f"make_rocket.py: {len(vertices)} vertices, want {VERTEX_COUNT}\n")
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    with open(target, "wb") as f:
        f.write(mesh_tree(vertices, [(0, len(vertices))]))
    lo = [min(v[5 + k] for v in vertices) for k in range(3)]
    hi = [max(v[5 + k] for v in vertices) for k in range(3)]
    print(f"{len(vertices)} vertices, x {lo[0]:.2f}..{hi[0]:.2f}, y {lo[1]:.2f}..{hi[1]:.2f}, "
          f"z {lo[2]:.2f}..{hi[2]:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
