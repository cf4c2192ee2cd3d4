"""The fur picture: the dog of dog.svg with generated hair strands.

The coat of dog.svg (group "fur") is rendered once to learn its colours; then a
few thousand short curved strands, each in the coat colour under its root made
a little lighter or darker, are written into the SVG between the coat and the
face ("features"), and the whole is rendered at 256 x 256.  The strands give
the rotational fur filter detail to smear, and they fray the outline softly.

Strands are seeded (numpy default_rng(20031206)) so the picture is repeatable.
"""
import os
import tempfile

import numpy as np

import artlib

SIZE = 256
CENTRE = 128.0
MAX_RADIUS = 119.0      # nothing is drawn farther than this from the centre
HEAD = np.array([128.0, 100.0])     # hair grows outward from here...
GRAVITY = np.array([0.0, 0.9])      # ...and falls downward
FEATURES = [  # (x, y, radius): keep strands short near the eyes, nose and mouth
    (103, 99, 18), (153, 99, 18), (128, 128, 18), (128, 154, 16), (128, 38, 20)]
MARKER = '<g id="features"'


def _render_text(svg_text):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "dog.svg")
        with open(path, "w") as f:
            f.write(svg_text)
        return artlib.render_svg(path, SIZE, SIZE)


def _without_features(svg_text):
    """The SVG with the feature group emptied, for sampling coat colours."""
    start = svg_text.index(MARKER)
    end = svg_text.index("</g>", start) + len("</g>")
    return svg_text[:start] + svg_text[end:]


def _strands(coat, rng, count, length_range, width_range, shade_range, opacity):
    """SVG path elements for count strands rooted on the opaque coat."""
    alpha = coat[..., 3]
    ys, xs = np.nonzero(alpha > 200)
    pick = rng.integers(0, len(xs), count)
    items = []
    for i in pick:
        x = xs[i] + rng.random()
        y = ys[i] + rng.random()
        p = np.array([x, y])
        out = p - HEAD
        dist = np.hypot(*out)
        direction = out / max(dist, 1.0) + GRAVITY
        direction /= np.hypot(*direction)
        length = rng.uniform(*length_range)
        for fx, fy, fr in FEATURES:
            d = np.hypot(x - fx, y - fy)
            if d < fr * 1.6:
                length *= max(0.25, (d - fr * 0.5) / (fr * 1.1))
        bend = rng.uniform(-0.35, 0.35) * length
        perp = np.array([-direction[1], direction[0]])
        ctrl = p + direction * length * 0.5 + perp * bend
        tip = p + direction * length + perp * bend * 0.6
        if np.hypot(tip[0] - CENTRE, tip[1] - CENTRE) > MAX_RADIUS:
            continue
        rgb = coat[int(y), int(x), :3].astype(np.float64)
        shade = rng.uniform(*shade_range)
        rgb = rgb * shade if shade < 1 else rgb + (255 - rgb) * (shade - 1)
        r, g, b = np.clip(rgb, 0, 255).astype(int)
        width = rng.uniform(*width_range)
        items.append((y, '<path d="M%.1f %.1f Q%.1f %.1f %.1f %.1f" stroke="#%02x%02x%02x" '
                         'stroke-width="%.2f" stroke-opacity="%.2f"/>'
                      % (x, y, ctrl[0], ctrl[1], tip[0], tip[1], r, g, b, width, opacity)))
    # Lower strands first, so hair from above lies over their roots.
    items.sort(key=lambda t: -t[0])
    return [s for _, s in items]


def dog_picture(svg_path):
    """256 x 256 RGBA of the dog with generated fur (straight alpha, not bled)."""
    with open(svg_path) as f:
        svg_text = f.read()
    coat = _render_text(_without_features(svg_text))
    rng = np.random.default_rng(20031206)
    layers = [
        # (count, length px, width px, shade factor, opacity)
        (2600, (9, 20), (1.1, 1.9), (0.62, 0.95), 0.9),   # dark under-coat
        (2600, (8, 18), (0.9, 1.5), (0.9, 1.25), 0.85),   # main coat
        (900, (6, 14), (0.6, 1.0), (1.25, 1.6), 0.8),     # light tips
    ]
    groups = []
    for count, length, width, shade, opacity in layers:
        paths = _strands(coat, rng, count, length, width, shade, opacity)
        groups.append('<g fill="none" stroke-linecap="round">\n' + "\n".join(paths) + "\n</g>\n")
    at = svg_text.index(MARKER)
    full = svg_text[:at] + "".join(groups) + svg_text[at:]
    return _render_text(full)
