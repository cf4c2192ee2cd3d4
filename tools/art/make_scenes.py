#!/usr/bin/python3
"""Builds the scene pictures (raw images 12-24 and 26) from their sources.

Regenerating needs the Debian packages python3-numpy, python3-pil and
librsvg2-bin (rsvg-convert).  Run from anywhere:

    /usr/bin/python3 tools/art/make_scenes.py            # every picture
    /usr/bin/python3 tools/art/make_scenes.py room sofa  # only some

Hand-drawn pictures are SVG files in assets/art/scenes/; the snowflake tiles
and the plate/button/rim trio are generated here (see scenes_flakes.py and
scenes_plate.py).  A PNG preview of every picture goes to $ART_PREVIEW
(default /tmp/art-b/).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
import artlib  # noqa: E402
import scenes_flakes  # noqa: E402
import scenes_plate  # noqa: E402

SRC = os.path.join(artlib.ROOT, "assets", "art", "scenes")
PREVIEW = os.environ.get("ART_PREVIEW", "/tmp/art-b")


def svg(name, w, h):
    return artlib.render_svg(os.path.join(SRC, name), w, h)


def emit(name, pix):
    """Writes one raw picture (bleeding RGBA edges) and its preview PNG."""
    if pix.shape[2] == 4:
        pix = artlib.bleed(pix)
    artlib.write_raw(name, pix)
    os.makedirs(PREVIEW, exist_ok=True)
    artlib.save_png(os.path.join(PREVIEW, name.split(".")[0] + ".png"), pix)
    print("wrote", name)


def opaque_rgb(rgba):
    """An RGB picture from an SVG that is meant to cover every pixel."""
    a = rgba[..., 3:4].astype(np.float32) / 255.0
    return (rgba[..., :3] * a + 0.5).astype(np.uint8)


def make_room():
    emit("12_room.rgba", svg("room.svg", 640, 480))


def make_hills():
    emit("13_hills.rgb", opaque_rgb(svg("hills.svg", 640, 480)))


def make_flakes():
    emit("14_flakes_small.rgba", scenes_flakes.tile(128, seed=14, count=46, rmin=0.9, rmax=2.2, crystals=0))
    emit("15_flakes_a.rgba", scenes_flakes.tile(256, seed=15, count=34, rmin=1.8, rmax=3.6, crystals=6))
    emit("16_flakes_b.rgba", scenes_flakes.tile(256, seed=16, count=18, rmin=3.0, rmax=5.5, crystals=7))


def make_table():
    emit("17_table.rgba", svg("table.svg", 256, 256))


# The sofa's back and seat are cut apart on this row: rows above it belong to
# the back (raw image 19), this row and those below to the seat (raw image 20).
# It lies on the seam between back cushions and seat cushions, over the hatch
# that the launch scene draws beneath the sofa.
SOFA_SPLIT_ROW = 132


def make_sofa():
    whole = svg("sofa.svg", 320, 365)
    back = whole.copy()
    back[SOFA_SPLIT_ROW:, :, 3] = 0
    seat = whole.copy()
    seat[:SOFA_SPLIT_ROW, :, 3] = 0
    # The halves share no pixel, so back over seat gives the whole sofa again.
    emit("18_sofa.rgba", whole)
    emit("19_sofa_back.rgba", back)
    emit("20_sofa_seat.rgba", seat)


def make_thumb():
    emit("21_thumb.rgba", svg("thumb.svg", 528, 290))


def make_plate():
    plate, button, rim = scenes_plate.render()
    emit("22_plate.rgba", plate)
    emit("23_button.rgba", button)
    emit("26_plate_rim.rgba", rim)


def make_frog():
    emit("24_frog.rgb", opaque_rgb(svg("frog.svg", 640, 480)))


JOBS = {
    "room": make_room, "hills": make_hills, "flakes": make_flakes,
    "table": make_table, "sofa": make_sofa, "thumb": make_thumb,
    "plate": make_plate, "frog": make_frog,
}

if __name__ == "__main__":
    for job in sys.argv[1:] or JOBS:
        JOBS[job]()
