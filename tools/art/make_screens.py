#!/usr/bin/python3
"""Builds the mail reader screenshots, sprites and small pictures:

  01..04_mail_list_*.rgb, 05..08_mail_open_*.rgb   screens_mail.py (VGA console font)
  09_santa_0.rgba, 10_santa_1.rgba                 assets/art/screens/santa_*.svg
  11_tower.rgba                                    assets/art/screens/tower.svg
  27_pine.rgba                                     assets/art/screens/pine.svg
  fur.rgba                                         assets/art/screens/dog.svg + fur strands (screens_fur.py)
  sun_sprite.a                                     procedural (below)

Needs Debian packages: python3, python3-numpy, python3-pil, librsvg2-bin (rsvg-convert).
The console font is kept in assets/art/screens/, so console-setup-linux is not needed.

Run from anywhere:   /usr/bin/python3 tools/art/make_screens.py [name ...] [--preview DIR]
With names (mail, santa, tower, pine, fur, sun) only those are rebuilt.  --preview
writes a PNG of every picture built into DIR (default /tmp/art-a) for looking at.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402
import screens_mail  # noqa: E402

SOURCES = os.path.join(artlib.ROOT, "assets", "art", "screens")


def svg(name):
    return os.path.join(SOURCES, name)


def build_mail():
    out = {}
    for shot, first in zip(screens_mail.screenshots(), (1, 5)):
        names = ["%02d_mail_%s_%s.rgb" % (first + k, "list" if first == 1 else "open", part)
                 for k, part in enumerate(("tl", "tr", "bl", "br"))]
        for name, panel in zip(names, screens_mail.cut_panels(shot)):
            out[name] = panel
    return out


def build_svg_sprite(name, source, size):
    rgba = artlib.render_svg(svg(source), size, size)
    return {name: artlib.bleed(rgba, passes=256)}


def build_santa():
    out = {}
    out.update(build_svg_sprite("09_santa_0.rgba", "santa_0.svg", 256))
    out.update(build_svg_sprite("10_santa_1.rgba", "santa_1.svg", 256))
    return out


def build_tower():
    return build_svg_sprite("11_tower.rgba", "tower.svg", 256)


def build_pine():
    return build_svg_sprite("27_pine.rgba", "pine.svg", 128)


def build_fur():
    import screens_fur
    return {"fur.rgba": artlib.bleed(screens_fur.dog_picture(svg("dog.svg")), passes=256)}


def sun_sprite(size=128):
    """A white star-burst on black, one byte a pixel (brightness).
    Core: a flat-topped bright disc of radius ~5 px; glow: exp(-r/11) falling
    to 0 at the edge; rays: 4 long thin and 4 shorter diagonal ones plus 16
    faint ones, each a Gaussian across its direction whose width grows slowly
    with r.  Everything is multiplied by a window that is 1 inside r = 0.6 R
    and reaches 0 at r = R (R = size/2 - 1), so the border rows are black."""
    c = (size - 1) / 2.0
    y, x = np.mgrid[0:size, 0:size].astype(np.float64)
    dx, dy = x - c, y - c
    r = np.hypot(dx, dy)
    ang = np.arctan2(dy, dx)
    R = size / 2.0 - 1.0
    core = np.clip(1.6 - r / 5.0, 0.0, 1.0)
    glow = 0.85 * np.exp(-r / 9.0) + 0.25 * np.exp(-r / 26.0)
    rays = np.zeros_like(r)
    ray_sets = [  # (count, phase in radians, strength, length in px)
        (4, 0.0, 0.9, 62.0),
        (4, np.pi / 4, 0.55, 44.0),
        (16, np.pi / 16, 0.22, 30.0),
    ]
    for count, phase, strength, length in ray_sets:
        for k in range(count):
            a = phase + k * 2.0 * np.pi / count
            along = dx * np.cos(a) + dy * np.sin(a)
            across = -dx * np.sin(a) + dy * np.cos(a)
            width = 0.7 + along * 0.012
            beam = np.exp(-0.5 * (across / width) ** 2)
            fade = np.clip(1.0 - along / length, 0.0, 1.0) ** 1.5
            rays += np.where(along > 0, strength * beam * fade, 0.0)
    window = np.clip((R - r) / (0.4 * R), 0.0, 1.0)
    window = window * window * (3 - 2 * window)
    value = np.clip(core + glow + rays, 0.0, 1.0) * window
    value = np.clip(value, 0.0, 1.0) ** 0.9
    return (value * 255.0 + 0.5).astype(np.uint8)


def build_sun():
    return {"sun_sprite.a": sun_sprite()}


BUILDERS = {"mail": build_mail, "santa": build_santa, "tower": build_tower,
            "pine": build_pine, "fur": build_fur, "sun": build_sun}


def main(argv):
    preview = "/tmp/art-a"
    names = []
    it = iter(argv)
    for a in it:
        if a == "--preview":
            preview = next(it)
        else:
            names.append(a)
    for n in names:
        if n not in BUILDERS:
            sys.exit("unknown picture %r; choose from %s" % (n, ", ".join(BUILDERS)))
    os.makedirs(preview, exist_ok=True)
    for n in names or list(BUILDERS):
        for raw_name, pixels in BUILDERS[n]().items():
            artlib.write_raw(raw_name, pixels)
            artlib.save_png(os.path.join(preview, raw_name + ".png"), pixels)
            print("wrote", raw_name)


if __name__ == "__main__":
    main(sys.argv[1:])
