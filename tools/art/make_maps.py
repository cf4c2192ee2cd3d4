#!/usr/bin/python3
"""Generates the three map pictures into assets/images:

  25_world_map.rgb  1024 x 512 RGB   route map (maps_world.py)
  day_map.rgba      512 x 256 RGBA   planet day texture, alpha = land mask (maps_earth.py)
  cloud_map.rgb     512 x 256 RGB    cloud cover (maps_clouds.py)

Inputs (with their licence notices): assets/art/maps/countries-50m.json (Natural
Earth shapes from the npm package world-atlas) and assets/art/maps/earth_day_nasa.jpg
(NASA Visible Earth, from Debian's xplanet-images).  Both are kept in the repository,
so regenerating needs only Debian's python3-numpy, python3-pil and librsvg2-bin
(rsvg-convert).

Run:   /usr/bin/python3 tools/art/make_maps.py [world] [day] [clouds]
       (no argument: all three; previews go to /tmp/art-c/ as PNG)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import artlib  # noqa: E402

SCRATCH = "/tmp/art-c"


def main(args):
    os.makedirs(SCRATCH, exist_ok=True)
    wanted = set(args) or {"world", "day", "clouds"}
    if "world" in wanted:
        import maps_world
        pix = maps_world.make(SCRATCH)
        artlib.write_raw("25_world_map.rgb", pix)
        artlib.save_png(os.path.join(SCRATCH, "25_world_map.png"), pix)
        print("25_world_map.rgb")
    if "day" in wanted:
        import maps_earth
        pix = maps_earth.make(SCRATCH)
        artlib.write_raw("day_map.rgba", pix)
        artlib.save_png(os.path.join(SCRATCH, "day_map.png"), pix)
        artlib.save_png(os.path.join(SCRATCH, "day_map_rgb.png"), pix[..., :3])
        artlib.save_png(os.path.join(SCRATCH, "day_map_alpha.png"), pix[..., 3])
        print("day_map.rgba")
    if "clouds" in wanted:
        import maps_clouds
        pix = maps_clouds.make()
        artlib.write_raw("cloud_map.rgb", pix)
        artlib.save_png(os.path.join(SCRATCH, "cloud_map.png"), pix)
        print("cloud_map.rgb")


if __name__ == "__main__":
    main(sys.argv[1:])
