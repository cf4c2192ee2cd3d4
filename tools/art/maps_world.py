"""The route map (raw image 25, 1024 x 512 RGB): equirectangular, longitude -180 at
x 0 and 0 at x 512, latitude +90 at the top row, 2.844 pixels per degree both ways.

Light and calm so that a red dashed route reads on it: countries in warm light
paper tones with a darker coastline and thinner borders, a pale blue sea with
water lines along the coasts, a faint 15-degree graticule, snow on the far north.
Drawn as SVG layers (rsvg-convert) and combined with numpy.
"""
import os

import numpy as np
from PIL import Image, ImageFilter

import artlib
import maps_topo as topo
import maps_earth
import maps_noise

W, H = 1024, 512
DATA = os.path.join(artlib.ROOT, "assets", "art", "maps", "countries-50m.json")

# Warm light land tones; neighbouring countries get different ones.
LAND_TONES = [(245, 231, 201), (239, 219, 184), (248, 238, 214), (236, 221, 193), (243, 226, 190)]
SNOW = np.array([244, 247, 250], np.float32)      # ice caps and the snowy far north
SEA_NEAR = np.array([207, 229, 240], np.float32)  # pale blue along the coasts
SEA_FAR = np.array([184, 213, 232], np.float32)   # a little deeper in open ocean
COAST = "#6f5946"     # coastline stroke
BORDER = "#a58b70"    # country border stroke
GRID = "#7fa7c2"      # graticule stroke (drawn with low opacity)


def _render(svg_text, scratch, name):
    path = os.path.join(scratch, name + ".svg")
    with open(path, "w") as f:
        f.write(svg_text)
    return artlib.render_svg(path, W, H).astype(np.float32) / 255.0


def _blur(a, radius):
    img = Image.fromarray(np.clip(a * 255.0, 0, 255).astype(np.uint8))
    # wrap in x: blur a copy padded with the opposite edges
    pad = int(radius * 3) + 2
    wide = Image.new("L", (W + 2 * pad, H))
    wide.paste(img.crop((W - pad, 0, W, H)), (0, 0))
    wide.paste(img, (pad, 0))
    wide.paste(img.crop((0, 0, pad, H)), (W + pad, 0))
    wide = wide.filter(ImageFilter.GaussianBlur(radius))
    return np.asarray(wide.crop((pad, 0, pad + W, H)), np.float32) / 255.0


def _colour_countries(geometries, owners):
    """Greedy colouring: each country takes the first tone no neighbour has."""
    neighbours = [set() for _ in geometries]
    for users in owners.values():
        for a in users:
            neighbours[a] |= users - {a}
    tone = [-1] * len(geometries)
    order = sorted(range(len(geometries)), key=lambda g: -len(neighbours[g]))
    for g in order:
        taken = {tone[n] for n in neighbours[g]}
        tone[g] = next((t for t in range(len(LAND_TONES)) if t not in taken), 0)
    return tone


def make(scratch):
    """Returns the world map as uint8 (512, 1024, 3)."""
    topology, arcs = topo.load(DATA)
    geometries = topology["objects"]["countries"]["geometries"]
    owners = topo.arc_owners(geometries)
    tone = _colour_countries(geometries, owners)

    # Layer 1: countries filled with their tones (ice caps white-blue).
    fills = []
    for g, geometry in enumerate(geometries):
        name = geometry.get("properties", {}).get("name", "")
        colour = "#%02x%02x%02x" % (tuple(SNOW.astype(int)) if name in ("Greenland", "Antarctica")
                                     else LAND_TONES[tone[g]])
        d = topo.polygon_path(arcs, geometry, W, H)
        if d:
            fills.append(topo.wrapped_group("c%d" % g, d, W,
                                            'fill="%s" fill-rule="evenodd" stroke="%s" stroke-width="0.4"'
                                            % (colour, colour)))
    land = _render(topo.svg_document(W, H, "".join(fills)), scratch, "world_land")

    # Layer 2: outlines.  An arc used by one country is coast, by two a border.
    coast_arcs = [i for i, users in owners.items() if len(users) == 1]
    border_arcs = [i for i, users in owners.items() if len(users) > 1]
    lines = (topo.wrapped_group("b", topo.line_paths(arcs, border_arcs, W, H), W,
                                'fill="none" stroke="%s" stroke-width="0.6" stroke-linejoin="round" '
                                'stroke-linecap="round"' % BORDER)
             + topo.wrapped_group("k", topo.line_paths(arcs, coast_arcs, W, H), W,
                                  'fill="none" stroke="%s" stroke-width="1.0" stroke-linejoin="round" '
                                  'stroke-linecap="round"' % COAST))
    outline = _render(topo.svg_document(W, H, lines), scratch, "world_lines")

    # Layer 3: graticule every 15 degrees; equator and prime meridian a bit stronger.
    grid = []
    for lon in range(-180, 181, 15):
        x = (lon + 180) * W / 360.0
        width = 1.0 if lon == 0 else 0.7
        grid.append('<line x1="%.3f" y1="0" x2="%.3f" y2="%d" stroke-width="%.1f"/>' % (x, x, H, width))
    for lat in range(-75, 76, 15):
        y = (90 - lat) * H / 180.0
        width = 1.0 if lat == 0 else 0.7
        grid.append('<line x1="0" y1="%.3f" x2="%d" y2="%.3f" stroke-width="%.1f"/>' % (y, W, y, width))
    graticule = _render(topo.svg_document(W, H, '<g stroke="%s">%s</g>' % (GRID, "".join(grid))),
                        scratch, "world_grid")

    mask = land[..., 3]
    yy, xx = np.mgrid[0:H, 0:W]
    lat = 90.0 - (yy + 0.5) * 180.0 / H
    lon = (xx + 0.5) * 360.0 / W - 180.0

    # Sea: lighter near the coasts, deeper in open water, with two faint water lines
    # following the coast at about 3 and 7 pixels.
    near = np.clip(_blur(mask, 10.0) * 3.0, 0, 1)
    sea = SEA_FAR + (SEA_NEAR - SEA_FAR) * near[..., None]
    ripple1 = _blur(mask, 2.0)
    ripple2 = _blur(mask, 5.0)
    band1 = np.clip(1.0 - np.abs(ripple1 - 0.10) / 0.05, 0, 1) * (1 - mask)
    band2 = np.clip(1.0 - np.abs(ripple2 - 0.07) / 0.03, 0, 1) * (1 - mask)
    sea = sea * (1 - 0.06 * band1[..., None]) * (1 - 0.04 * band2[..., None])
    # the land casts a soft shadow down-right onto the sea (cut-paper look)
    shadow = np.roll(np.roll(_blur(mask, 2.0), 2, 0), 2, 1)
    sea = sea * (1 - 0.10 * shadow[..., None] * (1 - mask[..., None]))
    sea = sea * (1 - 0.30 * graticule[..., 3:4])

    # Land: its tone, a gentle snow cover over the far north (wavy edge around 64 N),
    # light inner shading along the coast and a faint grain.
    rgb = land[..., :3] * 255.0
    noise = maps_noise.fbm_equirect(W, H, octaves=5, base=10, seed=11)
    snow_line = 63.0 + 8.0 * (noise - 0.5)
    snow = np.clip((lat - snow_line) / 0.4 + 0.5, 0, 1) * 0.9
    rgb = rgb + (SNOW - rgb) * snow[..., None]
    # a thin cool shade along the snow's lower edge, like a drift's shadow
    shade = np.clip(1.0 - np.abs(lat - snow_line + 0.5) / 0.5, 0, 1)
    rgb = rgb * (1 - 0.10 * shade[..., None] * np.array([1.0, 0.8, 0.5], np.float32))
    inner = 1 - _blur(1 - mask, 1.5)  # 1 deep inland, falls off at the coast
    rgb = rgb * (0.965 + 0.035 * inner[..., None])
    rgb = rgb * (1 - 0.10 * graticule[..., 3:4])
    grain = (maps_noise.fbm_equirect(W, H, octaves=3, base=64, seed=5) - 0.5) * 6.0
    rgb = rgb + grain[..., None]

    out = sea * (1 - mask[..., None]) + rgb * mask[..., None]
    # Large lakes (cut from the land where the photo shows open water), each with a
    # thin shore line in the coast colour.
    lakes = maps_earth.lake_coverage(W, H, scratch)
    shore = np.clip(_blur(lakes, 0.8) * 2.2, 0, 1) - lakes
    out = out + (SEA_NEAR - out) * lakes[..., None]
    coast_rgb = np.array([int(COAST[i:i + 2], 16) for i in (1, 3, 5)], np.float32)
    out = out + (coast_rgb - out) * (0.8 * np.clip(shore, 0, 1))[..., None]
    # outlines on top
    a = outline[..., 3:4]
    out = out * (1 - a) + outline[..., :3] * 255.0 * a
    return np.clip(out + 0.5, 0, 255).astype(np.uint8)
