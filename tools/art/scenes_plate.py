"""The push-button trio: the plate (raw image 22), the button (23) and the
plate's near rim (26), all 640 x 480 and drawn from one 3-D layout so that they
line up exactly.

The layout is a parallel projection.  A point at plate coordinates (u, w) and
height h above the plate's top face lands on the screen (y down) at
    CENTRE + u * U + w * W + h * N.
The plate's normal N is chosen along (1, -1.2) on the screen, so moving the
button image by (-x, 1.2x), as the press scene does, pushes the button
straight down its own axis into the hole.  One pixel of x sinks the button by
|(1, -1.2)| / |N| units of height.

The plate picture is drawn without blending, so it is fully opaque and carries
its own background.  The rim is the plate picture again, kept only where the
plate lies in front of a sunken button: everything of the plate except the hole
and the band swept from the hole along +N (where the standing button rises
above the plate and must stay visible).
"""
import math
import os
import tempfile

import numpy as np
from PIL import Image, ImageDraw

import artlib

W_PX, H_PX = 640, 480
CENTRE = np.array([318.0, 262.0])
TILT = math.radians(52)        # angle between the plate normal and the line of sight
SPIN = math.radians(24)        # turn of the square about its own normal
HALF = 166.0                   # half the plate's side
THICK = 20.0                   # plate thickness
HOLE_R = 66.0                  # radius of the hole
BUTTON_R = 59.0                # radius of the button
BUTTON_TOP = 44.0              # height of the button's cap above the plate
BUTTON_FOOT = -THICK - 40.0    # the button body continues this far below the top face

OUTLINE = "#14161f"


def _axes():
    d = np.array([1.0, -1.2])
    d /= np.linalg.norm(d)
    n3 = np.array([math.sin(TILT) * d[0], math.sin(TILT) * d[1], -math.cos(TILT)])
    helper = np.array([0.0, 0.0, 1.0])
    e1 = np.cross(helper, n3)
    e1 /= np.linalg.norm(e1)
    e2 = np.cross(n3, e1)
    c, s = math.cos(SPIN), math.sin(SPIN)
    u3, w3 = c * e1 + s * e2, -s * e1 + c * e2
    return u3, w3, n3


U3, W3, N3 = _axes()
U, W, N = U3[:2], W3[:2], N3[:2]


def project(u, w, h=0.0):
    return CENTRE + u * U + w * W + h * N


def ellipse(r, h, count=96):
    return [project(r * math.cos(t), r * math.sin(t), h)
            for t in np.linspace(0, 2 * math.pi, count, endpoint=False)]


def hull(points):
    """Convex hull (monotone chain) of 2-D points, counter-clockwise."""
    pts = sorted(map(tuple, points))
    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def path(points, close=True):
    s = "M" + " L".join(f"{p[0]:.2f},{p[1]:.2f}" for p in points)
    return s + (" Z" if close else "")


def _side_perp():
    """Unit screen vector across the button (perpendicular to N)."""
    n = N / np.linalg.norm(N)
    return np.array([n[1], -n[0]])


def press_per_pixel():
    """Height units the button sinks per pixel of x in the (-x, 1.2x) move."""
    return math.hypot(1, 1.2) / np.linalg.norm(N)


def cap_centre():
    return project(0, 0, BUTTON_TOP)


def _corners(h):
    return [project(su * HALF, sw * HALF, h) for su, sw in ((-1, -1), (1, -1), (1, 1), (-1, 1))]


def plate_svg():
    top = _corners(0)
    bot = _corners(-THICK)
    # Side faces facing the viewer: outward normal has a negative depth part.
    sides = []
    face_normals = [-W3, U3, W3, -U3]  # edges 0-1, 1-2, 2-3, 3-0
    for i, fn in enumerate(face_normals):
        if fn[2] < 0:
            j = (i + 1) % 4
            shade = 0.55 + 0.3 * max(0.0, -fn[0] * 0.3 - fn[2])
            g = int(120 * shade + 30)
            sides.append((path([top[i], top[j], bot[j], bot[i]]), f"rgb({g},{g + 4},{g + 12})"))
    hole = ellipse(HOLE_R, 0)
    hole_floor = ellipse(HOLE_R, -THICK)
    collar_out = ellipse(HOLE_R + 12, 0)
    shadow = [p + np.array([14, 22]) for p in hull(top + bot)]
    screws = []
    for su, sw in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        c = project(su * (HALF - 24), sw * (HALF - 24))
        screws.append(c)
    perp = _side_perp()
    lit_a = CENTRE - perp * 260
    lit_b = CENTRE + perp * 260
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W_PX}" height="{H_PX}" viewBox="0 0 {W_PX} {H_PX}">',
           '<defs>',
           '<radialGradient id="bg" cx="0.45" cy="0.5" r="0.75">'
           '<stop offset="0" stop-color="#2e4a7c"/><stop offset="0.6" stop-color="#172a4f"/>'
           '<stop offset="1" stop-color="#0a1328"/></radialGradient>',
           '<filter id="blur" x="-0.2" y="-0.2" width="1.4" height="1.4"><feGaussianBlur stdDeviation="12"/></filter>',
           '<filter id="soft" x="-0.2" y="-0.2" width="1.4" height="1.4"><feGaussianBlur stdDeviation="2"/></filter>',
           f'<linearGradient id="face" gradientUnits="userSpaceOnUse" x1="{top[0][0]:.1f}" y1="{top[0][1]:.1f}" '
           f'x2="{top[2][0]:.1f}" y2="{top[2][1]:.1f}">'
           '<stop offset="0" stop-color="#c9ced8"/><stop offset="0.5" stop-color="#a9b0bd"/>'
           '<stop offset="1" stop-color="#8a92a1"/></linearGradient>',
           f'<linearGradient id="wall" gradientUnits="userSpaceOnUse" x1="{lit_a[0]:.1f}" y1="{lit_a[1]:.1f}" '
           f'x2="{lit_b[0]:.1f}" y2="{lit_b[1]:.1f}">'
           '<stop offset="0.3" stop-color="#2b2f3a"/><stop offset="0.5" stop-color="#4a505e"/>'
           '<stop offset="0.7" stop-color="#22252e"/></linearGradient>',
           '</defs>',
           '<rect width="640" height="480" fill="url(#bg)"/>']
    # a few soft snow sparkles in the backdrop
    rnd = np.random.RandomState(22)
    for _ in range(40):
        x, y, r = rnd.uniform(0, 640), rnd.uniform(0, 480), rnd.uniform(0.8, 2.2)
        out.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r:.1f}" fill="#dfe8ff" opacity="{rnd.uniform(0.25, 0.6):.2f}"/>')
    out.append(f'<path d="{path(shadow)}" fill="#000" opacity="0.45" filter="url(#blur)"/>')
    for d, fill in sides:
        out.append(f'<path d="{d}" fill="{fill}" stroke="{OUTLINE}" stroke-width="2.5" stroke-linejoin="round"/>')
    out.append(f'<path d="{path(top)}" fill="url(#face)" stroke="{OUTLINE}" stroke-width="2.5" stroke-linejoin="round"/>')
    # bevel highlight along the two far edges
    hl = [project(-HALF + 6, -HALF + 6), project(HALF - 6, -HALF + 6), project(HALF - 6, HALF - 6)]
    out.append(f'<path d="{path(hl, False)}" fill="none" stroke="#eef1f6" stroke-width="2" opacity="0.7"/>')
    # chrome collar around the hole
    out.append(f'<path d="{path(collar_out)}" fill="#d7dce5" stroke="{OUTLINE}" stroke-width="2"/>')
    inner_hl = ellipse(HOLE_R + 6, 0)
    out.append(f'<path d="{path(inner_hl)}" fill="none" stroke="#f7f9fc" stroke-width="2.5" opacity="0.8"/>')
    # hole: dark cavity, far inner wall visible on the +N side
    out.append(f'<path d="{path(hole)}" fill="#07080c"/>')
    out.append('<clipPath id="holeclip"><path d="' + path(hole) + '"/></clipPath>')
    wall = hull(hole + [p + N * 0 for p in hole_floor])
    out.append(f'<g clip-path="url(#holeclip)"><path d="{path(wall)}" fill="url(#wall)"/>'
               f'<path d="{path(hole_floor)}" fill="#07080c"/></g>')
    out.append(f'<path d="{path(hole)}" fill="none" stroke="{OUTLINE}" stroke-width="2.5"/>')
    # screws in the corners
    for c in screws:
        e = [c + 9 * math.cos(t) * U + 9 * math.sin(t) * W
             for t in np.linspace(0, 2 * math.pi, 40, endpoint=False)]
        out.append(f'<path d="{path(e)}" fill="#cfd4dd" stroke="{OUTLINE}" stroke-width="1.8"/>')
        a, b = c - 7 * U, c + 7 * U
        out.append(f'<path d="M{a[0]:.1f},{a[1]:.1f} L{b[0]:.1f},{b[1]:.1f}" stroke="{OUTLINE}" stroke-width="1.8"/>')
    out.append('</svg>')
    return "\n".join(out)


def button_svg():
    top = ellipse(BUTTON_R, BUTTON_TOP)
    foot = ellipse(BUTTON_R, BUTTON_FOOT)
    body = hull(top + foot)
    perp = _side_perp()
    c = cap_centre()
    a, b = c - perp * BUTTON_R * np.linalg.norm(U) * 1.05, c + perp * BUTTON_R * np.linalg.norm(U) * 1.05
    rim_band = ellipse(BUTTON_R - 7, BUTTON_TOP)
    glint = [project(BUTTON_R * 0.55 * math.cos(t), BUTTON_R * 0.55 * math.sin(t), BUTTON_TOP)
             for t in np.linspace(math.pi * 0.9, math.pi * 1.45, 20)]
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W_PX}" height="{H_PX}" viewBox="0 0 {W_PX} {H_PX}">',
           '<defs>',
           f'<linearGradient id="side" gradientUnits="userSpaceOnUse" x1="{a[0]:.1f}" y1="{a[1]:.1f}" x2="{b[0]:.1f}" y2="{b[1]:.1f}">'
           '<stop offset="0" stop-color="#6e0d12"/><stop offset="0.3" stop-color="#d8323a"/>'
           '<stop offset="0.42" stop-color="#ff8a86"/><stop offset="0.55" stop-color="#c8232c"/>'
           '<stop offset="1" stop-color="#560a0e"/></linearGradient>',
           f'<radialGradient id="cap" gradientUnits="userSpaceOnUse" cx="{c[0] - 14:.1f}" cy="{c[1] - 8:.1f}" r="{BUTTON_R * 1.2:.1f}">'
           '<stop offset="0" stop-color="#ff6b66"/><stop offset="0.7" stop-color="#e0262f"/>'
           '<stop offset="1" stop-color="#a8141c"/></radialGradient>',
           '</defs>',
           f'<path d="{path(body)}" fill="url(#side)" stroke="{OUTLINE}" stroke-width="2.5" stroke-linejoin="round"/>',
           f'<path d="{path(top)}" fill="url(#cap)" stroke="{OUTLINE}" stroke-width="2.5"/>',
           f'<path d="{path(rim_band)}" fill="none" stroke="#ff9c97" stroke-width="2" opacity="0.6"/>',
           f'<path d="{path(glint, False)}" fill="none" stroke="#fff" stroke-width="4" stroke-linecap="round" opacity="0.75"/>',
           '</svg>']
    return "\n".join(out)


def _render(text):
    with tempfile.TemporaryDirectory() as tmp:
        p = os.path.join(tmp, "pic.svg")
        with open(p, "w") as f:
            f.write(text)
        return artlib.render_svg(p, W_PX, H_PX)


def _mask(polygons, ss=4):
    img = Image.new("L", (W_PX * ss, H_PX * ss), 0)
    d = ImageDraw.Draw(img)
    for poly in polygons:
        d.polygon([(x * ss, y * ss) for x, y in poly], fill=255)
    return np.array(img.resize((W_PX, H_PX), Image.BOX), np.float32) / 255.0


def render():
    plate = _render(plate_svg())
    plate[..., 3] = 255
    button = _render(button_svg())
    # Rim: the plate's own outline (top face and its near sides) ...
    top, bot = _corners(0), _corners(-THICK)
    keep = _mask([hull(top + bot)], ss=4)
    # ... minus the hole and everything swept from it along +N.
    hole = ellipse(HOLE_R, 0)
    sweep = hull(hole + [p + N / np.linalg.norm(N) * 900 for p in hole])
    keep *= 1.0 - _mask([sweep])
    rim = plate.copy()
    rim[..., 3] = np.clip(keep * 255 + 0.5, 0, 255).astype(np.uint8)
    return plate, button, rim


if __name__ == "__main__":
    print("cap centre", cap_centre(), "height per pixel of x", press_per_pixel(),
          "full press x", BUTTON_TOP / press_per_pixel())
